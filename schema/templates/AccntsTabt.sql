-- The fixed accounts of the ready chart: the account of AcMastTabt that each role of a company's
-- fixed accounts (Accnts.no) takes when the company is given the ready chart, so that its sales
-- and purchase bills, their returns, vouchers, cheques, bills of exchange, discounts and VAT post
-- at once; the other roles stay unset
CREATE TABLE "AccntsTabt" (
  "no" INTEGER NOT NULL PRIMARY KEY,
  "acno" REAL NOT NULL
);

INSERT INTO "AccntsTabt" ("no", "acno") VALUES
  (1, 120101),
  (2, 4101),
  (3, 4102),
  (4, 5101),
  (5, 5102),
  (7, 2203),
  (10, 120401),
  (11, 220201),
  (20, 5301),
  (21, 4201),
  (23, 120403),
  (24, 220202);
