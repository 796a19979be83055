-- Restaurant tables of each hall with their state and booking
CREATE TABLE "HalesTables" (
  "HNum" INTEGER NOT NULL,
  "TNum" INTEGER NOT NULL,
  "Name" TEXT(50) COLLATE NOCASE,
  "Notes" TEXT(50) COLLATE NOCASE,
  "Flag" INTEGER,
  "Period" INTEGER,
  "Jawwal" TEXT(15) COLLATE NOCASE,
  "BDate" DATETIME,
  PRIMARY KEY ("HNum","TNum")
);
