-- Salary advances: employee, date, amount (local currency) and statement
CREATE TABLE "WSOLAF" (
  "Ws_NUM" INTEGER,
  "Ws_Date" DATETIME,
  "Ws_Amnt" REAL,
  "Ws_NOTE" TEXT(50) COLLATE NOCASE,
  "USER_NO" INTEGER
);
CREATE INDEX IF NOT EXISTS "WSOLAF_Ws_NUM_Ws_Date" ON "WSOLAF" ("Ws_NUM", "Ws_Date");
