-- The six functions of a time clock and the code each carries in the clock's text file
CREATE TABLE "WInOutCodes" (
  "Numb" INTEGER NOT NULL PRIMARY KEY,
  "Name" TEXT(50) COLLATE NOCASE,
  "Code" INTEGER
);
INSERT INTO "WInOutCodes" ("Numb", "Name", "Code") VALUES
  (1, 'دخول دوام', 0),
  (2, 'خروج دوام', 1),
  (3, 'خروج إذن', 2),
  (4, 'عودة من إذن', 3),
  (5, 'خروج مهمة', 4),
  (6, 'عودة من مهمة', 5);
