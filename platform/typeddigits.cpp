/*
 * Maps typed characters to Latin ones by their distance from the zero of their digit block.
 */
#include "typeddigits.h"

namespace Platform {

namespace {

constexpr char16_t ArabicIndicZero = 0x0660;
constexpr char16_t PersianZero = 0x06F0;
constexpr char16_t ArabicDecimalSeparator = 0x066B;

} // namespace

QChar latinDigit(QChar typed)
{
    const char16_t code = typed.unicode();
    // The ten digits are consecutive: U+0665 lies 5 after the zero and gives '5'.
    if (code >= ArabicIndicZero && code <= ArabicIndicZero + 9)
        return QChar(u'0' + (code - ArabicIndicZero));
    if (code >= PersianZero && code <= PersianZero + 9)
        return QChar(u'0' + (code - PersianZero));
    if (code == ArabicDecimalSeparator)
        return QLatin1Char('.');
    return typed;
}

QString latinDigits(const QString &typed)
{
    QString latin = typed;
    // Replaces one character by one, so length and positions stay the same.
    for (QChar &character : latin)
        character = latinDigit(character);
    return latin;
}

} // namespace Platform
