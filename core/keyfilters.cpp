#include "keyfilters.h"

#include "platform/keyboard.h"

namespace Core {

namespace {

constexpr char16_t backspace = 8;
constexpr char16_t enter = 13;

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

QChar DigitKeyFilter(QChar typed)
{
    if (typed == QChar(backspace) || typed == QChar(enter) || isAsciiDigit(typed))
        return typed;
    return {};
}

QChar DecimalKeyFilter(QChar typed, const QString &text)
{
    if (typed == QLatin1Char('.'))
        return text.count(QLatin1Char('.')) == 1 ? QChar() : typed;
    return DigitKeyFilter(typed);
}

QChar SignedDecimalKeyFilter(QChar typed, const QString &text, int position)
{
    const bool leadingMinus = text.startsWith(QLatin1Char('-'));
    if (typed == QLatin1Char('-'))
        return position == 0 && !leadingMinus ? typed : QChar();
    if (position == 0 && leadingMinus && typed != QChar(backspace) && typed != QChar(enter))
        return {};
    return DecimalKeyFilter(typed, text);
}

void SetKeyLockState(LockKey key, bool on)
{
    if (key == LockKey::CapsLock)
        Platform::keyboard().setCapsLock(on);
}

} // namespace Core
