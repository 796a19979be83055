-- Monthly VAT return totals per document type
CREATE TABLE "VatDetail" (
  "Vat_year" INTEGER NOT NULL,
  "Vat_Month" INTEGER NOT NULL,
  "Vat_Type" INTEGER NOT NULL,
  "Vat_BasAm" REAL,
  "Vat_VatAm" REAL,
  "Vat_BasAm2" REAL,
  PRIMARY KEY ("Vat_year","Vat_Month","Vat_Type")
);
