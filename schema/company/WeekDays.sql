-- Weekday names by day-of-week number, 1 Sunday to 7 Saturday (the payroll days off point here)
CREATE TABLE "WeekDays" (
  "DayNo" INTEGER NOT NULL PRIMARY KEY,
  "DayName" TEXT(10) COLLATE NOCASE
);
INSERT INTO "WeekDays" ("DayNo", "DayName") VALUES
  (1, 'الأحد'),
  (2, 'الإثنين'),
  (3, 'الثلاثاء'),
  (4, 'الأربعاء'),
  (5, 'الخميس'),
  (6, 'الجمعة'),
  (7, 'السبت');
