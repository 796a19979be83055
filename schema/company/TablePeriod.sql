-- Names of the restaurant booking periods
CREATE TABLE "TablePeriod" (
  "Num" INTEGER NOT NULL PRIMARY KEY,
  "Name" TEXT(10) COLLATE NOCASE
);
INSERT INTO "TablePeriod" ("Num", "Name") VALUES
  (1, 'الفطور'),
  (2, 'الغداء'),
  (3, 'العشاء');
