/*
 * Turns an amount of money into a framed sentence, with the whole part in Arabic or English words
 * and the fraction left as digits. amountInWords rounds first, refuses what the words cannot name,
 * then cuts the written number at its point and hands the whole part to arabicWords or
 * englishWords. Those two recurse: they name the leading digits and join on the words of the
 * remainder. Both give an empty string for 0, and the joins rely on that to end a round number
 * such as 3000 without a tail. arabicTafqeet wraps this for printing and reports a refusal.
 */
#include "tafqeet.h"

#include "platform/messageservice.h"
#include "platform/rounding.h"

#include <array>
#include <cmath>

namespace Core::Tafqeet {

namespace {

// Arabic words: index = the digit.
const std::array<QString, 10> arabicUnits{
    QString(),
    QStringLiteral("واحد"), QStringLiteral("إثنان"), QStringLiteral("ثلاثة"),
    QStringLiteral("أربعة"), QStringLiteral("خمسة"), QStringLiteral("ستة"),
    QStringLiteral("سبعة"), QStringLiteral("ثمانية"), QStringLiteral("تسعة")};
// Index = the tens digit. Entry 1 is the word for exactly 10; 13 to 19 are built in arabicWords
// from the units.
const std::array<QString, 10> arabicTens{
    QString(),
    QStringLiteral("عشرة"), QStringLiteral("عشرون"), QStringLiteral("ثلاثون"),
    QStringLiteral("أربعون"), QStringLiteral("خمسون"), QStringLiteral("ستون"),
    QStringLiteral("سبعون"), QStringLiteral("ثمانون"), QStringLiteral("تسعون")};

// English words, spelt as the printed documents have always spelt them.
const std::array<QString, 10> englishUnits{
    QString(),
    QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three"),
    QStringLiteral("Four"), QStringLiteral("Five"), QStringLiteral("Six"),
    QStringLiteral("Seven"), QStringLiteral("Eight"), QStringLiteral("Nine")};
// Index = the units digit of 11 to 19. Entry 0 is empty because 10 is taken from englishTens.
const std::array<QString, 10> englishTeens{
    QString(), QStringLiteral("Eleven"), QStringLiteral("Twelve"), QStringLiteral("Thirteen"),
    QStringLiteral("Fourteen"), QStringLiteral("Fifteen"), QStringLiteral("Sixteen"),
    QStringLiteral("Seventeen"), QStringLiteral("Eighteen"), QStringLiteral("Ninteen")};
const std::array<QString, 10> englishTens{
    QString(),
    QStringLiteral("Ten"), QStringLiteral("Twenty"), QStringLiteral("Thirty"),
    QStringLiteral("Fourty"), QStringLiteral("Fifty"), QStringLiteral("Sixty"),
    QStringLiteral("Seventy"), QStringLiteral("Eighty"), QStringLiteral("Ninty")};

// Counts decimal digits by dividing until one is left, so 0 would count as one digit. A negative
// number would also give 1; both callers turn it away first.
int digitCount(qint64 number)
{
    int count = 1;
    while (number >= 10) {
        number /= 10;
        ++count;
    }
    return count;
}

// The head of a number followed by the words of its rest; a rest of two characters or fewer
// (an empty one) adds nothing.
QString joinArabic(const QString &head, const QString &rest)
{
    // The shortest word in the tables has three letters, so a rest this short can only be the
    // empty one.
    return rest.size() > 2 ? QString(head + QStringLiteral(" و") + rest) : head;
}

QString joinEnglish(const QString &head, const QString &rest)
{
    return rest.size() > 2 ? QString(head + QLatin1Char(' ') + rest) : head;
}

} // namespace

QString refusalMessage()
{
    return QStringLiteral("خطأ : لا يمكن كتابة هذا المبلغ بالحروف");
}

QString arabicWords(qint64 number)
{
    // Guards the table lookups below: a number that passes has 1 to 9 digits.
    if (number <= 0 || number > largestWholeInWords)
        return {};
    const int digits = digitCount(number);
    switch (digits) {
    case 1:
        return arabicUnits[number];
    case 2: {
        const int tens = int(number / 10);
        const int units = int(number % 10);
        if (number == 10)
            return arabicTens[1];
        if (number == 11)
            return QStringLiteral("أحد عشر");
        if (number == 12)
            return QStringLiteral("إثنا عشر");
        // 13 to 19 put the units word before a fixed ten. 11 and 12 are taken out above because
        // their units change form.
        if (tens == 1)
            return arabicUnits[units] + QStringLiteral(" عشر");
        if (units == 0)
            return arabicTens[tens];
        // Units come before tens in Arabic: 25 reads "five and twenty".
        return arabicUnits[units] + QStringLiteral(" و") + arabicTens[tens];
    }
    case 3: {
        const int hundreds = int(number / 100);
        // 100 and 200 are single words (singular and dual); from 300 up the digit's word stands
        // before the hundred.
        const QString head = hundreds == 1 ? QStringLiteral("مائة")
            : hundreds == 2 ? QStringLiteral("مائتان")
            : QString(arabicUnits[hundreds] + QStringLiteral(" مائة"));
        return joinArabic(head, arabicWords(number % 100));
    }
    case 4: {
        const int thousands = int(number / 1000);
        const QString head = thousands == 1 ? QStringLiteral("ألف")
            : thousands == 2 ? QStringLiteral("ألفان")
            : QString(arabicUnits[thousands] + QStringLiteral(" ألاف"));
        return joinArabic(head, arabicWords(number % 1000));
    }
    case 5:
    case 6: {
        const qint64 thousands = number / 1000;
        // The count is 10 to 999 here. Ten still takes the plural of thousand, from 11 up the
        // singular follows, so 10,000 and 25,000 end in different scale words.
        const QString scale = thousands == 10 ? QStringLiteral("ألاف") : QStringLiteral("ألف");
        // 25,300 becomes arabicWords(25), the scale word, then arabicWords(300).
        return joinArabic(QString(arabicWords(thousands) + QLatin1Char(' ') + scale),
                          arabicWords(number % 1000));
    }
    case 7: {
        const int millions = int(number / 1'000'000);
        const QString head = millions == 1 ? QStringLiteral("مليون")
            : millions == 2 ? QStringLiteral("مليونان")
            : QString(arabicUnits[millions] + QStringLiteral(" ملايين"));
        return joinArabic(head, arabicWords(number % 1'000'000));
    }
    default: {
        // 8 or 9 digits: 10 to 999 millions, with the same plural rule for ten as the thousands.
        const qint64 millions = number / 1'000'000;
        const QString scale = millions == 10 ? QStringLiteral("ملايين") : QStringLiteral("مليون");
        return joinArabic(QString(arabicWords(millions) + QLatin1Char(' ') + scale),
                          arabicWords(number % 1'000'000));
    }
    }
}

QString englishWords(qint64 number)
{
    if (number <= 0 || number > largestWholeInWords)
        return {};
    const int digits = digitCount(number);
    if (digits == 1)
        return englishUnits[number];
    if (digits == 2) {
        const int tens = int(number / 10);
        const int units = int(number % 10);
        // 10 is left out here and falls through to englishTens[1].
        if (tens == 1 && units != 0)
            return englishTeens[units];
        return units == 0 ? englishTens[tens]
                          : QString(englishTens[tens] + QLatin1Char(' ') + englishUnits[units]);
    }
    if (digits == 3)
        return joinEnglish(QString(englishUnits[number / 100] + QStringLiteral(" Hundred")),
                           englishWords(number % 100));
    // 4 to 6 digits share one branch, since the count of thousands is 1 to 999: 12,005 gives
    // "Twelve Thousand Five".
    if (digits <= 6)
        return joinEnglish(QString(englishWords(number / 1000) + QStringLiteral(" Thousand")),
                           englishWords(number % 1000));
    return joinEnglish(QString(englishWords(number / 1'000'000) + QStringLiteral(" Million")),
                       englishWords(number % 1'000'000));
}

std::optional<QString> amountInWords(double amount, const CurrencyNames &currency, bool english)
{
    // NaN must go first: comparisons with it are false, so it would pass the range test below.
    if (!std::isfinite(amount))
        return std::nullopt;
    const int decimals = (currency.decimals == 2 || currency.decimals == 3) ? currency.decimals : 2;
    const double rounded = Platform::roundTo(amount, decimals) + 0.0;   // no negative zero
    // The test uses the rounded value: 999,999,999.999 at 2 decimals has become 1,000,000,000 and
    // is refused, while 999,999,999.99 stays below the limit plus one and passes.
    if (rounded < 0 || rounded >= double(largestWholeInWords + 1))
        return std::nullopt;

    // The rounded amount with exactly `decimals` fraction digits, no separators.
    const QString written = QString::number(rounded, 'f', decimals);
    // The point is there because decimals is 2 or 3. Cutting the text, rather than subtracting
    // doubles, keeps the fraction digits exactly as rounded.
    const qsizetype point = written.indexOf(QLatin1Char('.'));
    const qint64 whole = written.left(point).toLongLong();
    const QString fraction = written.mid(point + 1);
    // The number is used only to test for zero; the text keeps its leading zeros, so 1.05 prints
    // 05.
    const bool hasFraction = fraction.toInt() != 0;

    QString words = english ? englishWords(whole) : arabicWords(whole);
    // An amount of exactly nothing names zero rather than leaving the frame empty.
    if (whole == 0 && !hasFraction)
        words = english ? QStringLiteral("Zero") : QStringLiteral("صفر");

    if (english) {
        QString text = QStringLiteral("### ") + words + QLatin1Char(' ') + currency.shortName;
        if (hasFraction)
            text += QStringLiteral(" and ") + fraction + QLatin1Char(' ')
                + currency.englishFractionName;
        return QString(text + QStringLiteral(" ###"));
    }
    QString text = QStringLiteral("فقط ") + words + QLatin1Char(' ') + currency.name;
    if (hasFraction)
        text += QStringLiteral(" و ") + fraction + QLatin1Char(' ') + currency.fractionName;
    return QString(text + QStringLiteral(" لا غير"));
}

std::optional<QString> arabicTafqeet(double amount, const CurrencyNames &currency, bool english)
{
    std::optional<QString> text = amountInWords(amount, currency, english);
    if (!text)
        Platform::messages().showMessage(refusalMessage());
    return text;
}

} // namespace Core::Tafqeet
