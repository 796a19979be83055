-- Exchange rates: local units for one unit of a currency, by date and time
CREATE TABLE "CurPrice" (
  "Cur_Code" INTEGER,
  "Cur_Date" DATETIME,
  "Cur_time" DATETIME,
  "Cur_Price" REAL
);

CREATE INDEX IF NOT EXISTS "CurPrice_Cur_Code_Cur_Date" ON "CurPrice" ("Cur_Code", "Cur_Date");
