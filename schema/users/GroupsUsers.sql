-- Companies each user may open
CREATE TABLE "GroupsUsers" (
  "GCode" TEXT(20) COLLATE NOCASE NOT NULL,
  "UCode" TEXT(10) COLLATE NOCASE NOT NULL,
  PRIMARY KEY ("GCode", "UCode")
);

CREATE INDEX IF NOT EXISTS "GroupsUsers_UCode" ON "GroupsUsers" ("UCode");
