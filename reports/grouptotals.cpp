/*
 * Builds a group's sub-account list in memory and stores it in a scratch table that a dataset
 * shows. build() reads the chart once, walks it level by level from the group, adds the balances
 * of childless accounts to their listed ancestors and writes the result in one transaction.
 * removeZero(), totals() and exportSql() work on that same table, so they follow the last build
 * that succeeded. The dataset is closed before each write to the table and opened again
 * afterwards.
 */
#include "grouptotals.h"

#include "reportscratch.h"

#include "core/tdatamodule1.h"
#include "platform/columninfo.h"
#include "platform/connection.h"

#include <QHash>
#include <QSet>

#include <vector>

namespace Reports {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The QVariant members carry a NULL of the chart through to the scratch table as NULL; `level`
// stays 0 for an account without children.
struct Account
{
    double number = 0;
    QVariant name, parent, opening, final, serial;
    int level = 0;
};

} // namespace

GroupTotals::GroupTotals(TDataModule1 &dataModule)
    : m_dataModule(dataModule)
    , m_table(scratchTableName(dataModule, s("GrpTot")))
    , m_rows(&dataModule.connection())
{
    m_rows.setObjectName(s("AcGrpsAcnts"));
    m_rows.beforeOpen = [this](Platform::Dataset &rows) {
        m_dataModule.showMoney(rows, {s("DbtBal"), s("CrdBal")});
    };
}

GroupTotals::~GroupTotals()
{
    m_rows.close();
}

void GroupTotals::build(double group, bool excludeZero)
{
    Platform::Connection &company = m_dataModule.connection();
    // The chart's parent links, read once.
    QHash<double, QList<double>> children;
    QHash<double, Account> chart;
    {
        Platform::Statement rows(company, s("SELECT MS_NUM, MS_DESC, MS_FLW, MS_BBAL, MS_LBAL, "
                                            "Ms_SerNo FROM Facmast ORDER BY MS_NUM"));
        while (rows.next()) {
            Account account{rows.value(0).toDouble(), rows.value(1), rows.value(2),
                            rows.value(3), rows.value(4), rows.value(5), 0};
            if (!account.parent.isNull())
                children[account.parent.toDouble()].append(account.number);
            chart.insert(account.number, account);
        }
    }
    // The sub-tree down to eight levels, each account once; a parent's level is its depth.
    std::vector<Account> listed;
    QHash<double, int> position;
    QList<double> level{group};
    // Seeded with the group itself, so that a parent link looping back can neither list the group
    // nor send the walk round again.
    QSet<double> seen{group};
    for (int depth = 1; depth <= 8 && !level.isEmpty(); ++depth) {
        QList<double> next;
        for (double parent : level)
            for (double child : children.value(parent)) {
                if (seen.contains(child))
                    continue;
                seen.insert(child);
                Account account = chart.value(child);
                // Under group 1, account 11 with child 111 gets level 1, and 111, having no child,
                // gets 0. The test looks at the whole chart, so a parent at depth 8 keeps level 8
                // although its children are not listed.
                account.level = children.contains(child) ? depth : 0;
                // Recorded before the append, so the current size is the index the account is
                // about to take.
                position.insert(child, int(listed.size()));
                listed.push_back(account);
                next.append(child);
            }
        level = next;
    }
    // Each account without children passes its balance to every listed ancestor.
    std::vector<double> balances(listed.size());
    for (size_t i = 0; i < listed.size(); ++i)
        balances[i] = listed[i].final.toDouble();
    for (const Account &leaf : listed) {
        if (leaf.level != 0 || leaf.final.toDouble() == 0)
            continue;
        QVariant parent = leaf.parent;
        // The climb ends at the first account that is not listed, such as the group itself, which
        // never enters `position`. With 11 holding 5 of its own and its leaves 111 and 112 holding
        // 100 and -30, 11 ends at 5 + 100 - 30 = 75.
        for (int step = 0; step < 8 && !parent.isNull(); ++step) {
            const auto it = position.constFind(parent.toDouble());
            if (it == position.cend())
                break;
            balances[size_t(*it)] += leaf.final.toDouble();
            parent = listed[size_t(*it)].parent;
        }
    }

    const QString table = Platform::quoteName(m_table);
    const bool wasOpen = m_rows.isActive();
    m_rows.close();
    try {
        Platform::TransactionGuard transaction(company);
        company.execute(s("CREATE TEMP TABLE IF NOT EXISTS ") + table
                        + s(" (MS_NUM REAL PRIMARY KEY, MS_DESC TEXT(50), MS_FLW REAL, "
                            "MS_Bbal REAL, MS_Lbal REAL, MS_PRICE INTEGER, Ms_SerNo INTEGER, "
                            "DbtBal DOUBLE, CrdBal DOUBLE, BDbBal DOUBLE, BCrBal DOUBLE)"));
        company.execute(s("DELETE FROM ") + table);
        const QString insert = s("INSERT INTO ") + table
            + s(" (MS_NUM, MS_DESC, MS_FLW, MS_Bbal, MS_Lbal, MS_PRICE, Ms_SerNo, DbtBal, CrdBal) "
                "VALUES (:n, :d, :f, :b, :l, :p, :s, :db, :cr)");
        for (size_t i = 0; i < listed.size(); ++i) {
            const Account &account = listed[i];
            const double balance = balances[i];
            // A parent stays even at zero, since the accounts below it may have balances that
            // cancel out.
            if (excludeZero && account.level == 0 && balance == 0)
                continue;
            // At least one of the two columns is 0: a balance of -40 gives DbtBal 0 and CrdBal
            // -40.
            company.execute(insert, {{s("n"), account.number}, {s("d"), account.name},
                                     {s("f"), account.parent}, {s("b"), account.opening},
                                     {s("l"), balance}, {s("p"), account.level},
                                     {s("s"), account.serial},
                                     {s("db"), balance > 0 ? balance : 0.0},
                                     {s("cr"), balance < 0 ? balance : 0.0}});
        }
        transaction.commit();
    } catch (...) {
        // The transaction guard has gone out of scope by now, so the reopened rows show the table
        // as it was before the build.
        if (wasOpen)
            m_rows.open();
        throw;
    }
    company.schemaChanged();
    m_rows.setTableName(m_table);
    m_rows.setIndexFieldNames(s("MS_NUM"));
    m_rows.open();
}

void GroupTotals::removeZero()
{
    if (!m_rows.isActive())
        return;
    Platform::Connection &company = m_dataModule.connection();
    m_rows.close();
    {
        Platform::TransactionGuard transaction(company);
        company.execute(s("DELETE FROM ") + Platform::quoteName(m_table)
                        + s(" WHERE MS_PRICE = 0 AND DbtBal = 0 AND CrdBal = 0"));
        transaction.commit();
    }
    m_rows.open();
}

GroupTotals::Totals GroupTotals::totals() const
{
    Totals totals;
    Platform::Connection &company = m_dataModule.connection();
    if (!company.hasTable(m_table))
        return totals;
    // total() gives 0 where sum() would give NULL, so a table without matching rows still yields
    // zero totals.
    Platform::Statement sums(company, s("SELECT total(DbtBal), total(CrdBal), count(MS_NUM) FROM ")
                                          + Platform::quoteName(m_table)
                                          + s(" WHERE MS_PRICE = 0"));
    if (sums.next())
        totals = {sums.value(0).toDouble(), sums.value(1).toDouble(), sums.value(2).toInt()};
    return totals;
}

QString GroupTotals::exportSql() const
{
    return s("SELECT MS_NUM, MS_DESC, MS_PRICE, MS_FLW, DbtBal, CrdBal FROM ")
        + Platform::quoteName(m_table) + s(" ORDER BY MS_NUM");
}

} // namespace Reports
