-- Leave balances: days allowed and days used, one row per employee and leave type
CREATE TABLE "worker_holday" (
  "SerNo" INTEGER PRIMARY KEY AUTOINCREMENT,
  "wt_wnum" INTEGER,
  "wt_num" INTEGER,
  "wt_count" INTEGER,
  "wt_rem" INTEGER
);
CREATE INDEX IF NOT EXISTS "worker_holday_wt_wnum" ON "worker_holday" ("wt_wnum", "wt_num");
