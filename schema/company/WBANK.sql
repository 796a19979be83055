-- Banks and branches that pay the employees
CREATE TABLE "WBANK" (
  "code" INTEGER NOT NULL PRIMARY KEY,
  "DESC11" TEXT(50) COLLATE NOCASE,
  "Branch" TEXT(50) COLLATE NOCASE,
  "USER_NO" INTEGER
);
