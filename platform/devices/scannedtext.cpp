/*
 * Translates scanned input one character at a time: digits first, through latinDigit, then Arabic
 * letters by a search of ArabicKeys, and anything else unchanged. scannedText() builds whole codes
 * on this.
 */
#include "scannedtext.h"

#include "platform/typeddigits.h"

namespace Platform::Devices {

namespace {

// The Arabic keyboard layout's letters and the Latin keys that type them.
struct ArabicKey
{
    char16_t arabic;
    char latin;
};
// The first match wins, so a repeated Arabic character would use only its earlier entry. Several
// may share one key: 'و' and '،' both give ','.
constexpr ArabicKey ArabicKeys[] = {
    {u'ض', 'Q'}, {u'ص', 'W'}, {u'ث', 'E'}, {u'ق', 'R'}, {u'ف', 'T'}, {u'غ', 'Y'},
    {u'ع', 'U'}, {u'ه', 'I'}, {u'خ', 'O'}, {u'ح', 'P'}, {u'ش', 'A'}, {u'س', 'S'},
    {u'ي', 'D'}, {u'ب', 'F'}, {u'ل', 'G'}, {u'ا', 'H'}, {u'ت', 'J'}, {u'ن', 'K'},
    {u'م', 'L'}, {u'ئ', 'Z'}, {u'ء', 'X'}, {u'ؤ', 'C'}, {u'ر', 'V'}, {u'ى', 'N'},
    {u'ة', 'M'}, {u'\uFEFB', 'B'}, {u'ط', '\''}, {u'ك', ';'}, {u'ج', '['}, {u'د', ']'},
    {u'ظ', '/'}, {u'ذ', '`'}, {u'و', ','}, {u'ز', '.'}, {u'،', ','}, {u'؛', ';'},
    {u'؟', '?'}, {u'٬', ','},
};

} // namespace

QChar scannedCharacter(QChar character)
{
    const QChar latin = latinDigit(character);
    if (latin != character)
        return latin;
    const char16_t code = character.unicode();
    for (const ArabicKey &key : ArabicKeys)
        if (key.arabic == code)
            return QLatin1Char(key.latin);
    return character;
}

QString scannedText(const QString &raw)
{
    QString code;
    code.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar character = raw.at(i);
        // Control characters go wherever they stand, but trimmed() takes spaces only off the ends:
        // " 12 3\r" gives "12 3".
        if (character.category() == QChar::Other_Control)
            continue;
        code += scannedCharacter(character);
    }
    return code.trimmed();
}

} // namespace Platform::Devices
