-- Default cheques-received account per currency
CREATE TABLE "ChecksInAc" (
  "CurCode" INTEGER NOT NULL PRIMARY KEY,
  "AccNum" REAL
);
