-- Customer price lists: dated agreed prices per account and item
CREATE TABLE "SalePrice" (
  "AcNum" REAL,
  "InNum" REAL,
  "SDate" DATETIME,
  "SPrice" REAL,
  "RAmnt" REAL,
  "AirLosePc" REAL,
  "Discount" REAL,
  "SerNo" INTEGER PRIMARY KEY AUTOINCREMENT
);
CREATE INDEX IF NOT EXISTS "SalePrice_AcNum_InNum_SDate" ON "SalePrice" ("AcNum", "InNum", "SDate");
CREATE INDEX IF NOT EXISTS "SalePrice_InNum" ON "SalePrice" ("InNum");
