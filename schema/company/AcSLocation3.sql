-- Third level of the geographic tree of accounts
CREATE TABLE "AcSLocation3" (
  "Num" INTEGER NOT NULL,
  "Num2" INTEGER NOT NULL,
  "Num3" INTEGER NOT NULL,
  "Name" TEXT(50) COLLATE NOCASE,
  PRIMARY KEY ("Num","Num2","Num3")
);
