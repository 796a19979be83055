#pragma once

#include "arabnum.h"

#include <QString>

class TArabicLingualAmount;

// The currency a lingual amount counts: its names, their genders, the adjective of origin
// (as in "دينار أردني") and how many fraction parts make one unit. It belongs to one
// TArabicLingualAmount (its currency()) and reads that component's inflection context for the
// dual forms. Setting a name does not recompute the component's words; the next computation
// uses it.
//
// Properties, in the order a stored design assigns them: Gender, InSingle, InPlural,
// ToOriginCountry, FracGender, FracInSingle, FracInPlural, FracsInUnit, Country.
class TCurrency
{
public:
    explicit TCurrency(const TArabicLingualAmount &owner);

    TGender gender() const { return m_gender; }
    void setGender(TGender gender) { m_gender = gender; }

    // The currency's name in the singular. Assigning it also makes the currency feminine (a
    // gender assigned afterwards stands). Throws Platform::RuleError "يجب تحديد أسماء غير خالية
    // لكل من اسم العملة و جمعه" for an empty name, changing nothing.
    const QString &inSingle() const { return m_inSingle; }
    void setInSingle(const QString &name);

    // The plural name; refused like inSingle when empty.
    const QString &inPlural() const { return m_inPlural; }
    void setInPlural(const QString &name);

    // The adjective of origin, masculine singular ("أردني"); may be empty. Assigning it also
    // fixes the fraction's adjective with the genders as they are at that moment.
    const QString &toOriginCountry() const { return m_toOriginCountry; }
    void setToOriginCountry(const QString &adjective);

    TGender fracGender() const { return m_fracGender; }
    void setFracGender(TGender gender) { m_fracGender = gender; }

    // The fraction's singular name. Assigning it also makes the fraction feminine.
    const QString &fracInSingle() const { return m_fracInSingle; }
    void setFracInSingle(const QString &name);

    const QString &fracInPlural() const { return m_fracInPlural; }
    void setFracInPlural(const QString &name) { m_fracInPlural = name; }

    // Fraction parts in one unit, 0 to 1000 (0: amounts are named without their fraction).
    // Throws Platform::RuleError "أقصى حد مسموح به هو 1000 جزء" outside that range.
    int fracsInUnit() const { return m_fracsInUnit; }
    void setFracsInUnit(int parts);

    // Accepted for stored designs; the currency is always described by its names (Custom).
    TCountry country() const { return TCountry::Custom; }
    void setCountry(TCountry) {}

    // Forms derived from the names in the component's current case.
    QString dualName() const;
    QString dualFractionName() const;
    QString dualAdjective() const;
    // The adjective agreeing with the fraction's gender, as fixed when toOriginCountry was set.
    const QString &fractionAdjective() const { return m_fractionAdjective; }
    QString dualFractionAdjective() const;

private:
    const TArabicLingualAmount &m_owner;
    TGender m_gender = TGender::Masculine;
    QString m_inSingle;
    QString m_inPlural;
    QString m_toOriginCountry;
    TGender m_fracGender = TGender::Masculine;
    QString m_fracInSingle;
    QString m_fracInPlural;
    int m_fracsInUnit = 0;
    QString m_fractionAdjective;
};
