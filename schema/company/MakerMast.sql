-- Manufacturing formulas, one per product item and formula number
CREATE TABLE "MakerMast" (
  "MK_SANF" REAL NOT NULL,
  "MK_TYPE" INTEGER NOT NULL,
  "MK_USER" TEXT(10) COLLATE NOCASE,
  "Mk_CostTot" REAL,
  "MK_AUTO" BOOLEAN NOT NULL DEFAULT 0,
  PRIMARY KEY ("MK_SANF","MK_TYPE")
);
