-- Default bank account per currency
CREATE TABLE "BanksAc" (
  "CurCode" INTEGER NOT NULL PRIMARY KEY,
  "AccNum" REAL
);
