#pragma once

#include "platform/dataset.h"

#include <QString>

class TDataModule1;

namespace Reports {

// The group totals ("كشف ح/ مجموعة إجمالي"): the sub-accounts of a group down to eight levels
// with their stored final balances, each parent carrying its own balance plus the balances of
// every account without children below it (each counted once), split into DbtBal (above 0) and
// CrdBal (below 0, kept with its sign). MS_PRICE holds the level: 0 an account without
// children, 1 a direct child with children, 2 to 8 deeper parents. The totals count the accounts
// without children only, so that nothing is counted twice. Built into its own scratch table, so
// that a statement opened below it never touches its rows.
class GroupTotals
{
public:
    struct Totals
    {
        double debit = 0;
        double credit = 0;
        int accounts = 0;
    };

    explicit GroupTotals(TDataModule1 &dataModule);
    ~GroupTotals();
    GroupTotals(const GroupTotals &) = delete;
    GroupTotals &operator=(const GroupTotals &) = delete;

    // Builds the list of `group` and opens rows() on it (account order). Throws DatabaseError
    // and then keeps the previous rows.
    void build(double group, bool excludeZero);
    // Deletes the accounts without children whose balance is 0.
    void removeZero();
    Totals totals() const;

    Platform::Dataset &rows() { return m_rows; }
    const QString &tableName() const { return m_table; }
    QString exportSql() const;

private:
    TDataModule1 &m_dataModule;
    QString m_table;
    Platform::Dataset m_rows;
};

} // namespace Reports
