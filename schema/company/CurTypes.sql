-- Currencies; code 1 is the local currency
CREATE TABLE "CurTypes" (
  "Cur_Code" INTEGER NOT NULL PRIMARY KEY,
  "Cur_Desc" TEXT(20) COLLATE NOCASE,
  "Cur_Short" TEXT(5) COLLATE NOCASE,
  "Cur_Frctn" INTEGER,
  "Cur_FrDesc" TEXT(10) COLLATE NOCASE,
  "Cur_FrDEng" TEXT(10) COLLATE NOCASE
);

INSERT INTO "CurTypes" ("Cur_Code", "Cur_Desc", "Cur_Short", "Cur_Frctn", "Cur_FrDesc", "Cur_FrDEng") VALUES
  (1, 'عملة محلية', 'ع.م', 2, 'جزء', 'Cents');
