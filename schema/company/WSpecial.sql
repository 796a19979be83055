-- Specialisations of the employees
CREATE TABLE "WSpecial" (
  "Num" INTEGER NOT NULL PRIMARY KEY,
  "Name" TEXT(50) COLLATE NOCASE
);
