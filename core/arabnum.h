#pragma once

#include <QString>

// The settings of the lingual amount component (TArabicLingualAmount and its TCurrency):
// the gender of a counted word, the scale words of large numbers, the grammatical case of the
// whole expression, the diacritic marking and the country of a currency.

enum class TGender { Masculine, Feminine };

enum class TNumberNamingSystem { AmericanSystem, AmericanSystemWithMilliard, EuropeanSystem };

// ArbInf_Jazm exists for completeness; the component's InflectionalContext takes the first three.
enum class TArabicInflection { ArbInf_Raf3, ArbInf_Nasb, ArbInf_Jar, ArbInf_Jazm };

enum class TTashkeelType { ttNothing, ttTanweenNasbOnAlef, ttTanween, ttFull };

enum class TCountry {
    Custom, Syria, Lebanon, Jordan, Iraq, Israel, SaudiaArabia, UAE, Egypt, Kuwait, Qatar,
    Libya, USA, UK, Europe, Algeria
};

namespace Core {

// Word forms the lingual amount builds its text from.
namespace ArabNum {

// The letter of a dual ending: "ا" in the nominative, "ي" in the accusative and genitive.
QString dualLetter(TArabicInflection context);

// The letter of a tens ending ("عشرون", "عشرين"): "و" in the nominative, "ي" otherwise.
QString pluralLetter(TArabicInflection context);

// The dual of a word in a case: a final "ة" becomes "ت", then "ان" (nominative) or "ين"
// (accusative, genitive) is appended: ليرة gives ليرتان or ليرتين. Empty stays empty.
QString dualOf(const QString &word, TArabicInflection context);

// The feminine form of an adjective: "ة" appended unless the word already ends in "ة".
// Empty stays empty.
QString feminineOf(const QString &word);

} // namespace ArabNum
} // namespace Core
