#include "restaurantfixture.h"

#include "documents/billsave.h"
#include "documents/billtotals.h"
#include "documents/dispatchsave.h"

#include <memory>

// Each transition of a table's state, and a table left occupied while open orders remain.
TEST_F(RestaurantTest, TableStatesFollowTheOrdersAndBillsOfTheTable)
{
    // Table 2 of hall 3 merged with table 4; table 2 of hall 7 merged with "4" too.
    db().execute(s("UPDATE HalesTables SET Flag = 3, Name = '4' WHERE TNum = 2 AND HNum IN (3, 7)"));
    const qint64 first = saveOrder(3, 4, {{7, 2, 5}});
    EXPECT_EQ(tableState(3, 4), Documents::TableOccupied);
    EXPECT_EQ(tableState(1, 4), Documents::TableFree);   // halls go by number, not by position
    const qint64 second = saveOrder(3, 4, {{8, 1, 4}});

    // Erasing one of two open orders leaves the table occupied; erasing the last frees it.
    ASSERT_TRUE(dm->fbills.locate(s("Bl_SerNo"), second));
    Documents::EraseRestaurantDocument();
    EXPECT_FALSE(stored(second, "Bl_type").isValid());
    EXPECT_EQ(tableState(3, 4), Documents::TableOccupied);
    const qint64 third = saveOrder(3, 4, {{9, 1, 2}});

    // The bill pulls both open orders and frees the table with the tables merged with it.
    startBill(3, 4);
    saveRestaurant();
    EXPECT_EQ(tableState(3, 4), Documents::TableFree);
    EXPECT_EQ(tableState(3, 2), Documents::TableFree);     // merged with it in the same hall
    EXPECT_EQ(tableState(7, 2), Documents::TableMerged);   // another hall's "4" stays
    EXPECT_EQ(value("SELECT Name FROM HalesTables WHERE HNum = 3 AND TNum = 2").toString(),
              QString());
    const qint64 saved = current();
    EXPECT_EQ(stored(first, "BL_bill").toLongLong(), saved);
    EXPECT_EQ(stored(third, "BL_bill").toLongLong(), saved);

    // Erasing the consumed order is refused with the bill's number.
    ASSERT_TRUE(dm->fbills.locate(s("Bl_SerNo"), first));
    try {
        Documents::EraseRestaurantDocument();
        ADD_FAILURE() << "a consumed order was erased";
    } catch (const Platform::RuleError &error) {
        EXPECT_EQ(error.userMessage(),
                  s("صدرت على الطلبية فاتورة رقم ")
                      + QString::number(stored(saved, "Bl_num").toDouble(), 'f', 0));
    }
    EXPECT_TRUE(stored(first, "Bl_type").isValid());

    // Erasing the bill reopens its orders, takes its entry and occupies the table again.
    ASSERT_TRUE(dm->fbills.locate(s("Bl_SerNo"), saved));
    Documents::EraseRestaurantDocument();
    EXPECT_EQ(stored(first, "BL_bill").toDouble(), 0);
    EXPECT_EQ(stored(third, "BL_bill").toDouble(), 0);
    EXPECT_EQ(tableState(3, 4), Documents::TableOccupied);
    EXPECT_EQ(value("SELECT count(*) FROM AcDaly WHERE Dl_BlSerNo = :s", {{s("s"), saved}}).toInt(),
              0);

    // A bill saved while an order of the table is still open leaves the table occupied.
    startBill(3, 4);
    saveRestaurant();
    EXPECT_EQ(tableState(3, 4), Documents::TableFree);
    saveOrder(3, 4, {{7, 1, 5}});
    startRestaurant(1, 3, 4);
    typeLine({9, 1, 2});
    saveRestaurant();
    EXPECT_EQ(tableState(3, 4), Documents::TableOccupied);
    expectBooksAgree();
}

// What entering a table number says, for bills and orders.
TEST_F(RestaurantTest, EnteringATableChecksItsState)
{
    db().execute(s("UPDATE HalesTables SET Flag = 1, Name = 'أحمد' WHERE HNum = 3 AND TNum = 1"));
    db().execute(s("UPDATE HalesTables SET Flag = 3, Name = '5' WHERE HNum = 3 AND TNum = 2"));
    db().execute(s("UPDATE HalesTables SET Flag = 3, Name = '5' WHERE HNum = 7 AND TNum = 4"));
    db().execute(s("UPDATE HalesTables SET Flag = 2 WHERE HNum = 3 AND TNum = 3"));
    const struct
    {
        int type;
        int table;
        bool accepted;
        const char *message;
        bool pull;
    } cases[] = {
        {20, 9, true, "خطأ: رقم الطاولة غير موجود في الصالة", false},
        {20, 2, false, "خطأ: الطاولة مدموجة سجل على الطاولة المدموجة معها\n5", false},
        {20, 1, true, "الطاولة محجوزة\nأحمد", false},
        {1, 1, true, nullptr, false},
        {1, 3, true, "", true},
        {20, 3, true, "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        startRestaurant(c.type, 3, c.table);
        const Documents::TableEntry entry = Documents::EnterTable(c.table);
        EXPECT_EQ(entry.accepted, c.accepted);
        EXPECT_EQ(entry.message, c.message ? s(c.message) : Documents::FreeTableMessage());
        EXPECT_EQ(entry.pullOrders, c.pull);
        Core::DropDocumentEdits();
    }
    // An order notes the tables of every hall merged with its table.
    startRestaurant(20, 3, 5);
    Documents::EnterTable(5);
    EXPECT_EQ(dm->fbills.field(s("Bl_note")).asString(), s("مدموج معها 2,4,"));
    Core::DropDocumentEdits();
}

// Two open orders of the table, item 7 for 2 and for 1: one bill line of 3 at the earlier
// order's price. A sales dispatch of the same table numbered like an order, an order of
// another hall with the same table number and an order billed already are not pulled.
TEST_F(RestaurantTest, TheBillPullsOnlyTheOpenOrdersOfItsHallAndTable)
{
    const qint64 first = saveOrder(3, 3, {{7, 2, 6}, {9, 1, 2}});
    const qint64 second = saveOrder(3, 3, {{7, 1, 5}});
    const qint64 otherHall = saveOrder(1, 3, {{7, 4, 6}});
    // A sales dispatch (class 0) on the same hall and table with the first order's number.
    startDocument(20, Customer);
    setColumn("Bl_num", stored(first, "Bl_num"));
    setColumn("Bl_HaleNo", 3);
    setColumn("Bl_TableeNo", 3);
    dm->fbills.post();
    addLine(1, 10, 2, 7);
    Documents::SaveDispatch(*std::make_unique<Core::TAcntKaed>(), 0, m_picks);
    const qint64 dispatch = current();
    const double stockBefore = stock(7);

    startBill(3, 3);
    Platform::Dataset &lines = dm->fborder;
    ASSERT_EQ(lines.recordCount(), 2);
    lines.first();
    EXPECT_EQ(lines.field(s("Or_InvNum")).asFloat(), 7);
    EXPECT_DOUBLE_EQ(lines.field(s("Or_qnt")).asFloat(), 3);
    EXPECT_DOUBLE_EQ(lines.field(s("Or_prc")).asFloat(), 6);
    EXPECT_DOUBLE_EQ(lines.field(s("Or_total")).asFloat(), 18);
    EXPECT_EQ(lines.field(s("Or_Flag")).asInt(), 0);
    EXPECT_EQ(dm->fbills.field(s("Bl_order")).asLongLong(), first);
    EXPECT_EQ(dm->fbills.field(s("Bl_AcNext")).asFloat(), 1);
    EXPECT_EQ(dm->fbills.field(s("Bl_note")).asString(),
              s("طلبية ") + QString::number(stored(first, "Bl_num").toDouble()) + QLatin1Char('\n')
                  + s("طلبية ") + QString::number(stored(second, "Bl_num").toDouble()));
    // A line added directly moves the stock.
    typeLine({8, 1, 3});
    EXPECT_EQ(lines.field(s("Or_Flag")).asInt(), 2);

    // Left unsaved, the bill leaves its orders open and nothing of itself.
    const int bills = value("SELECT count(*) FROM Fbills WHERE Bl_type = 1").toInt();
    Core::DropDocumentEdits();
    EXPECT_EQ(value("SELECT count(*) FROM Fbills WHERE Bl_type = 1").toInt(), bills);
    EXPECT_EQ(stored(first, "BL_bill").toDouble(), 0);

    startBill(3, 3);
    typeLine({8, 1, 3});
    saveRestaurant();
    const qint64 bill = current();
    EXPECT_EQ(stored(bill, "Bl_Class").toInt(), 3);
    EXPECT_EQ(stored(bill, "Bl_order").toLongLong(), first);
    for (qint64 order : {first, second}) {
        EXPECT_EQ(stored(order, "BL_bill").toLongLong(), bill);
        EXPECT_EQ(value("SELECT count(*) FROM Fborder WHERE Or_BlSerNo = :o AND "
                        "ifnull(Or_bill, 0) <> :b", {{s("o"), order}, {s("b"), bill}}).toInt(), 0);
    }
    for (qint64 untouched : {otherHall, dispatch})
        EXPECT_EQ(stored(untouched, "BL_bill").toDouble(), 0);
    // The pulled lines moved nothing: only the orders and the dispatch did.
    EXPECT_DOUBLE_EQ(stock(7), stockBefore);
    EXPECT_DOUBLE_EQ(stock(8), 49);
    expectBooksAgree();

    // A bill that has lines pulls nothing more.
    saveOrder(3, 3, {{7, 1, 6}});
    ASSERT_TRUE(dm->fbills.locate(s("Bl_SerNo"), bill));
    dm->BrowseMode = false;
    EXPECT_EQ(Documents::PullTableOrders(m_picks), 0);
    Core::DropDocumentEdits();
}

// An order posts no entry, even when sales dispatches are posted.
TEST_F(RestaurantTest, AnOrderPostsNoEntry)
{
    db().execute(s("UPDATE Counters SET Accnt = 1 WHERE Counter_No = 20"));
    for (bool retail : {false, true}) {
        SCOPED_TRACE(retail);
        dm->PostDispatchRetail = retail;
        const qint64 order = saveOrder(3, 1, {{7, 1, 6}});
        EXPECT_EQ(value("SELECT count(*) FROM AcDaly WHERE Dl_BlSerNo = :s", {{s("s"), order}})
                      .toInt(), 0);
        EXPECT_EQ(stored(order, "Bl_rcrd").toDouble(), 0);
    }
    dm->PostDispatchRetail = false;
    expectBooksAgree();
}

// The minimum charge, the discount of a bill whose prices include VAT, and no lines at all.
TEST_F(RestaurantTest, TotalsWithMinimumChargeDiscountServiceAndVat)
{
    struct Case
    {
        const char *name;
        std::vector<OrderLine> lines;
        bool minimum;
        int adults, children;
        double discountPercent, service, vat;
        bool includesVat;
        double total, discount, net, serviceAmount, vatAmount, payable;
    } cases[] = {
        {"minimum charge", {{7, 2, 9}}, true, 2, 1, 0, 10, 16, false, 18, 0, 25, 2.5, 4.4, 31.9},
        {"minimum below the net", {{7, 3, 10}}, true, 1, 0, 0, 0, 0, false, 30, 0, 30, 0, 0, 30},
        {"discount with VAT in the prices", {{7, 1, 116}}, false, 0, 0, 10, 0, 16, true,
         100, 10, 90, 0, 14.4, 104.4},
        {"no lines", {}, false, 0, 0, 10, 10, 16, false, 0, 0, 0, 0, 0, 0},
    };
    dm->MinChargeAdult = 10;
    dm->MinChargeChild = 5;
    dm->VatFromTot = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dm->MinCharge = c.minimum;
        startRestaurant(1, 3, 1);
        setColumn("Bl_AdultNo", c.adults);
        setColumn("Bl_ChildNo", c.children);
        setColumn("Bl_redpc", c.discountPercent);
        setColumn("Bl_expnc1", c.service);
        setColumn("Bl_vatpc", c.vat);
        setColumn("Bl_IncVat", c.includesVat ? 1 : 0);
        // Amounts of an earlier computation never survive a bill without lines.
        if (c.lines.empty()) {
            setColumn("Bl_redam", 3);
            setColumn("Bl_pay", 7);
        }
        dm->fbills.post();
        for (const OrderLine &line : c.lines)
            typeLine(line);
        Documents::ApplyBillTotals();
        auto amount = [this](const char *column) {
            return dm->fbills.field(s(column)).asFloat();
        };
        EXPECT_DOUBLE_EQ(amount("Bl_total"), c.total);
        EXPECT_DOUBLE_EQ(amount("Bl_redam"), c.discount);
        EXPECT_DOUBLE_EQ(amount("Bl_ntotal"), c.net);
        EXPECT_DOUBLE_EQ(amount("Bl_expnc2"), c.serviceAmount);
        EXPECT_DOUBLE_EQ(amount("Bl_vatam"), c.vatAmount);
        EXPECT_DOUBLE_EQ(amount("Bl_pay"), c.payable);
        if (c.payable > 0) {
            saveRestaurant();
            EXPECT_DOUBLE_EQ(stored(current(), "Bl_pay2").toDouble(), c.payable);
        } else {
            Core::TAcntKaed kaed;
            try {
                Documents::SaveRestaurantDocument(kaed, m_picks);
                ADD_FAILURE() << "a bill of nothing was saved";
            } catch (const Platform::RuleError &error) {
                EXPECT_EQ(error.userMessage(), s("مبلغ الفاتورة غير صحيح"));
            }
            Core::DropDocumentEdits();
        }
    }
    dm->MinCharge = false;
    dm->VatFromTot = false;
    expectBooksAgree();
}

// Bills of many amounts with discount, service and VAT: each part is rounded on its own and the
// payable is their sum, so every entry balances to the last unit.
TEST_F(RestaurantTest, GeneratedBillsBalanceToTheLastUnit)
{
    dm->MinCharge = true;
    dm->MinChargeAdult = 7.35;
    dm->MinChargeChild = 3.1;
    for (int n = 0; n < 24; ++n) {
        SCOPED_TRACE(n);
        startRestaurant(1, 7, 1 + n % 5, n % 3 == 0 ? Cash : Customer);
        setColumn("Bl_redpc", (n * 7) % 13);
        setColumn("Bl_expnc1", (n * 5) % 12);
        setColumn("Bl_vatpc", n % 2 ? 16 : 17);
        setColumn("Bl_AdultNo", n % 4);
        setColumn("Bl_ChildNo", n % 3);
        dm->fbills.post();
        typeLine({7, double(1 + n % 3), 1.005 + n * 0.337});
        typeLine({9, 0.5 + n % 2, 2.19 + n * 0.113});
        saveRestaurant();
        const qint64 bill = current();
        const double parts = value("SELECT round(Bl_ntotal2 + Bl_expnc3 + Bl_vatam2, 2) - Bl_pay2 "
                                   "FROM Fbills WHERE Bl_SerNo = :s", {{s("s"), bill}}).toDouble();
        EXPECT_NEAR(parts, 0, 1e-9);
        EXPECT_EQ(value("SELECT count(*) FROM AcDaly WHERE Dl_BlSerNo = :s", {{s("s"), bill}})
                      .toInt(), 1);
    }
    dm->MinCharge = false;
    expectBooksAgree();
}

// Payment kinds fill the payment fields.
TEST_F(RestaurantTest, PaymentKindsFillThePaymentFields)
{
    addAccount(1501, "بطاقات");
    setFixed(10, 1501);
    startRestaurant(1, 3, 1);
    typeLine({7, 2, 10});
    Documents::ApplyBillTotals();
    auto field = [this](const char *column) { return dm->fbills.field(s(column)).value(); };
    Documents::SetRestaurantPayment(2);
    EXPECT_EQ(field("Bl_HPay").toInt(), 2);
    EXPECT_DOUBLE_EQ(field("Bl_CashAc").toDouble(), 1501);
    EXPECT_DOUBLE_EQ(field("Bl_CashAm").toDouble(), 20);
    Documents::SetRestaurantPayment(1);
    EXPECT_DOUBLE_EQ(field("Bl_CashAc").toDouble(), Cash);
    Documents::SetRestaurantPayment(0);
    EXPECT_EQ(field("Bl_HPay").toInt(), 0);
    EXPECT_TRUE(field("Bl_CashAc").isNull());
    EXPECT_TRUE(field("Bl_CashAm").isNull());
    saveRestaurant();
    expectBooksAgree();
}

// Deleting the orders of a period takes only those a saved bill consumed; the bill's pulled
// lines then move the stock, and a sales dispatch and an open order of the period stay.
TEST_F(RestaurantTest, DeletingThePeriodsOrdersKeepsOpenOrdersAndDispatches)
{
    const qint64 billed = saveOrder(3, 1, {{7, 2, 6}});
    startBill(3, 1);
    saveRestaurant();
    const qint64 bill = current();
    const qint64 open = saveOrder(3, 2, {{7, 1, 6}});
    startDocument(20, Customer);
    addLine(1, 10, 2, 7);
    Documents::SaveDispatch(*std::make_unique<Core::TAcntKaed>(), 0, m_picks);
    const qint64 dispatch = current();
    const double stockBefore = stock(7);

    EXPECT_EQ(Documents::DeleteRestaurantOrders(QDate(2026, 3, 1), QDate(2026, 3, 31)), 1);
    EXPECT_FALSE(stored(billed, "Bl_type").isValid());
    EXPECT_TRUE(stored(open, "Bl_type").isValid());
    EXPECT_TRUE(stored(dispatch, "Bl_type").isValid());
    EXPECT_EQ(value("SELECT group_concat(Or_InvNum || ':' || Or_qnt || ':' || Or_Flag) "
                    "FROM Fborder WHERE Or_BlSerNo = :b", {{s("b"), bill}}).toString(),
              s("7.0:2.0:2"));
    EXPECT_DOUBLE_EQ(stock(7), stockBefore);
    expectBooksAgree();
}

// The maintenance tools' re-save leaves a restaurant bill as the restaurant saved it: its
// class, minimum charge, card payment and entry.
TEST_F(RestaurantTest, ResavingARestaurantBillKeepsItOne)
{
    addAccount(1501, "بطاقات");
    setFixed(10, 1501);
    dm->MinCharge = true;
    dm->MinChargeAdult = 10;
    startRestaurant(1, 3, 1);
    setColumn("Bl_AdultNo", 3);
    setColumn("Bl_expnc1", 10);
    dm->fbills.post();
    typeLine({7, 1, 12});
    Documents::ApplyBillTotals();
    Documents::SetRestaurantPayment(2);
    saveRestaurant();
    const qint64 bill = current();
    const std::vector<Line> lines = entryLines(bill);
    EXPECT_DOUBLE_EQ(stored(bill, "Bl_pay").toDouble(), 33);
    dm->BrowseMode = true;
    EXPECT_EQ(Documents::ResaveBill(bill), std::nullopt);
    EXPECT_EQ(stored(bill, "Bl_Class").toInt(), 3);
    EXPECT_EQ(stored(bill, "Bl_HPay").toInt(), 2);
    EXPECT_DOUBLE_EQ(stored(bill, "Bl_pay").toDouble(), 33);
    expectLines(bill, lines);
    dm->MinCharge = false;
    expectBooksAgree();
}
