#include "pointofsalefixture.h"
#include "tests/support/storedbooks.h"

#include "documents/billtotals.h"

#include "core/documentedits.h"

#include <cmath>

// Every route of a price into a line gives one amount to pay, with VAT taken from the total or
// not: 116 with VAT is kept as 100 on the line (or as 116 with VAT from the total) and the bill
// asks 116 either way.
TEST_F(PointOfSaleTest, EveryPriceRouteGivesOnePayable)
{
    enum class Route { Scan, ArabicDigitsScan, ItemPicked, Typed };
    const Route routes[] = {Route::Scan, Route::ArabicDigitsScan, Route::ItemPicked, Route::Typed};
    for (const bool fromTotal : {false, true}) {
        for (const Route route : routes) {
            SCOPED_TRACE(QString::number(int(route)).toStdString() + (fromTotal ? " total" : ""));
            dm->VatFromTot = fromTotal;
            startSale(1);
            switch (route) {
            case Route::Scan:
                ASSERT_TRUE(Documents::ScanPointOfSaleCode(s("6281000000017")));
                break;
            case Route::ArabicDigitsScan:
                ASSERT_TRUE(Documents::ScanPointOfSaleCode(s("٦٢٨١٠٠٠٠٠٠٠١٧")));
                break;
            case Route::ItemPicked:
                Documents::AddPointOfSaleItem(*Documents::PointOfSaleItemByNumber(30));
                break;
            case Route::Typed:
                // The bread's line, its price typed over with the milk's shelf price.
                Documents::AddPointOfSaleItem(*Documents::PointOfSaleItemByNumber(31));
                Documents::TypePointOfSalePrice(116, lineValue("Or_prc"));
                break;
            }
            EXPECT_NEAR(lineValue("Or_prc"), fromTotal ? 116 : 100, 1e-9);
            EXPECT_DOUBLE_EQ(headerValue("Bl_total"), 100);
            EXPECT_DOUBLE_EQ(headerValue("Bl_vatam"), 16);
            EXPECT_DOUBLE_EQ(headerValue("Bl_pay"), 116);
            saveSale();
            EXPECT_DOUBLE_EQ(headerValue("Bl_pay"), 116);
            EXPECT_EQ(dm->fbills.field(s("Bl_Class")).asInt(), 4);
        }
    }
    expectBooksAgree();
}

// Typing 100 as the amount to pay of a bill of 100 with 16 % VAT gives a discount of 13.79 to
// a user with the price right; without it the typed amount is refused, and a discount or a price
// that reached the bill anyway is refused by the save.
TEST_F(PointOfSaleTest, ADiscountTypedAsTheAmountToPayNeedsThePriceRight)
{
    startSale(1);
    ASSERT_TRUE(Documents::ScanPointOfSaleCode(s("6281000000017")));
    Documents::TypePointOfSalePayable(100);
    EXPECT_DOUBLE_EQ(headerValue("Bl_redam"), 13.79);
    EXPECT_DOUBLE_EQ(headerValue("Bl_pay"), 100);
    saveSale();
    EXPECT_DOUBLE_EQ(headerValue("Bl_pay"), 100);
    const qint64 withRight = current();
    EXPECT_DOUBLE_EQ(value("SELECT Bl_redam FROM Fbills WHERE Bl_SerNo = :s",
                           {{s("s"), withRight}}).toDouble(), 13.79);

    addUser("cashier", {{1, Right::Add}});
    logInAs("cashier");
    startSale(1);
    ASSERT_TRUE(Documents::ScanPointOfSaleCode(s("6281000000017")));
    EXPECT_EQ(refusal([] { Documents::TypePointOfSalePayable(100); }),
              s("ليس لديك صلاحية الخصم"));
    EXPECT_DOUBLE_EQ(headerValue("Bl_redam"), 0);
    EXPECT_DOUBLE_EQ(headerValue("Bl_pay"), 116);
    // The amount it already asks is no discount.
    Documents::TypePointOfSalePayable(116);

    // A discount put in by another way is refused by the save, nothing written.
    const int bills = count("Fbills");
    setColumn("Bl_redam", 10);
    dm->fbills.post();
    EXPECT_EQ(refusal([this] { saveSale(); }), s("ليس لديك صلاحية الخصم"));
    setColumn("Bl_redam", 0);
    // So is a price other than the item's.
    Documents::TypePointOfSalePrice(58, lineValue("Or_prc"));
    EXPECT_EQ(refusal([this] { saveSale(); }),
              s("ليس لديك صلاحية تعديل الأسعار") + QLatin1Char('\n') + s("حليب"));
    EXPECT_EQ(count("Fbills"), bills);
    // The item's own price saves.
    Documents::TypePointOfSalePrice(116, lineValue("Or_prc"));
    saveSale();
    EXPECT_EQ(count("Fbills"), bills + 1);
    expectBooksAgree();
}

// +1 takes the rounded quantity up by one; -1 never lowers a quantity of 1.
TEST_F(PointOfSaleTest, QuantityStepsRoundAndStopAtOne)
{
    startSale(1);
    ASSERT_TRUE(Documents::ScanPointOfSaleCode(s("6281000000024")));
    const struct
    {
        double quantity;
        int step;
        bool changed;
        double after;
    } cases[] = {{2.5, 1, true, 3}, {3.5, 1, true, 5}, {1, -1, false, 1},
                 {1.4, -1, false, 1.4}, {2, -1, true, 1}, {7, -1, true, 6}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.quantity);
        dm->fborder.edit();
        dm->fborder.field(s("Or_qnt")).setValue(c.quantity);
        dm->fborder.post();
        EXPECT_EQ(Documents::StepPointOfSaleQuantity(c.step), c.changed);
        EXPECT_DOUBLE_EQ(lineValue("Or_qnt"), c.after);
        if (c.changed) {
            EXPECT_DOUBLE_EQ(lineValue("Or_total"), std::round(c.after * 10 * 100) / 100);
            EXPECT_DOUBLE_EQ(headerValue("Bl_total"), lineValue("Or_total"));
        }
    }
}

// A scan fills the empty line the cursor waits on, or adds a line; a code no item has changes
// nothing.
TEST_F(PointOfSaleTest, ScansFillTheWaitingLineOrAddOne)
{
    startSale(1);
    dm->fborder.append();   // the window's empty line
    EXPECT_FALSE(Documents::ScanPointOfSaleCode(s("0000")));
    ASSERT_TRUE(Documents::ScanPointOfSaleCode(s("6281000000024")));
    EXPECT_EQ(dm->fborder.recordCount(), 1);
    ASSERT_TRUE(Documents::ScanPointOfSaleCode(s("6281000000024")));
    ASSERT_TRUE(Documents::ScanPointOfSaleCode(s("6281000000017")));
    EXPECT_EQ(dm->fborder.recordCount(), 3);
    EXPECT_EQ(dm->fborder.field(s("Or_OrigNo")).asString(), s("6281000000017"));
    EXPECT_EQ(dm->fborder.field(s("Or_desc")).asString(), s("حليب"));
    EXPECT_DOUBLE_EQ(lineValue("Or_offer"), 116);
    EXPECT_DOUBLE_EQ(headerValue("Bl_pay"), 139.2);
    // Nothing is in the file before the save.
    EXPECT_EQ(value("SELECT count(*) FROM Fborder").toInt(), 0);

    // The save: one entry, the counter, the stock of both items, the profit at cost 80.
    const double counter = value("SELECT LNo FROM Counters WHERE Counter_No = 1").toDouble();
    saveSale();
    EXPECT_EQ(value("SELECT count(*) FROM Fborder WHERE Or_BlSerNo = :s",
                    {{s("s"), current()}}).toInt(), 3);
    EXPECT_DOUBLE_EQ(value("SELECT LNo FROM Counters WHERE Counter_No = 1").toDouble(),
                     headerValue("Bl_num"));
    EXPECT_GT(headerValue("Bl_num"), counter);
    EXPECT_DOUBLE_EQ(stock(31), 48);
    EXPECT_DOUBLE_EQ(stock(30), 49);
    EXPECT_DOUBLE_EQ(headerValue("Bl_offer"), 20);   // the bread has no cost and counts not
    expectBooksAgree();
}

// A purchase takes the last purchase price, sets its items' cost, date and (when given) sale
// price; a purchase return is priced the same and changes no item.
TEST_F(PointOfSaleTest, PurchasesUpdateTheirItemsAndReturnsArePricedLikeThem)
{
    startSale(3, Supplier);
    // The cost is kept net of VAT: it is not divided again.
    Documents::AddPointOfSaleItem(*Documents::PointOfSaleItemByNumber(30));
    EXPECT_NEAR(lineValue("Or_prc"), 80, 1e-9);
    Documents::TypePointOfSalePrice(104.4, lineValue("Or_prc"));   // 90 net of VAT
    dm->fborder.edit();
    dm->fborder.field(s("Or_offer")).setValue(130);
    dm->fborder.post();
    Documents::AddPointOfSaleItem(*Documents::PointOfSaleItemByNumber(31));
    Documents::TypePointOfSalePrice(5.8, lineValue("Or_prc"));
    dm->fborder.edit();
    dm->fborder.field(s("Or_offer")).setValue(0);
    dm->fborder.post();
    saveSale();
    auto item = [this](double number, const char *column) {
        return value(QStringLiteral("SELECT %1 FROM Finmast WHERE M_NUM = :i")
                         .arg(QString::fromUtf8(column)).toUtf8().constData(),
                     {{s("i"), number}});
    };
    EXPECT_DOUBLE_EQ(item(30, "M_slpr1").toDouble(), 130);
    EXPECT_NEAR(item(30, "M_lprpr").toDouble(), 90, 1e-9);
    EXPECT_DOUBLE_EQ(item(31, "M_slpr1").toDouble(), 11.6);   // no sale price given: kept
    EXPECT_NEAR(item(31, "M_lprpr").toDouble(), 5, 1e-9);
    EXPECT_EQ(item(31, "M_lprdt").toString().left(10), s("2026-03-01"));
    EXPECT_DOUBLE_EQ(stock(30), 51);

    startSale(4, Supplier);
    Documents::AddPointOfSaleItem(*Documents::PointOfSaleItemByNumber(30));
    EXPECT_NEAR(lineValue("Or_prc"), 90, 1e-9);
    saveSale();
    EXPECT_NEAR(item(30, "M_lprpr").toDouble(), 90, 1e-9);
    EXPECT_DOUBLE_EQ(item(30, "M_slpr1").toDouble(), 130);
    EXPECT_DOUBLE_EQ(stock(30), 50);
    expectBooksAgree();
}

// Closing: a new bill without lines is discarded with its message; a saved one is never deleted,
// even with nothing to pay; a bill with changes is saved.
TEST_F(PointOfSaleTest, ClosingNeverDeletesASavedDocument)
{
    Core::TAcntKaed kaed;
    startSale(1);
    Documents::BillCloseResult closed = Documents::ClosePointOfSale(kaed);
    EXPECT_EQ(closed.outcome, Documents::BillCloseResult::Discarded);
    EXPECT_EQ(closed.message, s("بيانات الفاتورة غير كاملة") + QLatin1Char('\n') + s("تم إلغائها"));
    EXPECT_EQ(count("Fbills"), 0);

    // A saved sale whose lines are all deleted while editing: nothing to pay, yet it stays as
    // it was saved.
    startSale(1);
    ASSERT_TRUE(Documents::ScanPointOfSaleCode(s("6281000000017")));
    saveSale();
    const qint64 saved = current();
    dm->BrowseMode = false;
    dm->fborder.deleteRecord();
    Documents::ApplyBillTotals();
    EXPECT_DOUBLE_EQ(headerValue("Bl_pay"), 0);
    closed = Documents::ClosePointOfSale(kaed);
    EXPECT_EQ(closed.outcome, Documents::BillCloseResult::Kept);
    EXPECT_TRUE(closed.message.isEmpty());
    EXPECT_DOUBLE_EQ(value("SELECT Bl_pay FROM Fbills WHERE Bl_SerNo = :s",
                           {{s("s"), saved}}).toDouble(), 116);
    EXPECT_EQ(value("SELECT count(*) FROM Fborder WHERE Or_BlSerNo = :s",
                    {{s("s"), saved}}).toInt(), 1);

    // A sale with changes is saved on closing; the empty line waiting for a scan is dropped.
    startSale(1);
    ASSERT_TRUE(Documents::ScanPointOfSaleCode(s("6281000000017")));
    dm->fborder.append();
    closed = Documents::ClosePointOfSale(kaed);
    EXPECT_EQ(closed.outcome, Documents::BillCloseResult::Saved);
    EXPECT_EQ(value("SELECT count(*) FROM Fbills WHERE Bl_type = 1").toInt(), 2);
    EXPECT_EQ(value("SELECT count(*) FROM Fborder WHERE Or_BlSerNo = :s",
                    {{s("s"), current()}}).toInt(), 1);
    expectBooksAgree();
}

// Deleting at the till: a sale never saved, with or without a line, is given up and nothing
// saved goes; a saved sale goes alone with its lines, entry and stock; a clerk who is not an
// administrator is refused in the routine itself, whatever the window's button showed.
TEST_F(PointOfSaleTest, DeletingTakesOnlyTheSaleShown)
{
    startSale(1);
    ASSERT_TRUE(Documents::ScanPointOfSaleCode(s("6281000000017")));
    saveSale();
    const qint64 first = current();
    startSale(1);
    ASSERT_TRUE(Documents::ScanPointOfSaleCode(s("6281000000024")));
    saveSale();
    const qint64 second = current();
    const TestSupport::StoredBooks books = TestSupport::storedBooks(db());

    for (const bool withLine : {false, true}) {
        SCOPED_TRACE(withLine ? "a new sale with a line" : "a new sale without lines");
        startSale(1);
        if (withLine) {
            ASSERT_TRUE(Documents::ScanPointOfSaleCode(s("6281000000017")));
        }
        Documents::ErasePointOfSale();
        TestSupport::expectBooksUnchanged(books, db());
        EXPECT_FALSE(Core::HasDocumentEdits());
        EXPECT_TRUE(dm->BrowseMode);
        EXPECT_FALSE(dm->NewRecordMode);
    }

    addUser("7", {{1, Right::All}});
    logInAs("7");
    ASSERT_TRUE(dm->fbills.locate(s("Bl_SerNo"), first));
    EXPECT_EQ(refusal([] { Documents::ErasePointOfSale(); }), noRightsMessage());
    TestSupport::expectBooksUnchanged(books, db());

    logInAs("1");
    ASSERT_TRUE(dm->fbills.locate(s("Bl_SerNo"), first));
    Documents::ErasePointOfSale();
    EXPECT_EQ(value("SELECT group_concat(Bl_SerNo) FROM Fbills").toLongLong(), second);
    EXPECT_EQ(value("SELECT count(*) FROM Fborder WHERE Or_BlSerNo = :s", {{s("s"), first}})
                  .toInt(), 0);
    EXPECT_EQ(value("SELECT count(*) FROM AcDaly WHERE Dl_BlSerNo = :s", {{s("s"), first}})
                  .toInt(), 0);
    EXPECT_EQ(value("SELECT count(*) FROM AcDaly WHERE Dl_BlSerNo = :s", {{s("s"), second}})
                  .toInt(), 1);
    EXPECT_DOUBLE_EQ(stock(30), 50);
    EXPECT_DOUBLE_EQ(stock(31), 49);
    expectBooksAgree();
}

// The item groups and a group's items by a part of their names.
TEST_F(PointOfSaleTest, GroupItemsAreFoundByPartOfTheirName)
{
    db().execute(s("INSERT INTO Finmast (M_NUM, M_name, M_type, M_FLW, M_ShowInMenu, M_slpr1) "
                   "VALUES (100, 'مخبوزات', 0, 0, 1, 0), (101, 'خبز بر', 0, 100, 0, 2), "
                   "(102, 'كعك', 0, 100, 0, 3), (103, 'برغل', 0, 100, 0, 4)"));
    const QList<Documents::PointOfSaleGroupItem> groups = Documents::PointOfSaleGroups();
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups.first().name, s("مخبوزات"));
    EXPECT_EQ(Documents::PointOfSaleGroupItems(100).size(), 3);
    const QList<Documents::PointOfSaleGroupItem> found =
        Documents::PointOfSaleGroupItems(100, s("بر"));
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found.at(0).number, 101);
    EXPECT_EQ(found.at(1).number, 103);
}

// A shelf price includes VAT and is what the customer pays: every price from 0.01 to 20.00 at
// 16 %, sold alone, asks that price, with VAT taken from the total or not, its net and VAT
// adding up to it in local currency too. Saved, the entry books it (the customer's debit, the
// sales and VAT credits) to the last unit.
TEST_F(PointOfSaleTest, AShelfPriceWithVatIsWhatTheCustomerPays)
{
    db().execute(s("UPDATE Finmast SET M_SALEAC = :a WHERE M_NUM = 31"), {{s("a"), ItemSales}});
    for (const bool fromTotal : {false, true}) {
        dm->VatFromTot = fromTotal;
        startSale(1);
        Documents::AddPointOfSaleItem(*Documents::PointOfSaleItemByNumber(31));
        for (int cents = 1; cents <= 2000; ++cents) {
            const double shelf = cents / 100.0;
            Documents::TypePointOfSalePrice(shelf, lineValue("Or_prc"));
            if (std::abs(headerValue("Bl_pay") - shelf) > 1e-9
                || std::abs(headerValue("Bl_pay2") - shelf) > 1e-9
                || std::abs(headerValue("Bl_ntotal2") + headerValue("Bl_vatam2") - shelf) > 1e-9)
                ADD_FAILURE() << shelf << (fromTotal ? " with VAT from the total" : "")
                              << ": pays " << headerValue("Bl_pay") << ", net "
                              << headerValue("Bl_ntotal2") << ", VAT " << headerValue("Bl_vatam2");
        }
        dm->fborder.cancel();
        dm->fbills.cancel();
        for (const double shelf : {2.50, 0.04, 19.99}) {
            SCOPED_TRACE(std::to_string(shelf) + (fromTotal ? " total" : ""));
            db().execute(s("UPDATE Finmast SET M_slpr1 = :p WHERE M_NUM = 31"),
                         {{s("p"), shelf}});
            startSale(1);
            ASSERT_TRUE(Documents::ScanPointOfSaleCode(s("6281000000024")));
            saveSale();
            const qint64 serial = current();
            const double net = headerValue("Bl_ntotal2");
            EXPECT_DOUBLE_EQ(headerValue("Bl_pay"), shelf);
            expectLines(serial, {{Customer, 1, shelf}, {Vat, 2, headerValue("Bl_vatam2")},
                                 {ItemSales, 2, net}});
            EXPECT_NEAR(net + headerValue("Bl_vatam2"), shelf, 1e-9);
        }
    }
    expectBooksAgree();
}

// The lines show their totals net of VAT in the amount decimals, and the gross is their totals
// in full: three shelf prices of 2.50 show 2.16 each, and the gross is 6.47 (3 x 2.155172...
// rounded, not 6.48, the sum of the lines as shown), VAT 1.03 and 7.50 to pay. The entry credits
// the item's sales account with what the lines show and debits the discount account with the
// cent the lines show more than the net; an item without its own account leaves the net whole
// to the fixed sales account.
TEST_F(PointOfSaleTest, TheGrossIsTheLinesTotalsInFull)
{
    for (const bool ownAccount : {true, false}) {
        db().execute(s("UPDATE Finmast SET M_slpr1 = 2.5, M_SALEAC = :a WHERE M_NUM = 31"),
                     {{s("a"), ownAccount ? QVariant(ItemSales) : QVariant()}});
        for (const bool fromTotal : {false, true}) {
            SCOPED_TRACE(std::string(fromTotal ? "VAT from the total" : "VAT in the lines")
                         + (ownAccount ? ", the item's own account" : ""));
            dm->VatFromTot = fromTotal;
            startSale(1);
            for (int i = 0; i < 3; ++i)
                ASSERT_TRUE(Documents::ScanPointOfSaleCode(s("6281000000024")));
            for (int row = 0; row < 3; ++row) {
                const int column = dm->fborder.field(s("Or_total2")).index();
                EXPECT_DOUBLE_EQ(dm->fborder.valueAt(row, column).toDouble(), 2.16);
            }
            EXPECT_DOUBLE_EQ(headerValue("Bl_total"), 6.47);
            EXPECT_DOUBLE_EQ(headerValue("Bl_vatam"), 1.03);
            EXPECT_DOUBLE_EQ(headerValue("Bl_pay"), 7.50);
            saveSale();
            if (ownAccount)
                expectLines(current(), {{Customer, 1, 7.50}, {Vat, 2, 1.03}, {ItemSales, 2, 6.48},
                                        {Discount, 1, 0.01}});
            else
                expectLines(current(), {{Customer, 1, 7.50}, {Vat, 2, 1.03}, {Sales, 2, 6.47}});
        }
    }
    expectBooksAgree();
}
