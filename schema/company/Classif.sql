-- Account classifications with the parent account proposed for each (1 to 6 are built in)
CREATE TABLE "Classif" (
  "Num" INTEGER NOT NULL PRIMARY KEY,
  "Name" TEXT(50) COLLATE NOCASE,
  "GrpNum" REAL,
  "GrpName" TEXT(50) COLLATE NOCASE
);
INSERT INTO "Classif" ("Num", "Name", "GrpNum") VALUES
  (1, 'الصناديق', 0),
  (2, 'الزبائن', 0),
  (3, 'الموردين', 0),
  (4, 'المصاريف', 0),
  (5, 'البنوك', 0),
  (6, 'مندوبي المبيعات', 0),
  (7, 'الأصول الثابتة', 0);
