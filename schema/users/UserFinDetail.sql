-- A user's rights per document or operation type
CREATE TABLE "UserFinDetail" (
  "UCode" TEXT(10) COLLATE NOCASE NOT NULL,
  "BCode" INTEGER NOT NULL,
  "Code" INTEGER,
  "All" BOOLEAN NOT NULL DEFAULT 0,
  "Add" BOOLEAN NOT NULL DEFAULT 0,
  "Edit" BOOLEAN NOT NULL DEFAULT 0,
  "Preview" BOOLEAN NOT NULL DEFAULT 0,
  "ReNum" BOOLEAN NOT NULL DEFAULT 0,
  "UpdPrices" BOOLEAN NOT NULL DEFAULT 0,
  PRIMARY KEY ("UCode", "BCode")
);

CREATE INDEX IF NOT EXISTS "UserFinDetail_UCode_Code" ON "UserFinDetail" ("UCode", "Code");
