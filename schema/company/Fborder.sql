-- Item lines of documents, read in Or_SerNo order under their document
CREATE TABLE "Fborder" (
  "Or_BlSerNo" INTEGER,
  "Or_InvNum" REAL,
  "Or_desc" TEXT(50) COLLATE NOCASE,
  "Or_unit" TEXT(15) COLLATE NOCASE,
  "Or_qnt" REAL,
  "Or_prc" REAL,
  "Or_prc2" REAL,
  "Or_descnt" REAL,
  "Or_prc11" REAL,
  "Or_prc22" REAL,
  "Or_total" REAL,
  "Or_total2" REAL,
  "Or_qnt2" REAL,
  "Or_qnt3" REAL,
  "Or_dlvry" REAL,
  "Or_order" INTEGER,
  "Or_bill" REAL,
  "Or_offer" REAL,
  "Or_InvNo" INTEGER,
  "Or_Flag" INTEGER,
  "Or_OrigNo" TEXT(20) COLLATE NOCASE,
  "Or_Notes" TEXT(50) COLLATE NOCASE,
  "Or_Lenght" REAL,
  "Or_Width" REAL,
  "Or_Height" REAL,
  "Or_Cntr" REAL,
  "Or_SnfSize" BOOLEAN NOT NULL DEFAULT 0,
  "Or_ExpDate" DATETIME,
  "Or_SerNo" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Or_SmPCent" REAL,
  "Or_SmAmnt" REAL,
  "Or_JmlhQnt" REAL,
  "Or_SizeCode" INTEGER
);

CREATE INDEX IF NOT EXISTS "Fborder_Or_BlSerNo" ON "Fborder" ("Or_BlSerNo");
CREATE INDEX IF NOT EXISTS "Fborder_Or_InvNum" ON "Fborder" ("Or_InvNum");
-- The stock list's live balances read the lines of an item (and store) from this index alone.
CREATE INDEX IF NOT EXISTS "Fborder_Moves" ON "Fborder" ("Or_InvNum", "Or_InvNo", "Or_Flag", "Or_BlSerNo", "Or_qnt", "Or_qnt2");
-- The summaries of lines per item and per account and item read the lines of each document from
-- this index alone.
CREATE INDEX IF NOT EXISTS "Fborder_Lines" ON "Fborder" ("Or_BlSerNo", "Or_InvNum", "Or_Flag", "Or_qnt", "Or_qnt2", "Or_prc11", "Or_Cntr", "Or_InvNo");
