/*
 * Stores a currency's names and derives from them the forms that depend on gender and grammatical
 * case. Assignment order matters: setting a singular name also resets its gender, and the
 * fraction's adjective is worked out once, from the genders held at that moment. The dual forms
 * are not stored but built at each call from the owner's current context.
 */
#include "tcurrency.h"

#include "tarabiclingualamount.h"

#include "platform/errors.h"

namespace {

QString emptyNameMessage()
{
    return QStringLiteral("يجب تحديد أسماء غير خالية لكل من اسم العملة و جمعه");
}

} // namespace

// Keeps a reference and reads nothing from the owner yet; the owner must outlive this object.
TCurrency::TCurrency(const TArabicLingualAmount &owner)
    : m_owner(owner)
{
}

void TCurrency::setInSingle(const QString &name)
{
    if (name.isEmpty())
        throw Platform::RuleError(emptyNameMessage());
    m_inSingle = name;
    m_gender = TGender::Feminine;
}

void TCurrency::setInPlural(const QString &name)
{
    if (name.isEmpty())
        throw Platform::RuleError(emptyNameMessage());
    m_inPlural = name;
}

void TCurrency::setToOriginCountry(const QString &adjective)
{
    m_toOriginCountry = adjective;
    // "أردني" is kept as it is when both genders agree, and becomes "أردنية" for a feminine
    // fraction of a masculine currency.
    if (m_gender == m_fracGender)
        m_fractionAdjective = adjective;
    else if (m_fracGender == TGender::Feminine)
        m_fractionAdjective = adjective + QStringLiteral("ة");
    else
        m_fractionAdjective = adjective.left(adjective.size() - 1);
}

void TCurrency::setFracInSingle(const QString &name)
{
    m_fracInSingle = name;
    m_fracGender = TGender::Feminine;
}

void TCurrency::setFracsInUnit(int parts)
{
    if (parts < 0 || parts > 1000)
        throw Platform::RuleError(QStringLiteral("أقصى حد مسموح به هو 1000 جزء"));
    m_fracsInUnit = parts;
}

QString TCurrency::dualName() const
{
    return Core::ArabNum::dualOf(m_inSingle, m_owner.inflectionalContext());
}

QString TCurrency::dualFractionName() const
{
    return Core::ArabNum::dualOf(m_fracInSingle, m_owner.inflectionalContext());
}

QString TCurrency::dualAdjective() const
{
    return Core::ArabNum::dualOf(m_toOriginCountry, m_owner.inflectionalContext());
}

QString TCurrency::dualFractionAdjective() const
{
    return Core::ArabNum::dualOf(m_fractionAdjective, m_owner.inflectionalContext());
}
