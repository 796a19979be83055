/*
 * Checks the lists of due cheques, expiring items and stock limits against a small company whose
 * rows lie on and just beyond each limit. Every test starts from the fixture's rows, builds an
 * AlertLists on the company's connection, runs a read call and then compares the dataset it
 * filled, mostly through column(). Reading a list again replaces its earlier rows, so a result has
 * to be checked before the next read. The day is handed in as a fixed date, so the calendar of the
 * machine plays no part.
 */
#include "admin/alertlists.h"

#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "platform/connection.h"
#include "tests/support/companytest.h"

#include <gtest/gtest.h>

using Admin::AlertLists;
using Page = AlertLists::Page;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Rows come back in the dataset's own order, so a comparison also checks the sorting. The walk
// ends past the last row; the stock test still reads a field of its one-row list afterwards.
QList<double> column(Platform::Dataset &dataset, const char *field)
{
    QList<double> values;
    for (dataset.first(); !dataset.eof(); dataset.next())
        values.append(dataset.field(s(field)).asFloat());
    return values;
}

} // namespace

// A company made on a first run, with a few documents, cheques and items around 2026-03-10.
class AlertListsTest : public TestSupport::CompanyTest
{
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without an
        // open company.
        ASSERT_TRUE(open());
        // A cheque belongs to the voucher whose Bl_SerNo equals its Ch_BlSerNo, and that voucher's
        // type decides its page and side: 2001 on payment 4 is outgoing, 3001 on voucher 5 is a
        // bill of exchange.
        dm1f->ADOAccnt.executeScript(s(
            // -- receipts 1 and 2, a cancelled receipt 3, a payment 4, a bill of exchange 5
            "INSERT INTO Fbills (Bl_SerNo, Bl_type, Bl_num, Bl_acno, Bl_name, Deleted) VALUES"
            " (1, 57, 10, 501, 'زبون', 0), (2, 57, 11, 502, 'زبون 2', 0),"
            " (3, 57, 12, 501, 'زبون', 1), (4, 58, 20, 601, 'مورد', 0),"
            " (5, 65, 30, 501, 'زبون', 0);"
            "INSERT INTO Checks (Ch_BlSerNo, Ch_Num, Ch_Amnt1, Ch_Amnt2, Ch_EsDate, Ch_Flag) VALUES"
            " (1, 1001, 100, 100, '2026-03-07', 0),"      // today - 3: first day listed
            " (1, 1002, 200, 200, '2026-03-06', 0),"      // a day earlier: not listed
            " (2, 1003, 300, 300, '2026-03-13', 0),"      // today + 3: last day listed
            " (2, 1004, 400, 400, '2026-03-14', 0),"      // a day later: not listed
            " (2, 1005, 500, 500, '2026-03-10', 2),"      // cashed: never listed
            " (3, 1006, 600, 600, '2026-03-10', 0),"      // cancelled voucher: never listed
            " (4, 2001, 700, 700, '2026-03-09', 0),"
            " (5, 3001, 800, 800, '2026-03-11', 0);"
            "INSERT INTO Finmast (M_NUM, M_name, M_unit, M_LBAL, M_min, M_max) VALUES"
            " (1, 'سكر', 'كيس', 2, 5, 50), (2, 'أرز', 'كيس', 60, 5, 50),"
            " (3, 'شاي', 'علبة', 0, 0, 0), (4, 'ملح', 'كيس', 10, 5, 50);"
            "INSERT INTO INVExpDate (INV_NUM, ExpDate, BBalQnt, WardQnt, SadrQnt, LBalQnt) VALUES"
            " (1, '2026-04-01', 0, 10, 4, 6), (1, '2026-05-01', 0, 5, 0, 5),"
            " (2, '2026-03-20', 0, 3, 3, 0), (4, '2026-01-09', 0, 1, 0, 1);"));
    }

    // The seeded dates are counted from this day; moving it moves the edges of every range below.
    const QDate today{2026, 3, 10};
};

TEST_F(AlertListsTest, DaysStartFromTheOptionsOrTheirDefaults)
{
    // Zero or a negative option counts as not set: -2 gives 3 days for dues and 60 for expiry. A
    // positive one serves both lists, on both sides of the day.
    const struct { int option; int due; int expiry; } cases[] = {
        {0, 3, 60}, {-2, 3, 60}, {1, 1, 1}, {10, 10, 10}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.option);
        EXPECT_EQ(AlertLists::dueDays(c.option).before, c.due);
        EXPECT_EQ(AlertLists::dueDays(c.option).after, c.due);
        EXPECT_EQ(AlertLists::expiryDays(c.option).before, c.expiry);
        EXPECT_EQ(AlertLists::expiryDays(c.option).after, c.expiry);
    }
}

TEST_F(AlertListsTest, DueListsHoldTheChequesStillDueInTheRange)
{
    AlertLists lists(&dm1f->ADOAccnt);
    const struct {
        const char *name;
        Page page;
        AlertLists::DayRange days;
        QList<double> incoming;
        QList<double> outgoing;
    } cases[] = {
        {"cheques, three days either side", Page::Cheques, {3, 3}, {1001, 1003}, {2001}},
        {"cheques, wider before", Page::Cheques, {4, 3}, {1002, 1001, 1003}, {2001}},
        {"cheques, nothing after today", Page::Cheques, {3, 0}, {1001}, {2001}},
        {"bills of exchange", Page::BillsOfExchange, {3, 3}, {3001}, {}},
        {"instalments", Page::Instalments, {3, 3}, {}, {}},
    };
    // One object serves all cases, so rows left from an earlier page would show. Cheque 1002 comes
    // before 1001 in the wider range because the order follows the due date, not the order of
    // entry.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        lists.readDue(c.page, c.days, today);
        EXPECT_EQ(column(lists.incoming, "Ch_Num"), c.incoming);
        EXPECT_EQ(column(lists.outgoing, "Ch_Num"), c.outgoing);
    }

    // Cheques 1001 and 1003 are in range, hence the total 100 + 300 = 400 and the count 2; the
    // later one belongs to the second customer.
    lists.readDue(Page::Cheques, {3, 3}, today);
    lists.incoming.last();
    EXPECT_EQ(lists.incoming.field(s("Bl_name")).asString(), s("زبون 2"));
    EXPECT_DOUBLE_EQ(lists.incomingTotal.field(s("Amnt")).asFloat(), 400);
    EXPECT_EQ(lists.incomingTotal.field(s("Cntr")).asInt(), 2);
    lists.readDue(Page::Instalments, {3, 3}, today);
    EXPECT_TRUE(lists.incomingTotal.field(s("Amnt")).isNull());   // an empty side has no amount
    EXPECT_EQ(lists.incomingTotal.field(s("Cntr")).asInt(), 0);
}

TEST_F(AlertListsTest, ExpiryAndStockLimitLists)
{
    AlertLists lists(&dm1f->ADOAccnt);
    // Sixty days before 2026-03-10 is 2026-01-09, the very date of item 4, so the first day
    // counts. Thirty days after is 2026-04-09, which drops the May batch of item 1 in the next
    // read.
    lists.readExpiry({60, 60}, today, true);
    EXPECT_EQ(column(lists.expiry, "INV_NUM"), (QList<double>{1, 1, 4}));   // quantity 0 left out
    lists.readExpiry({60, 30}, today, true);
    EXPECT_EQ(column(lists.expiry, "LBalQnt"), (QList<double>{6, 1}));
    lists.readExpiry({60, 60}, today, false);
    EXPECT_FALSE(lists.expiry.isActive());   // the option is off: the page stays empty

    // Item 1 has 2 against a minimum of 5, and item 2 has 60 against a maximum of 50. Item 4, with
    // 10, lies between its limits and is in neither list.
    lists.readMinimum();
    EXPECT_EQ(column(lists.minimum, "M_NUM"), QList<double>{1});   // no limit, never listed
    EXPECT_DOUBLE_EQ(lists.minimum.field(s("M_Min")).asFloat(), 5);
    lists.readMaximum();
    EXPECT_EQ(column(lists.maximum, "M_NUM"), QList<double>{2});
    EXPECT_DOUBLE_EQ(lists.maximum.field(s("M_LBAL")).asFloat(), 60);
}
