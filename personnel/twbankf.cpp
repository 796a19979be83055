/*
 * Sets up the bank code list entirely through data handed to CodeFileWindow: texts, search and
 * grid columns, and table names; the class adds no behaviour to its base.
 */
#include "twbankf.h"

TWBankF::TWBankF(QWidget *parent)
    : CodeFileWindow({Personnel::CodeFileRules::Kind::Bank,
                      "WBankF",
                      "البنوك",
                      "TWBANK",
                      {{"code", "الرقم"}, {"DESC11", "اسم البنك"}, {"Branch", "الفرع"}},
                      {{"code", "الرقم", 80}, {"DESC11", "اسم البنك", 250}, {"Branch", "الفرع", 200}},
                      "WBanks",
                      "TWBANK",
                      {QStringLiteral("TWBANK")}},
                     parent)
{
}
