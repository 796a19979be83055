-- Text messages sent: one row per message and recipient
CREATE TABLE "SmArchv" (
  "SmSerNo" INTEGER,
  "SmMsNum" REAL,
  "SmsCase" INTEGER,
  "SmDate" DATETIME,
  "SmTime" DATETIME,
  "SerNo" INTEGER PRIMARY KEY AUTOINCREMENT
);

CREATE INDEX IF NOT EXISTS "SmArchv_SmSerNo" ON "SmArchv" ("SmSerNo");
CREATE INDEX IF NOT EXISTS "SmArchv_SmMsNum" ON "SmArchv" ("SmMsNum");
