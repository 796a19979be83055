-- Fixed items of the distribution analysis (rows 1 to 5)
CREATE TABLE "TabtInvnt" (
  "No" INTEGER NOT NULL PRIMARY KEY,
  "InNum" REAL
);
INSERT INTO "TabtInvnt" ("No", "InNum") VALUES
  (1, 0),
  (2, 0),
  (3, 0),
  (4, 0),
  (5, 0);
