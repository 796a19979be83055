/*
 * Follows a number from the keyboard to the field and back to the screen: the keys a box lets
 * through, the reading of the finished text, its conversion by Field::convert, and the figure
 * shown in a display format. numberKey judges one key at its position, and leaves to
 * readTypedNumber what only the whole text can decide, such as whether a comma groups properly.
 * The display tests close the circle by reading back what editTextOf shows, under the decimals of
 * the same format.
 */
#include "platform/displayformat.h"
#include "platform/errors.h"
#include "platform/field.h"
#include "platform/typednumber.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Platform;

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

TEST(TypedNumberTest, ReadsNumbersAsTheyAreTypedOnEitherKeyboard)
{
    // A comma may only group thousands: 1,234,567.25 is read, but 12,5 has too few digits after it
    // and 1.250,5 has it after the point. The Arabic comma has a second chance: 1،200 groups to
    // 1200, while 12،5 cannot group and so becomes 12.5. With a point also present that chance is
    // gone, and 12،5.5 is misplaced.
    const struct
    {
        const char *typed;
        // A stray character outweighs a bad comma, so 1,2a is NotANumber. The length limit counts
        // significant digits: 0.000000000000001 has one and is read, while 1234567890123.456 has
        // 13 + 3 = 16 and is TooLong.
        NumberReading reading;
        double value;
    } cases[] = {
        {"1250.75", NumberReading::Number, 1250.75},
        {"١٢٥٠٫٧٥", NumberReading::Number, 1250.75},           // Arabic-Indic, Arabic separator
        {"۱۲۵۰٫۷۵", NumberReading::Number, 1250.75},           // Persian digits
        {"1,200", NumberReading::Number, 1200},                 // typed as an amount shows
        {"1,234,567.25", NumberReading::Number, 1234567.25},
        {"-1,250.50", NumberReading::Number, -1250.5},
        {"١٬٢٠٠", NumberReading::Number, 1200},                 // the Arabic grouping mark
        {"١٬٢٣٤٫٥", NumberReading::Number, 1234.5},
        {"1،200", NumberReading::Number, 1200},                 // the Arabic comma groups too
        {"١٢،٥", NumberReading::Number, 12.5},                  // ... or, failing that, marks
        {"1،2345", NumberReading::Number, 1.2345},              //     the decimals
        {"1,234،5", NumberReading::Number, 1234.5},
        {"-50", NumberReading::Number, -50},
        {"  -0.5 ", NumberReading::Number, -0.5},
        {".5", NumberReading::Number, 0.5},
        {"7.", NumberReading::Number, 7},
        {"\u200F-١٥\u200F", NumberReading::Number, -15},        // copied with direction marks
        {"000123.4500", NumberReading::Number, 123.45},
        {"999999999999999", NumberReading::Number, 999999999999999},   // 15 digits
        {"0.000000000000001", NumberReading::Number, 1e-15},
        {"99999999999999999", NumberReading::TooLong, 0},
        {"1234567890123.456", NumberReading::TooLong, 0},       // 16 significant digits
        {"", NumberReading::Empty, 0},
        {"   ", NumberReading::Empty, 0},
        {"12a5", NumberReading::NotANumber, 0},
        {"1e5", NumberReading::NotANumber, 0},
        {"inf", NumberReading::NotANumber, 0},
        {"1.2.3", NumberReading::NotANumber, 0},
        {"12,5", NumberReading::MisplacedComma, 0},             // the fraction goes after "."
        {"1,2345", NumberReading::MisplacedComma, 0},
        {"12,5,3", NumberReading::MisplacedComma, 0},
        {"1,25.5", NumberReading::MisplacedComma, 0},
        {"1.250,5", NumberReading::MisplacedComma, 0},          // no comma after the point
        {",5", NumberReading::MisplacedComma, 0},
        {"12،5.5", NumberReading::MisplacedComma, 0},
        {"1,2a", NumberReading::NotANumber, 0},
        {"5-", NumberReading::NotANumber, 0},
        {"--5", NumberReading::NotANumber, 0},
        {"+5", NumberReading::NotANumber, 0},
        {"-", NumberReading::NotANumber, 0},
        {".", NumberReading::NotANumber, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // No case reads as -1, so finding it unchanged afterwards proves that a refused or empty
        // text did not write to the variable.
        double value = -1;
        EXPECT_EQ(readTypedNumber(u(c.typed), value), c.reading);
        if (c.reading == NumberReading::Number)
            EXPECT_DOUBLE_EQ(value, c.value);
        else
            EXPECT_EQ(value, -1);   // left alone
        bool ok = false;
        // This form returns 0 for refused and for empty text, so only ok tells those from a typed
        // zero.
        EXPECT_DOUBLE_EQ(typedNumber(u(c.typed), &ok), c.value);
        EXPECT_EQ(ok, c.reading == NumberReading::Number);
    }
}

TEST(TypedNumberTest, ReadsWholeNumbersWithinTheirRange)
{
    // The 15-digit limit of decimal numbers does not hold here. The largest qlonglong, with 19
    // digits, must come back exactly, which a detour through a double would spoil; one more is
    // TooLong. What counts is the value and not the writing: 12.0 is whole, 12.5 is not.
    const struct
    {
        const char *typed;
        NumberReading reading;
        qlonglong value;
    } cases[] = {
        {"١٢٣٤", NumberReading::Number, 1234},
        {"-3", NumberReading::Number, -3},
        {"12.0", NumberReading::Number, 12},
        {"9223372036854775807", NumberReading::Number, 9223372036854775807LL},
        {"9223372036854775808", NumberReading::TooLong, 0},
        {"12.5", NumberReading::NotWhole, 0},
        {"12,5", NumberReading::MisplacedComma, 0},
        {"1,200", NumberReading::Number, 1200},
        {"x", NumberReading::NotANumber, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        qlonglong value = -1;
        EXPECT_EQ(readTypedWholeNumber(u(c.typed), value), c.reading);
        EXPECT_EQ(typedWholeNumber(u(c.typed)), c.value);
    }
    // Starts as true, so that the false expected below must have been written by the call.
    bool ok = true;
    EXPECT_EQ(typedInt(u("3000000000"), &ok), 0);   // beyond an int: no number, not a wrap
    EXPECT_FALSE(ok);
    EXPECT_EQ(typedInt(u("٢٠٢٦"), &ok), 2026);
    EXPECT_TRUE(ok);
}

TEST(TypedNumberTest, NumberBoxesTakeOnlyWhatCanBePartOfTheNumber)
{
    // A default QChar is the null character, which numberKey returns for a key it does not take.
    const QChar refused;
    const struct
    {
        NumberKeys keys;
        const char *text;   // the box's text without the selection typed over
        // Where the key would go in, counted in characters from the start of text. The same key
        // can be taken at one place and refused at another: a comma goes into 1200.5 at 1, before
        // the point, but not into 12.5 at 4, after it.
        int position;
        const char *typed;
        // The character that goes into the box, which may differ from the one pressed: Arabic and
        // Persian digits become Latin ones and ٫ becomes a point. The Arabic comma stays as it is,
        // because its meaning depends on the digits still to come.
        QChar taken;
    } cases[] = {
        {NumberKeys::Decimal, "12", 2, "٣", QLatin1Char('3')},
        {NumberKeys::Decimal, "12", 2, "۷", QLatin1Char('7')},
        {NumberKeys::Decimal, "12", 2, "٫", QLatin1Char('.')},
        {NumberKeys::Decimal, "12", 2, ",", QLatin1Char(',')},    // grouping, judged later
        {NumberKeys::Decimal, "12", 2, "٬", QLatin1Char(',')},
        {NumberKeys::Decimal, "12", 2, "،", u("،").at(0)},         // read with the whole text
        {NumberKeys::Decimal, "1200.5", 1, ",", QLatin1Char(',')},
        {NumberKeys::Decimal, "12.5", 4, ",", refused},           // not in the fraction
        {NumberKeys::Decimal, "12.5", 4, "،", refused},
        {NumberKeys::Decimal, "", 0, ",", refused},               // nor in front
        {NumberKeys::SignedDecimal, "-12", 1, ",", refused},
        {NumberKeys::Decimal, "12.5", 4, ".", refused},
        {NumberKeys::Decimal, "", 0, "-", refused},                // no negatives here
        {NumberKeys::Decimal, "12", 2, "a", refused},
        {NumberKeys::Decimal, "12", 2, "ع", refused},
        {NumberKeys::Decimal, "12", 2, "e", refused},
        {NumberKeys::Decimal, "12", 2, " ", refused},
        {NumberKeys::Whole, "12", 2, ".", refused},
        {NumberKeys::Whole, "12", 2, ",", refused},
        {NumberKeys::Whole, "", 0, "-", refused},
        {NumberKeys::SignedWhole, "12", 0, "-", QLatin1Char('-')},
        {NumberKeys::SignedWhole, "12", 0, ".", refused},
        {NumberKeys::SignedDecimal, "", 0, "-", QLatin1Char('-')},
        {NumberKeys::SignedDecimal, "12", 1, "-", refused},         // only in front
        {NumberKeys::SignedDecimal, "-12", 0, "-", refused},
        {NumberKeys::SignedDecimal, "-12", 0, "5", refused},        // nothing before the sign
        {NumberKeys::SignedDecimal, "-12", 1, "5", QLatin1Char('5')},
        {NumberKeys::SignedDecimal, "-", 1, "٫", QLatin1Char('.')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " + " + c.typed);
        // Only the first UTF-16 unit is passed on, so typed must hold a single character that fits
        // in one unit, as the Arabic letters and digits do.
        EXPECT_EQ(numberKey(u(c.typed).at(0), u(c.text), c.position, c.keys), c.taken);
    }
    // Backspace and carriage return edit or confirm and add no text, so they pass unchanged, even
    // where the text holds a point that a whole-number box would refuse.
    for (const QChar key : {QChar(8), QChar(13)})
        EXPECT_EQ(numberKey(key, u("1.5"), 3, NumberKeys::Whole), key);
}

TEST(TypedNumberTest, FieldsStoreTypedTextOrRefuseItWithAMessage)
{
    const struct
    {
        const char *typed;
        FieldType type;
        // Empty text also gives an invalid value without being refused, so the loop goes by
        // message and not by this member.
        QVariant stored;       // invalid: refused
        const char *message;   // the start of the refusal
    } cases[] = {
        {"١٢٥٠٫٥", FieldType::Float, 1250.5, nullptr},
        {"1,200", FieldType::Float, 1200.0, nullptr},
        {"12,5", FieldType::Float, {}, "الفاصلة تفصل آلاف الرقم فقط (\u20661,200\u2069)، والكسر "
                                       "يكتب بعد النقطة (\u206612.5\u2069): \u206612,5\u2069"},
        {"-50", FieldType::Float, -50.0, nullptr},
        {"", FieldType::Float, QVariant(), nullptr},
        {"99999999999999999", FieldType::Float, {}, "الرقم أطول مما يمكن حفظه: 99999999999999999"},
        {"12x", FieldType::Float, {}, "قيمة غير صحيحة: 12x"},
        {"٤٢", FieldType::Integer, 42LL, nullptr},
        {"12.5", FieldType::Integer, {}, "هذا الحقل يقبل الأعداد الصحيحة فقط: 12.5"},
        {"99999999999999999999", FieldType::Integer, {}, "الرقم أطول مما يمكن حفظه"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        if (!c.message) {
            EXPECT_EQ(Field::convert(u(c.typed), c.type), c.stored);
            continue;
        }
        try {
            Field::convert(u(c.typed), c.type);
            ADD_FAILURE() << "taken";
        } catch (const RuleError &refusal) {
            EXPECT_TRUE(refusal.userMessage().startsWith(u(c.message)))
                << refusal.userMessage().toStdString();
        }
    }
}

// A box keeps no more decimals than its field shows: the reading names what it takes.
TEST(TypedNumberTest, ReadsNoMoreDecimalsThanTheBoxShows)
{
    // Surplus decimals are refused, not rounded: 0.375 at two places gives no value, while 0.370
    // loses only a zero and reads as 0.37. A limit of 0 answers NotWhole instead of
    // TooManyDecimals, and -1 lifts the limit.
    const struct
    {
        const char *typed;
        int decimals;
        NumberReading reading;
        double value;
    } cases[] = {
        {"0.375", 2, NumberReading::TooManyDecimals, 0},
        {"0.370", 2, NumberReading::Number, 0.37},          // trailing zeros say nothing
        {"1,200.5", 2, NumberReading::Number, 1200.5},
        {"0.375", 3, NumberReading::Number, 0.375},
        {"0.375", -1, NumberReading::Number, 0.375},        // no limit
        {"12.5", 0, NumberReading::NotWhole, 0},
        {"12", 0, NumberReading::Number, 12},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " at " + std::to_string(c.decimals));
        // The refused rows expect 0, which is this starting value left untouched.
        double value = 0;
        EXPECT_EQ(readTypedNumber(u(c.typed), value, c.decimals), c.reading);
        EXPECT_DOUBLE_EQ(value, c.value);
    }
    // The limit passed as the last argument appears in the message, so it must be the one the text
    // was read with.
    EXPECT_EQ(numberRefusal(NumberReading::TooManyDecimals, u("0.375"), 2),
              u("عدد المنازل العشرية في هذا الحقل 2 على الأكثر: 0.375"));
}

// Stored figures as the boxes, grids and prints show them, and as a box being typed into
// shows them: the display format's decimals and grouping, the minus in front.
TEST(TypedNumberTest, ShowsStoredFiguresInTheFieldsFormat)
{
    const QString money = u("##,###,###,##0.00");
    // The edited text has the decimals of the shown one but no grouping, and a negative figure
    // gets a minus even where the format shows parentheses: -5 is shown as (5.00) and edited as
    // -5.00. Optional places are filled after rounding: 0.1 + 0.2 is slightly above 0.3 as a
    // double, rounds to 0.300000 at six places, and drops the four optional zeros to give 0.30.
    const struct
    {
        double stored;
        const char *format;
        const char *shown;
        const char *edited;
    } cases[] = {
        {1200, "##,###,###,##0.00", "1,200.00", "1200.00"},
        {1234567.25, "##,###,###,##0.00", "1,234,567.25", "1234567.25"},
        {-2561.28, "##,###,###,##0.00", "-2,561.28", "-2561.28"},
        {-1, "#,##0", "-1", "-1"},
        {33.333333333333, "#,##0.00", "33.33", "33.33"},
        {0.375, "##,###,###,##0.000", "0.375", "0.375"},
        {1250, "###,##0.###", "1,250", "1250"},
        {-5, "#,##0.00;(#,##0.00)", "(5.00)", "-5.00"},
        {33.333333333333, "", "33.333333333333", "33.333333333333"},
        // A price format: the price decimals always, further digits only where the figure
        // kept has them (six at most), so that a price kept finer reads as it is kept.
        {1234.567, "##,###,###,##0.00####", "1,234.567", "1234.567"},
        {0.375, "##,###,###,##0.00####", "0.375", "0.375"},
        {12.5, "##,###,###,##0.00####", "12.50", "12.50"},
        {3, "##,###,###,##0.00####", "3.00", "3.00"},
        {-1234.5675, "##,###,###,##0.00####", "-1,234.5675", "-1234.5675"},
        {1.0 / 3.0, "##,###,###,##0.00####", "0.333333", "0.333333"},
        {0.1 + 0.2, "##,###,###,##0.00####", "0.30", "0.30"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(Field::displayTextOf(c.stored, FieldType::Float, u(c.format)), u(c.shown));
        EXPECT_EQ(Field::editTextOf(c.stored, FieldType::Float, u(c.format)), u(c.edited));
        double read = 0;
        // The limit here is all the decimals the format can show. With only those it always shows,
        // 1234.567 in the price format would be refused at two places.
        EXPECT_EQ(readTypedNumber(u(c.edited), read, formatDecimals(u(c.format))),
                  NumberReading::Number);   // what a box shows it reads back
    }
    EXPECT_EQ(formatDecimals(money), 2);
    EXPECT_EQ(formatDecimals(u("#,##0")), 0);
    // No format, or one that is not for numbers, gives -1, which readTypedNumber takes as no
    // limit.
    EXPECT_EQ(formatDecimals(QString()), -1);
    EXPECT_EQ(formatDecimals(u("hh:mm")), -1);
    EXPECT_EQ(editingFormat(money), u("0.00"));
    // The optional digits before the point shrink to a single required zero, so a fraction keeps a
    // 0 in front of its point.
    EXPECT_EQ(editingFormat(u("###########.###")), u("0.###"));
}

// A box takes typed no more decimals than its format always shows: a price box showing a
// price kept finer whole still refuses a third decimal typed at two.
TEST(TypedNumberTest, ABoxTakesTheDecimalsItsFormatAlwaysShows)
{
    const QString price = u("##,###,###,##0.00####");
    // Required decimals (0) set the limit and optional ones (#) do not add to it: 0.00#### allows
    // two. Only a format without required decimals, such as #####.##, counts its optional ones.
    const struct
    {
        const char *format;
        int typed;
    } limits[] = {
        {"##,###,###,##0.00####", 2},
        {"##,###,###,##0.000###", 3},
        {"##,###,###,##0.00", 2},
        {"#####.##", 2},        // only optional decimals: as many as it shows
        {"#,##0", 0},
        {"", -1},
        {"hh:mm", -1},
    };
    for (const auto &l : limits) {
        SCOPED_TRACE(l.format);
        EXPECT_EQ(typedDecimals(u(l.format)), l.typed);
    }
    double read = 0;
    // The price format shows a stored 0.375 in full, yet the same text typed anew has three
    // decimals against a limit of two.
    EXPECT_EQ(readTypedNumber(u("0.375"), read, typedDecimals(price)),
              NumberReading::TooManyDecimals);
}

TEST(TypedNumberTest, NumbersShowAsPlainFiguresNeverInExponentForm)
{
    // Fractions and very large figures are rounded to 15 significant digits, which turns 0.1 + 0.2
    // into 0.3 and 123456789012345678 into 123456789012346000. Some values have changed before the
    // call: 9007199254740993 is 2^53 + 1, which a double cannot hold, so it arrives as
    // 9007199254740992. Negative zero loses its sign.
    const struct
    {
        double value;
        const char *plain;
    } cases[] = {
        {1e17, "100000000000000000"},
        {99999999999999999.0, "100000000000000000"},
        {1.5e20, "150000000000000000000"},
        {-1234.5, "-1234.5"},
        {0.1 + 0.2, "0.3"},
        {1e-7, "0.0000001"},
        {-2.5e-10, "-0.00000000025"},
        {123456789012345678.0, "123456789012346000"},
        {9007199254740993.0, "9007199254740992"},   // whole: every digit the double holds
        {0, "0"},
        {-0.0, "0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(plainFigure(c.value), u(c.plain));
        // An empty format must lead to the same plain figure, both here and through the field's
        // display text.
        EXPECT_EQ(formatNumber(c.value, QString()), u(c.plain));
        EXPECT_EQ(Field::displayTextOf(c.value, FieldType::Float, QString()), u(c.plain));
    }
    // A format adds grouping and decimals to a figure this large without bringing the exponent
    // back.
    EXPECT_EQ(formatNumber(1e17, u("##,###,###,##0.00")), u("100,000,000,000,000,000.00"));
}
