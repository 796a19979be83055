-- Texts of the text messages sent to account holders
CREATE TABLE "SmsMessage" (
  "SmSerNo" INTEGER PRIMARY KEY AUTOINCREMENT,
  "SmMessage" TEXT COLLATE NOCASE
);
