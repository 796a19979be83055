#include "helptopics.h"

#include "platform/paths.h"

#include <QMetaObject>

namespace Help {

namespace {

// Sections by window. Windows built on the same window class share its section; a window
// class derived from another finds the base's row when it has none of its own.
constexpr Topic Topics[] = {
    // The launcher and the accounting main menu.
    {"TFirstForm", "100"},
    {"TMenuForm", "500"},
    // Companies, users and their rights.
    {"TGroupsf", "2000"},
    {"TGroupOptnsf", "groupoptions"},
    {"TUsersF", "5000"},
    {"TFinDetF", "5001"},
    // Accounts, currencies, vouchers and cheques.
    {"TAcmastForm", "910"},
    {"TCurrencyTpF", "985"},
    {"TCurpricef", "990"},
    {"TSndfrm", "810"},
    {"TKistSandF", "810"},
    {"TCheckListf", "1260"},
    {"TRAcLedger", "930"},
    // Items, stores and stock documents.
    {"TInMstform", "1010"},
    {"TINVBRNCH", "1020"},
    {"TInvtranKdF", "1050"},
    {"TSarfItemsF", "1050"},
    {"TMakerOperF", "1060"},
    // Bills, dispatches and customs declarations.
    {"Tbillform", "610"},
    {"TBayanF", "610"},
    {"TSaleBilF", "pointofsale"},
    {"TRestSaleBilF", "restaurant"},
    {"TPetrSaleBilF", "fuelsale"},
    {"TIrsFrm", "710"},
    // Windows without a help context number of their own.
    {"Tpasswf", "login"},
    {"TGroupUserSelF", "companyselect"},
    {"TAcmastlist", "accountlist"},
    {"TInMastL", "itemlist"},
    {"TFrmMain", "notebook"},
    {"TUpgradDbF", "upgrade"},
    {"Twdawam", "attendance"},
    {"TWdawam_mon", "monthlyattendance"},
    {"TImportWDawamF", "clockimport"},
    {"Twholday", "leave"},
    {"TWSalfiatF", "advances"},
    {"TWQardFF", "loans"},
    {"TAcKaedF", "journal"},
    {"Tbilist", "billlist"},
    {"TExpBillFrm", "expensebill"},
    {"TIsharF", "notes"},
    {"TAcFinBalF", "balances"},
    {"TRAcDaly", "journalreport"},
    {"TAcFinalF", "finalaccounts"},
    {"TVatF", "vat"},
    {"TCarsF", "cars"},
    {"TNewYearF", "newyear"},
    {"TCopyDataF", "copydata"},
    {"TWmain", "personnel"},
    {"TWWORKERS", "employees"},
    {"TWRatbAllCalcF", "payroll"},
    {"Twratbcalc", "payroll"},
    {"TWNewReportF", "personnelreports"},
    {"Twend_service", "endofservice"},
    {"Taccntoptions", "payrolloptions"},
};

QStringView withoutNamespace(QStringView className)
{
    const qsizetype separator = className.lastIndexOf(u"::");
    return separator < 0 ? className : className.mid(separator + 2);
}

} // namespace

std::span<const Topic> topics()
{
    return Topics;
}

QString anchorOfClass(QStringView className)
{
    const QStringView name = withoutNamespace(className);
    for (const Topic &topic : Topics)
        if (name == QLatin1StringView(topic.windowClass))
            return QString::fromLatin1(topic.anchor);
    return {};
}

QString anchorOf(const QMetaObject *meta)
{
    for (; meta; meta = meta->superClass()) {
        const QString anchor = anchorOfClass(QString::fromLatin1(meta->className()));
        if (!anchor.isEmpty())
            return anchor;
    }
    return {};
}

QString helpFolder()
{
    return Platform::Paths::shareFolder() + QStringLiteral("/help");
}

QString guidePdf(Guide guide)
{
    return helpFolder()
        + (guide == Guide::Steps ? QStringLiteral("/Steps.pdf")
                                 : QStringLiteral("/UserManual.pdf"));
}

QString guidePage(Guide guide)
{
    return helpFolder()
        + (guide == Guide::Steps ? QStringLiteral("/Steps.html")
                                 : QStringLiteral("/UserManual.html"));
}

} // namespace Help
