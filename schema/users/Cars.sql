-- The firm's vehicles with the expiry dates of licence, insurance and driver's licence
CREATE TABLE "Cars" (
  "SerNo" INTEGER NOT NULL PRIMARY KEY,
  "CarNum " TEXT(10) COLLATE NOCASE,
  "CarName" TEXT(15) COLLATE NOCASE,
  "CarModel" INTEGER,
  "DriverName" TEXT(40) COLLATE NOCASE,
  "DrLicUpDt" DATETIME,
  "CarLicUpDt" DATETIME,
  "InsurUpDt" DATETIME,
  "ShowHint" BOOLEAN NOT NULL DEFAULT 0
);
