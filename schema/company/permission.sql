-- Exit permissions: time out, time back and their duration
CREATE TABLE "permission" (
  "SerNo" INTEGER PRIMARY KEY AUTOINCREMENT,
  "num" INTEGER,
  "pdate" DATETIME,
  "bgntime" DATETIME,
  "endtime" DATETIME,
  "total_time" DATETIME,
  "detail" TEXT COLLATE NOCASE,
  "note" TEXT COLLATE NOCASE,
  "user_no" INTEGER
);
CREATE INDEX IF NOT EXISTS "permission_num" ON "permission" ("num");
