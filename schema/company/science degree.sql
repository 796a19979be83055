-- Qualifications of the employees: degree, speciality, university, place and graduation date
CREATE TABLE "science degree" (
  "SerNo" INTEGER PRIMARY KEY AUTOINCREMENT,
  "num" INTEGER,
  "sdate" DATETIME,
  "degree" TEXT(50) COLLATE NOCASE,
  "special" TEXT(50) COLLATE NOCASE,
  "university" TEXT(50) COLLATE NOCASE,
  "country" TEXT(50) COLLATE NOCASE,
  "date_gra" DATETIME,
  "note" TEXT COLLATE NOCASE,
  "user_no" INTEGER
);
CREATE INDEX IF NOT EXISTS "science_degree_num" ON "science degree" ("num");
