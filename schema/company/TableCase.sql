-- Names of the restaurant table states
CREATE TABLE "TableCase" (
  "Num" INTEGER NOT NULL PRIMARY KEY,
  "Name" TEXT(10) COLLATE NOCASE
);
INSERT INTO "TableCase" ("Num", "Name") VALUES
  (0, 'فارغة'),
  (1, 'محجوزة'),
  (2, 'مشغولة'),
  (3, 'مدموجة');
