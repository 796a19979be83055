-- Sub-regions: second level of the geographic tree of accounts
CREATE TABLE "AcSLocation" (
  "Num" INTEGER NOT NULL,
  "Num2" INTEGER NOT NULL,
  "Name" TEXT(50) COLLATE NOCASE,
  PRIMARY KEY ("Num","Num2")
);
