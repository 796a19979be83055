#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace Core {

// The arithmetic of the desk calculators: one calculation state that every calculator window
// shares (Calculator::shared()), driven by the windows' keys. The windows show display() and
// follow displayChanged(); beeped() asks them to sound the bell. Errors (division by zero, a
// result that is not a number or too large, a display that is not a number) are told through
// the message service and never leave "NaN" or "Inf" on the display.
class Calculator : public QObject
{
    Q_OBJECT

public:
    // The operations; the keys' component names give them ("PlusButton" is Plus).
    enum class Operation {
        Num, Plus, Minus, Multiply, Divide, Equal, xUPy, Percent,
        Adverse, Root, Square, Cube, Factor, Exp, Ln, Log, Sin, Cos, Tan
    };
    // 0 while digits are typed, 1 right after an operation key (the next digit starts a new
    // number), 2 while decimals are being added.
    enum class EntryState { Typing = 0, AfterOperation = 1, Decimals = 2 };

    explicit Calculator(QObject *parent = nullptr);

    // The state all calculator windows share for the whole run.
    static Calculator &shared();

    const QString &display() const { return m_display; }
    // Puts pasted text on the display as it is, as if it had been typed; the next operation
    // refuses it with a message when it is not a number.
    void paste(const QString &text);

    long double accumulator() const { return m_accumulator; }
    long double memory() const { return m_memory; }
    Operation pendingOperation() const { return m_pending; }
    EntryState entryState() const { return m_entryState; }
    bool nothingEntered() const { return m_nothingEntered; }

    // A new window: typing starts afresh, nothing pending, the memory cleared, display "0".
    void startWindow();

    void digit(int value);
    void decimalPoint();
    // "+", "-", "*", "/", "=", "x^y". From the keyboard the pending operation is applied even
    // right after another operation key.
    void binaryOperation(Operation operation, bool fromKeyboard = false);
    // "1/x", "Sqrt", "x^2", "x^3", "n!", "Exp", "ln", "log", "sin", "cos", "tan" on the display.
    void oneNumberOperation(Operation operation);
    void percent();
    void changeSign();
    void back();
    void showPi();
    void clearEntry();          // "CE"
    void clearAll();            // "C": as "CE" and the memory cleared
    void memoryRecall();        // "MR": the accumulator goes into the memory
    void memoryClear();         // "MC"
    void memoryPlus();          // "M+": the display added to the memory, which is shown

    // A number as the display shows it: general format, at most 15 significant digits,
    // "1E20" and "1.5E-7" for very large and very small ones.
    static QString format(long double value);
    // The value of a display text; nothing when it is not a plain decimal number.
    static std::optional<long double> parse(const QString &text);

    // The largest n whose n! the calculator computes.
    static constexpr int largestFactorial = 1754;

signals:
    void displayChanged(const QString &display);
    void beeped();

private:
    // Applies `operation` to the display value; false (with a message) when the display is
    // not a number, the state then unchanged.
    bool applyPending(Operation operation);
    void apply(Operation operation, long double value);
    void fail(const QString &message);
    void show(long double value);
    void setDisplay(const QString &text);

    long double m_accumulator = 0;
    long double m_memory = 0;
    Operation m_pending = Operation::Num;
    EntryState m_entryState = EntryState::Typing;
    bool m_nothingEntered = true;
    QString m_display = QStringLiteral("0");
};

} // namespace Core
