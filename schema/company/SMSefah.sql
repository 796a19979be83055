-- Salesman roles
CREATE TABLE "SMSefah" (
  "Num" INTEGER NOT NULL PRIMARY KEY,
  "Name" TEXT(50) COLLATE NOCASE
);
INSERT INTO "SMSefah" ("Num", "Name") VALUES
  (1, 'مندوب مبيعات'),
  (2, 'مشرف مبيعات'),
  (3, 'مدير مبيعات');
