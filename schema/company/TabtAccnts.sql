-- Fixed-account roles of the ready chart of accounts (one row, kept for reference)
CREATE TABLE "TabtAccnts" (
  "Cash" INTEGER,
  "Sales" INTEGER,
  "SalRt" INTEGER,
  "Purch" INTEGER,
  "PurchRt" INTEGER,
  "Mtfrkat" INTEGER,
  "Vat" INTEGER,
  "InChecks" INTEGER,
  "OutChecks" INTEGER,
  "Bedah" INTEGER,
  "Jard" INTEGER,
  "IncmTax" INTEGER,
  "FreeSanf" INTEGER
);

INSERT INTO "TabtAccnts" ("Cash", "Sales", "SalRt", "Purch", "PurchRt", "Mtfrkat", "Vat", "InChecks", "OutChecks", "Bedah", "Jard", "IncmTax", "FreeSanf") VALUES
  (120101, 4101, 4102, 5101, 5102, 120301, 2203, 120401, 220201, 5104, 1205, 2204, 5304);
