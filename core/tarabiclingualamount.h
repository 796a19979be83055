#pragma once

#include "arabnum.h"
#include "tcurrency.h"

#include <QObject>
#include <QString>

#include <array>
#include <memory>
#include <vector>

// Turns an amount given as decimal text into grammatical Arabic words with the names of a
// currency and its fraction: "ثلاثة دنانير أردنية", "ألفا دينار أردني", "دينار أردني و خمسمئة فلس".
// The counted name takes the fitting form (singular, dual, plural, accusative singular after
// 11 to 99, construct dual), numerals agree with the counted word's gender, duals and tens
// follow the inflection context, and numbers up to 24 digits are named in one of three scale
// systems.
//
// Usage: create it, describe the currency through currency(), then assign setNumber(); read
// lingualNumber() or lingualNumberWithPS(). The words are computed when the number, the naming
// system, the context or the diacritic marking is assigned; changing the currency's names or
// nakhlastyle alone takes effect at the next computation. Refusals throw Platform::RuleError
// with the Arabic message to show.
//
// Published properties, in stored order: Number, LingualNumber (read only), LingualNumberWithPS
// (read only), Prefix, Suffix, Currency, NumberNamingSystem, InflectionalContext, Tashkeel,
// Nakhlastyle.
class TArabicLingualAmount : public QObject
{
    Q_OBJECT

public:
    explicit TArabicLingualAmount(QObject *owner = nullptr);
    ~TArabicLingualAmount() override;

    // The amount as text: the whole digits without leading zeros ("0" when none), then, when
    // the stored fraction is not a whole unit, its decimal form from the "." on (at most three
    // decimals): 12.5 with 100 parts.
    QString number() const;
    // Reads digits with an optional "." and fraction digits; blanks around are ignored and an
    // empty text is zero. The fraction is counted in currency().fracsInUnit() parts (four
    // fraction digits used, rounded half to even); a count that reaches a whole unit is carried
    // into the whole part. Throws "الرقم المعطى لكائن التفقيط يحتوي رموزاً غير رقمية" for any
    // other character (nothing changes) and "الرقم المدخل أكبر من أن يستطيع كائن التفقيط تفقيطه"
    // for more than 24 whole digits (after storing and naming the lowest 24).
    void setNumber(const QString &number);

    const QString &lingualNumber() const { return m_lingualNumber; }
    const QString &lingualNumberWithPS() const { return m_lingualNumberWithPS; }

    const QString &prefix() const { return m_prefix; }
    void setPrefix(const QString &prefix);
    const QString &suffix() const { return m_suffix; }
    void setSuffix(const QString &suffix);

    TCurrency &currency() { return *m_currency; }
    const TCurrency &currency() const { return *m_currency; }

    TNumberNamingSystem numberNamingSystem() const { return m_namingSystem; }
    void setNumberNamingSystem(TNumberNamingSystem system);

    // The case of the whole expression. ArbInf_Jazm is not a case an amount takes: assigning
    // it changes nothing.
    TArabicInflection inflectionalContext() const { return m_context; }
    void setInflectionalContext(TArabicInflection context);

    // No marking adds diacritics yet. ttFull is stored and the words computed, then refused
    // with "التشكيل الكامل غير مدعوم في الإصدار الحالي".
    TTashkeelType tashkeel() const { return m_tashkeel; }
    void setTashkeel(TTashkeelType tashkeel);

    // Writes the hundred "مائة" instead of "مئة" (from the next computation on).
    bool nakhlastyle() const { return m_nakhlastyle; }
    void setNakhlastyle(bool on) { m_nakhlastyle = on; }

private:
    struct Token;

    void computeWords();
    void rebuildWithPS();
    // Appends the words of one group of three digits (group -1 is the fraction).
    void appendGroup(std::vector<Token> &tokens, int group, int hundreds, int tens,
                     int units) const;
    QString wordOf(const Token &token) const;
    // The adjective of origin in the form that follows `last` (group 0 the currency's, -1 the
    // fraction's).
    static Token adjectiveAfter(const Token &last, int group);
    int fractionCount() const;

    std::array<int, 24> m_whole{};      // index 0: units of group 0
    std::array<int, 3> m_fraction{};    // units, tens, hundreds of the fraction count
    QString m_lingualNumber;
    QString m_lingualNumberWithPS;
    QString m_prefix;
    QString m_suffix;
    std::unique_ptr<TCurrency> m_currency;
    TNumberNamingSystem m_namingSystem = TNumberNamingSystem::AmericanSystem;
    TArabicInflection m_context = TArabicInflection::ArbInf_Raf3;
    TTashkeelType m_tashkeel = TTashkeelType::ttTanweenNasbOnAlef;
    bool m_nakhlastyle = false;
};
