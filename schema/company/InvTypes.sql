-- Item types (0 to 2 are built in; 1 services, 2 fixed assets, 3 raw materials)
CREATE TABLE "InvTypes" (
  "Num" REAL NOT NULL PRIMARY KEY,
  "Name" TEXT(50) COLLATE NOCASE
);
INSERT INTO "InvTypes" ("Num", "Name") VALUES
  (0, 'بضاعة'),
  (1, 'خدمات'),
  (2, 'أصول ثابتة'),
  (3, 'مواد خام');
