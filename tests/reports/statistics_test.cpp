/*
 * Checks the figures DocumentStatistics computes for documents, cheques, item months, account
 * balances and account months. Each test inserts its rows through the helpers below, fills a
 * Filter and calls run() with the number of the statistic. The result is then read from summary(),
 * one row per account or month, and from totals(). details() holds the documents behind the
 * summary's current row, so moving the summary's cursor changes what it contains. One object and
 * one filter are often reused for several runs, and the fields a case doesn't set keep their
 * earlier values.
 */
#include "reportsfixture.h"

#include "reports/statistics.h"

using Reports::DocumentStatistics;

// Provides group 1200 with the members 1201 to 1203 and the separate account 2201, so a filter on
// the group has something to leave out.
class StatisticsTest : public ReportsTest
{
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        account(1200, std::nullopt);
        account(1201, 1200.0);
        account(1202, 1200.0);
        account(1203, 1200.0);
        account(2201, std::nullopt);
    }

    // Returns the serial number of the new document, which line() and cheque() need to attach
    // their rows to it.
    qint64 bill(int type, double number, const QDate &date, double account, double net,
                double vat = 0, bool cancelled = false)
    {
        // The same net, VAT and payable amounts go into both sets of amount columns, the payable
        // one being net + VAT. Cancelling only sets Deleted; the amounts stay.
        db().execute(s("INSERT INTO Fbills (Bl_type, Bl_num, Bl_date, Bl_acno, Bl_Name, "
                       "Bl_ntotal2, Bl_vatam2, Bl_pay2, Bl_total, Bl_vatam, Bl_pay, Deleted) "
                       "VALUES (:t, :n, :d, :a, 'زبون', :net, :vat, :pay, :net, :vat, :pay, :x)"),
                     {{s("t"), type}, {s("n"), number}, {s("d"), date}, {s("a"), account},
                      {s("net"), net}, {s("vat"), vat}, {s("pay"), net + vat},
                      {s("x"), cancelled}});
        return db().lastInsertId();
    }

    void line(qint64 bill, double item, int flag, double quantity, double amount)
    {
        // Or_Flag gives the direction: the item months count flag 1 as incoming and flag 2 as
        // outgoing.
        db().execute(s("INSERT INTO Fborder (Or_BlSerNo, Or_InvNum, Or_Flag, Or_qnt, Or_total) "
                       "VALUES (:b, :i, :f, :q, :t)"),
                     {{s("b"), bill}, {s("i"), item}, {s("f"), flag}, {s("q"), quantity},
                      {s("t"), amount}});
    }

    void cheque(qint64 bill, double number, const QDate &due, double amount, int state)
    {
        // Ch_EsDate is the date that a period is compared with for cheques, not the date of the
        // document they belong to.
        db().execute(s("INSERT INTO Checks (Ch_BlSerNo, Ch_Num, Ch_EsDate, Ch_Amnt1, Ch_Flag) "
                       "VALUES (:b, :n, :d, :a, :f)"),
                     {{s("b"), bill}, {s("n"), number}, {s("d"), due}, {s("a"), amount},
                      {s("f"), state}});
    }

    // The summary's rows as (first column, column `field`).
    QList<std::pair<QVariant, QVariant>> rows(DocumentStatistics &statistics, const char *key,
                                              const char *field)
    {
        QList<std::pair<QVariant, QVariant>> listed;
        Platform::Dataset &summary = statistics.summary();
        // The walk leaves the summary's own cursor past the last row; a caller that needs a
        // current row afterwards has to position it again.
        for (summary.first(); !summary.eof(); summary.next())
            listed.append({summary.field(s(key)).value(), summary.field(s(field)).value()});
        return listed;
    }
};

TEST_F(StatisticsTest, DocumentsAreSummedPerAccountCancelledOnesIncluded)
{
    bill(1, 1, QDate(2026, 1, 10), 1201, 100, 16);
    bill(1, 2, QDate(2026, 2, 10), 1201, 50, 8, true);
    bill(1, 3, QDate(2026, 3, 10), 1202, 200, 32);
    bill(3, 4, QDate(2026, 3, 10), 1202, 999);          // another type
    bill(1, 5, QDate(2026, 3, 10), 2201, 70);           // another group

    DocumentStatistics statistics(*dm);
    DocumentStatistics::Filter filter;
    filter.docType = 1;
    statistics.run(1, filter);
    // 1201 has 116 + 58 = 174, the cancelled document included, and 1202 has 200 + 32 = 232. The
    // 999 of type 3 appear nowhere.
    EXPECT_EQ(rows(statistics, "MS_NUM", "PayAm"),
              (QList<std::pair<QVariant, QVariant>>{{1201.0, 174.0}, {1202.0, 232.0},
                                                    {2201.0, 70.0}}));
    EXPECT_EQ(statistics.totals().value(s("Cntr")).toInt(), 4);
    EXPECT_DOUBLE_EQ(statistics.totals().value(s("NTotal")).toDouble(), 420);

    // One group and one period.
    const struct {
        // An empty group or period places no restriction.
        std::optional<double> group;
        std::optional<std::pair<QDate, QDate>> period;
        // The number of summary rows, while count is the number of documents summed in them.
        int accounts;
        int count;
        double vat;
    } cases[] = {
        {1200.0, std::nullopt, 2, 3, 56},
        {std::nullopt, std::pair{QDate(2026, 2, 1), QDate(2026, 3, 10)}, 3, 3, 40},
        {1200.0, std::pair{QDate(2026, 3, 1), QDate(2026, 3, 31)}, 1, 1, 32},
        {1200.0, std::pair{QDate(2026, 4, 1), QDate(2026, 3, 31)}, 0, 0, 0},
    };
    // Both ends of a period belong to it: 1 February to 10 March takes in the two documents of 10
    // March, and the VAT is 8 + 32 + 0 = 40. A period that ends before it begins finds nothing and
    // raises no error.
    for (const auto &one : cases) {
        filter.group = one.group;
        filter.period = one.period;
        statistics.run(1, filter);
        EXPECT_EQ(statistics.summary().recordCount(), one.accounts);
        EXPECT_EQ(statistics.totals().value(s("Cntr")).toInt(), one.count);
        EXPECT_DOUBLE_EQ(statistics.totals().value(s("VatAm")).toDouble(), one.vat);
    }
}

TEST_F(StatisticsTest, TheDocumentsFollowTheCurrentAccount)
{
    bill(20, 1, QDate(2026, 1, 10), 1201, 100);
    // Entered second but dated earlier, so that ordering by date and ordering by number give
    // different first rows.
    bill(20, 2, QDate(2026, 1, 5), 1201, 50);
    bill(20, 3, QDate(2026, 3, 10), 1202, 200);
    DocumentStatistics statistics(*dm);
    DocumentStatistics::Filter filter;
    filter.docType = 20;
    statistics.run(2, filter);
    // The reference is taken once; the same dataset is refilled as the summary moves from account
    // to account.
    Platform::Dataset &documents = statistics.details();
    statistics.summary().first();
    ASSERT_EQ(documents.recordCount(), 2);
    documents.first();
    EXPECT_EQ(documents.field(s("Bl_num")).asFloat(), 2);   // by date
    statistics.summary().next();
    ASSERT_EQ(documents.recordCount(), 1);
    EXPECT_EQ(documents.field(s("Bl_num")).asFloat(), 3);
    // The chart reads the same rows and leaves the grid's row alone.
    const Platform::ChartModel chart = statistics.chart(s("MS_DESC"), {s("Total")});
    // One value per account: 100 + 50 for 1201 and 200 for 1202.
    EXPECT_EQ(chart.series.first().values, (QList<double>{150, 200}));
    EXPECT_EQ(statistics.summary().recNo(), 2);
}

TEST_F(StatisticsTest, ChequesByDueDateAndState)
{
    // The three documents bear the same January date, so the case for February can find cheques by
    // their due date alone.
    const qint64 received = bill(57, 1, QDate(2026, 1, 1), 1201, 0);
    const qint64 collected = bill(47, 2, QDate(2026, 1, 1), 1202, 0);
    const qint64 paid = bill(58, 3, QDate(2026, 1, 1), 1203, 0);
    cheque(received, 11, QDate(2026, 2, 1), 100, 0);
    cheque(received, 12, QDate(2026, 5, 1), 40, 4);          // settled
    cheque(collected, 13, QDate(2026, 2, 15), 60, 1);
    // Type 58 belongs to the other pair of cheque types, so these 500 must stay out of the sums
    // for 57.
    cheque(paid, 14, QDate(2026, 2, 1), 500, 0);

    DocumentStatistics statistics(*dm);
    DocumentStatistics::Filter filter;
    filter.docType = 57;
    const struct {
        std::optional<int> state;
        std::optional<std::pair<QDate, QDate>> period;
        int count;
        double amount;
    } cases[] = {
        {std::nullopt, std::nullopt, 3, 200},
        {0, std::nullopt, 1, 100},
        {1, std::nullopt, 1, 60},
        {std::nullopt, std::pair{QDate(2026, 2, 1), QDate(2026, 2, 28)}, 2, 160},
    };
    // Without a state the settled cheque counts too: 100 + 40 + 60 = 200. February leaves out the
    // 40 due in May and gives 160.
    for (const auto &one : cases) {
        filter.chequeState = one.state;
        filter.period = one.period;
        statistics.run(4, filter);
        EXPECT_EQ(statistics.totals().value(s("Cntr")).toInt(), one.count);
        EXPECT_DOUBLE_EQ(statistics.totals().value(s("Amnt")).toDouble(), one.amount);
    }
    EXPECT_EQ(DocumentStatistics::chequeTypes(57), (std::pair{47, 57}));
    EXPECT_EQ(DocumentStatistics::chequeTypes(58), (std::pair{48, 58}));
}

TEST_F(StatisticsTest, ItemMonthsListEveryMonthWithLinesInThePeriod)
{
    line(bill(3, 1, QDate(2026, 1, 5), 1201, 0), 7, 1, 10, 100);
    line(bill(1, 2, QDate(2026, 1, 20), 1202, 0), 7, 2, 4, 60);
    line(bill(1, 3, QDate(2026, 2, 20), 1202, 0), 8, 2, 1, 5);     // another item only
    line(bill(1, 4, QDate(2025, 3, 20), 1202, 0), 7, 2, 2, 30);    // March of another year
    line(bill(1, 5, QDate(2026, 3, 2), 1202, 0), 7, 2, 3, 45);

    DocumentStatistics statistics(*dm);
    DocumentStatistics::Filter filter;
    filter.item = 7;
    statistics.run(5, filter);
    Platform::Dataset &months = statistics.summary();
    // February is listed because item 8 has a line in it, though item 7 has none; its quantities
    // are therefore null and not zero.
    ASSERT_EQ(months.recordCount(), 3);
    months.first();
    EXPECT_EQ(months.field(s("BlMonth")).asInt(), 1);
    EXPECT_DOUBLE_EQ(months.field(s("InQnt")).asFloat(), 10);
    EXPECT_DOUBLE_EQ(months.field(s("OutAm")).asFloat(), 60);
    months.next();
    EXPECT_EQ(months.field(s("BlMonth")).asInt(), 2);
    EXPECT_TRUE(months.field(s("OutQnt")).isNull());
    months.next();
    // Months are grouped by their number without the year: 2 from March 2025 and 3 from March 2026
    // make 5.
    EXPECT_DOUBLE_EQ(months.field(s("OutQnt")).asFloat(), 5);   // both years' March

    filter.period = std::pair{QDate(2026, 1, 1), QDate(2026, 2, 28)};
    statistics.run(5, filter);
    EXPECT_EQ(statistics.summary().recordCount(), 2);
    // The period still holds lines of other items, yet an item without a line anywhere gets no
    // months at all.
    filter.item = 99;   // an item in no line
    statistics.run(5, filter);
    EXPECT_EQ(statistics.summary().recordCount(), 0);
}

TEST_F(StatisticsTest, TheHighestOrLowestBalancesOfAGroup)
{
    account(1204, 1200.0);
    // The balances belong to 1201 to 1204 in this order.
    const double balances[] = {50, -20, 300, 10};
    for (int i = 0; i < 4; ++i)
        db().execute(s("UPDATE Facmast SET MS_LBAL = :b WHERE MS_NUM = :n"),
                     {{s("b"), balances[i]}, {s("n"), 1201 + i}});
    DocumentStatistics statistics(*dm);
    DocumentStatistics::Filter filter;
    filter.account = 1200;
    // The lowest come first in ascending order: -20, 10, 50. A count of 10 exceeds the four
    // members and simply lists them all.
    const struct { bool highest; int count; QList<double> listed; } cases[] = {
        {false, 3, {1202, 1204, 1201}}, {true, 3, {1203, 1201, 1204}}, {true, 10, {1203, 1201, 1204, 1202}}};
    for (const auto &one : cases) {
        filter.highest = one.highest;
        filter.count = one.count;
        statistics.run(6, filter);
        QList<double> listed;
        for (const auto &row : rows(statistics, "ms_num", "LBal"))
            listed.append(row.first.toDouble());
        EXPECT_EQ(listed, one.listed) << one.highest << " " << one.count;
    }
}

// A group account of the group is ranked by what its members carry, at any depth: its own
// stored balance holds none of their lines.
TEST_F(StatisticsTest, AGroupOfTheGroupCarriesItsMembersBalances)
{
    // Three levels below 1200: 1205 holds 120501 and 120502, and 120502 in turn holds 12050201.
    account(1205, 1200.0);
    account(120501, 1205.0);
    account(120502, 1205.0);
    account(12050201, 120502.0);
    // 1205 stores 0 but is ranked with 1050 + 0 - 50 = 1000, which puts it above the 300 of 1203.
    const struct { double account; double balance; } stored[] = {
        {1201, 50}, {1202, -20}, {1203, 300}, {1205, 0}, {120501, 1050}, {120502, 0},
        {12050201, -50}};
    for (const auto &one : stored)
        db().execute(s("UPDATE Facmast SET MS_LBAL = :b WHERE MS_NUM = :n"),
                     {{s("b"), one.balance}, {s("n"), one.account}});
    DocumentStatistics statistics(*dm);
    DocumentStatistics::Filter filter;
    filter.account = 1200;
    filter.count = 10;
    const struct { bool highest; QList<std::pair<QVariant, QVariant>> listed; } cases[] = {
        {true, {{1205.0, 1000.0}, {1203.0, 300.0}, {1201.0, 50.0}, {1202.0, -20.0}}},
        {false, {{1202.0, -20.0}, {1201.0, 50.0}, {1203.0, 300.0}, {1205.0, 1000.0}}}};
    for (const auto &one : cases) {
        SCOPED_TRACE(one.highest ? "highest" : "lowest");
        filter.highest = one.highest;
        statistics.run(6, filter);
        EXPECT_EQ(rows(statistics, "ms_num", "LBal"), one.listed);
    }
    // The sub-group on its own: its members as they are.
    filter.account = 1205;
    // Set again because the last case of the loop left it false.
    filter.highest = true;
    statistics.run(6, filter);
    // 120502 stores 0 as well and shows the -50 of the account below it.
    EXPECT_EQ(rows(statistics, "ms_num", "LBal"),
              (QList<std::pair<QVariant, QVariant>>{{120501.0, 1050.0}, {120502.0, -50.0}}));
}

TEST_F(StatisticsTest, AccountMonthsLeaveCancelledEntriesOut)
{
    // A line is account, side and amount; side 1 ends up in DbtAm and side 2 in CrdAm.
    entry(QDate(2026, 1, 3), {{1201, 1, 100}, {2201, 2, 100}});
    entry(QDate(2026, 1, 9), {{1201, 2, 30}, {2201, 1, 30}});
    // 1201 has no line in this entry, yet February is still listed for it, with null amounts.
    entry(QDate(2026, 2, 9), {{1202, 1, 5}, {2201, 2, 5}});
    entry(QDate(2026, 4, 9), {{1201, 1, 999}, {2201, 2, 999}}, true);
    DocumentStatistics statistics(*dm);
    DocumentStatistics::Filter filter;
    filter.account = 1201;
    statistics.run(7, filter);
    Platform::Dataset &months = statistics.summary();
    ASSERT_EQ(months.recordCount(), 2);   // January and February; April's entry is cancelled
    months.first();
    EXPECT_DOUBLE_EQ(months.field(s("DbtAm")).asFloat(), 100);
    EXPECT_DOUBLE_EQ(months.field(s("CrdAm")).asFloat(), 30);
    months.next();
    EXPECT_EQ(months.field(s("DlMon")).asInt(), 2);
    EXPECT_TRUE(months.field(s("DbtAm")).isNull());
}
