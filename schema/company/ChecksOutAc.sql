-- Default cheques-payable account per currency
CREATE TABLE "ChecksOutAc" (
  "CurCode" INTEGER NOT NULL PRIMARY KEY,
  "AccNum" REAL
);
