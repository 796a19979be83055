/*
 * Each number filter asks Platform::numberKey with its own NumberKeys mode, and the lock setter
 * goes to the keyboard service.
 */
#include "keyfilters.h"

#include "platform/keyboard.h"
#include "platform/typednumber.h"

namespace Core {

QChar DigitKeyFilter(QChar typed)
{
    return Platform::numberKey(typed, QString(), 0, Platform::NumberKeys::Whole);
}

QChar DecimalKeyFilter(QChar typed, const QString &text)
{
    // The mark is judged as if typed at the end of the text.
    return Platform::numberKey(typed, text, int(text.size()), Platform::NumberKeys::Decimal);
}

QChar SignedDecimalKeyFilter(QChar typed, const QString &text, int position)
{
    return Platform::numberKey(typed, text, position, Platform::NumberKeys::SignedDecimal);
}

void SetKeyLockState(LockKey key, bool on)
{
    if (key == LockKey::CapsLock)
        Platform::keyboard().setCapsLock(on);
}

} // namespace Core
