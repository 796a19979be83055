-- Experience of the employees: years and field
CREATE TABLE "experince" (
  "SerNo" INTEGER PRIMARY KEY AUTOINCREMENT,
  "num" INTEGER,
  "edate" DATETIME,
  "experience" INTEGER,
  "desc11" TEXT(50) COLLATE NOCASE,
  "note" TEXT COLLATE NOCASE,
  "user_no" INTEGER
);
CREATE INDEX IF NOT EXISTS "experince_num" ON "experince" ("num");
