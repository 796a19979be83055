-- Rewards: one per employee and salary month, in local and foreign currency
CREATE TABLE "MKAFAT" (
  "SerNo" INTEGER PRIMARY KEY AUTOINCREMENT,
  "num" INTEGER,
  "pyear" INTEGER,
  "pmonth" INTEGER,
  "aMNT" REAL,
  "AMNT2" REAL,
  "note" TEXT COLLATE NOCASE,
  "user_no" INTEGER
);
CREATE INDEX IF NOT EXISTS "MKAFAT_num" ON "MKAFAT" ("num");
