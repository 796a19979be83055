-- Restaurant waiters
CREATE TABLE "Nadel" (
  "Num" INTEGER NOT NULL PRIMARY KEY,
  "Name" TEXT(50) COLLATE NOCASE
);
