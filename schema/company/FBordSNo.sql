-- Product serial numbers of the units on a document line
CREATE TABLE "FBordSNo" (
  "Ord_SerNo" INTEGER,
  "Ord_Number" TEXT(30) COLLATE NOCASE,
  "SerNo" INTEGER PRIMARY KEY AUTOINCREMENT
);

CREATE INDEX IF NOT EXISTS "FBordSNo_Ord_SerNo" ON "FBordSNo" ("Ord_SerNo");
CREATE INDEX IF NOT EXISTS "FBordSNo_Ord_Number" ON "FBordSNo" ("Ord_Number");
