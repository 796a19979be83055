/*
 * Resolves accounts by role: a fixed account set in Accnts wins, and only when it is unset is a
 * table per currency asked, with the currency of the current document. The number 0 stands for "no
 * account" throughout, so a result needs testing before it is used.
 */
#include "fixedaccounts.h"

#include "businessrules_p.h"

#include "platform/connection.h"

namespace Core {

using namespace Rules;

namespace {

double accountOfCurrency(const char *table, int currency)
{
    // A table name cannot be a bound parameter, so it goes into the text, and the callers here
    // pass literals; the currency is bound.
    const QVariant account = module().connection().scalar(
        QStringLiteral("SELECT AccNum FROM %1 WHERE CurCode = :cur").arg(QLatin1String(table)),
        {{text("cur"), currency}});
    return account.toDouble();
}

int documentCurrency()
{
    Platform::Dataset &fbills = module().fbills;
    // Without a current document the currency is 0, and the lookup is still made with it.
    return fbills.isActive() && !fbills.isEmpty() ? fbills.field(text("Bl_cur")).asInt() : 0;
}

int documentType()
{
    Platform::Dataset &fbills = module().fbills;
    return fbills.isActive() && !fbills.isEmpty() ? fbills.field(text("Bl_type")).asInt() : 0;
}

} // namespace

double FixedAccount(int role)
{
    const QVariant account = module().connection().scalar(
        text("SELECT acno FROM Accnts WHERE no = :role"), {{text("role"), role}});
    // A negative number counts as unset too: -5 gives 0.
    const double number = account.toDouble();
    return number > 0 ? number : 0;
}

double GetCashAccount()
{
    const double fixed = FixedAccount(1);
    if (fixed > 0)
        return fixed;
    return accountOfCurrency("CashAccnts", documentCurrency());
}

double GetChequeAccount()
{
    switch (documentType()) {
    case 57: {
        const double fixed = FixedAccount(10);
        return fixed > 0 ? fixed : accountOfCurrency("ChecksInAc", documentCurrency());
    }
    case 58: {
        const double fixed = FixedAccount(11);
        return fixed > 0 ? fixed : accountOfCurrency("ChecksOutAc", documentCurrency());
    }
    default:
        return 0;
    }
}

QString FixedAccountPlace(Platform::Connection &company, int role)
{
    const QString caption =
        company.scalar(text("SELECT \"desc\" FROM Accnts WHERE no = :role"), {{text("role"), role}})
            .toString()
            .trimmed();
    // A caption of blanks is empty after trimming, so it also gives way to the role's number.
    return text("يحدد الحساب في خصائص المجموعة ← الحسابات الثابتة ← «")
        + (caption.isEmpty() ? QString::number(role) : caption) + text("»");
}

QString FixedAccountPlace(int role)
{
    return FixedAccountPlace(module().connection(), role);
}

} // namespace Core
