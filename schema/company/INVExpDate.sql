-- Quantities of each item per expiry date
CREATE TABLE "INVExpDate" (
  "INV_NUM" REAL NOT NULL,
  "ExpDate" DATETIME NOT NULL,
  "BBalQnt" REAL,
  "WardQnt" REAL,
  "SadrQnt" REAL,
  "LBalQnt" REAL,
  PRIMARY KEY ("INV_NUM","ExpDate")
);
CREATE INDEX IF NOT EXISTS "INVExpDate_ExpDate" ON "INVExpDate" ("ExpDate");
