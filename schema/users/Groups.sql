-- Companies: code (names the company file), name, folder and drive of the data
CREATE TABLE "Groups" (
  "GCode" TEXT(20) COLLATE NOCASE NOT NULL PRIMARY KEY,
  "GDesc" TEXT(50) COLLATE NOCASE,
  "GPaht" TEXT(50) COLLATE NOCASE,
  "GDrive" TEXT(1) COLLATE NOCASE
);
