-- Kitchens and workstations with the printer of their order tickets
CREATE TABLE "Kitchens" (
  "Num" INTEGER NOT NULL PRIMARY KEY,
  "Name" TEXT(20) COLLATE NOCASE,
  "PrinterName" TEXT(255) COLLATE NOCASE
);
