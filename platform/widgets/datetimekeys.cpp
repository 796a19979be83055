#include "datetimekeys.h"

#include "platform/typeddigits.h"

namespace Platform {

namespace {

// The letters an Arabic keyboard layout types on the keys that carry "/" and "." on a Latin one.
constexpr char16_t ArabicLayoutSlashKey = 0x0638;    // ظ
constexpr char16_t ArabicLayoutPeriodKey = 0x0632;   // ز

bool isLatinDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

} // namespace

QChar dateKey(QChar typed)
{
    const QChar latin = latinDigit(typed);   // the Arabic decimal separator comes back as "."
    if (isLatinDigit(latin))
        return latin;
    switch (latin.unicode()) {
    case u'/':
    case u'-':
    case u'.':
    case u'\\':
    case ArabicLayoutSlashKey:
    case ArabicLayoutPeriodKey:
        return QLatin1Char('/');
    default:
        return {};
    }
}

QChar timeKey(QChar typed)
{
    const QChar latin = latinDigit(typed);
    if (isLatinDigit(latin))
        return latin;
    switch (latin.unicode()) {
    case u':':
    case u'.':
    case ArabicLayoutPeriodKey:
        return QLatin1Char(':');
    default:
        return {};
    }
}

} // namespace Platform
