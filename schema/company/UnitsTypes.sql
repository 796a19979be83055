-- Unit types of items
CREATE TABLE "UnitsTypes" (
  "Num" INTEGER NOT NULL PRIMARY KEY,
  "Name" TEXT(50) COLLATE NOCASE
);
INSERT INTO "UnitsTypes" ("Num", "Name") VALUES
  (1, 'حبة'),
  (2, 'كرتونة'),
  (3, 'علبة'),
  (4, 'كيلو'),
  (5, 'غرام'),
  (6, 'لتر'),
  (7, 'متر'),
  (8, 'متر مربع');
