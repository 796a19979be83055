-- Assignments (missions) of the employees: kind, description, time out and back
CREATE TABLE "assigments" (
  "SerNo" INTEGER PRIMARY KEY AUTOINCREMENT,
  "num" INTEGER,
  "adate" DATETIME,
  "job" TEXT(50) COLLATE NOCASE,
  "type" TEXT(50) COLLATE NOCASE,
  "bgntime" DATETIME,
  "endtime" DATETIME,
  "total_time" DATETIME,
  "note" TEXT COLLATE NOCASE,
  "user_no" INTEGER
);
CREATE INDEX IF NOT EXISTS "assigments_num" ON "assigments" ("num");
