-- Document headers of every type (bills, returns, vouchers, notes, dispatches, transfers, orders, stock and manufacturing documents, deposits ...)
CREATE TABLE "Fbills" (
  "Bl_SerNo" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Bl_type" INTEGER,
  "Bl_num" REAL,
  "Bl_date" DATETIME,
  "Bl_acno" REAL,
  "Bl_name" TEXT(50) COLLATE NOCASE,
  "Bl_rcrd" INTEGER,
  "Bl_ntotal" REAL,
  "Bl_vatpc" REAL,
  "Bl_vatam" REAL,
  "Bl_pay" REAL,
  "Bl_Month" INTEGER,
  "Bl_Year" INTEGER,
  "Bl_total" REAL,
  "Bl_Car" TEXT(12) COLLATE NOCASE,
  "Bl_Driver" TEXT(25) COLLATE NOCASE,
  "Bl_Time" DATETIME,
  "Bl_user" TEXT(10) COLLATE NOCASE,
  "Bl_adrs" TEXT(50) COLLATE NOCASE,
  "Bl_taxno" TEXT(10) COLLATE NOCASE,
  "Bl_flag" INTEGER,
  "Bl_redpc" REAL,
  "Bl_redam" REAL,
  "Bl_cur" INTEGER,
  "Bl_CurPrice" REAL,
  "Bl_ِِAcCur" INTEGER,
  "Bl_AcCurPr" REAL,
  "Bl_total2" REAL,
  "Bl_ntotal2" REAL,
  "Bl_redam2" REAL,
  "Bl_vatam2" REAL,
  "Bl_pay2" REAL,
  "Bl_note" TEXT COLLATE NOCASE,
  "Bl_IncVat" INTEGER,
  "Bl_AcNext" REAL,
  "Bl_dlvry" REAL,
  "Bl_AcnCurPrc" REAL,
  "Bl_AcnCur" INTEGER,
  "Bl_order" INTEGER,
  "BL_bill" REAL,
  "Bl_offer" REAL,
  "Bl_CashAc" REAL,
  "Bl_CashAm" REAL,
  "Bl_CashAm2" REAL,
  "Bl_InvNo" INTEGER,
  "Bl_InvNo2" INTEGER,
  "Bl_expnc1" REAL,
  "Bl_expnc2" REAL,
  "Bl_expnc3" REAL,
  "Bl_expnc4" REAL,
  "Bl_HPay" INTEGER,
  "Bl_Class" INTEGER,
  "Bl_CrCard" INTEGER,
  "Bl_CCNum" TEXT(12) COLLATE NOCASE,
  "Bl_HaleNo" INTEGER,
  "Bl_AdultNo" INTEGER,
  "Bl_TableeNo" INTEGER,
  "Bl_ChildNo" INTEGER,
  "Bl_SaleMan" REAL,
  "Bl_SMNsbhType" INTEGER,
  "Bl_SMSAmnt" REAL,
  "Bl_EstDate" DATETIME,
  "CrDate" DATETIME,
  "UpdDate" DATETIME,
  "Bl_Project" INTEGER,
  "Bl_user2" TEXT(10) COLLATE NOCASE,
  "Deleted" BOOLEAN NOT NULL DEFAULT 0,
  "Locked" BOOLEAN NOT NULL DEFAULT 0,
  "Bl_MNum" REAL,
  "Bl_StillAm" REAL
);

CREATE INDEX IF NOT EXISTS "Fbills_Bl_type_Bl_num" ON "Fbills" ("Bl_type", "Bl_num");
CREATE INDEX IF NOT EXISTS "Fbills_Bl_type_Bl_date" ON "Fbills" ("Bl_type", "Bl_date");
-- The stock movement list reads the documents in date order, and a period of them, from it.
CREATE INDEX IF NOT EXISTS "Fbills_Bl_date" ON "Fbills" ("Bl_date");
-- The VAT return sums the documents of a type declared in a month from it.
CREATE INDEX IF NOT EXISTS "Fbills_Bl_type_Bl_Year_Bl_Month" ON "Fbills" ("Bl_type", "Bl_Year", "Bl_Month");
-- An account's bills by type and date; the cancel mark makes the latest bill of a type that
-- is not cancelled (what a re-balance stores for each account) a read of the index alone.
CREATE INDEX IF NOT EXISTS "Fbills_AccountBills" ON "Fbills" ("Bl_acno", "Bl_type", "Bl_date", "Bl_num", "Deleted");
CREATE INDEX IF NOT EXISTS "Fbills_Bl_rcrd" ON "Fbills" ("Bl_rcrd");
CREATE INDEX IF NOT EXISTS "Fbills_Bl_order" ON "Fbills" ("Bl_order");
CREATE INDEX IF NOT EXISTS "Fbills_BL_bill" ON "Fbills" ("BL_bill");
CREATE INDEX IF NOT EXISTS "Fbills_Bl_dlvry" ON "Fbills" ("Bl_dlvry");
