-- Job levels of the customer profile
CREATE TABLE "AcJob" (
  "Num" INTEGER NOT NULL PRIMARY KEY,
  "Name" TEXT(50) COLLATE NOCASE
);
INSERT INTO "AcJob" ("Num", "Name") VALUES
  (1, 'إدارة عليا'),
  (2, 'إدارة وسطى'),
  (3, 'موظف'),
  (4, 'عامل'),
  (5, 'أعمال حرة');
