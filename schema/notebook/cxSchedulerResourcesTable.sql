-- The resources events may be given to (kept for the scheduler; the notebook uses none)
CREATE TABLE IF NOT EXISTS "cxSchedulerResourcesTable" (
  "ResourceID" INTEGER PRIMARY KEY,
  "ResourceName" TEXT(255) COLLATE NOCASE
);
