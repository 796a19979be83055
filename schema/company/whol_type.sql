-- Leave types: paid (1) or unpaid (2), the symbol on the monthly report and the days allowed
CREATE TABLE "whol_type" (
  "wht_num" INTEGER NOT NULL PRIMARY KEY,
  "wht_desc" TEXT(50) COLLATE NOCASE,
  "wht_type" INTEGER,
  "wht_Code" TEXT(1) COLLATE NOCASE,
  "wht_Days" INTEGER
);
