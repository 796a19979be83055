-- Default cash box per currency
CREATE TABLE "CashAccnts" (
  "CurCode" INTEGER NOT NULL PRIMARY KEY,
  "AccNum" REAL
);
