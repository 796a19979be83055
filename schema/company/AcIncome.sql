-- Income levels of the customer profile
CREATE TABLE "AcIncome" (
  "Num" INTEGER NOT NULL PRIMARY KEY,
  "Name" TEXT(50) COLLATE NOCASE
);
INSERT INTO "AcIncome" ("Num", "Name") VALUES
  (1, 'دخل منخفض'),
  (2, 'دخل متوسط'),
  (3, 'دخل مرتفع');
