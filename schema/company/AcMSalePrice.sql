-- Names of the five sale-price levels
CREATE TABLE "AcMSalePrice" (
  "Code" INTEGER NOT NULL PRIMARY KEY,
  "Name" TEXT(15) COLLATE NOCASE
);
INSERT INTO "AcMSalePrice" ("Code", "Name") VALUES
  (1, 'سعر بيع 1'),
  (2, 'سعر بيع 2'),
  (3, 'سعر بيع 3'),
  (4, 'سعر بيع 4'),
  (5, 'سعر بيع 5');
