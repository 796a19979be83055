/*
 * Checks InventorySummaries against a small stock of items, accounts, documents and entries stored
 * anew for a test. A test fills a SummaryFilter, calls a run method, then compares the totals it
 * returns and the dataset that the matching accessor hands out by reference. The next run of the
 * same report refills that dataset, so one reference serves several runs and values must be read
 * before the following run. Rows have to be stored before the run that should count them.
 * Cancelled documents sit beside valid ones so that one counted by mistake changes a total.
 */
#include "summariesfixture.h"

#include "platform/connection.h"

#include <gtest/gtest.h>

using Reports::InventorySummaries;
using Reports::SummaryFilter;

namespace {

const QDate March1(2026, 3, 1);
// The purchase of 1 April in InOutTest lies one day past this bound: if it slipped in, item 2
// would show 5 + 6 = 11 bought instead of 5.
const QDate March31(2026, 3, 31);

} // namespace

// ---- in and out totals

class InOutTest : public SummariesTest
{
protected:
    // Every quantity of item 1 differs between the document types that matter, so a wrong total
    // points at the type that was wrongly added or dropped. The expected values of the tests below
    // are sums over these lines; changing a quantity or price here means reworking them.
    void SetUp() override
    {
        SummariesTest::SetUp();
        account(2101, 0.0);
        account(3101, 0.0);
        item(1, "سكر", 0, 4101, 5101);
        item(2, "أرز", 0, 4102, 5101);
        item(3, "شاي");   // no movement
        document({1, QDate(2026, 3, 2), 2101, {{1, 4, 2.5, 1, 2}, {2, 1, 10}}});
        document({3, QDate(2026, 3, 3), 3101, {{1, 10, 2}, {2, 5, 8}}});
        document({20, QDate(2026, 3, 4), 2101, {{1, 3, 2}}});
        document({21, QDate(2026, 3, 5), 3101, {{1, 7, 2}}});
        document({2, QDate(2026, 3, 6), 2101, {{1, 1, 2.5}}});          // sales return
        document({30, QDate(2026, 3, 7), 0, {{1, 2, 0}}});               // transfer out
        document({31, QDate(2026, 3, 7), 0, {{1, 2, 0}}});               // transfer in
        document({1, QDate(2026, 3, 8), 2101, {{1, 100, 1}}, true});     // cancelled
        document({3, QDate(2026, 4, 1), 3101, {{2, 6, 8}}});
    }
};

TEST_F(InOutTest, KindsPickTheirDocumentsAndLeaveOutCancelledOnes)
{
    struct Case
    {
        int kind;
        bool transfers;
        // Expected quantities of items 1 and 2. An in2 of 0 means that item 2 must have no row at
        // all, not a row holding zero.
        double in1, out1, in2;
        // A QVariant because the cell is compared as a whole, type and null included; where in2 is
        // 0 it is not looked at.
        QVariant out2;
    } const cases[] = {
        {0, false, 10, 4, 11, 1.0},            // bills
        {0, true, 12, 6, 11, 1.0},             // bills with the internal transfers
        {1, false, 7, 3, 0, QVariant()},       // dispatches: item 2 has none
        {2, false, 10 + 7 + 1 + 2, 4 + 3 + 2, 11, 1.0},   // every document by its lines
    };
    for (const Case &c : cases) {
        // Labels a failure with kind and transfers in one number: 1 is kind 0 with transfers, 20
        // is kind 2 without.
        SCOPED_TRACE(c.kind * 10 + c.transfers);
        SummaryFilter filter;
        filter.kind = c.kind;
        filter.withTransfers = c.transfers;
        // No dates are set, so the April purchase counts as well: item 2 comes to 5 + 6 = 11. With
        // kind 0 the sales return of 1 is on neither side; with kind 2 it joins the incoming
        // quantity.
        const InventorySummaries::InOutTotals totals = summaries->runInOut(filter);
        Platform::Dataset &rows = summaries->inOut();
        EXPECT_DOUBLE_EQ(cell(rows, "Num3", 1.0, "WQnt").toDouble(), c.in1);
        EXPECT_DOUBLE_EQ(cell(rows, "Num3", 1.0, "SQnt").toDouble(), c.out1);
        // Item 3 exists but never moved, and an item without movement gets no row.
        EXPECT_FALSE(rows.locate(s("Num3"), 3.0));
        if (c.in2 == 0) {
            EXPECT_FALSE(rows.locate(s("Num3"), 2.0));
            EXPECT_EQ(totals.items, 1);
        } else {
            EXPECT_DOUBLE_EQ(cell(rows, "Num3", 2.0, "WQnt").toDouble(), c.in2);
            EXPECT_EQ(cell(rows, "Num3", 2.0, "SQnt"), c.out2);
            EXPECT_EQ(totals.items, 2);
        }
        EXPECT_DOUBLE_EQ(totals.inQuantity, c.in1 + c.in2);
    }
}

TEST_F(InOutTest, AmountsCountsAndFilters)
{
    // The kind stays at its default, which gives the bill figures without transfers.
    SummaryFilter filter = period(March1, March31);
    InventorySummaries::InOutTotals totals = summaries->runInOut(filter);
    Platform::Dataset &rows = summaries->inOut();
    // Item 2 bought in March only (April's bill is outside): sold once, so both sides show.
    EXPECT_DOUBLE_EQ(cell(rows, "Num3", 2.0, "WQnt").toDouble(), 5);
    EXPECT_DOUBLE_EQ(cell(rows, "Num3", 1.0, "STot").toDouble(), 10);   // 4 x 2.5, no bonus
    EXPECT_DOUBLE_EQ(cell(rows, "Num3", 1.0, "SCntr").toDouble(), 2);
    // Item 1 brings 10 x 2 = 20 and item 2 brings 5 x 8 = 40; on the way out it is 4 x 2.5 = 10
    // and 1 x 10 = 10.
    EXPECT_DOUBLE_EQ(totals.inAmount, 20 + 40);
    EXPECT_DOUBLE_EQ(totals.outAmount, 10 + 10);

    filter.account = 3101;   // purchases only: nothing sold to the supplier
    summaries->runInOut(filter);
    // A side without lines is null rather than 0, so a reader of the dataset can tell "nothing
    // sold" from a sum of zero.
    EXPECT_TRUE(cell(rows, "Num3", 1.0, "SQnt").isNull());
    EXPECT_DOUBLE_EQ(cell(rows, "Num3", 1.0, "WQnt").toDouble(), 10);

    // Starting from an empty filter drops the account and the dates; a condition left over from
    // the step before would narrow this result too.
    filter = {};
    filter.salesAccount = 4102;
    EXPECT_EQ(summaries->runInOut(filter).items, 1);
    EXPECT_TRUE(rows.locate(s("Num3"), 2.0));
    filter = {};
    filter.fromItem = 2;
    // Item 3 is inside the range but has no movement, hence one item and not two.
    filter.toItem = 3;
    EXPECT_EQ(summaries->runInOut(filter).items, 1);
    filter = {};
    filter.store = 2;
    EXPECT_EQ(summaries->runInOut(filter).items, 0);
}

TEST_F(InOutTest, GroupedQueriesReadTheLinesIndex)
{
    // Kind 2 takes in every document by its lines, the widest reading of the lines these queries
    // offer here.
    SummaryFilter filter = period(March1, March31);
    filter.kind = 2;
    for (int report = 0; report < 2; ++report) {
        SCOPED_TRACE(report);
        Platform::Params params;
        // Building the SQL also fills params, so the text must be made before the bind below, with
        // a fresh params for each report.
        const QString sql = report == 0 ? InventorySummaries::inOutSql(filter, params)
                                        : InventorySummaries::accountItemsSql(filter, params);
        Platform::Statement plan(db(), s("EXPLAIN QUERY PLAN ") + sql);
        // SQLite plans a statement without running it here, but the placeholders are still bound
        // as they would be for the report itself.
        plan.bind(params);
        QString detail;
        // Column 3 of EXPLAIN QUERY PLAN holds the readable detail; the plan has a row per step,
        // so they are joined before the search.
        while (plan.next())
            detail += plan.value(3).toString() + s("; ");
        // SQLite says COVERING INDEX when the index alone answers the query. Reading one more
        // column of the lines that the index lacks would turn this into a plain index search and
        // fail the test.
        EXPECT_TRUE(detail.contains(s("COVERING INDEX Fborder_Lines"))) << detail.toStdString();
    }
}

// ---- accounts and items, bonus, fuel sales

TEST_F(SummariesTest, AccountsAndItemsBySideTransfersParentAndProject)
{
    account(2100, 0.0);
    account(2101, 2100.0);
    account(2102, 0.0);
    account(3101, 0.0);
    item(1, "سكر");
    item(2, "أرز");
    db().execute(s("INSERT INTO Projects (Num, Name) VALUES (7, 'مشروع')"));
    document({1, QDate(2026, 3, 2), 2101, {{1, 10, 5, 2, 1}}});
    document({1, QDate(2026, 3, 3), 2101, {{1, 1, 5}}, true});                  // cancelled
    document({1, QDate(2026, 3, 3), 2102, {{2, 3, 4}}, false, 0, 7});
    document({30, QDate(2026, 3, 4), 2101, {{1, 4, 1}}});
    document({3, QDate(2026, 3, 5), 3101, {{1, 20, 3}}});
    document({41, QDate(2026, 3, 6), 3101, {{2, 6, 1}}});

    SummaryFilter filter;
    InventorySummaries::LineTotals totals = summaries->runAccountItems(filter);
    Platform::Dataset &rows = summaries->accountItems();
    // An account has a row per item, so both keys are needed. ASSERT stops the test if the row is
    // missing, because the fields read next belong to whichever row is current.
    ASSERT_TRUE(rows.locate(s("MS_NUM;Or_InvNum"), {2101.0, 1.0}));
    EXPECT_DOUBLE_EQ(rows.field(s("SQnt")).asFloat(), 16);   // 10 + 2 bonus + 4 transferred
    // 10 x 5 + 4 x 1: the 2 bonus units add to the quantity but not to the amount.
    EXPECT_DOUBLE_EQ(rows.field(s("STot")).asFloat(), 54);
    EXPECT_DOUBLE_EQ(rows.field(s("BQnt")).asFloat(), 2);
    EXPECT_EQ(totals.rows, 2);
    // 16 for account 2101 and 3 for account 2102; the purchase and the 41 document are on the
    // other side and stay out.
    EXPECT_DOUBLE_EQ(totals.quantity, 19);

    filter.ignoreTransfers = true;
    summaries->runAccountItems(filter);
    ASSERT_TRUE(rows.locate(s("MS_NUM;Or_InvNum"), {2101.0, 1.0}));
    EXPECT_DOUBLE_EQ(rows.field(s("SQnt")).asFloat(), 12);
    EXPECT_DOUBLE_EQ(rows.field(s("STot")).asFloat(), 50);

    // Of the two accounts that sold, 2101 alone lies under 2100.
    filter.parent = 2100;
    EXPECT_EQ(summaries->runAccountItems(filter).rows, 1);
    // The parent has to go first: project 7 is on the bill of 2102, which is not under 2100, so
    // both conditions together would match nothing.
    filter.parent.reset();
    filter.project = 7;
    EXPECT_EQ(summaries->runAccountItems(filter).rows, 1);
    // Read without a locate: the single row is the current one after the run.
    EXPECT_DOUBLE_EQ(rows.field(s("MS_NUM")).asFloat(), 2102);

    // Project 7 must be cleared, since neither document of 3101 belongs to a project. What remains
    // is 20 + 6 = 26.
    filter = {};
    filter.direction = 1;   // incoming: purchases and incoming stock documents per supplier
    totals = summaries->runAccountItems(filter);
    EXPECT_EQ(totals.rows, 2);
    EXPECT_DOUBLE_EQ(totals.quantity, 26);
}

TEST_F(SummariesTest, FuelSalesRoundEachLineAndLeaveOutCancelledBills)
{
    account(2101, 0.0);
    account(2102, 0.0);
    item(5, "بنزين");
    // Stores a bill and one fuel line tied to it by the key that document returns. The bill is on
    // account 9999 while the line names the customer, so the rows for 2101 and 2102 below show
    // that the account is taken from the line.
    const auto fuel = [this](double customer, double litres, double amount, bool cancelled) {
        const qint64 bill = document({1, QDate(2026, 3, 2), 9999, {}, cancelled, 0, 0, 0, 0,
                                     QVariant(), 0, 0, 1});
        db().execute(s("INSERT INTO FbExAcNext (Be_BlSerNo, Be_Next, Be_Amnt1, Be_Amnt2, InVNum) "
                       "VALUES (:b, :a, :m, :q, 5)"),
                     {{s("b"), bill}, {s("a"), customer}, {s("m"), amount}, {s("q"), litres}});
    };
    // Two equal lines tell rounding per line from rounding the sum: at two decimals 20.004 twice
    // gives 20 + 20 = 40, whereas the sum 40.008 would round to 40.01.
    fuel(2101, 10.0004, 20.004, false);
    fuel(2101, 10.0004, 20.004, false);
    fuel(2102, 5, 10, false);
    fuel(2102, 50, 100, true);
    const InventorySummaries::LineTotals totals = summaries->runFuelSales({});
    Platform::Dataset &rows = summaries->fuelSales();
    EXPECT_DOUBLE_EQ(cell(rows, "MS_NUM", 2101.0, "SQnt").toDouble(), 20);
    EXPECT_DOUBLE_EQ(cell(rows, "MS_NUM", 2101.0, "STot").toDouble(), 40);
    EXPECT_DOUBLE_EQ(cell(rows, "MS_NUM", 2102.0, "SQnt").toDouble(), 5);
    EXPECT_DOUBLE_EQ(totals.quantity, 25);
    EXPECT_DOUBLE_EQ(totals.amount, 50);
    SummaryFilter filter;
    filter.account = 2102;
    EXPECT_EQ(summaries->runFuelSales(filter).rows, 1);
}

// ---- sales and payments, last documents, subscriptions

class AccountSummariesTest : public SummariesTest
{
protected:
    void SetUp() override
    {
        SummariesTest::SetUp();
        account(2100, 0.0);
        account(2101, 2100.0);
        account(2102, 2100.0);
        account(2103, 2100.0);   // no bill
        account(3101, 0.0);
        // The balances are picked to cover zero, positive and negative, which decides whether an
        // account adds to the debit or the credit total.
        db().execute(s("UPDATE Facmast SET MS_LBAL = 0 WHERE MS_NUM = 2102"));
        db().execute(s("UPDATE Facmast SET MS_LBAL = 250 WHERE MS_NUM = 2101"));
        db().execute(s("UPDATE Facmast SET MS_LBAL = -40 WHERE MS_NUM = 2103"));
        document({1, QDate(2026, 3, 2), 2101, {}, false, 500, 0, 10});
        document({1, QDate(2026, 3, 9), 2101, {}, false, 200, 0, 11});
        // Stored last but with the lower number 9, so on 9 March the bill numbered 11, of 200,
        // must win whatever the order of storage.
        document({1, QDate(2026, 3, 9), 2101, {}, false, 150, 0, 9});
        document({1, QDate(2026, 3, 20), 2101, {}, true, 999, 0, 12});    // cancelled
        document({57, QDate(2026, 3, 10), 2101, {}, false, 300});
        document({57, QDate(2026, 3, 11), 2101, {}, true, 777});          // cancelled voucher
        document({1, QDate(2026, 2, 5), 2102, {}, false, 80});
        document({3, QDate(2026, 3, 4), 3101, {}, false, 1000});
        // The receipt and a sales return post to the customer's credit side.
        entry(QDate(2026, 3, 10), {{2101, 2, 300}, {1101, 1, 300}});
        entry(QDate(2026, 3, 12), {{2101, 2, 50}, {4101, 1, 50}});
        entry(QDate(2026, 3, 13), {{2101, 2, 888}, {1101, 1, 888}}, true);  // cancelled entry
        entry(QDate(2026, 3, 14), {{3101, 1, 600}, {1101, 2, 600}});
    }
};

TEST_F(AccountSummariesTest, SalesAndPaymentsCountLocalAmountsOfDocumentsNotCancelled)
{
    SummaryFilter filter = period(March1, March31);
    filter.firstType = 1;
    // For this report secondType is the side of the entry lines, 2 for credit. For
    // runLastDocuments it is a document type instead, so a filter can't be passed from one to the
    // other unchanged.
    filter.secondType = 2;
    InventorySummaries::AccountTotals totals = summaries->runSalesPayments(filter);
    Platform::Dataset &rows = summaries->salesPayments();
    ASSERT_EQ(rows.recordCount(), 1);   // 2102's bill is in February
    EXPECT_DOUBLE_EQ(rows.field(s("BlSum")).asFloat(), 850);
    // 300 + 50 from the credit lines; the cancelled entry of 888 is left out. The bills above are
    // 500 + 200 + 150.
    EXPECT_DOUBLE_EQ(rows.field(s("SAmnt")).asFloat(), 350);
    EXPECT_EQ(rows.field(s("MxDate")).asDate(), QDate(2026, 3, 9));
    EXPECT_EQ(rows.field(s("MxDlDate")).asDate(), QDate(2026, 3, 12));
    EXPECT_DOUBLE_EQ(totals.debit, 250);

    // All dates: the account of balance 0 counts among the credit balances.
    totals = summaries->runSalesPayments(SummaryFilter{});
    EXPECT_EQ(totals.accounts, 2);
    EXPECT_DOUBLE_EQ(totals.bills, 930);
    // Account 2103 has a balance of -40 but no bill, so it has no row and its 40 doesn't appear
    // here.
    EXPECT_DOUBLE_EQ(totals.credit, 0);
    EXPECT_DOUBLE_EQ(totals.debit, 250);

    // Suppliers: purchase bills and their debit lines.
    filter.firstType = 3;
    filter.secondType = 1;
    totals = summaries->runSalesPayments(filter);
    EXPECT_EQ(totals.accounts, 1);
    EXPECT_DOUBLE_EQ(totals.bills, 1000);
    // The debit line of 3101 alone. Account 1101 has a debit line in March too, but no purchase
    // bill.
    EXPECT_DOUBLE_EQ(totals.payments, 600);
}

TEST_F(AccountSummariesTest, LastDocumentsTakeTheHigherNumberOfTheLastDate)
{
    SummaryFilter filter;
    filter.parent = 2100;
    filter.firstType = 1;
    filter.secondType = 57;
    InventorySummaries::AccountTotals totals = summaries->runLastDocuments(filter);
    Platform::Dataset &rows = summaries->lastDocuments();
    EXPECT_EQ(rows.recordCount(), 3);   // every account of the group, 2103 without bills
    EXPECT_EQ(cell(rows, "AcNum", 2101.0, "maxdate").toDate(), QDate(2026, 3, 9));
    EXPECT_DOUBLE_EQ(cell(rows, "AcNum", 2101.0, "Pay").toDouble(), 200);
    // The voucher of 777 is a day later but cancelled, so the one of 10 March stands.
    EXPECT_DOUBLE_EQ(cell(rows, "AcNum", 2101.0, "Pay2").toDouble(), 300);
    EXPECT_TRUE(cell(rows, "AcNum", 2103.0, "maxdate").isNull());
    EXPECT_DOUBLE_EQ(totals.payments, 300);
    // Last bills only, 200 for 2101 and 80 for 2102, not the sum of their bills.
    EXPECT_DOUBLE_EQ(totals.bills, 280);
    EXPECT_DOUBLE_EQ(totals.debit, 250);    // 2102's 0 among the debit balances
    EXPECT_DOUBLE_EQ(totals.credit, 40);    // sign reversed

    filter.from = March1;
    filter.to = March31;
    // With dates set, an account without documents in the period drops out, unlike in the undated
    // run: 2102 was billed in February and 2103 not at all.
    EXPECT_EQ(summaries->runLastDocuments(filter).accounts, 1);
}

TEST_F(AccountSummariesTest, SubscriptionsFollowTheDueDate)
{
    // Billed in January but due in June: the period has to match the due date for this account to
    // be listed.
    document({1, QDate(2026, 1, 5), 2102, {}, false, 60, 0, 0, 0, QDate(2026, 6, 15)});
    document({1, QDate(2026, 1, 6), 2103, {}, true, 60, 0, 0, 0, QDate(2026, 6, 16)});
    InventorySummaries::AccountTotals totals =
        summaries->runSubscriptions(period(QDate(2026, 6, 1), QDate(2026, 6, 30)));
    Platform::Dataset &rows = summaries->subscriptions();
    ASSERT_EQ(rows.recordCount(), 1);
    EXPECT_DOUBLE_EQ(rows.field(s("AcNum")).asFloat(), 2102);
    // The latest bill date of the account, from its February bill, although the due date comes
    // from the January one.
    EXPECT_EQ(rows.field(s("MxBDate")).asDate(), QDate(2026, 2, 5));
    EXPECT_EQ(rows.field(s("MxEstDate")).asDate(), QDate(2026, 6, 15));
    EXPECT_EQ(totals.accounts, 1);

    totals = summaries->runSubscriptions(period(QDate(2026, 7, 1), QDate(2026, 7, 30)));
    EXPECT_EQ(totals.accounts, 0);
    totals = summaries->runSubscriptions(SummaryFilter{});
    EXPECT_EQ(totals.accounts, 2);   // 2101 and 2102 have sales bills
    EXPECT_DOUBLE_EQ(cell(rows, "AcNum", 2101.0, "SAmnt").toDouble(), 350);
}

// ---- members, expiry dates

TEST_F(SummariesTest, MembersByDayAndMonthAcrossTheYearEnd)
{
    const struct
    {
        double number;
        const char *birth, *wedding, *spouse;
    } members[] = {
        {1, "1980-03-01", nullptr, nullptr},
        {2, nullptr, "2001-03-31", nullptr},
        {3, nullptr, nullptr, "1990-03-20"},
        {4, "1975-12-25", nullptr, nullptr},
        {5, "1975-12-31", "2000-01-05", nullptr},
        {6, "1975-01-06", nullptr, nullptr},
        {7, "1975-04-10", nullptr, nullptr},
        {8, "1975-02-28", nullptr, nullptr},
    };
    for (const auto &m : members) {
        account(m.number, 0.0);
        db().execute(s("UPDATE Facmast SET MBirDate = :b, MLoveDate = :w, MMarBrDate = :m "
                       "WHERE MS_NUM = :n"),
                     {{s("n"), m.number},
                      {s("b"), m.birth ? QVariant(s(m.birth)) : QVariant()},
                      {s("w"), m.wedding ? QVariant(s(m.wedding)) : QVariant()},
                      {s("m"), m.spouse ? QVariant(s(m.spouse)) : QVariant()}});
    }
    const struct
    {
        QDate from, to;
        QList<double> listed;
    } spans[] = {
        {QDate(2026, 3, 1), QDate(2026, 3, 31), {1, 2, 3}},
        {QDate(2025, 12, 25), QDate(2026, 1, 5), {4, 5}},
        {QDate(2026, 3, 15), QDate(2026, 4, 10), {2, 3, 7}},
    };
    for (const auto &span : spans) {
        SCOPED_TRACE(span.from.toString(Qt::ISODate).toStdString());
        // Years are ignored and both ends count. For 25 December to 5 January the start is later
        // in the year than the end, so a day matches from the start on or up to the end: 31
        // December and 5 January are in, 6 January is out. Member 5 matches by two dates and is
        // still listed once.
        summaries->runMembers(period(span.from, span.to));
        Platform::Dataset &rows = summaries->members();
        QList<double> listed;
        for (rows.first(); !rows.eof(); rows.next())
            listed << rows.field(s("MS_NUM")).asFloat();
        // Compares the order as well as the members.
        EXPECT_EQ(listed, span.listed);
    }
    // All dates keep what was shown.
    summaries->runMembers(SummaryFilter{});
    EXPECT_EQ(summaries->members().recordCount(), 3);
}

TEST_F(SummariesTest, ExpiryRowsWithABalanceInThePeriod)
{
    item(1, "دواء");
    item(2, "مرهم");
    db().execute(s("INSERT INTO INVExpDate (INV_NUM, ExpDate, BBalQnt, WardQnt, SadrQnt, LBalQnt) "
                   "VALUES (1, '2026-05-01', 0, 10, 4, 6), (1, '2026-07-01', 0, 5, 5, 0), "
                   "(2, '2026-05-20', 0, 3, 0, 3), (2, '2027-01-01', 0, 3, 0, 3)"));
    summaries->runExpiry(period(QDate(2026, 1, 1), QDate(2026, 12, 31)));
    Platform::Dataset &rows = summaries->expiry();
    // Of the four rows, the one of 1 July has a balance of 0 and the one of 2027 is past the
    // period.
    ASSERT_EQ(rows.recordCount(), 2);
    rows.first();
    EXPECT_EQ(rows.field(s("ExpDate")).asDate(), QDate(2026, 5, 1));
    EXPECT_DOUBLE_EQ(rows.field(s("LBalQnt")).asFloat(), 6);
    SummaryFilter filter;
    filter.fromItem = 2;
    filter.toItem = 2;
    summaries->runExpiry(filter);
    // Without dates the 2027 row counts too, so item 2 shows both of its rows.
    EXPECT_EQ(rows.recordCount(), 2);
}

// ---- negative balances

TEST_F(SummariesTest, NegativeBalancesReadTheLinesInOneFixedOrder)
{
    item(1, "أ", 5);
    item(2, "ب");
    item(3, "ج");
    item(4, "د", 1);
    // Opening 5, out 8 on 3 May, in 10 on 4 May: one row, 3 May, -3.
    document({42, QDate(2026, 5, 4), 0, {{1, 10}}, false, 0, 0, 0, 1});
    document({42, QDate(2026, 5, 3), 0, {{1, 8}}});
    // Nothing in stock, out 12 stored before in 10 on one date: the incoming line counts first.
    document({42, QDate(2026, 5, 3), 0, {{2, 12}}});
    document({41, QDate(2026, 5, 3), 0, {{2, 10}}});
    // Two outgoing lines on one date: in the order of their documents and lines.
    document({1, QDate(2026, 5, 3), 2101, {{3, 2}, {3, 1}}});
    document({1, QDate(2026, 5, 3), 2101, {{3, 4}}});
    // A cancelled outgoing document counts nowhere.
    document({42, QDate(2026, 5, 3), 0, {{4, 50}}, true});

    // A row stands for an outgoing line that leaves the running balance below zero, not for a day:
    // item 3 gives three rows on one date, 0 - 2 = -2, then -3, then -7.
    EXPECT_EQ(summaries->runNegative(), 5);
    Platform::Dataset &rows = summaries->negative();
    const struct
    {
        double item;
        QDate date;
        double balance;
    } expected[] = {
        {1, QDate(2026, 5, 3), -3}, {2, QDate(2026, 5, 3), -2}, {3, QDate(2026, 5, 3), -2},
        {3, QDate(2026, 5, 3), -3}, {3, QDate(2026, 5, 3), -7}};
    rows.first();
    for (const auto &row : expected) {
        ASSERT_FALSE(rows.eof());
        EXPECT_DOUBLE_EQ(rows.field(s("MNum")).asFloat(), row.item);
        EXPECT_EQ(rows.field(s("MDate")).asDate(), row.date);
        EXPECT_DOUBLE_EQ(rows.field(s("MBal")).asFloat(), row.balance);
        rows.next();
    }
}

// ---- project documents

TEST_F(SummariesTest, ProjectTotalsBySideOfTheDocumentType)
{
    account(2101, 0.0);
    db().execute(s("INSERT INTO Projects (Num, Name) VALUES (7, 'برج'), (8, 'جسر')"));
    const struct
    {
        int type;
        double net;
        int project;
        bool cancelled;
    } documents[] = {
        {1, 100, 7, false}, {1, 50, 7, false}, {1, 999, 7, true}, {1, 70, 0, false},
        {2, 10, 7, false},  {3, 300, 7, false}, {4, 30, 7, false}, {50, 20, 8, false},
        {57, 500, 7, false},
    };
    for (const auto &d : documents)
        document({d.type, QDate(2026, 3, 2), 2101, {}, d.cancelled, d.net * 1.15, d.project, 0,
                  0, QVariant(), d.net, d.net * 0.15});
    SummaryFilter filter;
    filter.project = 7;
    summaries->runProjectTotals(filter);
    Platform::Dataset &rows = summaries->projectTotals();
    const struct
    {
        int type;
        double debit, credit;
    } expected[] = {{1, 0, 150}, {2, 10, 0}, {3, 0, 300}, {4, 30, 0}};
    ASSERT_EQ(rows.recordCount(), 4);
    for (const auto &e : expected) {
        SCOPED_TRACE(e.type);
        EXPECT_DOUBLE_EQ(cell(rows, "Bl_type", e.type, "NDebit").toDouble(), e.debit);
        EXPECT_DOUBLE_EQ(cell(rows, "Bl_type", e.type, "NCredit").toDouble(), e.credit);
    }
    // 150 x 1.15; a tolerance is used because 1.15 has no exact binary form.
    EXPECT_NEAR(cell(rows, "Bl_type", 1, "Pay").toDouble(), 172.5, 1e-9);
    // Every project: only documents attached to a project count.
    summaries->runProjectTotals(SummaryFilter{});
    // The fifth row is type 50, which belongs to project 8.
    EXPECT_EQ(rows.recordCount(), 5);
    EXPECT_DOUBLE_EQ(cell(rows, "Bl_type", 1, "NTotal").toDouble(), 150);

    const InventorySummaries::LineTotals totals = summaries->runProjectDocuments(filter);
    EXPECT_EQ(totals.rows, 5);
    // Here quantity carries the net amounts: 100 + 50 + 10 + 300 + 30, added without regard to
    // side.
    EXPECT_DOUBLE_EQ(totals.quantity, 490);
    EXPECT_EQ(summaries->projectDocuments().field(s("MS_DESC")).asString(), s("حساب 2101"));
    filter.from = QDate(2026, 4, 1);
    filter.to = QDate(2026, 4, 30);
    EXPECT_EQ(summaries->runProjectDocuments(filter).rows, 0);
}
