-- Service periods of the employees: hire or rehire date and stop date (empty while open)
CREATE TABLE "wsotpdt" (
  "Ws_SerNo" INTEGER PRIMARY KEY AUTOINCREMENT,
  "ws_num" INTEGER,
  "ws_rehiredt" DATETIME,
  "ws_sotpdt" DATETIME
);
CREATE INDEX IF NOT EXISTS "wsotpdt_ws_num" ON "wsotpdt" ("ws_num", "ws_rehiredt");
