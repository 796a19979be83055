-- Projects that documents can be assigned to
CREATE TABLE "Projects" (
  "Num" INTEGER NOT NULL PRIMARY KEY,
  "Name" TEXT(50) COLLATE NOCASE,
  "BgDate" DATETIME,
  "UpDate" DATETIME,
  "PrjBoss" TEXT(50) COLLATE NOCASE
);
