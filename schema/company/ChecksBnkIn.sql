-- Default cheques-under-collection account per currency
CREATE TABLE "ChecksBnkIn" (
  "CurCode" INTEGER NOT NULL PRIMARY KEY,
  "AccNum" REAL
);
