-- Extra account lines of documents (multiple-entry lines, expense-bill lines, fuel-station credit sales)
CREATE TABLE "FbExAcNext" (
  "Be_BlSerNo" INTEGER,
  "Be_Next" INTEGER,
  "Be_date" DATETIME,
  "Be_Amnt1" REAL,
  "Be_Amnt2" REAL,
  "Be_acno" REAL,
  "Be_note" TEXT(50) COLLATE NOCASE,
  "Be_CurPrice" REAL,
  "Be_Amnt11" REAL,
  "Be_Amnt22" REAL,
  "Be_Rcrd" INTEGER,
  "Be_DlSerNo" INTEGER,
  "Be_Cur" INTEGER,
  "Be_SerNo" INTEGER PRIMARY KEY AUTOINCREMENT,
  "InVQnt" REAL,
  "InVNum" REAL
);

CREATE INDEX IF NOT EXISTS "FbExAcNext_Be_BlSerNo" ON "FbExAcNext" ("Be_BlSerNo");
CREATE INDEX IF NOT EXISTS "FbExAcNext_Be_DlSerNo" ON "FbExAcNext" ("Be_DlSerNo");
CREATE INDEX IF NOT EXISTS "FbExAcNext_Be_Next" ON "FbExAcNext" ("Be_Next");
