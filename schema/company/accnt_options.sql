-- Payroll display options (one row)
CREATE TABLE "accnt_options" (
  "enable_splash" BOOLEAN NOT NULL DEFAULT 0
);

INSERT INTO "accnt_options" ("enable_splash") VALUES
  (1);
