-- Punishments: one per employee and salary month; a deduction carries its amount as text
CREATE TABLE "punsh" (
  "SerNo" INTEGER PRIMARY KEY AUTOINCREMENT,
  "num" INTEGER,
  "pyear" INTEGER,
  "pmonth" INTEGER,
  "type" TEXT(50) COLLATE NOCASE,
  "detail" TEXT(50) COLLATE NOCASE,
  "detail2" TEXT(50) COLLATE NOCASE,
  "note" TEXT COLLATE NOCASE,
  "user_no" INTEGER
);
CREATE INDEX IF NOT EXISTS "punsh_num" ON "punsh" ("num");
