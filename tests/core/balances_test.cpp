#include "businessfixture.h"

#include "core/balances.h"
#include "core/journalwriter.h"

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
