-- Payroll constants, one row: working hours, days per month and year, the working day, days off,
-- grace minutes of the attendance reports and whether leave days are recorded as attendance
CREATE TABLE "ratbconst" (
  "workhr" DATETIME,
  "dayofmonth" INTEGER,
  "dayofyear" INTEGER,
  "bgnhr" DATETIME,
  "endhr" DATETIME,
  "tax_law" INTEGER,
  "WeekEnd1" INTEGER,
  "WeekEnd2" INTEGER,
  "BLateMinutes" INTEGER,
  "LBeforeMinutes" INTEGER,
  "AllDayMinutes" INTEGER,
  "RecordHolInDawam" BOOLEAN NOT NULL DEFAULT 0
);
INSERT INTO "ratbconst" ("workhr", "dayofmonth", "dayofyear", "bgnhr", "endhr", "tax_law", "WeekEnd1", "BLateMinutes", "LBeforeMinutes", "AllDayMinutes", "RecordHolInDawam") VALUES
  ('08:00:00', 30, 365, '08:00:00', '16:00:00', 0, 6, 0, 0, 480, 0);
