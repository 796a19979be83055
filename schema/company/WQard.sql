-- Employee loans: amount, monthly instalment, amount repaid by salary rows and amount outstanding
CREATE TABLE "WQard" (
  "QNum" INTEGER NOT NULL UNIQUE,
  "WNum" INTEGER,
  "QDate" DATETIME,
  "QAmnt" REAL,
  "KistAm" REAL,
  "PayedAm" REAL,
  "StillAm" REAL,
  "LPayDate" DATETIME,
  "SenNo" INTEGER PRIMARY KEY AUTOINCREMENT,
  "USER_NO" INTEGER
);
CREATE INDEX IF NOT EXISTS "WQard_WNum" ON "WQard" ("WNum");
