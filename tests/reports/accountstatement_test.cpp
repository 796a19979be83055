/*
 * Each database test writes accounts, entries and documents through the fixture's helpers, builds
 * a report from them and compares the returned sums and the written rows with figures worked out
 * by hand. A statement takes its choices from an Options value, returns the sums in a Result and
 * leaves its rows in a table, which the tests read back by SQL or through a dataset. Building
 * again on the same object replaces the earlier rows, so whatever is to be compared later is
 * copied out first. After buildFirstScreen, fillSome and fillAll write the remaining rows until
 * filling() turns false. The last test checks a static lookup and needs no database.
 */
#include "reportsfixture.h"

#include "reports/accountstatement.h"
#include "reports/grouptotals.h"
#include "core/tdatamodule1.h"
#include "platform/columninfo.h"
#include "platform/connection.h"

#include <QTime>

using Reports::AccountStatement;
using Reports::GroupTotals;

// Adds reading back one column of a written table, so that a test can state a whole column as one
// list.
class AccountStatementTest : public ReportsTest
{
protected:
    // One column of every row of `table`, in its order.
    QVariantList columnOf(const QString &table, const char *column)
    {
        QVariantList values;
        // The sort by SerNo makes a position in the list the position of the row in the report,
        // which the checks using at() and mid() rely on. The column name goes into the SQL
        // unquoted, so it must be a plain identifier.
        Platform::Statement rows(db(), s("SELECT ") + s(column) + s(" FROM ")
                                           + Platform::quoteName(table) + s(" ORDER BY SerNo"));
        while (rows.next())
            values.append(rows.value(0));
        return values;
    }
};

TEST_F(AccountStatementTest, PreviousBalanceLinesAndTotals)
{
    // The arguments used here are the account's number, its parent and its opening balance, so the
    // statement starts from 500.
    account(2101, 0.0, 500);
    account(4101, 0.0);
    // A line gives the account, the side (1 debit, 2 credit) and the amount, then optionally the
    // foreign amount and a note of its own.
    entry(QDate(2026, 2, 20), {{2101, 1, 40}, {4101, 2, 40}});
    // The 10:00 entry is written before the 09:00 one, so order of writing and order of time
    // disagree. Listed as written, the balances would run 540, 640, 610 instead of 540, 510, 610.
    entry(QDate(2026, 3, 1), {{2101, 1, 100, 0, " "}, {4101, 2, 100}}, false, 0, 1, 0, 0,
          s("10:00:00"));
    entry(QDate(2026, 3, 1), {{2101, 2, 30, 0, "دفعة"}, {4101, 1, 30}}, false, 0, 1, 0, 0,
          s("09:00:00"));
    entry(QDate(2026, 3, 5), {{2101, 1, 999}, {4101, 2, 999}}, true);   // cancelled
    entry(QDate(), {{2101, 1, 0}, {4101, 2, 0}});                       // no date

    AccountStatement statement(*dm);
    AccountStatement::Options options;
    options.account = 2101;
    AccountStatement::Result all = statement.build(options);
    EXPECT_TRUE(all.found);
    EXPECT_DOUBLE_EQ(all.previous, 500);
    // The debits are 40 and 100; the cancelled 999 is in neither sum. The final balance is then
    // 500 + 140 - 30 = 610.
    EXPECT_DOUBLE_EQ(all.debit, 140);
    EXPECT_DOUBLE_EQ(all.credit, 30);
    EXPECT_DOUBLE_EQ(all.final, 610);
    // The undated entry is listed although its amount is 0, and the cancelled one is not: one
    // undated line, one of 20 February and two of 1 March.
    EXPECT_EQ(all.lines, 4);
    EXPECT_EQ(all.lastDate, QDate(2026, 3, 1));
    const QString table = statement.linesTable();
    // Lines of one date by entry time; a single blank keeps the entry's text.
    EXPECT_EQ(columnOf(table, "Balance"),
              (QVariantList{500.0, 540.0, 510.0, 610.0}));
    EXPECT_EQ(columnOf(table, "Dl_note1"),
              (QVariantList{s("قيد"), s("قيد"), s("دفعة"), s("قيد")}));
    // The undated line sorts first and has no weekday to name, so it carries asterisks.
    EXPECT_EQ(columnOf(table, "DayName").first(), QVariant(s("*****")));
    EXPECT_EQ(columnOf(table, "DayName").at(2), QVariant(dm->WeekDayNames[1]));   // a Sunday

    // A period: earlier lines move into the previous balance; the first day is listed.
    options.period = true;
    options.from = QDate(2026, 3, 1);
    options.to = QDate(2026, 3, 31);
    const AccountStatement::Result period = statement.build(options);
    // The opening 500 plus the 40 of 20 February, which falls before the period. The two lines of
    // 1 March then lead to the same 610 as the full statement: 540 - 30 + 100.
    EXPECT_DOUBLE_EQ(period.previous, 540);
    EXPECT_EQ(period.lines, 2);
    EXPECT_DOUBLE_EQ(period.final, 610);
    EXPECT_EQ(period.firstDate, QDate(2026, 3, 1));

    // Starting from fresh options also drops the period, so the unknown account number alone
    // decides the outcome.
    options = {};
    options.account = 9999;
    EXPECT_FALSE(statement.build(options).found);
}

// A line without an amount is listed with its side's column empty and counts 0 in the running
// balance and the sums; a statement built again lists only its own lines, numbered from the
// first.
TEST_F(AccountStatementTest, EmptyAmountsAndRebuilds)
{
    account(2101, 0.0, 10);
    account(4101, 0.0);
    entry(QDate(2026, 1, 5), {{2101, 1, 25}, {4101, 2, 25}});
    // The serial returned is the one AcTran keeps in Tr_DlSerNo, which lets the next update find
    // this entry's lines.
    const qint64 empty = entry(QDate(2026, 1, 6), {{2101, 2, 0}, {4101, 1, 0}});
    entry(QDate(2026, 1, 7), {{2101, 2, 5}, {4101, 1, 5}});
    // A stored 0 and a missing amount are different cases, so the amount is set to NULL here. The
    // update goes by entry and therefore empties both of its sides.
    db().execute(s("UPDATE AcTran SET Tr_Amnt1 = NULL WHERE Tr_DlSerNo = :e"), {{s("e"), empty}});

    AccountStatement statement(*dm);
    AccountStatement::Options options;
    options.account = 2101;
    // The second pass repeats the build with nothing cleared in between. Rows left from the first
    // pass would show as 6 lines instead of 3, with a wrong SerNo column.
    for (int build = 0; build < 2; ++build) {
        SCOPED_TRACE(build);
        const AccountStatement::Result result = statement.build(options);
        EXPECT_EQ(result.lines, 3);
        EXPECT_DOUBLE_EQ(result.debit, 25);
        EXPECT_DOUBLE_EQ(result.credit, 5);
        EXPECT_DOUBLE_EQ(result.final, 30);
        EXPECT_EQ(result.firstDate, QDate(2026, 1, 5));
        EXPECT_EQ(result.lastDate, QDate(2026, 1, 7));
        const QString table = statement.linesTable();
        // 10 + 25 = 35, the empty amount leaves 35, and 35 - 5 = 30. A NULL carried into the
        // addition would have emptied the second balance and those after it.
        EXPECT_EQ(columnOf(table, "Balance"), (QVariantList{35.0, 35.0, 30.0}));
        EXPECT_EQ(columnOf(table, "Debit"), (QVariantList{25.0, QVariant(), QVariant()}));
        EXPECT_EQ(columnOf(table, "Credit"), (QVariantList{QVariant(), QVariant(), 5.0}));
        EXPECT_EQ(columnOf(table, "SerNo"), (QVariantList{1, 2, 3}));
        EXPECT_EQ(statement.lines().recordCount(), 3);
    }
}

// A long account: its first screen, count and sums come before its other lines are written; the
// lines written afterwards, a part at a time, end as those of a whole build, line by line, and
// the export reads the same rows. Lines without a date come first; each date's lines by time.
TEST_F(AccountStatementTest, FirstScreenBeforeTheOtherLinesThenTheWholeStatement)
{
    account(2101, 0.0, 100);
    addCurrency(2, "دولار");
    {
        // One transaction covers the 2,402 entries, so the database commits once instead of once
        // per entry.
        Platform::TransactionGuard transaction(db());
        entry(QDate(), {{2101, 1, 7.5}});
        entry(QDate(), {{2101, 2, 2.25}});
        // 2,400 lines over 40 days, a day's entries written in the reverse order of their times,
        // some in another currency, one in a hundred cancelled.
        for (int i = 0; i < 2400; ++i)
            entry(QDate(2026, 1, 1).addDays(i % 40),
                  {{2101, i % 3 == 0 ? 2 : 1, double(i % 97) + 0.37, 0, i % 5 == 0 ? "سطر" : nullptr}},
                  i % 100 == 0, 0, i % 7 == 0 ? 2 : 1, 0, 0,
                  QTime(20, 0).addSecs(-i).toString(s("HH:mm:ss")));
        transaction.commit();
    }
    // Copies whole rows with all their columns, so comparing two such lists also catches a
    // difference in a column that no check names.
    const auto rows = [this](AccountStatement &statement) {
        QList<QVariantList> all;
        Platform::Statement read(db(), s("SELECT * FROM ") + Platform::quoteName(statement.linesTable())
                                           + s(" ORDER BY SerNo"));
        while (read.next()) {
            QVariantList row;
            for (int i = 0; i < read.columnCount(); ++i)
                row.append(read.value(i));
            all.append(row);
        }
        return all;
    };
    const auto exported = [this](AccountStatement &statement) {
        QList<QVariantList> all;
        // The rows are taken in the order the export query gives them, without sorting here.
        // Columns 0, 1 and 2 are used further down as debit, credit and running balance.
        Platform::Statement read(db(), statement.exportSql(AccountStatement::Kind::Statement));
        while (read.next())
            all.append({read.value(0), read.value(1), read.value(2), read.value(3), read.value(6)});
        return all;
    };

    AccountStatement statement(*dm);
    struct Case
    {
        const char *name;
        bool period;
        AccountStatement::Currency currency;
    } cases[] = {
        {"every date", false, AccountStatement::Currency::Local},
        {"a period", true, AccountStatement::Currency::Local},
        {"entries in local currency only", false, AccountStatement::Currency::LocalOnly},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AccountStatement::Options options;
        options.account = 2101;
        options.period = c.period;
        // The period spans 30 days of 60 entries each, 1,800 in all. The cancelled entries fall on
        // 1 and 21 January, 12 on each, so 1,788 lines remain and the case stays above the 1,500
        // required below.
        options.from = QDate(2026, 1, 5);
        options.to = QDate(2026, 2, 3);
        options.currency = c.currency;
        // The build in one go is the reference. Its rows and export are copied into lists because
        // the next build on this object overwrites the table.
        const AccountStatement::Result whole = statement.build(options);
        EXPECT_FALSE(statement.filling());
        const QList<QVariantList> wholeRows = rows(statement);
        const QList<QVariantList> wholeExport = exported(statement);
        ASSERT_EQ(wholeRows.size(), whole.lines);
        // The account must be long enough to leave lines unwritten after the first screen;
        // otherwise the checks on filling would have nothing to work on.
        ASSERT_GT(whole.lines, 1500);

        const AccountStatement::Result first = statement.buildFirstScreen(options);
        Platform::Dataset &lines = statement.lines();
        ASSERT_TRUE(statement.filling());
        // The first screen must be full, yet the upper bound shows that most of the 1,500 or more
        // lines are still to be written.
        EXPECT_GE(lines.recordCount(), AccountStatement::FirstScreenLines);
        EXPECT_LT(lines.recordCount(), 300);
        // Count, sums and dates must already be those of the full statement, so they cannot be
        // taken from the rows written so far.
        EXPECT_EQ(first.lines, whole.lines);
        EXPECT_DOUBLE_EQ(first.previous, whole.previous);
        EXPECT_DOUBLE_EQ(first.debit, whole.debit);
        EXPECT_DOUBLE_EQ(first.credit, whole.credit);
        EXPECT_DOUBLE_EQ(first.final, whole.final);
        EXPECT_EQ(first.firstDate, whole.firstDate);
        EXPECT_EQ(first.lastDate, whole.lastDate);
        const QList<QVariantList> screen = rows(statement);
        // The rows already written must be final, running balance included, since filling only
        // adds rows after them.
        EXPECT_EQ(screen, wholeRows.mid(0, screen.size()));

        // A part written while the person stands on a row: the rows come at the end.
        lines.setRecNo(20);
        const int before = lines.recordCount();
        // Even with 0 as its argument a call writes some rows, so repeated calls always get
        // further. It returns true here because a part was written.
        EXPECT_TRUE(statement.fillSome(0));
        EXPECT_GT(lines.recordCount(), before);
        // The dataset grows under the reader, but its current record must stay at 20.
        EXPECT_EQ(lines.recNo(), 20);
        statement.fillAll();
        EXPECT_FALSE(statement.filling());
        // With nothing left to write the call reports false, which lets a caller repeating it know
        // when to stop.
        EXPECT_FALSE(statement.fillSome(20));
        EXPECT_EQ(rows(statement), wholeRows);
        EXPECT_EQ(exported(statement), wholeExport);
        // Each running balance is the one before it plus the line's debit less its credit.
        double running = whole.previous;
        int wrong = 0;
        for (const QVariantList &row : wholeExport) {
            running += row[0].toDouble() - row[1].toDouble();
            wrong += std::abs(row[2].toDouble() - running) > 0.005 ? 1 : 0;
        }
        // Counting the mismatches gives one failure for the case instead of one for each wrong
        // row.
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(lines.recordCount(), whole.lines);
        lines.last();
        EXPECT_NEAR(lines.field(s("Balance")).asFloat(), whole.final, 0.005);
    }

    // A new build leaves the lines of the last one unwritten; a stopped one writes no more.
    AccountStatement::Options options;
    options.account = 2101;
    statement.buildFirstScreen(options);
    // Leaves the long statement partly written, so the next build has both old rows and an
    // unfinished fill to get rid of.
    statement.fillSome(0);
    options.period = true;
    // A single day holds 60 entries, none of them cancelled on 2 January, so the first screen
    // takes them all and no filling remains.
    options.from = options.to = QDate(2026, 1, 2);
    const AccountStatement::Result day = statement.buildFirstScreen(options);
    EXPECT_FALSE(statement.filling());
    EXPECT_EQ(statement.lines().recordCount(), day.lines);
    // Reads the table itself besides the dataset's count, so rows left over from the long
    // statement would be noticed.
    EXPECT_EQ(rows(statement).size(), day.lines);
    options.period = false;
    statement.buildFirstScreen(options);
    const int shown = statement.lines().recordCount();
    // After stopping, the lines shown so far stay in place and a later fillSome neither writes nor
    // reports progress.
    statement.stopFill();
    EXPECT_FALSE(statement.fillSome(20));
    EXPECT_EQ(statement.lines().recordCount(), shown);
}

TEST_F(AccountStatementTest, ForeignAccountRatesAndCurrencyChoices)
{
    addCurrency(2, "دولار");
    // The account is kept in currency 2, with an opening of 750 in local money and 200 in its own
    // currency.
    account(1201, 0.0, 750, 2, 200);
    account(1101, 0.0);
    // This entry is in currency 2, with 375 local for 100 foreign. The next is in currency 1, with
    // 50 local and no foreign amount.
    entry(QDate(2026, 1, 5), {{1201, 1, 375, 100}, {1101, 2, 375}}, false, 0, 2);
    entry(QDate(2026, 1, 6), {{1201, 1, 50, 0}, {1101, 2, 50}}, false, 0, 1);
    db().execute(s("UPDATE AcTran SET Tr_Amnt2 = 0 WHERE Tr_Amnt1 = 50"));

    AccountStatement statement(*dm);
    struct Case
    {
        const char *name;
        AccountStatement::Currency currency;
        double previous;
        double debit;
        int lines;
    } cases[] = {
        {"local", AccountStatement::Currency::Local, 750, 425, 2},
        {"foreign", AccountStatement::Currency::Foreign, 200, 100, 2},
        {"local only", AccountStatement::Currency::LocalOnly, 750, 50, 1},
        {"foreign only", AccountStatement::Currency::ForeignOnly, 200, 100, 1},
    };
    // Local and Foreign choose which amount is summed and list both entries: 375 + 50 = 425, or
    // 100 + 0 = 100. LocalOnly and ForeignOnly also drop the entries made in the other currency,
    // leaving one line each.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AccountStatement::Options options;
        options.account = 1201;
        options.currency = c.currency;
        const AccountStatement::Result result = statement.build(options);
        EXPECT_DOUBLE_EQ(result.previous, c.previous);
        EXPECT_DOUBLE_EQ(result.debit, c.debit);
        EXPECT_EQ(result.lines, c.lines);
    }
    AccountStatement::Options options;
    options.account = 1201;
    statement.build(options);
    // The rate is the local amount over the foreign one, 375 / 100 = 3.75. The second line has a
    // foreign amount of 0 and so no rate, and its column stays empty.
    EXPECT_EQ(columnOf(statement.linesTable(), "CurPrice"), (QVariantList{3.75, QVariant()}));
}

TEST_F(AccountStatementTest, GroupStatementListsDirectChildren)
{
    addCurrency(2, "دولار");
    // Account 1 has no parent and is the group; 11 and 12 are its children and 121 is a grandchild
    // under 12.
    account(1, std::nullopt, 50, 1, 5);
    account(11, 1.0, 100, 1, 10);
    account(12, 1.0, 200, 1, 20);
    account(121, 12.0, 1000);
    entry(QDate(2026, 1, 1), {{11, 1, 7}, {121, 2, 7}});
    entry(QDate(2026, 1, 2), {{1, 1, 3}, {12, 2, 3}});

    AccountStatement statement(*dm);
    AccountStatement::Options options;
    options.account = 1;
    options.group = true;
    AccountStatement::Result result = statement.build(options);
    // The group's own 50 plus the 100 and 200 of its children. The 1000 of grandchild 121 is left
    // out. In foreign currency the same accounts give 5 + 10 + 20 = 35.
    EXPECT_DOUBLE_EQ(result.previous, 350);
    EXPECT_EQ(result.lines, 2);   // the group's own line and the grandchild's are not listed
    EXPECT_EQ(columnOf(statement.linesTable(), "Tr_Num"), (QVariantList{11.0, 12.0}));
    options.currency = AccountStatement::Currency::Foreign;
    result = statement.build(options);
    EXPECT_DOUBLE_EQ(result.previous, 35);   // the children's openings in the same currency
}

TEST_F(AccountStatementTest, LedgerAndGoodsRows)
{
    account(2101, 0.0);
    account(4101, 0.0);
    account(4102, 0.0);
    // Item 1 stands on two separate lines of this bill, with quantities 5 and 2, so that listing
    // lines and summing items give different results.
    const qint64 bill = addDocument(3, 7, QDate(2026, 1, 1), 2101);
    db().execute(s("INSERT INTO Fborder (Or_BlSerNo, Or_InvNum, Or_desc, Or_qnt, Or_qnt2, "
                   "Or_prc2, Or_Lenght, Or_SnfSize) VALUES (:b, 1, 'صنف', 5, 2, 10, 3, 0), "
                   "(:b, 2, 'آخر', 1, 0, 4, 0, 0), (:b, 1, 'صنف', 2, 0, 10, 0, 0)"),
                 {{s("b"), bill}});
    const qint64 other = addDocument(3, 8, QDate(2026, 1, 2), 2101);
    db().execute(s("INSERT INTO Fborder (Or_BlSerNo, Or_InvNum, Or_desc, Or_qnt, Or_prc2) "
                   "VALUES (:b, 3, 'ثالث', 9, 1)"),
                 {{s("b"), other}});
    // Two lines of one entry and document, then the document again after another one.
    entry(QDate(2026, 1, 1), {{2101, 1, 70}, {4101, 2, 60}, {4102, 2, 10}, {2101, 2, 5},
                              {4101, 1, 5}}, false, 0, 1, bill, 3);
    entry(QDate(2026, 1, 2), {{2101, 1, 1}, {4101, 2, 1}}, false, 0, 1, other, 3);
    entry(QDate(2026, 1, 3), {{2101, 2, 2}, {4101, 1, 2}}, false, 0, 1, bill, 3);

    AccountStatement statement(*dm);
    AccountStatement::Options options;
    options.account = 2101;
    options.kind = AccountStatement::Kind::Ledger;
    AccountStatement::Result result = statement.build(options);
    EXPECT_EQ(result.lines, 4);
    // 70 - 5 + 1 - 2 = 64, from the four lines that touch account 2101.
    EXPECT_DOUBLE_EQ(result.final, 64);
    const QString table = statement.ledgerTable();
    // The debit line of the bill: the amount with the first counter account, one row for each
    // further counter account, then the dated row with the balance.
    EXPECT_EQ(columnOf(table, "Debit").mid(0, 4),
              (QVariantList{70.0, QVariant(), QVariant(), QVariant()}));
    EXPECT_EQ(columnOf(table, "Btype").mid(0, 4),
              (QVariantList{QVariant(), QVariant(), QVariant(), 3.0}));
    EXPECT_EQ(columnOf(table, "Balance").at(3), QVariant(70.0));
    // Each line takes one row per line on the other side of its entry, plus its dated row. The 70
    // faces three credits (60, 10 and 5) and takes 4 rows, the 5 faces two debits and takes 3, and
    // the last two lines take 2 each: 4 + 3 + 2 + 2 = 11.
    EXPECT_EQ(columnOf(table, "Rcrd2").size(), 11);

    options.kind = AccountStatement::Kind::StatementGoods;
    // The goods kind writes into the same table as the ledger, so the name fetched earlier still
    // serves.
    result = statement.build(options);
    // Goods once after the document's first line, again after another document came between.
    EXPECT_EQ(columnOf(table, "Qnt"),
              (QVariantList{QVariant(), 5.0, 1.0, 2.0, QVariant(), QVariant(), 9.0, QVariant(),
                            5.0, 1.0, 2.0}));
    // Quantity times price of the first goods line, 5 * 10.
    EXPECT_EQ(columnOf(table, "Tot").at(1), QVariant(50.0));
    EXPECT_EQ(columnOf(table, "Qnt2").at(1), QVariant(2.0));
    EXPECT_EQ(columnOf(table, "OrLenght").at(1), QVariant());   // item without sizes

    // Work type 7: the lines summed per item, each item its own row.
    options.workType = 7;
    statement.build(options);
    // Item 1 is now a single row of 5 + 2 = 7, followed by item 2 with 1.
    EXPECT_EQ(columnOf(table, "Qnt").mid(0, 3), (QVariantList{QVariant(), 7.0, 1.0}));
}

TEST_F(AccountStatementTest, PanesLeaveCancelledDocumentsOut)
{
    account(2101, 0.0);
    // The second round writes the same documents again as cancelled ones. Counting them would
    // double the results below to 160 and 60, with two records in each pane.
    for (bool cancelled : {false, true}) {
        const qint64 voucher = addDocument(57, 1, QDate(2026, 1, 1), 2101);
        db().execute(s("INSERT INTO Checks (Ch_BlSerNo, Ch_Amnt1, Ch_Flag) VALUES (:b, 80, 0)"),
                     {{s("b"), voucher}});
        const qint64 dispatch = addDocument(20, 2, QDate(2026, 1, 1), 2101);
        // The voucher gets the total of 30 as well, so the 30 expected for dispatches also shows
        // that the voucher is not taken for one.
        db().execute(s("UPDATE Fbills SET Bl_total = 30, Deleted = :x WHERE Bl_SerNo IN (:a, :b)"),
                     {{s("x"), cancelled}, {s("a"), voucher}, {s("b"), dispatch}});
    }
    AccountStatement statement(*dm);
    // The sum is asked for first, and cheques() is then read for the rows behind it; the
    // dispatches below follow the same order.
    EXPECT_DOUBLE_EQ(statement.openCheques(2101), 80);
    EXPECT_EQ(statement.cheques().recordCount(), 1);
    EXPECT_DOUBLE_EQ(statement.unbilledDispatches(2101), 30);
    EXPECT_EQ(statement.dispatches().recordCount(), 1);
}

TEST_F(AccountStatementTest, GroupTotalsRollLeavesUpOnce)
{
    account(1, std::nullopt);
    account(11, 1.0, 100);
    account(12, 1.0, 0);
    account(121, 12.0, -40);
    account(13, 1.0, 0);
    GroupTotals totals(*dm);
    // The -40 of account 121 must appear on its own row and again on its parent 12, which has no
    // balance itself.
    totals.build(1, false);
    struct Row
    {
        double number;
        int level;
        // A balance below zero goes into the credit column with its sign kept. The level is 1 for
        // account 12, which has an account under it, and 0 for the others.
        double debit, credit;
    } expected[] = {{11, 0, 100, 0}, {12, 1, 0, -40}, {13, 0, 0, 0}, {121, 0, 0, -40}};
    Platform::Dataset &rows = totals.rows();
    ASSERT_EQ(rows.recordCount(), 4);
    rows.first();
    for (const Row &row : expected) {
        SCOPED_TRACE(row.number);
        EXPECT_DOUBLE_EQ(rows.field(s("MS_NUM")).asFloat(), row.number);
        EXPECT_EQ(rows.field(s("MS_PRICE")).asInt(), row.level);
        EXPECT_DOUBLE_EQ(rows.field(s("DbtBal")).asFloat(), row.debit);
        EXPECT_DOUBLE_EQ(rows.field(s("CrdBal")).asFloat(), row.credit);
        rows.next();
    }
    GroupTotals::Totals sums = totals.totals();
    // The totals take accounts without children, here 11, 13 and 121. Adding up the displayed rows
    // would count the -40 twice, giving -80.
    EXPECT_DOUBLE_EQ(sums.debit, 100);
    EXPECT_DOUBLE_EQ(sums.credit, -40);
    EXPECT_EQ(sums.accounts, 3);
    // Account 13 has nothing on either side and goes. Account 12 stays because of the balance
    // rolled up to it, which leaves 3 rows but 2 counted accounts.
    totals.removeZero();
    EXPECT_EQ(totals.totals().accounts, 2);
    EXPECT_EQ(totals.rows().recordCount(), 3);

    // A statement built meanwhile leaves the pane's rows alone.
    AccountStatement statement(*dm);
    AccountStatement::Options options;
    options.account = 11;
    statement.build(options);
    EXPECT_EQ(totals.rows().recordCount(), 3);
}

// The class matters for some types and not for others: class 3 selects the restaurant window for
// type 13, while type 20 opens its own window with the same class. Types without a source window,
// such as 47 and 0, give an empty class name and caption.
TEST(AccountStatementSourceTest, SourceWindowByTypeAndClass)
{
    struct Case
    {
        int type, billClass;
        const char *window, *caption;
    } cases[] = {
        {1, 0, "Tbillform", ""}, {3, 2, "Tbillform", ""},
        {1, 1, "TPetrSaleBilF", "فاتورة بيع محروقات"}, {13, 3, "TRestSaleBilF", "فاتورة بيع مطعم"},
        {2, 4, "TSaleBilF", "فاتورة نقطة بيع"}, {20, 3, "TIrsFrm", ""}, {50, 0, "TExpBillFrm", ""},
        {53, 0, "TIsharF", ""}, {66, 0, "TSndfrm", ""}, {249, 0, "TAcBankKaedF", ""},
        {59, 0, "TSarfItemsF", ""}, {111, 0, "TAcKaedF", ""}, {252, 0, "TAcKaedF", ""},
        {130, 0, "TBayanF", ""}, {47, 0, "", ""}, {0, 0, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        const AccountStatement::SourceWindow window = AccountStatement::sourceWindow(c.type, c.billClass);
        EXPECT_EQ(window.windowClass, QString::fromUtf8(c.window));
        EXPECT_EQ(window.caption, QString::fromUtf8(c.caption));
    }
}
