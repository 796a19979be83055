-- Training courses of the employees
CREATE TABLE "training" (
  "SerNo" INTEGER PRIMARY KEY AUTOINCREMENT,
  "num" INTEGER,
  "tdate" DATETIME,
  "subject" TEXT(50) COLLATE NOCASE,
  "bgndate" DATETIME,
  "enddate" DATETIME,
  "place" TEXT(50) COLLATE NOCASE,
  "note" TEXT COLLATE NOCASE,
  "user_no" INTEGER
);
CREATE INDEX IF NOT EXISTS "training_num" ON "training" ("num");
