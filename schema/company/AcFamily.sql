-- Family-size classes of the customer profile
CREATE TABLE "AcFamily" (
  "Num" INTEGER NOT NULL PRIMARY KEY,
  "Name" TEXT(50) COLLATE NOCASE
);
INSERT INTO "AcFamily" ("Num", "Name") VALUES
  (1, 'فرد واحد'),
  (2, 'من 2 إلى 4 أفراد'),
  (3, 'من 5 إلى 7 أفراد'),
  (4, '8 أفراد فأكثر');
