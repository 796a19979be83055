/*
 * Picks Arabic endings by case: the nominative has its own letters, and every other case, jazm
 * included, shares the second form.
 */
#include "arabnum.h"

namespace Core::ArabNum {

namespace {

const QChar tehMarbuta(0x0629);   // ة
const QChar teh(0x062A);          // ت

bool nominative(TArabicInflection context)
{
    return context == TArabicInflection::ArbInf_Raf3;
}

} // namespace

QString dualLetter(TArabicInflection context)
{
    return nominative(context) ? QStringLiteral("ا") : QStringLiteral("ي");
}

QString pluralLetter(TArabicInflection context)
{
    return nominative(context) ? QStringLiteral("و") : QStringLiteral("ي");
}

QString dualOf(const QString &word, TArabicInflection context)
{
    if (word.isEmpty())
        return {};
    QString dual = word;
    // The swap must come before the ending is appended, because the letter is recognised only as
    // the last one. Other words keep their spelling and just gain two letters.
    if (dual.endsWith(tehMarbuta))
        dual[dual.size() - 1] = teh;
    return dual + (nominative(context) ? QStringLiteral("ان") : QStringLiteral("ين"));
}

QString feminineOf(const QString &word)
{
    if (word.isEmpty() || word.endsWith(tehMarbuta))
        return word;
    return word + tehMarbuta;
}

} // namespace Core::ArabNum
