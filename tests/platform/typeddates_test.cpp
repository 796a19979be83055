/*
 * Pins how typed text becomes a date or a time, and how Field::convert turns text into the value
 * of a date field. The two readers answer in three ways: a valid value, an invalid QDate or QTime
 * for blank text, and std::nullopt for text they refuse. Field::convert answers with a QVariant
 * and refuses by throwing a RuleError. Each test walks a table of cases and traces the typed text,
 * so a failure names its input.
 */
#include "platform/errors.h"
#include "platform/field.h"
#include "platform/typeddates.h"

#include <gtest/gtest.h>

using namespace Platform;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

TEST(TypedDatesTest, DatesAreReadDayFirstInAnyDigitsAndImpossibleOnesRefused)
{
    const QDate december13(2026, 12, 13);
    struct Case
    {
        const char *typed;
        std::optional<QDate> read;
    };
    // The day comes first, so 1/3/2026 is 1 March; only the stored form starts with the year.
    // Digits without separators are cut by length: 131226 is 13, 12, 26, while the seven digits of
    // 1312202 are refused. Two-digit years fall in either century: 26 is 2026, 75 is 1975. The
    // last case is a real day, refused for its year.
    const Case cases[] = {
        {"13/12/2026", december13},
        {"13122026", december13},
        {"131226", december13},
        {"13/12/26", december13},
        {"1/3/2026", QDate(2026, 3, 1)},
        {"01/03/2026", QDate(2026, 3, 1)},
        {"13-12-2026", december13},
        {"13.12.2026", december13},
        {"13\\12\\2026", december13},
        {" 13/12/2026 ", december13},
        {"١٣/١٢/٢٠٢٦", december13},
        {"١٣١٢٢٠٢٦", december13},
        {"۱۳/۱۲/۲۰۲۶", december13},
        {"2026-12-13", december13},   // the stored form
        {"29/02/2024", QDate(2024, 2, 29)},
        {"5/1/75", QDate(1975, 1, 5)},
        {"", QDate()},
        {"   ", QDate()},
        // Refused: days that do not exist, a missing or short year, stray characters.
        {"31/02/2026", std::nullopt},
        {"29/02/2026", std::nullopt},
        {"32/01/2026", std::nullopt},
        {"00/01/2026", std::nullopt},
        {"13/13/2026", std::nullopt},
        {"13/12", std::nullopt},
        {"13/12/202", std::nullopt},
        {"1312202", std::nullopt},
        {"13/12/2026/1", std::nullopt},
        {"13//12/2026", std::nullopt},
        {"/13/12/2026", std::nullopt},
        {"123/1/2026", std::nullopt},
        {"13 12 2026", std::nullopt},
        {"13/12/2026م", std::nullopt},
        {"31/12/1899", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // An optional holding an invalid date does not equal std::nullopt, so blank text and
        // refused text cannot pass for each other.
        EXPECT_EQ(readTypedDate(s(c.typed)), c.read);
    }
}

TEST(TypedDatesTest, TimesAreHoursAndMinutesWithOptionalSecondsOrFourDigits)
{
    struct Case
    {
        const char *typed;
        std::optional<QTime> read;
    };
    // With a colon the hour may have one digit but the minutes need two: 8:30 is read, 8:5 is not.
    // Without a colon exactly four digits are needed, so 0900 is read while 900 and 090000 are
    // refused. The range still holds after the cut: 2400 fails as 24:00 does.
    const Case cases[] = {
        {"18:00", QTime(18, 0)},
        {"8:30", QTime(8, 30)},
        {"08:30", QTime(8, 30)},
        {"١٨:٠٠", QTime(18, 0)},
        {"۸:۳۰", QTime(8, 30)},
        {"08:30:15", QTime(8, 30, 15)},
        {"0:00", QTime(0, 0)},
        {"23:59:59", QTime(23, 59, 59)},
        {" 18:00 ", QTime(18, 0)},
        {"", QTime()},
        {"24:00", std::nullopt},
        {"18:60", std::nullopt},
        {"18:00:60", std::nullopt},
        {"8:5", std::nullopt},
        {"123:00", std::nullopt},
        {"18", std::nullopt},
        {"1800", QTime(18, 0)},
        {"0900", QTime(9, 0)},
        {"٠٩٣٠", QTime(9, 30)},
        {"2400", std::nullopt},
        {"0960", std::nullopt},
        {"900", std::nullopt},
        {"090000", std::nullopt},
        {"18.00", std::nullopt},
        {":30", std::nullopt},
        {"18:00:", std::nullopt},
        {"18:00 م", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(readTypedTime(s(c.typed)), c.read);
    }
}

// The conversion of a text into a date field: a date, a date with a time, or a time of day (the
// start and end times of attendance), each refused with the message that says how to type it.
TEST(TypedDatesTest, FieldConversionTakesTypedDatesAndTimes)
{
    struct Case
    {
        const char *text;
        QVariant converted;
        const char *refusal;   // the start of the message, when refused
    };
    // 1800 is a time to readTypedTime, but here, without a colon, it is refused as a date. When
    // only the time part of a longer text is wrong, the message about times still quotes the whole
    // text.
    const Case cases[] = {
        {"13/12/2026", QDate(2026, 12, 13), nullptr},
        {"١٣/١٢/٢٠٢٦", QDate(2026, 12, 13), nullptr},
        {"2026-12-13", QDate(2026, 12, 13), nullptr},
        {"13/12/2026 18:30:00", QDateTime(QDate(2026, 12, 13), QTime(18, 30)), nullptr},
        {"2026-12-13 18:30:00", QDateTime(QDate(2026, 12, 13), QTime(18, 30)), nullptr},
        {"18:00", QTime(18, 0), nullptr},
        {"١٨:٠٠", QTime(18, 0), nullptr},
        {"08:30:00", QTime(8, 30), nullptr},
        {"", QVariant(), nullptr},
        {"31/02/2026", QVariant(), "تاريخ غير صحيح: 31/02/2026"},
        {"1800", QVariant(), "تاريخ غير صحيح: 1800"},
        {"25:00", QVariant(), "وقت غير صحيح: 25:00"},
        {"13/12/2026 25:00", QVariant(), "وقت غير صحيح: 13/12/2026 25:00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        if (!c.refusal) {
            EXPECT_EQ(Field::convert(s(c.text), FieldType::DateTime), c.converted);
            continue;
        }
        try {
            Field::convert(s(c.text), FieldType::DateTime);
            // Reached only when nothing was thrown; without it, accepting a bad text would pass
            // unnoticed.
            ADD_FAILURE() << "taken";
        } catch (const RuleError &error) {
            EXPECT_TRUE(error.userMessage().startsWith(s(c.refusal)))
                << error.userMessage().toStdString();
        }
    }
}
