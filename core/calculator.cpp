/*
 * Works from left to right without precedence: a binary operation key first carries out the
 * operation left waiting by the key before, then leaves its own waiting, so 2 + 3 * 4 = gives 20.
 * The number being entered exists only as display text; parse() turns it into a value when it is
 * needed, apply() combines it with the accumulator, and show() writes the result back through
 * format(). The entry state decides whether the next digit extends the display or replaces it, and
 * the nothing-entered flag holds back operations until there is a number to work on.
 */
#include "calculator.h"

#include "platform/messageservice.h"

#include <charconv>
#include <cmath>

namespace Core {

namespace {

// Degrees to radians as the calculator has always converted them.
constexpr long double degree = 3.14159265359L / 180.0L;

QString divisionByZeroMessage()
{
    return QStringLiteral("Division by Zero");
}

QString invalidInputMessage()
{
    return QStringLiteral("خطأ : لا يمكن إجراء هذه العملية على هذا العدد");
}

QString tooLargeMessage()
{
    return QStringLiteral("خطأ : الناتج أكبر من أن تحسبه الحاسبة");
}

QString notANumberMessage()
{
    return QStringLiteral("خطأ : القيمة المعروضة ليست رقماً");
}

} // namespace

Calculator::Calculator(QObject *parent)
    : QObject(parent)
{
}

Calculator &Calculator::shared()
{
    // Created on the first call and kept until the program ends, so callers may hold the
    // reference.
    static Calculator calculator;
    return calculator;
}

void Calculator::setDisplay(const QString &text)
{
    m_display = text;
    emit displayChanged(m_display);
}

void Calculator::paste(const QString &text)
{
    // Both assignments matter to the next operation: without the first it would only beep, and
    // left in AfterOperation a key that is not from the keyboard would pass over the pasted
    // number.
    m_nothingEntered = false;
    m_entryState = EntryState::Typing;
    setDisplay(text);
}

void Calculator::startWindow()
{
    m_entryState = EntryState::Typing;
    // The accumulator is not reset here. With Num waiting, the first operation overwrites it with
    // the display value, so an old result does not enter the new calculation.
    m_pending = Operation::Num;
    m_nothingEntered = true;
    m_memory = 0;
    setDisplay(QStringLiteral("0"));
}

void Calculator::digit(int value)
{
    const QString text = QString::number(value);
    // A lone "0" is replaced, so 0 then 7 reads "7" and not "07". After "0." the text is no longer
    // "0", so its zeros are kept: "0.", "0.0", "0.05".
    if (m_entryState == EntryState::AfterOperation
        || (m_entryState == EntryState::Typing && m_display == QLatin1String("0")))
        m_display = text;
    else
        m_display += text;
    m_nothingEntered = false;
    m_entryState = EntryState::Typing;
    emit displayChanged(m_display);
}

void Calculator::decimalPoint()
{
    if (m_entryState == EntryState::AfterOperation) {
        // A point right after an operation starts a new number.
        m_display = QStringLiteral("0.");
    } else if (m_display.contains(QLatin1Char('.'))) {
        // A second point is refused before any state changes, so the number can be typed on.
        emit beeped();
        return;
    } else {
        m_display += QLatin1Char('.');
    }
    m_nothingEntered = false;
    m_entryState = EntryState::Decimals;
    emit displayChanged(m_display);
}

void Calculator::binaryOperation(Operation operation, bool fromKeyboard)
{
    if (m_nothingEntered) {
        emit beeped();
        return;
    }
    // Pressing "+" and then "-" with the mouse only swaps the waiting operation. From the keyboard
    // the second key also computes: 2 + + applies 2 + 2 and shows 4. When the display cannot be
    // read, the early return keeps both the waiting operation and the entry state.
    if ((m_entryState != EntryState::AfterOperation || fromKeyboard) && !applyPending(m_pending))
        return;
    m_entryState = EntryState::AfterOperation;
    m_pending = operation;
}

void Calculator::oneNumberOperation(Operation operation)
{
    if (!m_nothingEntered) {
        const std::optional<long double> value = parse(m_display);
        if (!value) {
            Platform::messages().showMessage(notANumberMessage());
            return;
        }
        m_entryState = EntryState::AfterOperation;
        m_pending = operation;
        // Works on the display at once; a waiting binary operation is replaced, not carried out
        // first.
        apply(operation, *value);
    }
    // Equal makes the next operation take the display as its first value: 9, Sqrt shows 3, and + 4
    // = then gives 7.
    m_entryState = EntryState::Typing;
    m_pending = Operation::Equal;
}

void Calculator::percent()
{
    if (m_nothingEntered) {
        emit beeped();
        return;
    }
    // The waiting operation is finished first and its result divided by 100: 200 * 10 % computes
    // 2000 and shows 20. Percent then stays waiting, and apply() leaves the accumulator as it is
    // for it.
    if (!applyPending(m_pending))
        return;
    m_entryState = EntryState::AfterOperation;
    m_pending = Operation::Percent;
    m_accumulator /= 100;
    show(m_accumulator);
}

void Calculator::changeSign()
{
    if (m_display == QLatin1String("0"))
        emit beeped();
    if (m_display.startsWith(QLatin1Char('-')))
        m_display.remove(0, 1);
    else
        m_display.prepend(QLatin1Char('-'));
    emit displayChanged(m_display);
}

void Calculator::back()
{
    if (m_display.size() < 2) {
        m_display = QStringLiteral("0");
        emit beeped();
    } else {
        m_display.chop(1);
        // Deleting the digit of "-5" leaves a bare sign, which parse() could not read, so it
        // becomes "0".
        if (m_display == QLatin1String("-"))
            m_display = QStringLiteral("0");
    }
    emit displayChanged(m_display);
}

void Calculator::showPi()
{
    m_nothingEntered = false;
    m_entryState = EntryState::Typing;
    setDisplay(format(std::acos(-1.0L)));
}

void Calculator::clearEntry()
{
    m_entryState = EntryState::Typing;
    // The accumulator and the waiting operation go too, so this drops the running calculation as
    // well as the number on the display; the memory stays.
    m_accumulator = 0;
    m_pending = Operation::Num;
    m_nothingEntered = true;
    setDisplay(QStringLiteral("0"));
}

void Calculator::clearAll()
{
    clearEntry();
    m_memory = 0;
}

void Calculator::memoryRecall()
{
    m_memory = m_accumulator;
    m_nothingEntered = false;
}

void Calculator::memoryClear()
{
    m_memory = 0;
    m_nothingEntered = false;
}

void Calculator::memoryPlus()
{
    const std::optional<long double> value = parse(m_display);
    if (!value) {
        Platform::messages().showMessage(notANumberMessage());
        return;
    }
    m_memory += *value;
    m_nothingEntered = false;
    show(m_memory);
    // The sum shown is a finished number: the next digit must replace it, not be added to its end.
    m_entryState = EntryState::AfterOperation;
}

bool Calculator::applyPending(Operation operation)
{
    const std::optional<long double> value = parse(m_display);
    if (!value) {
        Platform::messages().showMessage(notANumberMessage());
        return false;
    }
    apply(operation, *value);
    // True means only that the display was readable. When apply() fails, it has already told the
    // user and set the accumulator to 0, and the caller carries on from there.
    return true;
}

void Calculator::apply(Operation operation, long double x)
{
    const long double a = m_accumulator;
    long double result = a;
    switch (operation) {
    case Operation::Num:
    case Operation::Equal:
        result = x;
        break;
    case Operation::Plus:
        result = a + x;
        break;
    case Operation::Minus:
        result = a - x;
        break;
    case Operation::Multiply:
        result = a * x;
        break;
    case Operation::Divide:
    case Operation::Adverse:
        // Tested beforehand because a floating-point division by zero gives infinity, which the
        // check below would report as a result that is too large.
        if (x == 0) {
            fail(divisionByZeroMessage());
            return;
        }
        result = operation == Operation::Divide ? a / x : 1 / x;
        break;
    case Operation::xUPy:
        result = std::pow(a, x);
        break;
    case Operation::Root:
        result = std::sqrt(x);
        break;
    case Operation::Square:
        result = x * x;
        break;
    case Operation::Cube:
        result = x * x * x;
        break;
    case Operation::Factor:
        // Bounds the number of passes of the loop below. Fractions between 1754 and 1755 still get
        // through and are judged by their result.
        if (x > largestFactorial + 1) {
            fail(tooLargeMessage());
            return;
        }
        // x (x-1) (x-2) ... while the factor is above 0; a fraction keeps its steps.
        result = 1;
        // 5 gives 120, 0 makes no pass and gives 1, and 2.5 gives 2.5 * 1.5 * 0.5 = 1.875. An
        // overflowing product ends the loop and is reported below.
        for (long double factor = x; factor > 0 && std::isfinite(result); factor -= 1)
            result *= factor;
        break;
    case Operation::Exp:
        result = std::exp(x);
        break;
    case Operation::Ln:
    case Operation::Log:
        if (x <= 0) {
            fail(invalidInputMessage());
            return;
        }
        result = operation == Operation::Ln ? std::log(x) : std::log10(x);
        break;
    case Operation::Sin:
        result = std::sin(x * degree);
        break;
    case Operation::Cos:
        result = std::cos(x * degree);
        break;
    case Operation::Tan:
        result = std::tan(x * degree);
        break;
    case Operation::Percent:
        break;
    }
    // Catches what the cases do not test themselves, such as the root of a negative number or a
    // negative base with a fractional exponent. The accumulator is written only after both checks.
    if (std::isnan(result)) {
        fail(invalidInputMessage());
        return;
    }
    if (std::isinf(result)) {
        fail(tooLargeMessage());
        return;
    }
    m_accumulator = result;
    show(result);
}

void Calculator::fail(const QString &message)
{
    Platform::messages().showMessage(message);
    emit beeped();
    m_accumulator = 0;
    show(0);
}

void Calculator::show(long double value)
{
    setDisplay(format(value));
}

QString Calculator::format(long double value)
{
    // Negative zero also equals 0, so it is shown as "0" and not "-0".
    if (value == 0)
        return QStringLiteral("0");
    // Ample for a sign, 15 digits, a point, leading zeros and an exponent, so the conversion
    // cannot run out of room.
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value,
                                       std::chars_format::general, 15);
    QString text = QString::fromLatin1(buffer, written.ptr - buffer);
    // C writes "1e+20" and "1.5e-07"; the calculator shows "1E20" and "1.5E-7".
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        const QString mantissa = text.left(e);
        // Reading the exponent as an integer drops its plus sign and leading zeros: "+20" becomes
        // 20 and "-07" becomes -7.
        const int exponent = text.mid(e + 1).toInt();
        text = mantissa + QLatin1Char('E') + QString::number(exponent);
    }
    return text;
}

std::optional<long double> Calculator::parse(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Letters other than E are refused here because from_chars would accept "inf" and "nan".
    // Digits of other scripts are refused too, so the conversion to Latin-1 loses nothing.
    for (const QChar c : trimmed)
        if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('.') && c != QLatin1Char('-')
            && c != QLatin1Char('+') && c != QLatin1Char('E') && c != QLatin1Char('e'))
            return std::nullopt;
    QByteArray latin = trimmed.toLatin1();
    // from_chars takes a leading minus but not a leading plus.
    if (latin.startsWith('+'))
        latin.remove(0, 1);
    long double value = 0;
    const char *end = latin.constData() + latin.size();
    const auto read = std::from_chars(latin.constData(), end, value);
    // All the text must be used up: "1.2.3" stops at the second point and "1E" before the E, and
    // both are refused.
    if (read.ec != std::errc() || read.ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace Core
