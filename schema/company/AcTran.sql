-- Journal entry lines (one account, one side, local and account-currency amounts)
CREATE TABLE "AcTran" (
  "Tr_DlSerNo" INTEGER,
  "Tr_Num" REAL,
  "Tr_type" INTEGER,
  "Tr_Amnt1" REAL,
  "Tr_Amnt2" REAL,
  "Tr_Cur" INTEGER,
  "Tr_Note" TEXT(50) COLLATE NOCASE,
  "Tr_SerNo" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Tr_Rcrd" INTEGER
);

CREATE INDEX IF NOT EXISTS "AcTran_Tr_DlSerNo" ON "AcTran" ("Tr_DlSerNo");
CREATE INDEX IF NOT EXISTS "AcTran_Tr_Num" ON "AcTran" ("Tr_Num");
