-- Names of the orders in which printed documents list their lines
CREATE TABLE "ItemsSort" (
  "Num" INTEGER NOT NULL PRIMARY KEY,
  "Name" TEXT(15) COLLATE NOCASE
);
INSERT INTO "ItemsSort" ("Num", "Name") VALUES
  (0, 'حسب الإدخال'),
  (1, 'رقم الصنف'),
  (2, 'اسم الصنف');
