-- The task notebook's notes and appointments, one row per event: single events, the pattern of
-- a recurring series, and the occurrences of a series deleted or changed on their own
CREATE TABLE IF NOT EXISTS "cxSchedulerTable" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "ParentID" INTEGER,
  "Type" INTEGER,
  "Start" DATETIME,
  "Finish" DATETIME,
  "Options" INTEGER,
  "Caption" TEXT(255) COLLATE NOCASE,
  "RecurrenceIndex" INTEGER,
  "Location" TEXT(255) COLLATE NOCASE,
  "Message" TEXT(255) COLLATE NOCASE,
  "ReminderDate" DATETIME,
  "ReminderMinutes" INTEGER,
  "State" INTEGER,
  "LabelColor" INTEGER,
  "ActualStart" DATETIME,
  "ActualFinish" DATETIME,
  "SyncIDField" TEXT(255) COLLATE NOCASE,
  "ResourceID" BLOB,
  "RecurrenceInfo" BLOB
);

CREATE INDEX IF NOT EXISTS "cxSchedulerTable_Start" ON "cxSchedulerTable" ("Start");
CREATE INDEX IF NOT EXISTS "cxSchedulerTable_ParentID" ON "cxSchedulerTable" ("ParentID");
CREATE INDEX IF NOT EXISTS "cxSchedulerTable_ReminderDate" ON "cxSchedulerTable" ("ReminderDate");
