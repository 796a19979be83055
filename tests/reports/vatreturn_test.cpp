/*
 * Checks the monthly VAT return: which documents count in which month, how their sums are rounded
 * and combined, and the small calculations shown beside them. Documents are inserted straight into
 * Fbills, then a month or a single kind is computed and its stored totals and lists are read back.
 * Sales documents follow their date and are stamped with the month when it is computed, while
 * purchase documents count in the month they are declared in. Changing a document therefore leaves
 * earlier totals as they are until that month is computed again.
 */
#include "reportsfixture.h"

#include "reports/vatreturn.h"
#include "core/tdatamodule1.h"
#include "platform/errors.h"

using Reports::VatReturn;

class VatReturnTest : public ReportsTest
{
protected:
    // Describes one row for add; the defaults give a live document without service and without a
    // stamp.
    struct Document
    {
        int type;
        QDate date;
        double net;
        QVariant vat;             // Bl_vatam2; empty: no VAT recorded
        double service = 0;       // Bl_Expnc3
        bool cancelled = false;
        int month = 0;            // the stamp
        int year = 0;
    };

    // Inserts a document past the normal saving rules and returns its serial. A null VAT is stored
    // as null but counts as 0 in the total, so the row differs from one whose VAT is 0.
    qint64 add(const Document &d)
    {
        const double vat = d.vat.isNull() ? 0 : d.vat.toDouble();
        db().execute(s("INSERT INTO Fbills (Bl_type, Bl_num, Bl_date, Bl_acno, Bl_name, "
                       "Bl_ntotal2, Bl_vatam2, Bl_pay2, Bl_Expnc3, Deleted, Bl_Month, Bl_Year) "
                       "VALUES (:t, :n, :d, 2101, 'زبون', :net, :vat, :pay, :srv, :x, :m, :y)"),
                     {{s("t"), d.type}, {s("n"), ++m_number}, {s("d"), d.date},
                      {s("net"), d.net}, {s("vat"), d.vat}, {s("pay"), d.net + vat + d.service},
                      {s("srv"), d.service}, {s("x"), d.cancelled}, {s("m"), d.month},
                      {s("y"), d.year}});
        return db().lastInsertId();
    }

    // Walks the list from its first row and leaves the cursor at the end.
    QVariantList listed(Platform::Dataset &list)
    {
        QVariantList serials;
        for (list.first(); !list.eof(); list.next())
            serials.append(list.field(s("Bl_SerNo")).asLongLong());
        return serials;
    }

    // Reads the month stamp from the table itself, so it shows changes that an open list has not
    // read yet.
    QVariant stampOf(qint64 serial)
    {
        return db().scalar(s("SELECT Bl_Month FROM Fbills WHERE Bl_SerNo = :n"),
                           {{s("n"), serial}});
    }

    // Raised before each insert, which gives the documents of a test different numbers.
    int m_number = 0;
};

TEST_F(VatReturnTest, MonthWithoutDocumentsStoresSevenZeroRows)
{
    VatReturn vat(*dm);
    vat.computeMonth(2026, 3);
    const VatReturn::Totals totals = vat.totals(2026, 3);
    // A month without documents still counts as stored once it has been computed.
    EXPECT_TRUE(totals.stored);
    ASSERT_EQ(totals.kinds.size(), 7);
    for (const auto &[kind, figures] : totals.kinds) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(figures.base + figures.vat + figures.total + figures.zeroRated, 0);
    }
    EXPECT_EQ(totals.output, 0);
    EXPECT_EQ(totals.input, 0);
    EXPECT_EQ(totals.percentage, s("0.0"));
    EXPECT_EQ(vat.latestMonth(), (std::pair{2026, 3}));
}

TEST_F(VatReturnTest, SalesSideByDateInWholeUnitsTiesToEven)
{
    // A half goes to the even neighbour: 100.5 becomes 100 here, while 101.5 in April becomes 102.
    const qint64 march = add({1, QDate(2026, 3, 10), 1000, 100.5, 50});
    add({51, QDate(2026, 3, 31), 0, 0.0});                     // zero-rated note
    add({1, QDate(2026, 4, 1), 1000, 101.5});
    add({1, QDate(2026, 3, 12), 500, 80.0, 0, true});         // cancelled: nowhere
    add({1, QDate(2026, 3, 13), 500, QVariant()});            // no VAT recorded: no list
    add({2, QDate(2026, 3, 5), 100, 10.0});
    VatReturn vat(*dm);
    vat.computeMonth(2026, 3);
    vat.computeMonth(2026, 4);
    const VatReturn::KindTotals march1 = vat.totals(2026, 3).of(1);
    EXPECT_EQ(march1.base, 1050);                              // net plus the service
    EXPECT_EQ(march1.vat, 100);                                // 100.5
    EXPECT_EQ(march1.zeroRated, 0);
    EXPECT_EQ(vat.totals(2026, 4).of(1).vat, 102);             // 101.5
    EXPECT_EQ(vat.totals(2026, 3).output, 90);                 // 100 - 10 of the return
    // Computing the month wrote this stamp; add had stored 0.
    EXPECT_EQ(stampOf(march), QVariant(3));
    vat.openLists(2026, 3, 1);
    EXPECT_EQ(vat.taxed().recordCount(), 1);
    // The note of type 51 on the last day of March, with a VAT of 0. The bill whose VAT is null is
    // in neither list.
    EXPECT_EQ(vat.zeroRated().recordCount(), 1);
    EXPECT_EQ(vat.listSums(2026, 3, 1).base, 1050);

    // A bill moved to April keeps March's stamp until April is computed; March drops it.
    db().execute(s("UPDATE Fbills SET Bl_date = :d WHERE Bl_SerNo = :n"),
                 {{s("d"), QDate(2026, 4, 2)}, {s("n"), march}});
    EXPECT_EQ(stampOf(march), QVariant(3));
    vat.computeKind(2026, 3, 1);
    // Recomputing March goes by the date and ignores the old stamp, so the moved bill no longer
    // counts there.
    EXPECT_EQ(vat.totals(2026, 3).of(1).vat, 0);
    vat.computeKind(2026, 4, 1);
    EXPECT_EQ(stampOf(march), QVariant(4));
    EXPECT_EQ(vat.totals(2026, 4).of(1).vat, 202);             // 100.5 + 101.5
}

TEST_F(VatReturnTest, PurchaseDocumentsCountOnceDeclared)
{
    const qint64 bill = add({3, QDate(2026, 3, 10), 1000, 160.0});
    const qint64 later = add({53, QDate(2026, 6, 1), 100, 16.0});
    add({130, QDate(2026, 3, 1), 100, 16.0, 0, true});        // cancelled
    VatReturn vat(*dm);
    // An undeclared purchase is offered in the month of its date and in later ones, but adds
    // nothing to input. The June note is not offered yet.
    for (int month : {3, 4, 5}) {
        SCOPED_TRACE(month);
        vat.computeMonth(2026, month);
        vat.openLists(2026, month, 3);
        EXPECT_EQ(listed(vat.taxed()), QVariantList{bill});
        EXPECT_EQ(vat.totals(2026, month).input, 0);
    }
    // The last argument is the stamp the caller last saw, 0 for undeclared. The result is the new
    // stamp, here May.
    EXPECT_EQ(vat.toggleDeclaration(2026, 5, bill, 0), 5);
    EXPECT_EQ(vat.totals(2026, 5).input, 160);
    EXPECT_EQ(vat.totals(2026, 5).of(3).base, 1000);
    vat.openLists(2026, 4, 3);
    // Once declared in May, the bill is no longer offered in April.
    EXPECT_TRUE(listed(vat.taxed()).isEmpty());
    vat.openLists(2026, 5, 3);
    EXPECT_EQ(listed(vat.taxed()), QVariantList{bill});
    EXPECT_EQ(vat.listSums(2026, 5, 3).vat, 160);
    // Declared in May, it still counts there after its date moved past May.
    db().execute(s("UPDATE Fbills SET Bl_date = :d WHERE Bl_SerNo = :n"),
                 {{s("d"), QDate(2026, 7, 1)}, {s("n"), bill}});
    vat.computeKind(2026, 5, 3);
    EXPECT_EQ(vat.totals(2026, 5).input, 160);
    // A stamp changed since the list was read is left alone.
    EXPECT_THROW(vat.toggleDeclaration(2026, 5, bill, 0), Platform::StaleRowError);
    // With the right stamp the same call takes the declaration back and returns 0.
    EXPECT_EQ(vat.toggleDeclaration(2026, 5, bill, 5), 0);
    EXPECT_EQ(vat.totals(2026, 5).input, 0);
    EXPECT_EQ(stampOf(bill), QVariant(0));
    // A sales document is not declared here.
    const qint64 sale = add({1, QDate(2026, 5, 1), 10, 1.6});
    EXPECT_THROW(vat.toggleDeclaration(2026, 5, sale, 0), Platform::RuleError);
    vat.openLists(2026, 6, 3);
    EXPECT_EQ(listed(vat.taxed()).size(), 1);                  // the later one; bill: July
    EXPECT_EQ(listed(vat.taxed()).first(), QVariant(later));
}

TEST_F(VatReturnTest, InputKindsAddAndPurchaseReturnsSubtract)
{
    // Bases are ten times the VAT, so a mix-up of the two would show in the sums.
    struct Case { int type; double vat; };
    const Case documents[] = {{3, 100}, {53, 10}, {130, 1}, {4, 20}, {54, 2}, {50, 30}, {13, 40}};
    VatReturn vat(*dm);
    // Dated February but stamped March 2026: the stamp decides that they count in March.
    for (const Case &c : documents)
        add({c.type, QDate(2026, 2, 1), 10 * c.vat, c.vat, 0, false, 3, 2026});
    vat.computeMonth(2026, 3);
    const VatReturn::Totals totals = vat.totals(2026, 3);
    // 111 is 100 + 10 + 1 for types 3, 53 and 130; 22 is 20 + 2 for the returns 4 and 54. With no
    // sales the balance is 0 - 159.
    EXPECT_EQ(totals.input, 111 - 22 + 30 + 40);
    EXPECT_EQ(totals.balance, -159);
    // Payments: base and VAT of purchases, expenses and asset purchases; returns not subtracted.
    EXPECT_EQ(vat.payments(2026, 3), 1221 + 330 + 440);
}

TEST_F(VatReturnTest, Percentages)
{
    // The share of output left after input: (1000 - 400) / 1000 = 60 %. Texts are padded to six
    // characters, but an output that is not positive, or an input that reaches it, gives the plain
    // "0.0".
    const struct { double output, input; const char *text; } cases[] = {
        {1000, 400, "60.000"}, {1000, 945, " 5.500"}, {0, -50, "0.0"}, {1000, 1000, "0.0"},
        {1000, 1200, "0.0"}, {-10, -50, "0.0"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(VatReturn::percentageText(c.output, c.input), s(c.text));
    }
}

TEST_F(VatReturnTest, Receipts)
{
    // Run twice to show that the first call leaves nothing behind that changes the second.
    for (int time = 0; time < 2; ++time) {
        // 10 % expenses and 15 % profit leave 75 % for the 10000, so receipts are 10000 / 0.75 =
        // 13333.33. The parts add up again: 10000 + 1333.33 + 2000.
        const auto result = VatReturn::receipts(10000, 10, 15);
        ASSERT_TRUE(result);
        EXPECT_EQ(VatReturn::amountText(result->receipts), s("    13333.33"));
        EXPECT_EQ(VatReturn::amountText(result->expenses), s("     1333.33"));
        EXPECT_EQ(VatReturn::amountText(result->profit), s("     2000.00"));
    }
    // Shares of 100 % or more leave nothing to divide by, so there is no result.
    EXPECT_FALSE(VatReturn::receipts(10000, 50, 50));
    EXPECT_FALSE(VatReturn::receipts(10000, 60, 45));
}

TEST_F(VatReturnTest, DeclaredSumsReadTheDeclarationIndex)
{
    Platform::Params params;
    // Builds the SQL and fills params with the values it needs; both must be used together.
    const QString sql = VatReturn::kindSumsSql(*VatReturn::kind(3), 2026, 3, params);
    Platform::Statement plan(db(), s("EXPLAIN QUERY PLAN ") + sql);
    plan.bind(params);
    QString steps;
    // Column 3 of SQLite's query plan holds the readable text of a step, where a used index is
    // named.
    while (plan.next())
        steps += plan.value(3).toString() + s("\n");
    EXPECT_TRUE(steps.contains(s("Fbills_Bl_type_Bl_Year_Bl_Month"))) << steps.toStdString();
}
