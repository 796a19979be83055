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
  "Tr_Rcrd" INTEGER,
  "Tr_Deleted" BOOLEAN NOT NULL DEFAULT 0,
  "Tr_Date" DATETIME
);

CREATE INDEX IF NOT EXISTS "AcTran_Tr_DlSerNo" ON "AcTran" ("Tr_DlSerNo");
-- An account's lines: balances and statements read them from the index alone
CREATE INDEX IF NOT EXISTS "AcTran_Balance" ON "AcTran"
  ("Tr_Num", "Tr_Deleted", "Tr_Date", "Tr_type", "Tr_Amnt1", "Tr_Amnt2", "Tr_DlSerNo");

-- Every line carries its entry's cancel mark (Tr_Deleted) and date (Tr_Date), kept in step in the
-- writing transaction whichever statement writes the entry or the line
CREATE TRIGGER IF NOT EXISTS "AcTran_TakeEntry" AFTER INSERT ON "AcTran"
BEGIN
  UPDATE "AcTran"
     SET "Tr_Deleted" = ifnull((SELECT "Deleted" FROM "AcDaly" WHERE "Dl_SerNo" = NEW."Tr_DlSerNo"), 0),
         "Tr_Date" = (SELECT "Dl_Date" FROM "AcDaly" WHERE "Dl_SerNo" = NEW."Tr_DlSerNo")
   WHERE "Tr_SerNo" = NEW."Tr_SerNo";
END;

CREATE TRIGGER IF NOT EXISTS "AcTran_MoveEntry" AFTER UPDATE OF "Tr_DlSerNo" ON "AcTran"
BEGIN
  UPDATE "AcTran"
     SET "Tr_Deleted" = ifnull((SELECT "Deleted" FROM "AcDaly" WHERE "Dl_SerNo" = NEW."Tr_DlSerNo"), 0),
         "Tr_Date" = (SELECT "Dl_Date" FROM "AcDaly" WHERE "Dl_SerNo" = NEW."Tr_DlSerNo")
   WHERE "Tr_SerNo" = NEW."Tr_SerNo";
END;

CREATE TRIGGER IF NOT EXISTS "AcDaly_ToLines" AFTER UPDATE OF "Deleted", "Dl_Date" ON "AcDaly"
WHEN OLD."Deleted" IS NOT NEW."Deleted" OR OLD."Dl_Date" IS NOT NEW."Dl_Date"
BEGIN
  UPDATE "AcTran" SET "Tr_Deleted" = NEW."Deleted", "Tr_Date" = NEW."Dl_Date"
   WHERE "Tr_DlSerNo" = NEW."Dl_SerNo";
END;
