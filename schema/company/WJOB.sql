-- Job titles of the employees
CREATE TABLE "WJOB" (
  "code" INTEGER NOT NULL PRIMARY KEY,
  "desc11" TEXT(30) COLLATE NOCASE,
  "USER_NO" INTEGER
);
