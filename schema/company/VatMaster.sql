-- Monthly VAT return: tax received, tax paid and the balance
CREATE TABLE "VatMaster" (
  "Vat_year" INTEGER NOT NULL,
  "Vat_Month" INTEGER NOT NULL,
  "Vat_KabdAm" REAL,
  "Vat_PayedAm" REAL,
  "Vat_BalAm" REAL,
  PRIMARY KEY ("Vat_year","Vat_Month")
);
