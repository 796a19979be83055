#include "documents/billlines.h"
#include "tests/core/postingfixture.h"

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

TEST_F(BillLinesTest, AnUnknownItemIsRefusedAndItsLineDropped)
{
    dm->fborder.append();
    dm->fborder.field(s("Or_InvNum")).setValue(999);
    const Documents::BillLineExit exit = m_lines->leave(s("Or_InvNum"));
    EXPECT_FALSE(exit.allowed);
    EXPECT_EQ(messagesShown(), s("رقم الصنف غير موجود"));
    EXPECT_FALSE(dm->fborder.isEditing());
    EXPECT_EQ(dm->fborder.recordCount(), 0);
    dm->fborder.append();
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
