-- Journal entry headers
CREATE TABLE "AcDaly" (
  "Dl_SerNo" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Dl_Date" DATETIME,
  "Dl_rcrd" INTEGER,
  "Dl_BType" INTEGER,
  "Dl_Bill" REAL,
  "Dl_note1" TEXT(50) COLLATE NOCASE,
  "Dl_Cur" INTEGER,
  "Dl_User" TEXT(10) COLLATE NOCASE,
  "Dl_ChckNo" REAL,
  "Dl_note2" REAL,
  "Dl_Time" DATETIME,
  "Dl_BlSerNo" INTEGER,
  "CrDate" DATETIME,
  "UpdDate" DATETIME,
  "Dl_User2" TEXT(10) COLLATE NOCASE,
  "Deleted" BOOLEAN NOT NULL DEFAULT 0,
  "Dl_Locked" BOOLEAN NOT NULL DEFAULT 0
);

CREATE INDEX IF NOT EXISTS "AcDaly_Dl_BlSerNo" ON "AcDaly" ("Dl_BlSerNo");
CREATE INDEX IF NOT EXISTS "AcDaly_Dl_rcrd" ON "AcDaly" ("Dl_rcrd");
CREATE INDEX IF NOT EXISTS "AcDaly_Dl_Date" ON "AcDaly" ("Dl_Date");
CREATE INDEX IF NOT EXISTS "AcDaly_Dl_ChckNo" ON "AcDaly" ("Dl_ChckNo");
