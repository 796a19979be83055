-- Names of the final-account sections referred to by Facmast.MS_TYPE
CREATE TABLE "AcTypes" (
  "SERIAL" INTEGER NOT NULL PRIMARY KEY,
  "TDESC" TEXT(20) COLLATE NOCASE
);

INSERT INTO "AcTypes" ("SERIAL", "TDESC") VALUES
  (1, 'التشغيل والمتاجرة'),
  (2, 'الأرباح والخسائر'),
  (3, 'الإيرادات والمصروفات'),
  (11, 'الأصول الثابتة'),
  (12, 'الأصول المتداولة'),
  (21, 'الخصوم الثابتة'),
  (22, 'الخصوم المتداولة');
