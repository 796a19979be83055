-- Job grades of the employees
CREATE TABLE "WDegree" (
  "Num" INTEGER NOT NULL PRIMARY KEY,
  "Name" TEXT(50) COLLATE NOCASE
);
