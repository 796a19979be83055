-- Cheques, bills of exchange and instalments carried by vouchers and deposits
CREATE TABLE "Checks" (
  "Ch_BlSerNo" INTEGER,
  "Ch_Num" REAL,
  "Ch_Amnt1" REAL,
  "Ch_Amnt2" REAL,
  "Ch_EsDate" DATETIME,
  "Ch_Note" TEXT(40) COLLATE NOCASE,
  "Ch_Bank" REAL,
  "Ch_Bank2" REAL,
  "Ch_Flag" INTEGER,
  "Ch_SrDate" DATETIME,
  "Ch_Type" INTEGER,
  "Ch_WBank" INTEGER,
  "Ch_SerNo" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Ch_AcNum" REAL
);

CREATE INDEX IF NOT EXISTS "Checks_Ch_BlSerNo" ON "Checks" ("Ch_BlSerNo");
CREATE INDEX IF NOT EXISTS "Checks_Ch_EsDate" ON "Checks" ("Ch_EsDate");
CREATE INDEX IF NOT EXISTS "Checks_Ch_Bank2" ON "Checks" ("Ch_Bank2");
