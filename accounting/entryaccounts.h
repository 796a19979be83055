#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

class TDataModule1;

// Accounts as the journal windows meet them: the currency and balance of an account typed on a
// line, the accounts of an entry and the re-balancing of their stored balances when an entry's
// lines are rewritten.
namespace Accounting {

// The currency (MS_CUR, 1 when empty) of `account`; nothing when the chart has no such account.
std::optional<int> accountCurrency(TDataModule1 &dataModule, double account);

// What the "رصيد الحساب" box of the line windows shows for an account: its local balance and,
// for an account in a foreign currency, the currency's short name and the balance in it, both
// balances rounded to the local decimals.
struct AccountBalance
{
    double local = 0;
    QString currency;
    std::optional<double> foreign;
};
// The balance of `account`; nothing when the chart has no such account.
std::optional<AccountBalance> accountBalance(TDataModule1 &dataModule, double account);

// The distinct accounts of the lines of entry `serial`, in number order.
std::vector<double> accountsOfEntry(TDataModule1 &dataModule, qint64 serial);

// Adds the accounts of `more` that `accounts` does not hold yet.
void addAccounts(std::vector<double> &accounts, const std::vector<double> &more);

// Rebuilds the stored balances (RecalcAccountBalance) of each account found in the chart;
// accounts that are not there are skipped. Leaves facmast on the last account re-balanced.
void rebalanceAccounts(TDataModule1 &dataModule, const std::vector<double> &accounts);

} // namespace Accounting
