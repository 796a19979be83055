-- The fixed accounts of the ready chart: the account of AcMastTabt that each role of a company's
-- fixed accounts (Accnts.no) takes when the company is given the ready chart, so that its sales
-- and purchase bills, their returns, vouchers, cheques, bills of exchange, discounts, VAT, the
-- restaurant's service, salesmen's commissions, the salaries' income tax, the stock count, the
-- final accounts and the depreciation work at once. Retail sales (18), the account a point-of-sale
-- or restaurant bill is charged to, is the till's own cash box 120102, so that a new sale at the
-- till starts on its lines, ready for a scan. The roles the ready chart has no account for stay
-- unset: 25 and 26 (the groups between which the final accounts move accounts by the sign of
-- their balance) and 51 to 54 (the counter accounts of debit and credit notes)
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
  (6, 5103),
  (7, 2203),
  (8, 3401),
  (9, 3402),
  (10, 120401),
  (11, 220201),
  (12, 5104),
  (13, 1205),
  (14, 2204),
  (15, 13),
  (16, 5401),
  (18, 120102),
  (19, 4202),
  (20, 5301),
  (21, 4201),
  (22, 5302),
  (23, 120403),
  (24, 220202);
