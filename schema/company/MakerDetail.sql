-- Raw materials of a manufacturing formula
CREATE TABLE "MakerDetail" (
  "MK_KHAM" REAL,
  "MK_SHARE" REAL,
  "MK_SANF" REAL NOT NULL,
  "MK_TYPE" INTEGER NOT NULL,
  "MK_COST" REAL,
  "MK_COSTT" REAL
);
CREATE INDEX IF NOT EXISTS "MakerDetail_MK_SANF_MK_TYPE" ON "MakerDetail" ("MK_SANF", "MK_TYPE");
CREATE INDEX IF NOT EXISTS "MakerDetail_MK_KHAM" ON "MakerDetail" ("MK_KHAM");
