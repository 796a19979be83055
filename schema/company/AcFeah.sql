-- Trade classes of the customer profile
CREATE TABLE "AcFeah" (
  "Num" INTEGER NOT NULL PRIMARY KEY,
  "Name" TEXT(50) COLLATE NOCASE
);
