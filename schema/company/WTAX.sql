-- Income-tax brackets in the order of application: upper bound (annual, second currency) and rate
CREATE TABLE "WTAX" (
  "T_SERL" INTEGER,
  "T_SALA" REAL,
  "T_PAY" REAL,
  "T_PAY2" REAL,
  "T_NESB" REAL,
  "T_TAXE" REAL,
  "T_INCTAX" REAL,
  "SerNo" INTEGER PRIMARY KEY AUTOINCREMENT
);
