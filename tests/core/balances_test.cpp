#include "businessfixture.h"

#include "core/balances.h"
#include "core/journalwriter.h"

#include <QRandomGenerator>

using namespace Core;

class BalancesTest : public BusinessTest
{
protected:
    // An entry with its lines (account, side, local, account-currency amount), written as
    // another program would; returns its serial.
    qint64 addEntry(const char *date, int number, bool cancelled,
                    std::initializer_list<std::tuple<double, int, double, double>> lines)
    {
        db().execute(s("INSERT INTO AcDaly (Dl_Date, Dl_rcrd, Deleted) VALUES (:d, :r, :x)"),
                     {{s("d"), s(date)}, {s("r"), number}, {s("x"), cancelled}});
        const qint64 serial = db().lastInsertId();
        for (const auto &[account, side, local, foreign] : lines)
            db().execute(s("INSERT INTO AcTran (Tr_DlSerNo, Tr_Num, Tr_type, Tr_Amnt1, Tr_Amnt2) "
                           "VALUES (:s, :a, :t, :l, :f)"),
                         {{s("s"), serial}, {s("a"), account}, {s("t"), side}, {s("l"), local},
                          {s("f"), foreign}});
        return serial;
    }

    void rebalance(double account)
    {
        dm->facmast.close();
        dm->facmast.open();
        ASSERT_TRUE(dm->facmast.locate(s("MS_NUM"), account));
        RecalcAccountBalance();
    }

    // Every row of `table` in key order, each column with its name, type and value.
    std::vector<std::string> table(const char *name)
    {
        std::vector<std::string> rows;
        Platform::Statement statement(db(), s("SELECT rowid, * FROM ") + s(name) + s(" ORDER BY rowid"));
        while (statement.next()) {
            QStringList row;
            for (int i = 0; i < statement.columnCount(); ++i)
                row.append(statement.columnName(i) + QLatin1Char('=')
                           + QString::number(statement.value(i).typeId()) + QLatin1Char(':')
                           + statement.value(i).toString());
            rows.push_back(s(name).toStdString() + ": " + row.join(QLatin1Char(' ')).toStdString());
        }
        return rows;
    }

    QVariant column(const char *table, const char *column, const char *where)
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                               .arg(QLatin1String(column), QLatin1String(table), QLatin1String(where)));
    }
};

TEST_F(BalancesTest, AccountTotalsLeaveCancelledEntriesOut)
{
    addCurrency(2, "دولار");
    addAccount(2101, "زبون", 1, 10);
    addAccount(3101, "مورد بالدولار", 2, 5, 2);
    addAccount(5101, "حساب قيوده ملغاة");
    db().execute(s("UPDATE Facmast SET MS_LDATE = '2025-12-31', MS_LRCRD = 77 WHERE MS_NUM = 5101"));
    addEntry("2026-01-10", 5, false, {{2101, 1, 100, 3}, {3101, 1, 100, 40}});
    addEntry("2026-02-01", 3, false, {{2101, 2, 30, 0}, {3101, 2, 50, 20}});
    const qint64 third = addEntry("2026-02-01", 4, false, {{2101, 1, 7, 0}});
    addEntry("2026-03-01", 9, true, {{2101, 1, 1000, 0}, {5101, 1, 60, 0}});
    db().executeScript(s(
        "INSERT INTO Fbills (Bl_type, Bl_num, Bl_date, Bl_acno, Deleted) VALUES"
        " (1, 10, '2026-02-01', 2101, 0), (1, 12, '2026-02-01', 2101, 0),"
        " (1, 11, '2026-03-05', 2101, 1), (3, 4, '2026-01-20', 2101, 0)"));

    const struct { double account; double debit, credit, final; double debit2, credit2, final2;
                   QDate lastDate; int lastEntry; } cases[] = {
        {2101, 107, 30, 87, 0, 0, 0, QDate(2026, 2, 1), 4},   // a local account has no foreign totals
        {3101, 100, 50, 55, 40, 20, 22, QDate(2026, 2, 1), 3},
        {5101, 0, 0, 0, 0, 0, 0, QDate(2025, 12, 31), 77},    // only cancelled: the last movement stays
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.account);
        rebalance(c.account);
        EXPECT_DOUBLE_EQ(accountColumn(c.account, "MS_DBBAL"), c.debit);
        EXPECT_DOUBLE_EQ(accountColumn(c.account, "MS_CRBAL"), c.credit);
        EXPECT_DOUBLE_EQ(accountColumn(c.account, "MS_LBAL"), c.final);
        EXPECT_DOUBLE_EQ(accountColumn(c.account, "MS_DBBAL2"), c.debit2);
        EXPECT_DOUBLE_EQ(accountColumn(c.account, "MS_CRBAL2"), c.credit2);
        EXPECT_DOUBLE_EQ(accountColumn(c.account, "MS_LBAL2"), c.final2);
        EXPECT_EQ(dm->facmast.field(s("MS_LDATE")).asDate(), c.lastDate);
        EXPECT_EQ(accountColumn(c.account, "MS_LRCRD"), c.lastEntry);
    }
    EXPECT_EQ(dm->facmast.field(s("MS_USER")).asString(), s("1"));
    rebalance(2101);
    EXPECT_EQ(column("Facmast", "MS_LDSALE", "MS_NUM = 2101").toString(), s("2026-02-01"));
    EXPECT_EQ(accountColumn(2101, "MS_LRSALE"), 12);
    EXPECT_EQ(column("Facmast", "MS_LDPURE", "MS_NUM = 2101").toString(), s("2026-01-20"));

    // Cancelling, restoring and re-dating an entry carry over to its lines.
    MarkKaedDeleted(third, true);
    rebalance(2101);
    EXPECT_DOUBLE_EQ(accountColumn(2101, "MS_DBBAL"), 100);
    EXPECT_EQ(accountColumn(2101, "MS_LRCRD"), 3);
    MarkKaedDeleted(third, false);
    db().execute(s("UPDATE AcDaly SET Dl_Date = '2026-02-15' WHERE Dl_SerNo = :s"), {{s("s"), third}});
    rebalance(2101);
    EXPECT_DOUBLE_EQ(accountColumn(2101, "MS_DBBAL"), 107);
    EXPECT_EQ(dm->facmast.field(s("MS_LDATE")).asDate(), QDate(2026, 2, 15));
    EXPECT_EQ(accountColumn(2101, "MS_LRCRD"), 4);
}

TEST_F(BalancesTest, TheBalanceIsOneAggregateOverTheBalanceIndex)
{
    Platform::Statement plan(db(), s("EXPLAIN QUERY PLAN SELECT total(CASE WHEN Tr_type = 1 THEN "
                                     "Tr_Amnt1 END), max(Tr_Date) FROM AcTran WHERE Tr_Num = 1 "
                                     "AND Tr_Deleted = 0"));
    QString detail;
    while (plan.next())
        detail += plan.value(3).toString();
    EXPECT_TRUE(detail.contains(s("COVERING INDEX AcTran_Balance"))) << detail.toStdString();
}

TEST_F(BalancesTest, TheWholeChartReadsItsLinesAndBillsFromTheirIndexesAlone)
{
    // Read from the table, each account's latest bills would cost a page of bills apiece.
    Platform::Statement plan(db(), s("EXPLAIN QUERY PLAN ") + accountsOutOfStepSql());
    int bills = 0;
    while (plan.next()) {
        const QString detail = plan.value(3).toString();
        SCOPED_TRACE(detail.toStdString());
        if (detail.contains(s("Fbills"))) {
            ++bills;
            EXPECT_TRUE(detail.contains(s("COVERING INDEX Fbills_AccountBills")));
        }
        if (detail.contains(s(" AcTran ")) || detail.contains(s(" t USING"))) {
            EXPECT_TRUE(detail.contains(s("COVERING INDEX AcTran_Balance")));
        }
    }
    // Key, date and number of the latest sale and purchase for an account out of step; the
    // date and number together, and the key, in the check of the stored ones.
    EXPECT_EQ(bills, 10);
}

TEST_F(BalancesTest, ItemFiguresComeFromLinesOfDocumentsNotCancelled)
{
    dm->UseSubStores = true;
    db().executeScript(s(
        "INSERT INTO INVENTORY (INVN_NO, INVN_DESC) VALUES (2, 'فرع');"
        "INSERT INTO Finmast (M_NUM, M_name, M_type) VALUES (10, 'صنف', 0), (20, 'خدمة', 1);"
        "INSERT INTO INVMAST (INV_NO, INV_NUM, INV_BBAL) VALUES (1, 10, 5), (2, 10, NULL);"
        "INSERT INTO INVExpDate (INV_NUM, ExpDate, BBalQnt) VALUES (10, '2027-01-01', 1);"
        "INSERT INTO Fbills (Bl_SerNo, Bl_type, Bl_num, Bl_date, Deleted) VALUES"
        " (1, 3, 4, '2026-01-05', 0), (2, 130, 9, '2026-02-01', 0), (3, 1, 20, '2026-02-10', 0),"
        " (4, 1, 21, '2026-02-11', 1), (5, 1, 15, '2026-01-15', 0);"
        "INSERT INTO Fborder (Or_BlSerNo, Or_InvNum, Or_InvNo, Or_Flag, Or_qnt, Or_qnt2, Or_prc11,"
        " Or_prc22, Or_qnt3, Or_ExpDate, Or_Cntr) VALUES"
        " (1, 10, 1, 1, 10, 2, 5, 2, NULL, '2027-01-01', 1),"   // 10 + 2 bonus at 5
        " (2, 10, 2, 1, 3, NULL, 7, NULL, 8.5, NULL, NULL),"    // customs: landed cost 8.5
        " (3, 10, 1, 2, 4, 0, 9, 3, NULL, NULL, NULL),"
        " (4, 10, 1, 2, 100, 0, 9, 3, NULL, '2027-01-01', NULL),"   // cancelled
        " (5, 10, 7, 2, 1, 0, 8, NULL, NULL, NULL, NULL),"      // a store the item has no row for
        " (3, 20, 1, 0, 3, 0, 4, NULL, NULL, NULL, NULL);"));
    dm->finmast.open();
    ASSERT_TRUE(dm->finmast.locate(s("M_NUM"), 10.0));
    RecalcItemBalance();
    auto item = [this](const char *name) { return column("Finmast", name, "M_NUM = 10"); };
    EXPECT_EQ(item("M_BBAL").toDouble(), 5);
    EXPECT_EQ(item("M_wtot").toDouble(), 15);
    EXPECT_EQ(item("M_stot").toDouble(), 5);
    EXPECT_EQ(item("M_LBAL").toDouble(), 15);
    EXPECT_EQ(item("M_putot").toDouble(), 71);     // bonus counts in quantities, not in values
    EXPECT_EQ(item("M_Putot2").toDouble(), 20);
    EXPECT_EQ(item("M_satot").toDouble(), 44);
    EXPECT_EQ(item("M_INCNTR").toDouble(), 1);
    EXPECT_EQ(item("M_lprpr").toDouble(), 8.5);
    EXPECT_EQ(item("M_PBILL").toDouble(), 9);
    EXPECT_EQ(item("M_lprdt").toString(), s("2026-02-01"));
    EXPECT_EQ(item("M_ldate").toString(), s("2026-02-10"));
    EXPECT_EQ(item("M_SBILL").toDouble(), 20);
    EXPECT_EQ(item("M_SALPRS").toDouble(), 9);
    EXPECT_EQ(column("Fborder", "Or_InvNo", "Or_BlSerNo = 5").toInt(), 1);
    EXPECT_EQ(column("INVMAST", "INV_LBAL", "INV_NO = 1").toDouble(), 12);
    EXPECT_EQ(column("INVMAST", "INV_LBAL", "INV_NO = 2").toDouble(), 3);
    EXPECT_EQ(column("INVMAST", "INV_BBAL", "INV_NO = 2").toDouble(), 0);
    EXPECT_EQ(column("INVExpDate", "WardQnt", "INV_NUM = 10").toDouble(), 12);
    EXPECT_EQ(column("INVExpDate", "SadrQnt", "INV_NUM = 10").toDouble(), 0);
    EXPECT_EQ(column("INVExpDate", "LBalQnt", "INV_NUM = 10").toDouble(), 13);

    // A service moves no stock: its totals come from the bills.
    ASSERT_TRUE(dm->finmast.locate(s("M_NUM"), 20.0));
    RecalcItemBalance();
    EXPECT_EQ(column("Finmast", "M_stot", "M_NUM = 20").toDouble(), 3);
    EXPECT_EQ(column("Finmast", "M_satot", "M_NUM = 20").toDouble(), 12);
    EXPECT_TRUE(column("Finmast", "M_wtot", "M_NUM = 20").isNull());

    // The items of a document are re-balanced together.
    db().execute(s("UPDATE Fborder SET Or_qnt = 6 WHERE Or_BlSerNo = 3 AND Or_InvNum = 10"));
    dm->fbills.open();
    ASSERT_TRUE(dm->fbills.locate(s("Bl_SerNo"), 3));
    OpenBillItems();
    EXPECT_EQ(dm->QBillItems.recordCount(), 2);
    RecalcBillItemsBalances();
    EXPECT_EQ(column("Finmast", "M_stot", "M_NUM = 10").toDouble(), 7);
    EXPECT_EQ(column("Finmast", "M_stot", "M_NUM = 20").toDouble(), 3);
}

// An item's sums add its lines in the order of their documents (date, then number), however
// the lines were entered: 0.1 + 0.2 + 0.3 is not 0.3 + 0.2 + 0.1 to the last bit.
TEST_F(BalancesTest, ItemSumsAddTheLinesInTheirDocumentsOrder)
{
    struct Line
    {
        const char *date;
        int number;
        double price;
    };
    const struct
    {
        const char *name;
        double item;
        Line lines[3];   // as entered
        int last;        // the number of the latest purchase
    } cases[] = {
        {"entered day by day", 31,
         {{"2026-01-01", 1, 0.1}, {"2026-02-01", 2, 0.2}, {"2026-03-01", 3, 0.3}}, 3},
        {"a bill entered late for earlier days", 32,
         {{"2026-03-01", 3, 0.3}, {"2026-02-01", 2, 0.2}, {"2026-01-01", 1, 0.1}}, 3},
        {"one day's bills entered out of their numbers", 33,
         {{"2026-01-01", 3, 0.3}, {"2026-01-01", 1, 0.1}, {"2026-01-01", 2, 0.2}}, 3},
        {"a day with a time after the day itself", 34,
         {{"2026-01-01 10:00:00", 5, 0.2}, {"2026-01-01", 9, 0.1}, {"2026-01-02", 1, 0.3}}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        db().execute(s("INSERT INTO Finmast (M_NUM, M_name, M_type) VALUES (:i, 'صنف', 0)"),
                     {{s("i"), c.item}});
        for (const Line &line : c.lines) {
            db().execute(s("INSERT INTO Fbills (Bl_type, Bl_num, Bl_date, Deleted) "
                           "VALUES (3, :n, :d, 0)"),
                         {{s("n"), line.number}, {s("d"), s(line.date)}});
            db().execute(s("INSERT INTO Fborder (Or_BlSerNo, Or_InvNum, Or_Flag, Or_qnt, "
                           "Or_prc11) VALUES (:s, :i, 1, 1, :p)"),
                         {{s("s"), db().lastInsertId()}, {s("i"), c.item},
                          {s("p"), line.price}});
        }
        EXPECT_TRUE(RebalanceListedItems({c.item}).empty());
        const QString where = s("M_NUM = ") + QString::number(c.item);
        auto item = [&](const char *name) {
            return column("Finmast", name, where.toUtf8().constData());
        };
        EXPECT_EQ(item("M_putot").toDouble(), 0.1 + 0.2 + 0.3);
        EXPECT_EQ(item("M_wtot").toDouble(), 3);
        EXPECT_EQ(item("M_PBILL").toInt(), c.last);
        EXPECT_EQ(item("M_lprpr").toDouble(), 0.3);
    }
}

// A generated company: local and foreign-currency accounts, entries over a year (some
// cancelled, some stamped with a time of day, some lines without an account), sales and
// purchase bills. The grouped figures must be those of the one-account routines.
class GroupedBalancesTest : public BalancesTest
{
protected:
    static constexpr int Accounts = 60;

    void SetUp() override
    {
        BalancesTest::SetUp();
        addCurrency(2, "دولار");
        QRandomGenerator random(4242);
        Platform::TransactionGuard tx(db());
        for (int i = 0; i < Accounts; ++i)
            addAccount(5000 + i, "حساب", i % 3 == 0 ? 2 : 1, i % 5 * 10.5, i % 3 == 0 ? i * 1.25 : 0);
        for (int e = 1; e <= 400; ++e) {
            const QDate day = QDate(2026, 1, 1).addDays(random.bounded(365));
            const QString date = e % 7 == 0 ? day.toString(Qt::ISODate) + s(" 15:30:00")
                                            : day.toString(Qt::ISODate);
            const bool cancelled = e % 9 == 0;
            db().execute(s("INSERT INTO AcDaly (Dl_Date, Dl_rcrd, Deleted) VALUES (:d, :r, :x)"),
                         {{s("d"), date}, {s("r"), e % 50}, {s("x"), cancelled}});
            const qint64 serial = db().lastInsertId();
            for (int n = 0; n < 4; ++n) {
                const QVariant account = (e % 37 == 0 && n == 3)
                    ? QVariant() : QVariant(5000.0 + random.bounded(Accounts - 5));   // the last 5 have no lines
                db().execute(s("INSERT INTO AcTran (Tr_DlSerNo, Tr_Num, Tr_type, Tr_Amnt1, Tr_Amnt2) "
                               "VALUES (:s, :a, :t, :l, :f)"),
                             {{s("s"), serial}, {s("a"), account}, {s("t"), n % 2 + 1},
                              {s("l"), random.bounded(100000) / 100.0},
                              {s("f"), random.bounded(5000) / 100.0}});
            }
            if (e % 3 == 0)
                db().execute(s("INSERT INTO Fbills (Bl_type, Bl_num, Bl_date, Bl_acno, Deleted) "
                               "VALUES (:t, :n, :d, :a, :x)"),
                             {{s("t"), e % 2 ? 1 : 3}, {s("n"), e % 11}, {s("d"), day.toString(Qt::ISODate)},
                              {s("a"), 5000.0 + random.bounded(Accounts)}, {s("x"), e % 4 == 0}});
        }
        tx.commit();
    }

    // Every stored figure of the chart, account by account.
    QStringList chart()
    {
        QStringList rows;
        Platform::Statement statement(db(), s("SELECT MS_NUM, MS_DBBAL, MS_CRBAL, MS_DBBAL2, "
                                              "MS_CRBAL2, MS_LBAL, MS_LBAL2, MS_LDSALE, MS_LRSALE, "
                                              "MS_LDPURE, MS_LRPURE, MS_LDATE, MS_LRCRD "
                                              "FROM Facmast ORDER BY MS_NUM"));
        while (statement.next()) {
            QStringList row;
            for (int i = 0; i < statement.columnCount(); ++i)
                row.append(statement.value(i).toString());
            rows.append(row.join(QLatin1Char('|')));
        }
        return rows;
    }

    std::vector<std::string> wholeChart() { return table("Facmast"); }

    // The whole chart as each listed account's own re-balance leaves it (then rolled back).
    std::vector<std::string> rebalancedOneByOne(const std::vector<double> &listed)
    {
        std::vector<std::string> result;
        {
            Platform::TransactionGuard rolledBack(db());
            dm->facmast.open();
            for (double account : listed)
                if (dm->facmast.locate(s("MS_NUM"), account))
                    RecalcAccountBalance();
            result = wholeChart();
        }
        dm->facmast.requery();
        return result;
    }
};

TEST_F(GroupedBalancesTest, GroupedTotalsAreThoseOfEachAccountOverAnyDates)
{
    const LineDates ranges[] = {{}, {QDate(2026, 4, 1), {}}, {{}, QDate(2026, 6, 30)},
                                {QDate(2026, 3, 15), QDate(2026, 3, 15)},
                                {QDate(2026, 2, 1), QDate(2026, 9, 30)}, {QDate(2027, 1, 1), {}}};
    for (const LineDates &dates : ranges) {
        SCOPED_TRACE(dates.from.toString(Qt::ISODate).toStdString() + " .. "
                     + dates.to.toString(Qt::ISODate).toStdString());
        const QHash<double, AccountTotals> grouped = accountsTotals(dates);
        for (int i = 0; i < Accounts; ++i) {
            const double account = 5000 + i;
            const AccountTotals one = accountTotals(account, dates);
            const AccountTotals many = grouped.value(account);
            EXPECT_EQ(grouped.contains(account), one.lastDate.isValid() && !one.lastDate.isNull())
                << account;
            EXPECT_DOUBLE_EQ(many.debit, one.debit) << account;
            EXPECT_DOUBLE_EQ(many.credit, one.credit) << account;
            EXPECT_DOUBLE_EQ(many.debit2, one.debit2) << account;
            EXPECT_DOUBLE_EQ(many.credit2, one.credit2) << account;
            EXPECT_EQ(many.lastDate.toString(), one.lastDate.toString()) << account;
        }
    }
    // The accounts list shows the same balances as the account's own totals.
    Platform::Dataset &list = dm->QAcMastL;
    list.open();
    ASSERT_EQ(list.recordCount(), Accounts);
    for (list.first(); !list.eof(); list.next()) {
        const double account = list.field(s("MS_NUM")).asFloat();
        const AccountTotals one = accountTotals(account);
        const bool local = list.field(s("MS_cur")).asInt() < 2;
        EXPECT_DOUBLE_EQ(list.field(s("MS_LBAL")).asFloat(),
                         list.field(s("MS_BBAL")).asFloat() + one.debit - one.credit) << account;
        EXPECT_DOUBLE_EQ(list.field(s("MS_LBAL2")).asFloat(),
                         local ? 0 : list.field(s("MS_BBAL2")).asFloat() + one.debit2 - one.credit2)
            << account;
    }
}

TEST_F(GroupedBalancesTest, RebalancingTheWholeChartWritesWhatEachAccountsRebalanceWrites)
{
    // Two sales bills of one day (the higher number stored first) and a later cancelled one; an
    // undated entry beside dated ones; last movements and bills kept as stored where the account
    // has no line not cancelled, no dated line or no bill of the type.
    db().executeScript(s(
        "INSERT INTO Fbills (Bl_type, Bl_num, Bl_date, Bl_acno, Deleted) VALUES"
        " (1, 31, '2027-01-05', 5001, 0), (1, 30, '2027-01-05', 5001, 0),"
        " (1, 40, '2027-02-01', 5001, 1), (3, 7, '2027-01-05', 5001, 0);"
        "UPDATE Facmast SET MS_LDATE = '2025-12-31', MS_LRCRD = 77, MS_LDSALE = '2025-11-30',"
        " MS_LRSALE = 5, MS_LDPURE = '2025-10-31', MS_LRPURE = 6 WHERE MS_NUM IN (5055, 5057, 5058);"));
    addEntry("2027-01-10", 60, true, {{5055, 1, 10, 1}});
    addEntry("2027-01-10", 61, false, {{5001, 1, 10, 1}});
    db().execute(s("INSERT INTO AcDaly (Dl_Date, Dl_rcrd, Deleted) VALUES (NULL, 62, 0)"));
    const qint64 undated = db().lastInsertId();
    for (double account : {5001.0, 5057.0})
        db().execute(s("INSERT INTO AcTran (Tr_DlSerNo, Tr_Num, Tr_type, Tr_Amnt1, Tr_Amnt2) "
                       "VALUES (:s, :a, 2, 4, 1)"),
                     {{s("s"), undated}, {s("a"), account}});

    // The figures each account's own re-balance writes.
    dm->facmast.open();
    for (dm->facmast.first(); !dm->facmast.eof(); dm->facmast.next())
        RecalcAccountBalance();
    const QStringList expected = chart();

    // Stored figures gone stale in several ways; the whole chart at once puts them right.
    const char *const stale[][2] = {
        {"MS_DBBAL = MS_DBBAL + 1", "MS_NUM % 4 = 0"},
        {"MS_LDATE = NULL, MS_LRCRD = NULL", "MS_NUM % 5 = 1 AND MS_LDATE IS NOT NULL"},
        {"MS_LRSALE = 999", "MS_NUM % 7 = 2 AND MS_LRSALE IS NOT NULL"},
        {"MS_CRBAL2 = 3", "MS_NUM % 6 = 0"},
        {"MS_LRCRD = MS_LRCRD + 1", "MS_NUM % 8 = 3 AND MS_LRCRD IS NOT NULL AND MS_NUM < 5055"},
        {"MS_LDPURE = '2020-01-01'", "MS_NUM % 9 = 4 AND MS_LDPURE IS NOT NULL AND MS_NUM < 5055"},
        {"MS_LRSALE = 30", "MS_NUM = 5001"},   // the lower number of the same day
        {"MS_DBBAL2 = MS_DBBAL2 + 1", "MS_CUR = 2 AND MS_NUM % 4 = 3"},
        {"MS_LBAL2 = MS_LBAL2 - 1", "MS_CUR = 2 AND MS_NUM % 4 = 1"},
        {"MS_LBAL = MS_LBAL + 0.01", "MS_NUM % 10 = 7"},
    };
    QStringList staleAccounts;
    for (const auto &[change, where] : stale)
        staleAccounts.append(s("(") + s(where) + s(")"));
    const int staleCount = db().scalar(s("SELECT count(*) FROM Facmast WHERE ")
                                       + staleAccounts.join(s(" OR "))).toInt();
    ASSERT_GT(staleCount, 10);
    for (const auto &[change, where] : stale)
        db().execute(s("UPDATE Facmast SET ") + s(change) + s(", MS_USER = 'x' WHERE ") + s(where));
    dm->facmast.locate(s("MS_NUM"), 5010.0);
    int lastDone = 0;
    int lastTotal = 0;
    const int written = RebalanceAllAccounts([&](int done, int total) {
        EXPECT_GE(done, lastDone);
        lastDone = done;
        lastTotal = total;
    });
    EXPECT_EQ(written, staleCount);
    EXPECT_EQ(db().scalar(s("SELECT count(*) FROM Facmast WHERE MS_USER = 'x'")).toInt(), 0);
    EXPECT_EQ(chart(), expected);
    EXPECT_EQ(lastDone, Accounts);
    EXPECT_EQ(lastTotal, Accounts);
    EXPECT_EQ(dm->facmast.field(s("MS_NUM")).asFloat(), 5010.0);   // stays where it was

    // Nothing stale: nothing written.
    EXPECT_EQ(RebalanceAllAccounts(), 0);
    EXPECT_EQ(chart(), expected);
}

// A list of accounts re-balanced together writes, column by column, what each account's own
// re-balance writes (the chart's post rules included), leaves the accounts not listed alone and
// names those the chart lacks; a list longer than one statement takes is read in parts.
TEST_F(GroupedBalancesTest, AListOfAccountsTogetherWritesWhatEachAccountsRebalanceWrites)
{
    // Empty opening balances, sections that are no final-account section, stale figures.
    db().execute(s("UPDATE Facmast SET MS_BBAL = NULL, MS_TYPE = 7 WHERE MS_NUM % 4 = 1"));
    db().execute(s("UPDATE Facmast SET MS_TYPE = 11, MS_DBBAL = 3 WHERE MS_NUM % 4 = 2"));
    db().execute(s("UPDATE Facmast SET MS_LDATE = NULL, MS_LRCRD = NULL, MS_USER = 'x' "
                   "WHERE MS_NUM % 5 = 0"));
    std::vector<double> listed;
    for (int i = 0; i < Accounts; i += 2)
        listed.push_back(5000 + i);
    // Listed again, and in parts: the list is long.
    for (int repeat = 0; repeat < 30; ++repeat)
        listed.push_back(5000 + repeat % Accounts);
    listed.push_back(99999);
    const std::vector<std::string> before = wholeChart();

    const std::vector<std::string> expected = rebalancedOneByOne(listed);
    ASSERT_EQ(wholeChart(), before);
    ASSERT_NE(expected, before);

    std::vector<double> many;
    for (int copy = 0; copy < 15; ++copy)
        many.insert(many.end(), listed.begin(), listed.end());
    Platform::TransactionGuard together(db());
    EXPECT_EQ(RebalanceListedAccounts(many), std::vector<double>{99999.0});
    together.commit();
    EXPECT_EQ(wholeChart(), expected);
}

// Whether the chart's odd codes are few (looked up through their indexes) or more than a part
// holds (asked of each listed row), a list with an account the chart lacks names it and writes
// the others as each account's own re-balance does, in step or not.
TEST_F(GroupedBalancesTest, AListOfAccountsNamesTheAccountsTheChartLacks)
{
    for (const bool manyOdd : {false, true}) {
        SCOPED_TRACE(manyOdd ? "odd codes beyond a part" : "few odd codes");
        Platform::TransactionGuard rolledBack(db());
        if (manyOdd)
            for (int i = 0; i < 150; ++i)
                db().execute(s("INSERT INTO Facmast (MS_NUM, MS_DESC, MS_BLNG) "
                               "VALUES (:n, 'حساب', ' ')"),
                             {{s("n"), 7000 + i}});
        // Accounts in step, out of step and absent in one part.
        std::vector<double> listed{4999, 5001, 5002, 5003, 99999};
        RebalanceListedAccounts({5001, 5002});
        db().execute(s("UPDATE Facmast SET MS_DBBAL = NULL WHERE MS_NUM = 5003"));
        const std::vector<std::string> expected = rebalancedOneByOne(listed);
        EXPECT_EQ(RebalanceListedAccounts(listed), (std::vector<double>{4999, 99999}));
        EXPECT_EQ(wholeChart(), expected);
        // Every present account written: the absent one is still named.
        db().execute(s("UPDATE Facmast SET MS_DBBAL = NULL WHERE MS_NUM IN (5001, 5002, 5003)"));
        EXPECT_EQ(RebalanceListedAccounts(listed), (std::vector<double>{4999, 99999}));
    }
    dm->facmast.requery();
}

// The chart's indexed codes in order on every listed account, or odd on one account past the
// first part of a long list: the parts with and without such an account write what each
// account's own re-balance writes.
TEST_F(GroupedBalancesTest, AListOfAccountsWritesTheIndexedCodesOnlyWhereTheyAreOdd)
{
    const struct
    {
        const char *name;
        const char *odd;   // set on account 5007
    } cases[] = {
        {"codes in order", nullptr},
        {"an empty code", "MS_FLW = NULL"},
        {"a blank code", "MS_BLNG = ' '"},
        {"no final-account section", "MS_TYPE = 7"},
        {"a section below the first", "MS_TYPE = 0"},
        {"a section beyond the last", "MS_TYPE = 30"},
        {"a section rounded beyond the last", "MS_TYPE = 22.6"},
        {"a section rounded into one", "MS_TYPE = 1.4"},
        {"a section as a text", "MS_TYPE = 'x'"},
        {"a code as a text", "MS_FLW = 'x'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Platform::TransactionGuard rolledBack(db());
        db().execute(s("UPDATE Facmast SET MS_FLW = 0, MS_BLNG = 0, "
                       "MS_TYPE = CASE WHEN MS_NUM % 2 = 0 THEN 11 END, MS_DBBAL = 3"));
        if (c.odd)
            db().execute(s("UPDATE Facmast SET ") + s(c.odd) + s(" WHERE MS_NUM = 5007"));
        // The first part holds one account only.
        std::vector<double> listed(600, 5000);
        for (int i = 1; i < Accounts; ++i)
            listed.push_back(5000 + i);
        const std::vector<std::string> expected = rebalancedOneByOne(listed);
        ASSERT_NE(expected, wholeChart());
        EXPECT_TRUE(RebalanceListedAccounts(listed).empty());
        EXPECT_EQ(wholeChart(), expected);
    }
    dm->facmast.requery();
}

// Accounts already in step are left as they are, however odd their other columns (the post
// rules apply only to the accounts written); out-of-step accounts with odd stored codes get the
// post rules as the chart's own post gives them.
TEST_F(GroupedBalancesTest, AListOfAccountsLeavesTheAccountsInStepAsTheyAre)
{
    std::vector<double> listed;
    for (int i = 0; i < Accounts; ++i)
        listed.push_back(5000 + i);
    RebalanceListedAccounts(listed);
    // Odd columns on accounts in step and out of step (every third: a stale total): empty,
    // blank or fractional codes, a section that is no final-account section.
    const char *const odd[] = {
        "MS_FLW = NULL, MS_BLNG = '  ', MS_USER = 'y'",
        "MS_TYPE = 7, MS_MASAC = NULL",
        "MS_TYPE = 2.6, Ms_SPrice = NULL, Ms_Classif = ' '",
        "MS_TYPE = 21, MS_BBAL2 = NULL",
    };
    for (size_t i = 0; i < std::size(odd); ++i) {
        SCOPED_TRACE(odd[i]);
        db().execute(s("UPDATE Facmast SET ") + s(odd[i]) + s(" WHERE MS_NUM % 4 = ")
                     + QString::number(i));
    }
    db().execute(s("UPDATE Facmast SET MS_CRBAL = ifnull(MS_CRBAL, 0) + 1 WHERE MS_NUM % 3 = 0"));
    int usersInStep = 0;
    int sectionsInStep = 0;
    for (int number = 5000; number < 5000 + Accounts; ++number) {
        usersInStep += number % 4 == 0 && number % 3 != 0;
        sectionsInStep += number % 4 == 1 && number % 3 != 0;
    }

    const std::vector<std::string> expected = rebalancedOneByOne(listed);
    Platform::TransactionGuard together(db());
    EXPECT_TRUE(RebalanceListedAccounts(listed).empty());
    together.commit();
    EXPECT_EQ(wholeChart(), expected);
    // The accounts in step kept their odd columns.
    EXPECT_EQ(db().scalar(s("SELECT count(*) FROM Facmast WHERE MS_USER = 'y'")).toInt(),
              usersInStep);
    EXPECT_EQ(db().scalar(s("SELECT count(*) FROM Facmast WHERE MS_TYPE = 7")).toInt(),
              sectionsInStep);
}

// Stored figures in odd forms (a text where a number belongs, whole numbers, figures of a
// currency the account is not kept in, a blank day count) on accounts in step and out of step,
// some with undated lines only, some with codes the post rules change: a list re-balanced
// together stores each column in the form each account's own re-balance stores it.
TEST_F(GroupedBalancesTest, AListOfAccountsStoresOddFiguresAsEachAccountsRebalanceDoes)
{
    std::vector<double> listed;
    for (int i = 0; i < Accounts; ++i)
        listed.push_back(5000 + i);
    // Two accounts moved by undated lines alone, one by dated and undated lines.
    db().execute(s("INSERT INTO AcDaly (Dl_rcrd, Deleted) VALUES (77, 0)"));
    const qint64 undated = db().lastInsertId();
    for (double account : {5056.0, 5057.0, 5003.0})
        db().execute(s("INSERT INTO AcTran (Tr_DlSerNo, Tr_Num, Tr_type, Tr_Amnt1, Tr_Amnt2) "
                       "VALUES (:e, :a, 1, 12.5, 3)"),
                     {{s("e"), undated}, {s("a"), account}});
    RebalanceListedAccounts(listed);
    const struct
    {
        const char *name;
        const char *odd;
    } cases[] = {
        {"a text in the figures", "MS_DBBAL = 'x', MS_LBAL2 = 'y', Days = 'z'"},
        {"whole numbers", "MS_CRBAL = CAST(MS_CRBAL AS INTEGER), MS_LBAL = 7, Days = 3"},
        {"figures of another currency", "MS_DBBAL2 = 4.5, MS_CRBAL2 = 0, MS_LBAL2 = -1"},
        {"nothing stored", "MS_DBBAL = NULL, MS_LBAL = NULL, MS_LDATE = NULL, Days = NULL"},
        {"a blank day count", "Days = ' ', MS_LDATE = '2026-02-30'"},
        {"with odd codes", "MS_DBBAL = MS_DBBAL + 1, MS_FLW = NULL, MS_BLNG = ' '"},
    };
    // The last account is not listed; with odd codes of its own, the listed accounts are written
    // with the rules on the codes too, which leave theirs as they are; so with more accounts of
    // odd codes elsewhere than there are listed.
    listed.pop_back();
    const char *const elsewhere[] = {nullptr, "one account", "many accounts"};
    for (const char *oddCodesElsewhere : elsewhere) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", odd codes elsewhere: "
                         + (oddCodesElsewhere ? oddCodesElsewhere : "none"));
            Platform::TransactionGuard rolledBack(db());
            if (oddCodesElsewhere)
                db().execute(s("UPDATE Facmast SET MS_FLW = NULL, MS_TYPE = 7 WHERE MS_NUM = 5059"));
            if (oddCodesElsewhere == elsewhere[2])
                for (int i = 0; i < 150; ++i)
                    db().execute(s("INSERT INTO Facmast (MS_NUM, MS_DESC, MS_BLNG) "
                                   "VALUES (:n, 'حساب', ' ')"),
                                 {{s("n"), 7000 + i}});
            // Every third account, the undated ones among them; the rest stay in step.
            db().execute(s("UPDATE Facmast SET ") + s(c.odd)
                         + s(" WHERE MS_NUM % 3 = 0 OR MS_NUM IN (5056, 5057, 5003)"));
            const std::vector<std::string> expected = rebalancedOneByOne(listed);
            ASSERT_NE(expected, wholeChart());
            EXPECT_TRUE(RebalanceListedAccounts(listed).empty());
            EXPECT_EQ(wholeChart(), expected);
        }
    }
    dm->facmast.requery();
}

// A generated stock: goods and services, items with and without store rows (empty openings
// among them), expiry rows, and documents of many types over a year (some cancelled, some with
// ties of date and number, lines on no store or on a store the item lacks, fractional
// quantities, empty prices). A list of items re-balanced together must leave every table
// exactly as each item's own re-balance leaves it.
class GroupedItemBalancesTest : public BalancesTest
{
protected:
    static constexpr int Items = 620;

    void SetUp() override
    {
        BalancesTest::SetUp();
        QRandomGenerator random(20261213);
        Platform::TransactionGuard tx(db());
        db().executeScript(s("INSERT OR IGNORE INTO INVENTORY (INVN_NO, INVN_DESC) VALUES "
                             "(1, 'رئيسي'), (2, 'فرع'), (3, 'فرع آخر')"));
        for (int i = 0; i < Items; ++i) {
            const double item = 1000 + i;
            db().execute(s("INSERT INTO Finmast (M_NUM, M_name, M_type, M_BBAL, M_BCNTR, M_slpr1, "
                           "M_USER, M_LBAL, M_lprpr, M_SBILL) "
                           "VALUES (:n, 'صنف', :t, :b, :c, :p, 'x', 12345, :l, 77)"),
                         {{s("n"), item},
                          {s("t"), i % 9 == 4 ? QVariant(1) : i % 13 == 0 ? QVariant() : QVariant(0)},
                          {s("b"), i % 5 == 0 ? QVariant() : QVariant(i * 0.5)},
                          {s("c"), i % 4 == 0 ? QVariant() : QVariant(2)},
                          {s("p"), i % 6 == 0 ? QVariant() : QVariant(10.5)},
                          {s("l"), i % 8 == 0 ? QVariant() : QVariant(3.25)}});
            if (i % 3 != 0)
                db().execute(s("INSERT INTO INVMAST (INV_NO, INV_NUM, INV_BBAL) VALUES (1, :n, :b)"),
                             {{s("n"), item}, {s("b"), i % 2 ? QVariant(i * 0.25) : QVariant()}});
            if (i % 3 == 1)
                db().execute(s("INSERT INTO INVMAST (INV_NO, INV_NUM, INV_BBAL, INV_LBAL) "
                               "VALUES (2, :n, NULL, 9)"), {{s("n"), item}});
            if (i % 4 == 1)
                db().execute(s("INSERT INTO INVExpDate (INV_NUM, ExpDate, BBalQnt, LBalQnt) VALUES "
                               "(:n, '2027-01-01', 1.5, 4), (:n, '2027-06-30', NULL, NULL)"),
                             {{s("n"), item}});
        }
        const int types[] = {1, 1, 1, 3, 3, 13, 130, 2, 4, 30};
        const char *const expiry[] = {nullptr, "2027-01-01", "2027-06-30", "2028-01-01"};
        const QVariant stores[] = {QVariant(), 1, 2, 3, 7};
        for (int b = 1; b <= 900; ++b) {
            const int type = types[random.bounded(10)];
            // A third of the documents on a few dates and numbers, with lines of a few items:
            // many lines of an item share their document's date and number.
            const bool crowded = b % 3 == 0;
            const QDate day = QDate(2026, 1, 1).addDays(random.bounded(crowded ? 4 : 365));
            db().execute(s("INSERT INTO Fbills (Bl_type, Bl_num, Bl_date, Deleted) "
                           "VALUES (:t, :n, :d, :x)"),
                         {{s("t"), type}, {s("n"), random.bounded(crowded ? 2 : 40)},
                          {s("d"), b % 11 == 0 ? day.toString(Qt::ISODate) + s(" 10:15:00")
                                               : day.toString(Qt::ISODate)},
                          {s("x"), b % 8 == 0}});
            const qint64 serial = db().lastInsertId();
            const int flag = type == 1 || type == 4 ? 2 : type == 30 ? 1 + b % 2 : 1;
            for (int l = random.bounded(1, 6); l > 0; --l) {
                const char *date = expiry[random.bounded(4)];
                auto maybe = [&random](int oneIn, const QVariant &value) {
                    return random.bounded(oneIn) == 0 ? QVariant() : value;
                };
                db().execute(
                    s("INSERT INTO Fborder (Or_BlSerNo, Or_InvNum, Or_Flag, Or_qnt, Or_qnt2, "
                      "Or_prc11, Or_prc22, Or_qnt3, Or_Cntr, Or_InvNo, Or_ExpDate) "
                      "VALUES (:s, :i, :f, :q, :q2, :p, :p2, :q3, :c, :st, :e)"),
                    {{s("s"), serial},
                     {s("i"), 1000.0 + random.bounded(crowded ? 30 : Items)},
                     {s("f"), l == 4 ? 0 : flag},
                     {s("q"), maybe(15, random.bounded(1000) / 100.0)},
                     {s("q2"), maybe(2, random.bounded(30) / 10.0)},
                     {s("p"), maybe(10, random.bounded(100000) / 100.0)},
                     {s("p2"), maybe(3, random.bounded(5000) / 100.0)},
                     {s("q3"), maybe(3, random.bounded(9000) / 100.0)},
                     {s("c"), maybe(2, random.bounded(5))},
                     {s("st"), stores[random.bounded(5)]},
                     {s("e"), date ? QVariant(s(date)) : QVariant()}});
            }
        }
        // An item the chart lacks, with an expiry row and a line of that date: none of its rows
        // is re-balanced.
        db().executeScript(s("INSERT INTO INVExpDate (INV_NUM, ExpDate, BBalQnt, WardQnt, "
                             "LBalQnt) VALUES (99999, '2027-01-01', 1, 7, 8); "
                             "INSERT INTO Fborder (Or_BlSerNo, Or_InvNum, Or_Flag, Or_qnt, "
                             "Or_ExpDate) VALUES (1, 99999, 1, 3, '2027-01-01')"));
        tx.commit();
    }

    // Every row of the tables a re-balance writes.
    std::vector<std::string> stock()
    {
        std::vector<std::string> rows;
        for (const char *name : {"Finmast", "INVMAST", "INVExpDate", "Fborder"}) {
            const std::vector<std::string> more = table(name);
            rows.insert(rows.end(), more.begin(), more.end());
        }
        return rows;
    }
};

TEST_F(GroupedItemBalancesTest, AListOfItemsTogetherWritesWhatEachItemsRebalanceWrites)
{
    std::vector<double> listed;
    for (int i = 0; i < Items; ++i)
        if (i % 7 != 3)
            listed.push_back(1000 + i);
    ASSERT_GT(listed.size(), 500u);   // more than one statement's worth
    // Listed again, and numbers the chart lacks.
    for (int repeat = 0; repeat < 40; ++repeat)
        listed.push_back(1000 + (repeat * 37) % Items);
    listed.insert(listed.begin() + 100, 99999);
    listed.push_back(1000.5);
    listed.push_back(99999);

    const struct { const char *name; bool subStores; } cases[] = {
        {"one store", false},
        {"sub-stores", true},   // items without a store row are given the main store
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        dm->UseSubStores = c.subStores;
        dm->MainInvNum = c.subStores ? 1 : 0;
        dm->finmast.close();
        const std::vector<std::string> before = stock();
        std::vector<std::string> expected;
        {
            Platform::TransactionGuard rolledBack(db());
            // Each item once, as a document's items are.
            dm->finmast.open();
            QSet<double> done;
            for (double item : listed)
                if (!done.contains(item) && dm->finmast.locate(s("M_NUM"), item)) {
                    done.insert(item);
                    RecalcItemBalance();
                }
            expected = stock();
        }
        dm->finmast.close();
        ASSERT_EQ(stock(), before);
        ASSERT_NE(expected, before);

        Platform::TransactionGuard together(db());
        EXPECT_EQ(RebalanceListedItems(listed), (std::vector<double>{99999.0, 1000.5}));
        const std::vector<std::string> got = stock();
        ASSERT_EQ(got.size(), expected.size());
        for (size_t row = 0; row < got.size(); ++row)
            EXPECT_EQ(got[row], expected[row]);
        // The last sale and purchase as their documents' order gives them.
        for (double item : listed) {
            SCOPED_TRACE(item);
            const Platform::Params of{{s("i"), item}};
            Platform::Statement sale(db(), s("SELECT b.Bl_num, o.Or_prc11, o.Or_prc22, "
                                             "f.M_SBILL, f.M_SALPRS, f.M_Salpr2 "
                                             "FROM Finmast f, Fborder o "
                                             "JOIN Fbills b ON b.Bl_SerNo = o.Or_BlSerNo "
                                             "WHERE f.M_NUM = :i AND o.Or_InvNum = :i "
                                             "AND b.Deleted = 0 AND b.Bl_type = 1 "
                                             "ORDER BY b.Bl_date DESC, b.Bl_num DESC, "
                                             "o.Or_prc11 DESC, o.Or_prc22 DESC LIMIT 1"));
            sale.bind(of);
            if (sale.next()) {
                for (int column = 0; column < 3; ++column)
                    EXPECT_EQ(sale.value(column).toString(), sale.value(column + 3).toString());
            }
            Platform::Statement purchase(db(), s("SELECT b.Bl_num, f.M_PBILL FROM Finmast f, "
                                                 "Fborder o JOIN Fbills b ON b.Bl_SerNo = "
                                                 "o.Or_BlSerNo WHERE f.M_NUM = :i "
                                                 "AND o.Or_InvNum = :i AND b.Deleted = 0 "
                                                 "AND b.Bl_type IN (3, 13, 130) "
                                                 "ORDER BY b.Bl_date DESC, b.Bl_num DESC, "
                                                 "o.Or_SerNo DESC LIMIT 1"));
            purchase.bind(of);
            if (purchase.next()) {
                EXPECT_EQ(purchase.value(0).toString(), purchase.value(1).toString());
            }
        }
        // Nothing left to write (with sub-stores, an item given its stores by this re-balance
        // has its lines moved to them by the next one, as RecalcItemBalance does).
        if (!c.subStores) {
            RebalanceListedItems(listed);
            EXPECT_TRUE(stock() == got);
        }
    }
}
