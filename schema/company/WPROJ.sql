-- Departments and projects (work places) with the account that receives their salary expense
CREATE TABLE "WPROJ" (
  "code" INTEGER NOT NULL PRIMARY KEY,
  "desc11" TEXT(30) COLLATE NOCASE,
  "acnum" INTEGER,
  "ProjManager" INTEGER,
  "contact_per" TEXT(50) COLLATE NOCASE,
  "tel" TEXT(50) COLLATE NOCASE,
  "address" TEXT(50) COLLATE NOCASE,
  "USER_NO" INTEGER
);
