/*
 * Runs the analysis queries against a test database and compares the rows they leave in a shared
 * dataset with figures worked out by hand. Each test inserts its own bills or items, calls one
 * analysis that fills the dataset, then reads the chosen columns back as numbers. Row order is
 * part of what is compared.
 */
#include "reportsfixture.h"

#include "reports/analyses.h"

namespace Analyses = Reports::Analyses;

class AnalysesTest : public ReportsTest
{
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        rows = std::make_unique<Platform::Dataset>(&db());
    }

    void TearDown() override
    {
        // The dataset was built on the fixture's database, so it is released before the base
        // fixture tears down.
        rows.reset();
        ReportsTest::TearDown();
    }

    // Writes the same amount to both Bl_pay2 and Bl_ntotal2, so a test cannot tell which of the
    // two an analysis sums.
    void bill(int type, const QDate &date, double amount, bool cancelled = false)
    {
        db().execute(s("INSERT INTO Fbills (Bl_type, Bl_num, Bl_date, Bl_acno, Bl_pay2, "
                       "Bl_ntotal2, Deleted) VALUES (:t, 1, :d, 1, :a, :a, :x)"),
                     {{s("t"), type}, {s("d"), date}, {s("a"), amount}, {s("x"), cancelled}});
    }

    // Walks the dataset from its first row whatever the cursor position; a result without rows
    // gives an empty list.
    QList<QList<double>> listed(const QStringList &fields)
    {
        QList<QList<double>> all;
        for (rows->first(); !rows->eof(); rows->next()) {
            QList<double> row;
            for (const QString &field : fields)
                row.append(rows->field(field).asFloat());
            all.append(row);
        }
        return all;
    }

    std::unique_ptr<Platform::Dataset> rows;
};

TEST_F(AnalysesTest, SalesAndPurchasesOfAPeriodLeaveCancelledOnesOut)
{
    bill(1, QDate(2026, 1, 5), 100);
    bill(1, QDate(2026, 2, 5), 50);
    bill(1, QDate(2026, 2, 6), 999, true);
    bill(3, QDate(2026, 2, 7), 70);
    bill(50, QDate(2026, 3, 7), 20);
    bill(57, QDate(2026, 3, 7), 5000);    // not a sale or purchase
    const struct {
        std::optional<std::pair<QDate, QDate>> period;
        QList<QList<double>> sums;
    } cases[] = {
        {std::nullopt, {{150}, {70}, {20}}},
        {std::pair{QDate(2026, 2, 1), QDate(2026, 2, 28)}, {{50}, {70}}},
        {std::pair{QDate(2026, 3, 1), QDate(2026, 2, 1)}, {}},   // the second date first
    };
    // With no period, type 1 gives 100 + 50 = 150, without the cancelled 999. In February, type 50
    // has no row at all rather than a zero, and a reversed period gives no rows instead of being
    // swapped.
    for (const auto &one : cases) {
        Analyses::salesAndPurchases(*rows, one.period);
        EXPECT_EQ(listed({s("pay2")}), one.sums);
    }
}

TEST_F(AnalysesTest, MonthlyTotalsFoldTheYearsTogether)
{
    bill(1, QDate(2025, 3, 5), 10);
    bill(1, QDate(2026, 3, 9), 5, true);   // cancelled ones count here
    bill(1, QDate(2026, 12, 1), 7);
    bill(3, QDate(2026, 3, 1), 99);
    Analyses::monthlyTotals(*rows, 1);
    // March adds 10 from 2025 and the cancelled 5 from 2026; the 99 is of type 3, not the
    // requested 1.
    EXPECT_EQ(listed({s("mon"), s("tot")}), (QList<QList<double>>{{3, 15}, {12, 7}}));
}

TEST_F(AnalysesTest, TheMonthlyComparisonListsOnlyMonthsWithAllThree)
{
    for (int month : {1, 2}) {
        bill(1, QDate(2026, month, 5), 100 * month);
        bill(3, QDate(2026, month, 5), 10 * month);
    }
    bill(50, QDate(2026, 2, 5), 3);   // January has no expense bill
    Analyses::monthlyComparison(*rows);
    EXPECT_EQ(listed({s("mon1"), s("tot1"), s("tot3"), s("tot5")}),
              (QList<QList<double>>{{2, 200, 20, 3}}));
}

TEST_F(AnalysesTest, ItemsByTheirChosenTotal)
{
    // The 25 consecutive numbers give M_satot each remainder from 0 to 24 once, so the highest is
    // unique: 107 * 7 = 749, which leaves 24.
    for (int number = 98; number <= 122; ++number)
        db().execute(s("INSERT INTO Finmast (M_NUM, M_name, M_satot, M_stot, M_putot, M_wtot) "
                       "VALUES (:n, 'صنف', :sa, :st, :pu, :w)"),
                     {{s("n"), number}, {s("sa"), (number * 7) % 25}, {s("st"), number},
                      {s("pu"), 200 - number}, {s("w"), 1}});
    Analyses::ItemRanking ranking;
    // Without a limit, the whole range 100 to 120 is listed, 21 items.
    ranking.top.reset();
    ranking.from = 100;
    ranking.to = 120;
    Analyses::itemRanking(*rows, ranking);
    const QList<QList<double>> range = listed({s("m_num"), s("m_satot")});
    ASSERT_EQ(range.size(), 21);
    for (int i = 1; i < range.size(); ++i)
        EXPECT_GE(range[i - 1][1], range[i][1]);
    EXPECT_EQ(range.first()[1], 24);

    const struct { bool sales, amounts; QString column; double first; } cases[] = {
        {true, false, s("m_stot"), 122}, {false, true, s("m_putot"), 98},
        {true, true, s("m_satot"), 107}};
    for (const auto &one : cases) {
        // Drops the earlier range too: the expected leaders 122 and 98 lie outside 100 to 120.
        ranking = {};
        ranking.sales = one.sales;
        ranking.amounts = one.amounts;
        ranking.top = 3;
        EXPECT_EQ(Analyses::rankingColumn(ranking), one.column);
        Analyses::itemRanking(*rows, ranking);
        const QList<QList<double>> top = listed({s("m_num")});
        ASSERT_EQ(top.size(), 3);
        EXPECT_EQ(top.first().first(), one.first) << one.column.toStdString();
    }
}
