-- Income-tax exemptions and settings, one row; annual amounts in the income-tax currency cur_code,
-- which is also the payroll's second currency
CREATE TABLE "WTAX2" (
  "REDPC" INTEGER,
  "WIFE" INTEGER,
  "KIDS" INTEGER,
  "relative_pay" INTEGER,
  "UNIV" INTEGER,
  "rent" INTEGER,
  "house_buy" INTEGER,
  "medical_pay" INTEGER,
  "GlobalPc" INTEGER,
  "cur_code" INTEGER,
  "max_dis" INTEGER
);
INSERT INTO "WTAX2" ("REDPC", "WIFE", "KIDS", "relative_pay", "UNIV", "rent", "house_buy", "medical_pay", "GlobalPc", "cur_code") VALUES
  (0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
