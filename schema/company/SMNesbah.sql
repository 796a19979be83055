-- Salesman commission classes (1 to 5 item percents, 6 percent of the whole bill)
CREATE TABLE "SMNesbah" (
  "Num" INTEGER NOT NULL PRIMARY KEY,
  "Name" TEXT(50) COLLATE NOCASE
);
INSERT INTO "SMNesbah" ("Num", "Name") VALUES
  (1, 'فئة بيع المستهلك'),
  (2, 'فئة بيع المفرق'),
  (3, 'فئة بيع الجملة'),
  (4, 'فئة بيع الخاص'),
  (5, 'فئة بيع الممتازة'),
  (6, 'نسبة المندوب من إجمالي الفاتورة');
