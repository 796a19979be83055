-- The accounts whose stored figures (Facmast MS_DBBAL ... MS_LRCRD) are what their re-balance
-- gives from their journal lines now: a posting moves such an account's figures by the lines it
-- writes or removes instead of summing all its lines again. Every change to a line, to the entry
-- number or key of an entry, or to an account's figures, number or currency by any statement
-- takes the account off the list; the re-balance and the posting routines put it back.
CREATE TABLE "AcBalanced" (
  "Account" REAL PRIMARY KEY
);

CREATE TRIGGER IF NOT EXISTS "AcBalanced_LineAdded" AFTER INSERT ON "AcTran"
BEGIN
  DELETE FROM "AcBalanced" WHERE "Account" = NEW."Tr_Num";
END;

CREATE TRIGGER IF NOT EXISTS "AcBalanced_LineRemoved" AFTER DELETE ON "AcTran"
BEGIN
  DELETE FROM "AcBalanced" WHERE "Account" = OLD."Tr_Num";
END;

CREATE TRIGGER IF NOT EXISTS "AcBalanced_LineChanged"
AFTER UPDATE OF "Tr_Num", "Tr_type", "Tr_Amnt1", "Tr_Amnt2", "Tr_Deleted", "Tr_Date", "Tr_DlSerNo"
ON "AcTran"
WHEN OLD."Tr_Num" IS NOT NEW."Tr_Num" OR OLD."Tr_type" IS NOT NEW."Tr_type"
  OR OLD."Tr_Amnt1" IS NOT NEW."Tr_Amnt1" OR OLD."Tr_Amnt2" IS NOT NEW."Tr_Amnt2"
  OR OLD."Tr_Deleted" IS NOT NEW."Tr_Deleted" OR OLD."Tr_Date" IS NOT NEW."Tr_Date"
  OR OLD."Tr_DlSerNo" IS NOT NEW."Tr_DlSerNo"
BEGIN
  DELETE FROM "AcBalanced" WHERE "Account" IN (OLD."Tr_Num", NEW."Tr_Num");
END;

CREATE TRIGGER IF NOT EXISTS "AcBalanced_EntryAdded" AFTER INSERT ON "AcDaly"
BEGIN
  DELETE FROM "AcBalanced" WHERE "Account" IN
    (SELECT "Tr_Num" FROM "AcTran" WHERE "Tr_DlSerNo" = NEW."Dl_SerNo");
END;

CREATE TRIGGER IF NOT EXISTS "AcBalanced_EntryRemoved" AFTER DELETE ON "AcDaly"
BEGIN
  DELETE FROM "AcBalanced" WHERE "Account" IN
    (SELECT "Tr_Num" FROM "AcTran" WHERE "Tr_DlSerNo" = OLD."Dl_SerNo");
END;

CREATE TRIGGER IF NOT EXISTS "AcBalanced_EntryNumbered" AFTER UPDATE OF "Dl_rcrd", "Dl_SerNo" ON "AcDaly"
WHEN OLD."Dl_rcrd" IS NOT NEW."Dl_rcrd" OR OLD."Dl_SerNo" IS NOT NEW."Dl_SerNo"
BEGIN
  DELETE FROM "AcBalanced" WHERE "Account" IN
    (SELECT "Tr_Num" FROM "AcTran" WHERE "Tr_DlSerNo" IN (OLD."Dl_SerNo", NEW."Dl_SerNo"));
END;

CREATE TRIGGER IF NOT EXISTS "AcBalanced_AccountChanged"
AFTER UPDATE OF "MS_NUM", "MS_CUR", "MS_DBBAL", "MS_CRBAL", "MS_DBBAL2", "MS_CRBAL2", "MS_LDATE",
  "MS_LRCRD" ON "Facmast"
WHEN OLD."MS_NUM" IS NOT NEW."MS_NUM" OR OLD."MS_CUR" IS NOT NEW."MS_CUR"
  OR OLD."MS_DBBAL" IS NOT NEW."MS_DBBAL" OR OLD."MS_CRBAL" IS NOT NEW."MS_CRBAL"
  OR OLD."MS_DBBAL2" IS NOT NEW."MS_DBBAL2" OR OLD."MS_CRBAL2" IS NOT NEW."MS_CRBAL2"
  OR OLD."MS_LDATE" IS NOT NEW."MS_LDATE" OR OLD."MS_LRCRD" IS NOT NEW."MS_LRCRD"
BEGIN
  DELETE FROM "AcBalanced" WHERE "Account" IN (OLD."MS_NUM", NEW."MS_NUM");
END;

CREATE TRIGGER IF NOT EXISTS "AcBalanced_AccountRemoved" AFTER DELETE ON "Facmast"
BEGIN
  DELETE FROM "AcBalanced" WHERE "Account" = OLD."MS_NUM";
END;
