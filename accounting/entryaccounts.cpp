/*
 * Looks up accounts in Facmast and entry lines in AcTran, and refreshes stored balances through
 * the shared facmast dataset. When an entry is rewritten, the accounts from accountsOfEntry before
 * and after the change can be merged with addAccounts and passed to rebalanceAccounts, so that
 * accounts dropped from the entry are recomputed too. The lookups run their own statements and
 * leave the facmast cursor alone; rebalanceAccounts moves it.
 */
#include "entryaccounts.h"

#include "core/balances.h"
#include "core/tdatamodule1.h"

#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/rounding.h"

#include <algorithm>

namespace Accounting {

std::optional<int> accountCurrency(TDataModule1 &dataModule, double account)
{
    Platform::Statement statement(
        dataModule.connection(),
        QStringLiteral("SELECT MS_CUR FROM Facmast WHERE MS_NUM = :account"));
    statement.bind({{QStringLiteral("account"), account}});
    if (!statement.next())
        return std::nullopt;
    const QVariant currency = statement.value(0);
    // A null, 0 or negative code is read as 1, the local currency.
    return currency.isNull() || currency.toInt() < 1 ? 1 : currency.toInt();
}

std::optional<AccountBalance> accountBalance(TDataModule1 &dataModule, double account)
{
    // The left join keeps an account whose currency has no CurTypes row; its balance is still
    // returned, with an empty short name.
    Platform::Statement statement(
        dataModule.connection(),
        QStringLiteral("SELECT f.MS_LBAL, f.MS_LBAL2, f.MS_CUR, c.Cur_Short "
                       "FROM Facmast f LEFT JOIN CurTypes c "
                       "ON c.Cur_Code = f.MS_CUR WHERE f.MS_NUM = :account"));
    statement.bind({{QStringLiteral("account"), account}});
    if (!statement.next())
        return std::nullopt;
    const int decimals = dataModule.LocalDecimals;
    AccountBalance balance;
    balance.local = Platform::roundTo(statement.value(0).toDouble(), decimals);
    // For the local currency `foreign` stays unset, which differs from a foreign balance of 0.
    if (statement.value(2).toInt() > 1) {
        balance.currency = statement.value(3).toString();
        balance.foreign = Platform::roundTo(statement.value(1).toDouble(), decimals);
    }
    return balance;
}

std::vector<double> accountsOfEntry(TDataModule1 &dataModule, qint64 serial)
{
    std::vector<double> accounts;
    Platform::Statement statement(
        dataModule.connection(),
        QStringLiteral("SELECT DISTINCT Tr_Num FROM AcTran "
                       "WHERE Tr_DlSerNo = :serial AND Tr_Num IS NOT NULL ORDER BY Tr_Num"));
    statement.bind({{QStringLiteral("serial"), serial}});
    while (statement.next())
        accounts.push_back(statement.value(0).toDouble());
    return accounts;
}

void addAccounts(std::vector<double> &accounts, const std::vector<double> &more)
{
    // The search covers accounts added during this loop, so repeats inside `more` collapse too:
    // {1, 2} with {2, 3, 3} becomes {1, 2, 3}.
    for (double account : more)
        if (std::find(accounts.begin(), accounts.end(), account) == accounts.end())
            accounts.push_back(account);
}

void rebalanceAccounts(TDataModule1 &dataModule, const std::vector<double> &accounts)
{
    Platform::Dataset &chart = dataModule.facmast;
    if (!chart.isActive())
        chart.open();
    for (double account : accounts) {
        bool found = chart.locate(QStringLiteral("MS_NUM"), account);
        // The chart is not requeried while a row is being edited; an account not found then is
        // skipped.
        if (!found && !chart.isEditing()) {
            // An account added by another user after the chart was opened.
            chart.requery();
            found = chart.locate(QStringLiteral("MS_NUM"), account);
        }
        // The call takes no account number, so locate() must first have put facmast on the right
        // row.
        if (found)
            Core::RecalcAccountBalance();
    }
}

} // namespace Accounting
