-- Regions: first level of the geographic tree of accounts
CREATE TABLE "AcLocation" (
  "Num" INTEGER NOT NULL PRIMARY KEY,
  "Name" TEXT(50) COLLATE NOCASE
);
