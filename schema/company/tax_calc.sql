-- The generated monthly income-tax table: one line per monthly salary, tax of a single employee
-- and of a married one with 0 to 10 children
CREATE TABLE "tax_calc" (
  "ratb" REAL,
  "single" REAL,
  "mar" REAL,
  "mar1" REAL,
  "mar2" REAL,
  "mar3" REAL,
  "mar4" REAL,
  "mar5" REAL,
  "mar6" REAL,
  "mar7" REAL,
  "mar8" REAL,
  "mar9" REAL,
  "mar10" REAL,
  "SerNo" INTEGER PRIMARY KEY AUTOINCREMENT
);
