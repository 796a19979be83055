-- Certificates of the employees
CREATE TABLE "WCertif" (
  "Num" INTEGER NOT NULL PRIMARY KEY,
  "Name" TEXT(50) COLLATE NOCASE
);
