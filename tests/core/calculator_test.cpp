/*
 * Drives Core::Calculator through its public calls and checks the display, the messages, the beeps
 * and the memory it ends up with. Most tests write a calculation as a string of blank-separated
 * keys, which press() turns into one calculator call per key, or per character for numbers. The
 * Keys test runs a table of such strings, each on a fresh calculator with its own scripted message
 * service. The other tests cover the largest factorial, the memory keys, reopening the window, and
 * parse() with format().
 */
#include "core/calculator.h"
#include "platform/messageservice.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>

using Core::Calculator;
using Operation = Calculator::Operation;

namespace {

// Decodes as UTF-8 because the expected messages contain Arabic text, which a Latin-1 conversion
// would garble.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Presses the keys of `keys`, separated by blanks: numbers are typed digit by digit, "k+"
// and "k=" are the keyboard's "+" and Enter, "paste:TEXT" puts TEXT on the display.
void press(Calculator &calculator, const QString &keys)
{
    // Keys are matched whole, so "-" is subtraction while a negative operand is typed as a number
    // followed by "+/-".
    static const QHash<QString, Operation> binary{
        {QStringLiteral("+"), Operation::Plus}, {QStringLiteral("-"), Operation::Minus},
        {QStringLiteral("*"), Operation::Multiply}, {QStringLiteral("/"), Operation::Divide},
        {QStringLiteral("="), Operation::Equal}, {QStringLiteral("x^y"), Operation::xUPy}};
    static const QHash<QString, Operation> one{
        {QStringLiteral("1/x"), Operation::Adverse}, {QStringLiteral("Sqrt"), Operation::Root},
        {QStringLiteral("x^2"), Operation::Square}, {QStringLiteral("x^3"), Operation::Cube},
        {QStringLiteral("n!"), Operation::Factor}, {QStringLiteral("Exp"), Operation::Exp},
        {QStringLiteral("ln"), Operation::Ln}, {QStringLiteral("log"), Operation::Log},
        {QStringLiteral("sin"), Operation::Sin}, {QStringLiteral("cos"), Operation::Cos},
        {QStringLiteral("tan"), Operation::Tan}};
    // Splitting at blanks means that the text after "paste:" cannot contain a blank itself.
    for (const QString &key : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (binary.contains(key))
            calculator.binaryOperation(binary.value(key));
        else if (one.contains(key))
            calculator.oneNumberOperation(one.value(key));
        else if (key == QLatin1String("k+"))
            calculator.binaryOperation(Operation::Plus, true);
        else if (key == QLatin1String("k="))
            calculator.binaryOperation(Operation::Equal, true);
        else if (key == QLatin1String("%"))
            calculator.percent();
        else if (key == QLatin1String("+/-"))
            calculator.changeSign();
        else if (key == QLatin1String("Back"))
            calculator.back();
        else if (key == QLatin1String("CE"))
            calculator.clearEntry();
        else if (key == QLatin1String("C"))
            calculator.clearAll();
        else if (key == QLatin1String("MR"))
            calculator.memoryRecall();
        else if (key == QLatin1String("MC"))
            calculator.memoryClear();
        else if (key == QLatin1String("M+"))
            calculator.memoryPlus();
        else if (key == QLatin1String("Pi"))
            calculator.showPi();
        else if (key.startsWith(QLatin1String("paste:")))
            calculator.paste(key.mid(6));
        else
            for (const QChar c : key) {
                // Only digits and points belong here: a misspelt key name also ends up in this
                // loop, where digitValue() gives -1 for a letter. Nothing separates two number
                // keys, so "1.5 . 2" presses 1, point, 5, point, 2.
                if (c == QLatin1Char('.'))
                    calculator.decimalPoint();
                else
                    calculator.digit(c.digitValue());
            }
    }
}

// One row of the Keys table; display is the text after the last key, and beeps is the total over
// the whole sequence.
struct CalculatorCase
{
    const char *keys;
    const char *display;
    const char *message;    // nullptr: none
    int beeps;
};

const char *const divisionByZero = "Division by Zero";
const char *const tooLarge = "خطأ : الناتج أكبر من أن تحسبه الحاسبة";
const char *const invalid = "خطأ : لا يمكن إجراء هذه العملية على هذا العدد";
const char *const notANumber = "خطأ : القيمة المعروضة ليست رقماً";

} // namespace

TEST(CalculatorTest, Keys)
{
    // Some results are easy to misjudge. A repeated "=" does not add 5 again, but a second "k+"
    // adds the displayed 5 to itself and gives 10. A digit after a root extends the result, so 3
    // becomes 34. "200 * 5 %" is 200 * 5 / 100 = 10, and 2.5! is 2.5 * 1.5 * 0.5 = 1.875. sin
    // takes degrees, and its expected text includes the rounding error.
    const CalculatorCase cases[] = {
        {"7 + 5 =", "12", nullptr, 0},
        {"7 + 5 = =", "12", nullptr, 0},
        {"7 + 5 k= k=", "12", nullptr, 0},
        {"5 k+ k+", "10", nullptr, 0},
        {"2 x^y 10 =", "1024", nullptr, 0},
        {"2 +/- x^y 3 =", "-8", nullptr, 0},
        {"9 Sqrt 4", "34", nullptr, 0},
        {"5 n!", "120", nullptr, 0},
        {"0 n!", "1", nullptr, 0},
        {"2.5 n!", "1.875", nullptr, 0},
        {"170 n!", "7.257415615308E306", nullptr, 0},
        {"30 sin", "0.50000000000003", nullptr, 0},
        {"1 / 3 =", "0.333333333333333", nullptr, 0},
        {"99999999 * 99999999 * 99999999 =", "9.9999997E23", nullptr, 0},
        {"1 / 100000 =", "1E-5", nullptr, 0},
        {"200 * 5 %", "10", nullptr, 0},
        {"1.5 . 2", "1.52", nullptr, 1},
        {"7 + . 5 =", "7.5", nullptr, 0},
        {"5 +/-", "-5", nullptr, 0},
        {"5 +/- +/-", "5", nullptr, 0},
        {"12 Back", "1", nullptr, 0},
        {"1 Back", "0", nullptr, 1},
        {"2 + 3 CE", "0", nullptr, 0},
        {"+", "0", nullptr, 1},
        {"%", "0", nullptr, 1},
        {"16 x^2", "256", nullptr, 0},
        {"3 x^3", "27", nullptr, 0},
        {"100 log", "2", nullptr, 0},
        {"0 Exp", "1", nullptr, 0},
        {"Pi", "3.14159265358979", nullptr, 0},
        // refused: a message and the accumulator cleared, never "NaN" or "Inf"
        {"0 1/x", "0", divisionByZero, 1},
        {"8 / 0 =", "0", divisionByZero, 1},
        {"1756 n!", "0", tooLarge, 1},
        {"99999999999 n!", "0", tooLarge, 1},
        {"4 +/- Sqrt", "0", invalid, 1},
        {"0 ln", "0", invalid, 1},
        {"5 +/- log", "0", invalid, 1},
        {"100000 Exp", "0", tooLarge, 1},
        {"paste:abc +", "abc", notANumber, 0},
        {"paste:12 + 3 =", "15", nullptr, 0},
    };
    for (const CalculatorCase &c : cases) {
        SCOPED_TRACE(c.keys);
        // Declared before the scope that points to it, so it is destroyed after that scope.
        Platform::ScriptedMessageService messages;
        Platform::MessageServiceScope scope(&messages);
        Calculator calculator;
        // Attached before startWindow(), so a beep during the opening would count too.
        QSignalSpy beeps(&calculator, &Calculator::beeped);
        calculator.startWindow();
        const auto started = std::chrono::steady_clock::now();
        press(calculator, s(c.keys));
        // Bounds the time as well as the result: 99999999999 n! has to be refused without
        // multiplying through all its factors.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
        EXPECT_EQ(calculator.display(), s(c.display));
        // Compares the whole list, so an unexpected or repeated message fails the case as well.
        EXPECT_EQ(messages.shownTexts(),
                  c.message ? QStringList{s(c.message)} : QStringList());
        EXPECT_EQ(beeps.count(), c.beeps);
    }
}

TEST(CalculatorTest, LargestFactorialIsShown)
{
    // 1754! is about 1.98E4930, far beyond a double's limit of about 1.8E308, so this needs a
    // wider long double. Only the leading digits and the exponent are compared, leaving the last
    // digits free to differ by rounding.
    Calculator calculator;
    calculator.startWindow();
    press(calculator, QStringLiteral("1754 n!"));
    EXPECT_TRUE(calculator.display().startsWith(QLatin1String("1.979261890105")));
    EXPECT_TRUE(calculator.display().endsWith(QLatin1String("E4930")));
}

TEST(CalculatorTest, Memory)
{
    Calculator calculator;
    calculator.startWindow();
    // M+ ends the entry, so the 3 starts a new number instead of making 53, and the display then
    // shows the memory total, 5 + 3 = 8.
    press(calculator, QStringLiteral("5 M+ 3 M+"));
    EXPECT_EQ(calculator.display(), s("8"));
    EXPECT_EQ(calculator.memory(), 8);
    EXPECT_EQ(calculator.entryState(), Calculator::EntryState::AfterOperation);

    // MR here stores the displayed value in the memory: 8 is replaced by 12, neither recalled nor
    // added to.
    press(calculator, QStringLiteral("7 + 5 = MR"));
    EXPECT_EQ(calculator.memory(), 12);
    press(calculator, QStringLiteral("MC"));
    EXPECT_EQ(calculator.memory(), 0);

    // C empties the memory along with the accumulator, unlike a key that clears only the entry.
    press(calculator, QStringLiteral("4 M+ C"));
    EXPECT_EQ(calculator.memory(), 0);
    EXPECT_EQ(calculator.accumulator(), 0);
    EXPECT_TRUE(calculator.nothingEntered());
}

TEST(CalculatorTest, ANewWindowStartsAFreshCalculation)
{
    Calculator calculator;
    calculator.startWindow();
    press(calculator, QStringLiteral("7 + 5 = 3 M+"));
    // The same object is reopened while it still holds a finished sum and a memory of 3, so
    // startWindow() itself must reset both.
    calculator.startWindow();
    EXPECT_EQ(calculator.display(), s("0"));
    EXPECT_EQ(calculator.memory(), 0);
    EXPECT_TRUE(calculator.nothingEntered());
    press(calculator, QStringLiteral("2 + 2 ="));
    EXPECT_EQ(calculator.display(), s("4"));
}

TEST(CalculatorTest, FormatAndParseAgree)
{
    for (const char *text : {"0", "12", "-0.25", "1E20", "1.5E-7", "0.333333333333333"}) {
        SCOPED_TRACE(text);
        const std::optional<long double> value = Calculator::parse(s(text));
        // Stops the test before an empty optional is dereferenced below.
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(Calculator::format(*value), s(text));
    }
    // Refused texts include forms that C's strtold accepts, such as "inf", "nan" and "0x10", as
    // well as a decimal comma and Arabic-Indic digits.
    for (const char *text : {"", "abc", "1,5", "inf", "nan", "0x10", "١٢"})
        EXPECT_FALSE(Calculator::parse(s(text)).has_value()) << text;
}
