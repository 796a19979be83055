-- Card types of card payments
CREATE TABLE "CreditCard" (
  "Num" INTEGER NOT NULL PRIMARY KEY,
  "Name" TEXT(20) COLLATE NOCASE
);
