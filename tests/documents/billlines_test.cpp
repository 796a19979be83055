#include "documents/billlines.h"
#include "tests/core/postingfixture.h"

#include "core/documentedits.h"

#include <optional>

// The rules of leaving a column of a bill line, on a sales bill being typed.
class BillLinesTest : public PostingTest
{
protected:
    void SetUp() override
    {
        PostingTest::SetUp();
        m_lines.emplace(*dm);
        dm->CanEditPrices = true;
        startDocument(1, Customer);
        dm->BrowseMode = false;
    }

    // A new line of item 10 as typed so far: the item left, then `quantity` and `price`.
    void typeLine(double quantity, double price)
    {
        Platform::Dataset &line = dm->fborder;
        line.append();
        line.field(s("Or_InvNum")).setValue(10);
        m_lines->cellEntered();
        m_lines->leave(s("Or_InvNum"));
        line.field(s("Or_qnt")).setValue(quantity);
        line.field(s("Or_prc")).setValue(price);
    }

    double line(const char *column) { return dm->fborder.field(s(column)).asFloat(); }

    std::optional<Documents::BillLines> m_lines;
};

TEST_F(BillLinesTest, AQuantityGivesTheNetPriceAndTheTotal)
{
    typeLine(0, 0);
    m_lines->cellEntered();
    dm->fborder.field(s("Or_prc")).setValue(12.5);
    dm->fborder.field(s("Or_descnt")).setValue(10);
    dm->fborder.field(s("Or_qnt")).setValue(3);
    const Documents::BillLineExit exit = m_lines->leave(s("Or_qnt"));
    EXPECT_TRUE(exit.allowed);
    EXPECT_TRUE(exit.totals);
    EXPECT_DOUBLE_EQ(line("Or_prc2"), 11.25);
    EXPECT_DOUBLE_EQ(line("Or_total"), 33.75);
}

TEST_F(BillLinesTest, AnEmptyQuantityIsRefusedAndAQuantityAboveTheBalanceWarned)
{
    typeLine(0, 10);
    Documents::BillLineExit exit = m_lines->leave(s("Or_qnt"));
    EXPECT_FALSE(exit.allowed);
    EXPECT_EQ(exit.focusField, s("Or_InvNum"));
    EXPECT_EQ(messagesShown(), s("يجب تسجيل الكمية"));
    m_messages.clear();
    dm->fborder.field(s("Or_qnt")).setValue(25);   // 20 in stock
    exit = m_lines->leave(s("Or_qnt"));
    EXPECT_TRUE(exit.allowed);
    EXPECT_EQ(messagesShown(), s("الكمية أكبر من الرصيد"));
    EXPECT_DOUBLE_EQ(line("Or_qnt"), 25);
}

// The refused new line goes and an empty one takes its place, waiting for the next number.
TEST_F(BillLinesTest, AnUnknownItemIsRefusedAndItsLineStartedAgain)
{
    dm->fborder.append();
    dm->fborder.field(s("Or_InvNum")).setValue(999);
    const Documents::BillLineExit exit = m_lines->leave(s("Or_InvNum"));
    EXPECT_FALSE(exit.allowed);
    EXPECT_EQ(messagesShown(), s("رقم الصنف غير موجود"));
    EXPECT_EQ(dm->fborder.state(), Platform::DatasetState::Insert);
    EXPECT_EQ(dm->fborder.recordCount(), 1);
    EXPECT_TRUE(dm->fborder.field(s("Or_InvNum")).isNull());
    EXPECT_TRUE(m_lines->leave(s("Or_InvNum")).searchItem);
}

// A price typed with VAT is kept net of it (the type not taking VAT from the total).
TEST_F(BillLinesTest, APriceTypedWithVatIsKeptNetOfIt)
{
    const struct { double vat; double typed; } cases[] = {{16, 116}, {5, 105}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.vat);
        setColumn("Bl_IncVat", 1);
        setColumn("Bl_vatpc", c.vat);
        typeLine(1, 0);
        m_lines->cellEntered();
        dm->fborder.field(s("Or_prc")).setValue(c.typed);
        m_lines->leave(s("Or_prc"));
        EXPECT_NEAR(line("Or_prc"), 100, 1e-9);
        dm->fborder.cancel();
    }
}

TEST_F(BillLinesTest, APriceTheUserMayNotChangeSnapsBack)
{
    dm->CanEditPrices = false;
    typeLine(1, 0);
    dm->fborder.field(s("Or_prc")).setValue(7);
    m_lines->cellEntered();
    dm->fborder.field(s("Or_prc")).setValue(3);
    m_lines->leave(s("Or_prc"));
    EXPECT_DOUBLE_EQ(line("Or_prc"), 7);
}

TEST_F(BillLinesTest, ASaleBelowTheLastPurchasePriceIsWarned)
{
    db().execute(s("UPDATE Finmast SET M_lprpr = 9 WHERE M_NUM = 10"));
    typeLine(1, 0);
    m_lines->cellEntered();
    m_messages.clear();
    dm->fborder.field(s("Or_prc")).setValue(8);
    EXPECT_TRUE(m_lines->leave(s("Or_prc")).allowed);
    EXPECT_EQ(messagesShown(), s("سعر البيع أقل من سعر الشراء"));
}

TEST_F(BillLinesTest, AnItemWhosePriceFollowsTheTotalTakesIt)
{
    db().execute(s("UPDATE Finmast SET M_PrcEqTotOnQnt = 1 WHERE M_NUM = 10"));
    typeLine(4, 2);
    m_lines->cellEntered();
    dm->fborder.field(s("Or_total")).setValue(10);
    m_lines->leave(s("Or_total"));
    EXPECT_DOUBLE_EQ(line("Or_prc"), 2.5);
    EXPECT_DOUBLE_EQ(line("Or_prc2"), 2.5);
}

// An item sold by value: the quantity follows the total at the net price, then the
// evaporation percent of the customer's price list comes off the total; posted, the line
// keeps them.
TEST_F(BillLinesTest, AnItemSoldByValueTakesItsQuantityFromTheTotal)
{
    db().execute(s("UPDATE Finmast SET M_QntEqTotOnPrc = 1 WHERE M_NUM = 10"));
    const struct { double offer; double quantity; double total; } cases[] = {
        {0, 20, 50}, {4, 20, 48}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.offer);
        typeLine(0, 2.5);
        dm->fborder.field(s("Or_order")).setValue(1);
        dm->fborder.field(s("Or_offer")).setValue(c.offer);
        m_lines->cellEntered();
        dm->fborder.field(s("Or_total")).setValue(50);
        m_lines->leave(s("Or_total"));
        EXPECT_DOUBLE_EQ(line("Or_qnt"), c.quantity);
        EXPECT_DOUBLE_EQ(line("Or_total"), c.total);
        m_lines->cellEntered();
        dm->fborder.post();
        EXPECT_DOUBLE_EQ(line("Or_qnt"), c.quantity);
        EXPECT_DOUBLE_EQ(line("Or_total"), c.total);
    }
}

// At a net price of 0 no quantity is made from a total.
TEST_F(BillLinesTest, NoQuantityComesFromATotalAtANetPriceOfZero)
{
    db().execute(s("UPDATE Finmast SET M_QntEqTotOnPrc = 1 WHERE M_NUM = 10"));
    typeLine(3, 0);
    m_lines->cellEntered();
    dm->fborder.field(s("Or_total")).setValue(50);
    m_lines->leave(s("Or_total"));
    EXPECT_DOUBLE_EQ(line("Or_qnt"), 3);
}

// The dispatch window's rules of the same grid, on a sales dispatch being typed.
// On a type whose lines go out a typed expiry date must be one the item holds; lines coming in
// take any date (it becomes the item's on saving).
TEST_F(BillLinesTest, AnOutgoingLinesExpiryDateMustBeOneTheItemHolds)
{
    db().execute(s("INSERT INTO INVExpDate (INV_NUM, ExpDate) VALUES (10, :d)"),
                 {{s("d"), QDate(2027, 1, 31)}});
    typeLine(1, 5);
    const struct
    {
        int countersFlag;
        QDate date;
        bool allowed;
    } cases[] = {{2, QDate(2027, 2, 1), false},
                 {2, QDate(2027, 1, 31), true},
                 {1, QDate(2027, 2, 1), true}};
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.countersFlag);
        SCOPED_TRACE(entry.date.toString(Qt::ISODate).toStdString());
        m_messages.clear();
        dm->CountersFlag = entry.countersFlag;
        dm->fborder.field(s("Or_ExpDate")).setValue(entry.date);
        const Documents::BillLineExit exit = m_lines->leave(s("Or_ExpDate"));
        EXPECT_EQ(exit.allowed, entry.allowed);
        EXPECT_EQ(exit.focusField, entry.allowed ? QString() : s("Or_ExpDate"));
        EXPECT_EQ(messagesShown(), entry.allowed ? QString() : s("تاريخ الصلاحية غير صحيح"));
    }
}

class DispatchLinesTest : public BillLinesTest
{
protected:
    void SetUp() override
    {
        BillLinesTest::SetUp();
        Core::DropDocumentEdits();
        m_lines.emplace(*dm, true);
        startDocument(20, Customer);
        dm->BrowseMode = false;
        dm->CountersFlag = 2;
    }
};

TEST_F(DispatchLinesTest, AnUnknownItemIsNamedAsTheDispatchWindowNamesIt)
{
    dm->fborder.append();
    dm->fborder.field(s("Or_InvNum")).setValue(999);
    EXPECT_FALSE(m_lines->leave(s("Or_InvNum")).allowed);
    EXPECT_EQ(messagesShown(), s("رقم الصنف غيرمسجل"));
}

// A retyped price gives the net price (less the price list's amount for Or_order 1, else the
// percent) and the total; without the price right it is kept all the same.
TEST_F(DispatchLinesTest, ARetypedPriceGivesTheNetPriceAndTheTotal)
{
    dm->CanEditPrices = false;
    const struct { int order; double discount; double net; double total; } cases[] = {
        {0, 10, 18, 54}, {1, 2.5, 17.5, 52.5}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.order);
        typeLine(3, 0);
        m_lines->cellEntered();
        dm->fborder.field(s("Or_order")).setValue(c.order);
        dm->fborder.field(s("Or_descnt")).setValue(c.discount);
        dm->fborder.field(s("Or_prc")).setValue(20);
        EXPECT_TRUE(m_lines->leave(s("Or_prc")).totals);
        EXPECT_DOUBLE_EQ(line("Or_prc"), 20);
        EXPECT_DOUBLE_EQ(line("Or_prc2"), c.net);
        EXPECT_DOUBLE_EQ(line("Or_total"), c.total);
        dm->fborder.post();
    }
}

// With sub-stores: a typed store must hold the item; on an outgoing type a typed expiry date
// must be one of the item's.
TEST_F(DispatchLinesTest, AStoreAndAnExpiryDateMustBeTheItems)
{
    dm->UseSubStores = true;
    db().execute(s("INSERT INTO INVMAST (INV_NO, INV_NUM, INV_BBAL, INV_LBAL) VALUES (1, 10, 20, 20)"));
    db().execute(s("INSERT INTO INVExpDate (INV_NUM, ExpDate) VALUES (10, :d)"),
                 {{s("d"), QDate(2027, 1, 31)}});
    typeLine(1, 5);
    EXPECT_EQ(dm->fborder.field(s("Or_InvNo")).asInt(), 1);
    dm->fborder.field(s("Or_InvNo")).setValue(2);
    Documents::BillLineExit exit = m_lines->leave(s("Or_InvNo"));
    EXPECT_FALSE(exit.allowed);
    EXPECT_EQ(exit.focusField, s("Or_InvNo"));
    EXPECT_EQ(messagesShown(), s("رقم المخزن الفرعي غير صحيح"));
    dm->fborder.field(s("Or_InvNo")).setValue(1);
    EXPECT_TRUE(m_lines->leave(s("Or_InvNo")).allowed);
    m_messages.clear();
    dm->fborder.field(s("Or_ExpDate")).setValue(QDate(2027, 2, 1));
    exit = m_lines->leave(s("Or_ExpDate"));
    EXPECT_FALSE(exit.allowed);
    EXPECT_EQ(messagesShown(), s("تاريخ الصلاحية غير صحيح"));
    dm->fborder.field(s("Or_ExpDate")).setValue(QDate(2027, 1, 31));
    EXPECT_TRUE(m_lines->leave(s("Or_ExpDate")).allowed);
}
