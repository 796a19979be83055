/*
 * Pins the exact wording Core::Tafqeet gives to money amounts in Arabic and English. A table of
 * amounts and currencies goes through amountInWords once for each language, with refusals marked
 * in the same table. The word functions for plain numbers are then checked just outside their
 * range, and arabicTafqeet is checked for the message that goes with a refusal. The tests share
 * only the small helpers for text and currencies, so they can run in any order.
 */
#include "core/tafqeet.h"
#include "platform/messageservice.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

using namespace Core;

namespace {

// The literals are read as UTF-8, so the Arabic texts compare correctly whatever the locale of the
// machine.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// With 2 decimals the fraction is written as two digits, zero padded: 7.05 gives "05".
Tafqeet::CurrencyNames riyal()
{
    return {s("ريال"), s("SR"), 2, s("هللة"), s("Halala")};
}

// Only the number of decimals varies, so the table can ask for counts other than 3 with the same
// names.
Tafqeet::CurrencyNames dinar(int decimals = 3)
{
    return {s("دينار"), s("JD"), decimals, s("فلس"), s("Fils")};
}

// Both texts are null together for a refused amount; the loop looks at the Arabic one alone to
// decide.
struct AmountCase
{
    double amount;
    Tafqeet::CurrencyNames currency;
    const char *arabic;     // nullptr: refused
    const char *english;
};

} // namespace

// Every printed amount: whole numbers through the word tables, fractions of 2- and 3-decimal
// currencies, the rounding of other decimals, and the amounts that cannot be written.
TEST(TafqeetTest, AmountsInWords)
{
    // Texts are compared character by character, spaces included. 0.25 has no words for its whole
    // part, which leaves two spaces before the currency, while 0 is written as zero. Rounding
    // comes before the split into whole and fraction: 4.9996 at 3 decimals becomes 5.000 and loses
    // its fraction, and 999999999.999 at 2 decimals becomes 1000000000, which is refused. 7.125 is
    // exact in binary, so it is a true tie and goes to the even 12.
    const AmountCase cases[] = {
        // whole numbers of the word tables
        {10, riyal(), "فقط عشرة ريال لا غير", "### Ten SR ###"},
        {11, riyal(), "فقط أحد عشر ريال لا غير", "### Eleven SR ###"},
        {12, riyal(), "فقط إثنا عشر ريال لا غير", "### Twelve SR ###"},
        {19, riyal(), "فقط تسعة عشر ريال لا غير", "### Ninteen SR ###"},
        {21, riyal(), "فقط واحد وعشرون ريال لا غير", "### Twenty One SR ###"},
        {25, riyal(), "فقط خمسة وعشرون ريال لا غير", "### Twenty Five SR ###"},
        {40, riyal(), "فقط أربعون ريال لا غير", "### Fourty SR ###"},
        {100, riyal(), "فقط مائة ريال لا غير", "### One Hundred SR ###"},
        {101, riyal(), "فقط مائة وواحد ريال لا غير", "### One Hundred One SR ###"},
        {200, riyal(), "فقط مائتان ريال لا غير", "### Two Hundred SR ###"},
        {300, riyal(), "فقط ثلاثة مائة ريال لا غير", "### Three Hundred SR ###"},
        {1005, riyal(), "فقط ألف وخمسة ريال لا غير", "### One Thousand Five SR ###"},
        {1500, riyal(), "فقط ألف وخمسة مائة ريال لا غير",
         "### One Thousand Five Hundred SR ###"},
        {2000, riyal(), "فقط ألفان ريال لا غير", "### Two Thousand SR ###"},
        {10000, riyal(), "فقط عشرة ألاف ريال لا غير", "### Ten Thousand SR ###"},
        {11000, riyal(), "فقط أحد عشر ألف ريال لا غير", "### Eleven Thousand SR ###"},
        {12000, riyal(), "فقط إثنا عشر ألف ريال لا غير", "### Twelve Thousand SR ###"},
        {100000, riyal(), "فقط مائة ألف ريال لا غير", "### One Hundred Thousand SR ###"},
        {1000000, riyal(), "فقط مليون ريال لا غير", "### One Million SR ###"},
        {2500000, riyal(), "فقط مليونان وخمسة مائة ألف ريال لا غير",
         "### Two Million Five Hundred Thousand SR ###"},
        {3000000, riyal(), "فقط ثلاثة ملايين ريال لا غير", "### Three Million SR ###"},
        {10000000, riyal(), "فقط عشرة ملايين ريال لا غير", "### Ten Million SR ###"},
        {999999999, riyal(),
         "فقط تسعة مائة وتسعة وتسعون مليون وتسعة مائة وتسعة وتسعون ألف وتسعة مائة وتسعة وتسعون"
         " ريال لا غير",
         "### Nine Hundred Ninty Nine Million Nine Hundred Ninty Nine Thousand Nine Hundred"
         " Ninty Nine SR ###"},
        // fractions: always their digits, as many as the currency has decimals
        {1250.5, riyal(), "فقط ألف ومائتان وخمسون ريال و 50 هللة لا غير",
         "### One Thousand Two Hundred Fifty SR and 50 Halala ###"},
        {7.05, riyal(), "فقط سبعة ريال و 05 هللة لا غير", "### Seven SR and 05 Halala ###"},
        {0.25, riyal(), "فقط  ريال و 25 هللة لا غير", "###  SR and 25 Halala ###"},
        {1.5, dinar(), "فقط واحد دينار و 500 فلس لا غير", "### One JD and 500 Fils ###"},
        {2.005, dinar(), "فقط إثنان دينار و 005 فلس لا غير", "### Two JD and 005 Fils ###"},
        {3.1234, dinar(), "فقط ثلاثة دينار و 123 فلس لا غير", "### Three JD and 123 Fils ###"},
        {4.9996, dinar(), "فقط خمسة دينار لا غير", "### Five JD ###"},
        // 0 or 4 decimals: rounded to 2, half to even
        {7.125, dinar(4), "فقط سبعة دينار و 12 فلس لا غير", "### Seven JD and 12 Fils ###"},
        {7.136, dinar(0), "فقط سبعة دينار و 14 فلس لا غير", "### Seven JD and 14 Fils ###"},
        // nothing at all names zero
        {0, riyal(), "فقط صفر ريال لا غير", "### Zero SR ###"},
        // beyond the words: refused
        {1000000000, riyal(), nullptr, nullptr},
        {999999999.999, riyal(), nullptr, nullptr},
        {-5, riyal(), nullptr, nullptr},
        {std::numeric_limits<double>::quiet_NaN(), riyal(), nullptr, nullptr},
    };
    for (const AmountCase &c : cases) {
        // All rows fail on the same source lines, so the trace tells which amount and decimals
        // were at work.
        SCOPED_TRACE(QString::number(c.amount, 'f', 4).toStdString() + " at "
                     + std::to_string(c.currency.decimals) + " decimals");
        const std::optional<QString> arabic = Tafqeet::amountInWords(c.amount, c.currency, false);
        const std::optional<QString> english = Tafqeet::amountInWords(c.amount, c.currency, true);
        // A refused row ends here: there is no text to compare, and the optionals hold nothing to
        // dereference.
        if (!c.arabic) {
            EXPECT_FALSE(arabic.has_value());
            EXPECT_FALSE(english.has_value());
            continue;
        }
        // ASSERT leaves the test before an empty optional is dereferenced below; the remaining
        // rows are then not run.
        ASSERT_TRUE(arabic.has_value());
        ASSERT_TRUE(english.has_value());
        EXPECT_EQ(*arabic, s(c.arabic));
        EXPECT_EQ(*english, s(c.english));
    }
}

TEST(TafqeetTest, WordsOfNumbersOutsideTheirRangeAreEmpty)
{
    // Zero has no words here; the word for zero in the table comes from amountInWords. The casts
    // give the braced list one element type, which the range loop needs.
    for (qint64 n : {qint64(0), qint64(-1), qint64(1000000000)}) {
        EXPECT_TRUE(Tafqeet::arabicWords(n).isEmpty()) << n;
        EXPECT_TRUE(Tafqeet::englishWords(n).isEmpty()) << n;
    }
}

TEST(TafqeetTest, RefusedAmountIsToldAndNothingPrinted)
{
    Platform::ScriptedMessageService messages;
    // Declared after the service it points to, so it is destroyed first and does not outlive it.
    Platform::MessageServiceScope scope(&messages);

    EXPECT_FALSE(Tafqeet::arabicTafqeet(2e9, riyal(), false).has_value());
    // Comparing the whole list also proves that the refusal is told once, not once per step.
    EXPECT_EQ(messages.shownTexts(), QStringList{s("خطأ : لا يمكن كتابة هذا المبلغ بالحروف")});

    // Without clearing, the refusal above would still be listed and the last check would fail.
    messages.clear();
    EXPECT_EQ(Tafqeet::arabicTafqeet(21, riyal(), false), s("فقط واحد وعشرون ريال لا غير"));
    EXPECT_TRUE(messages.shown().isEmpty());
}
