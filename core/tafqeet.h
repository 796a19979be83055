#pragma once

#include <QString>

#include <optional>

namespace Core {

// Amounts in words as printed documents carry them (the report variable "NoInWords"): the
// whole part in Arabic or English words, the fraction as digits, framed by the document
// currency's names. The word tables are fixed; nothing here keeps state between calls.
//
// The main data module calls arabicTafqeet() from its print helpers with:
//   amount                          the amount to print (Bl_pay, Bl_pay2, Ch_Amnt1 ...);
//   CurrencyNames::name             CurTypes.Cur_Desc   of the document currency (fbills.Bl_cur);
//   CurrencyNames::shortName        CurTypes.Cur_Short;
//   CurrencyNames::decimals         CurTypes.Cur_Frctn;
//   CurrencyNames::fractionName     CurTypes.Cur_FrDesc;
//   CurrencyNames::englishFractionName CurTypes.Cur_FrDEng;
//   english                         DataModule1.EnglishNoInWords.
namespace Tafqeet {

// The largest whole part the words can name.
constexpr qint64 largestWholeInWords = 999'999'999;

// The names of the currency an amount is written in.
struct CurrencyNames
{
    QString name;                   // Cur_Desc, after the Arabic words
    QString shortName;              // Cur_Short, after the English words
    int decimals = 2;               // Cur_Frctn; only 2 and 3 are kept, others write 2
    QString fractionName;           // Cur_FrDesc
    QString englishFractionName;    // Cur_FrDEng
};

// The message shown when an amount cannot be written in words (negative, not a number, or a
// whole part above largestWholeInWords).
QString refusalMessage();

// Arabic words of a whole number 1 to 999,999,999 ("ألف وخمسة"); empty for 0 and for numbers
// outside that range.
QString arabicWords(qint64 number);

// English words of a whole number 1 to 999,999,999 ("One Thousand Five"); empty for 0 and for
// numbers outside that range.
QString englishWords(qint64 number);

// The framed text of `amount`: "فقط <words> <name> و <fraction> <fraction name> لا غير", or in
// English "### <words> <short name> and <fraction> <English fraction name> ###". The amount is
// rounded to the currency's decimals (2 or 3; any other count rounds to 2) and its fraction is
// written with exactly that many digits (1.5 at 3 decimals gives 500). An amount without a
// fraction leaves out the fraction part. Returns nothing when the amount cannot be written
// (see refusalMessage()); no message is shown.
std::optional<QString> amountInWords(double amount, const CurrencyNames &currency, bool english);

// The data module's ArabicTafqeet: amountInWords(), and when the amount cannot be written the
// refusal is shown through the message service and nothing is returned, so that the caller
// stops printing instead of printing a text without the amount.
std::optional<QString> arabicTafqeet(double amount, const CurrencyNames &currency, bool english);

} // namespace Tafqeet
} // namespace Core
