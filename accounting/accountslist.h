#pragma once

#include "platform/params.h"

#include <QDate>
#include <QString>

class TDataModule1;

namespace Platform {
class Dataset;
}

namespace Accounting {

// What the accounts list shows. The parent, number range, sales representative, class and
// region conditions are the shared switches of the main data module (AcListFilterFlags and
// AcListFilterValues, 9 off); the classification is DataModule1.AcSearchClassif with its switch
// AcSearchClassifAll, the last-movement period DataModule1.DateFilter (0 on). The rest lives
// here.
struct AccountsListFilter
{
    enum class Balance { All, NotZero, Debit, Credit, Between };
    enum class Currency { All, Foreign, One };

    Balance balance = Balance::All;       // on the stored final balance
    qint64 balanceFrom = 0;
    qint64 balanceTo = 0;
    int section = 0;                      // AcTypes.SERIAL; 0 every section
    Currency currency = Currency::All;
    int currencyCode = 0;
    bool byName = false;
    QString name;                         // part of the account's name
    QDate movedFrom, movedTo;             // the last-movement period
};

// Indexes of DataModule1.AcListFilterFlags (values: the same index + 1, the range end at 2).
enum AccountsListSwitch {
    ParentSwitch, RangeSwitch, SalesManSwitch, CommissionSwitch, PriceLevelSwitch,
    TradeClassSwitch, IncomeSwitch, JobSwitch, FamilySwitch, Region1Switch, Region2Switch,
    Region3Switch, Region4Switch
};

// The accounts list: DataModule1.QAcMastL under the filter, in the list's order, with the
// totals of the stored balances of the listed accounts, the message history of the listed
// accounts and the statement of the export. Conditions and values reach SQL as bound
// parameters; every account's balances come from one grouped query joined into the list.
//
//     Accounting::AccountsList list(*DataModule1);
//     list.reset();
//     list.filter.balance = Accounting::AccountsListFilter::Balance::Debit;
//     list.refresh();
class AccountsList
{
public:
    struct Totals
    {
        double openingDebit = 0, openingCredit = 0, finalDebit = 0, finalCredit = 0;
    };

    explicit AccountsList(TDataModule1 &dataModule);

    // Every switch off and every value 0, the filter emptied, the order by number.
    void reset();
    // Reopens QAcMastL on the filter in the current order.
    void refresh();
    // The conditions of the list ("WHERE ..." with their values into `params`); `dateColumn`
    // is the column the period applies to.
    QString conditions(Platform::Params &params, const QString &dateColumn = QStringLiteral(
                                                     "Facmast.MS_LDATE")) const;
    // The sums of the stored opening and final balances of the listed accounts, debit balances
    // and credit balances apart, to the last unit of their currency; in the accounts' own
    // currency when `accountCurrency`.
    Totals totals(bool accountCurrency) const;
    // The statement of the export under its column titles, with its values in `params`.
    QString exportSql(Platform::Params &params) const;
    // The sent messages of the listed accounts (QAcSmsList's text): message serial, date,
    // time, account, name, text (first 100 characters), history serial.
    QString messagesSql(Platform::Params &params) const;

    // The order clause ("ORDER BY ..."), the list's number order at first.
    QString orderBy = QStringLiteral(" ORDER BY Facmast.MS_NUM");
    AccountsListFilter filter;

private:
    TDataModule1 &m_dataModule;
};

} // namespace Accounting
