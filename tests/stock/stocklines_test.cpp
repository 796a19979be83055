/*
 * Checks what Stock::StockLines does when the user leaves a column of a document line: which other
 * columns it works out, which message it shows and whether the user may move on. One loop runs a
 * table of cases in a fixed order: enter the line, call cellEntered(), type over it, call leave()
 * and compare. After each case the loop removes the lines and store rows and resets the switches,
 * so that cases do not affect each other. The net price formula has a test of its own.
 */
#include "stock/stocklines.h"
#include "core/substores.h"
#include "tests/core/postingfixture.h"

#include <functional>

// The line rules of the stock documents, one case per rule: a stock-out document is being
// typed with one line of item 10 (last bought at 30), the remembered values are taken, the
// case types over the line and leaves a column.
class StockLinesTest : public PostingTest
{
protected:
    void SetUp() override
    {
        PostingTest::SetUp();
        // The limit for the low price warning: a typed price of 20 falls below it, while the usual
        // 50 does not.
        db().execute(s("UPDATE Finmast SET M_lprpr = 30 WHERE M_NUM = 10"));
        // Two items that treat a typed total differently. For item 30 it sets the price (100 / 4 =
        // 25), for item 40 the quantity (90 / 45 = 2).
        db().execute(s("INSERT INTO Finmast (M_NUM, M_name, M_type, M_BBAL, M_LBAL, "
                       "M_PrcEqTotOnQnt, M_QntEqTotOnPrc) VALUES (30, 'بالإجمالي', 0, 0, 0, 1, 0), "
                       "(40, 'بالقيمة', 0, 0, 0, 0, 1)"));
        dm->BrowseMode = false;
        dm->CanEditPrices = true;
        dm->PriceDecimals = 2;
        startDocument(42, 0);
    }

    void line(double item, double quantity, double price, double percent = 0)
    {
        Platform::Dataset &lines = dm->fborder;
        lines.append();
        lines.field(s("Or_InvNum")).setValue(item);
        lines.field(s("Or_qnt")).setValue(quantity);
        lines.field(s("Or_prc")).setValue(price);
        lines.field(s("Or_descnt")).setValue(percent);
        lines.post();
    }

    // There is no post() here: the row stays in edit, as it is when a user leaves a cell, and
    // leave() has to work on the unposted value.
    void type(const char *field, const QVariant &value)
    {
        Platform::Dataset &lines = dm->fborder;
        lines.edit();
        lines.field(s(field)).setValue(value);
    }

    double field(const char *name) { return dm->fborder.field(s(name)).asFloat(); }
};

TEST_F(StockLinesTest, RulesOfLeavingACell)
{
    struct Case
    {
        const char *name;
        std::function<void()> setUp;   // the line as entered
        std::function<void()> typing;  // what the user types before leaving
        const char *left;
        // Run after leave(), on the same line, to compare the columns it set or restored.
        std::function<void()> check;
        const char *message;           // shown, or nothing
        // False when the user is held in the cell. A warning alone, such as a low price or too
        // large a quantity, shows its message and still leaves this true.
        bool allowed;
    };
    // The case below keeps only a pointer into these bytes, so they must live until the loop has
    // ended.
    const QByteArray noStores = Core::ItemWithoutStoresMessage().toUtf8();
    const Case cases[] = {
        {"price 50, 10 %, quantity 3", [&] { line(10, 1, 50, 10); },
         [&] { type("Or_qnt", 3); }, "Or_qnt",
         [&] { EXPECT_DOUBLE_EQ(field("Or_prc2"), 45); EXPECT_DOUBLE_EQ(field("Or_total"), 135); },
         "", true},
        {"total divided by the quantity", [&] { line(30, 4, 0); },
         [&] { type("Or_total", 100); }, "Or_total",
         [&] { EXPECT_DOUBLE_EQ(field("Or_prc"), 25); EXPECT_DOUBLE_EQ(field("Or_prc2"), 25); },
         "", true},
        {"total gives the quantity at the net price", [&] { line(40, 1, 50, 10); },
         [&] { type("Or_total", 90); }, "Or_total",
         [&] { EXPECT_DOUBLE_EQ(field("Or_prc2"), 45); EXPECT_DOUBLE_EQ(field("Or_qnt"), 2); },
         "", true},
        {"no quantity from a net price of 0", [&] { line(40, 1, 0); },
         [&] { type("Or_total", 90); }, "Or_total",
         [&] { EXPECT_DOUBLE_EQ(field("Or_qnt"), 1); }, "", true},
        {"no price right", [&] { dm->CanEditPrices = false; line(10, 1, 50); },
         [&] { type("Or_prc", 60); }, "Or_prc",
         [&] { EXPECT_DOUBLE_EQ(field("Or_prc"), 50); }, "", true},
        {"below the last purchase price", [&] { line(10, 1, 50); },
         [&] { type("Or_prc", 20); }, "Or_prc", [] {}, "سعر البيع أقل من سعر الشراء", true},
        {"more than the balance", [&] { line(10, 1, 50); },
         [&] { type("Or_qnt", 25); }, "Or_qnt",
         [&] { EXPECT_DOUBLE_EQ(field("Or_qnt"), 25); }, "الكمية أكبر من الرصيد", true},
        {"no quantity", [&] { line(10, 1, 50); },
         [&] { type("Or_qnt", 0); }, "Or_qnt", [] {}, "يجب تسجيل الكمية", false},
        {"an unknown item typed over a line restores its item", [&] { line(10, 2, 50); },
         [&] { type("Or_InvNum", 99); }, "Or_InvNum",
         [&] { EXPECT_DOUBLE_EQ(field("Or_InvNum"), 10); EXPECT_EQ(dm->fborder.recordCount(), 1); },
         "رقم الصنف غير موجود", false},
        {"an unknown item on a new line starts it again empty under the line above",
         [&] { line(10, 2, 50); dm->fborder.append(); },
         [&] { dm->fborder.field(s("Or_InvNum")).setValue(99); }, "Or_InvNum",
         [&] {
             Platform::Dataset &lines = dm->fborder;
             // The count of 2 includes the new line, which is not posted yet: the bad number is
             // cleared but the line itself is kept.
             EXPECT_EQ(lines.recordCount(), 2);
             EXPECT_EQ(lines.state(), Platform::DatasetState::Insert);
             EXPECT_DOUBLE_EQ(field("Or_InvNum"), 0);
             // Reads the line above by its position, without moving off the line being inserted.
             EXPECT_DOUBLE_EQ(lines.valueAt(0, lines.field(s("Or_InvNum")).index()).toDouble(),
                              10);
         },
         "رقم الصنف غير موجود", false},
        {"a store that is not the item's", [&] {
             // Store 1 is the only one recorded for item 10, so the 3 typed below must be refused.
             dm->UseSubStores = true;
             db().execute(s("INSERT INTO INVMAST (INV_NO, INV_NUM, INV_BBAL, INV_LBAL) "
                            "VALUES (1, 10, 2, 2)"));
             line(10, 1, 50);
         },
         [&] { type("Or_InvNo", 3); }, "Or_InvNo", [] {}, "رقم المخزن الفرعي غير صحيح", false},
        {"with sub-stores an item without one says where stores are recorded and switched",
         [&] {
             // No store row is added here and the loop has deleted those of the case before, so
             // item 10 has no store at all.
             dm->UseSubStores = true;
             dm->fborder.append();
         },
         [&] { dm->fborder.field(s("Or_InvNum")).setValue(10); }, "Or_InvNum", [] {},
         noStores.constData(), false},
        {"with sub-stores the balance is the line's store's", [&] {
             dm->UseSubStores = true;
             // The store holds just 2, so a quantity of 3 draws the warning only if it is compared
             // with the store and not with the whole balance of the item.
             db().execute(s("INSERT INTO INVMAST (INV_NO, INV_NUM, INV_BBAL, INV_LBAL) "
                            "VALUES (1, 10, 2, 2)"));
             line(10, 1, 50);
         },
         [&] { type("Or_qnt", 3); }, "Or_qnt", [] {}, "الكمية أكبر من الرصيد", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case, so no remembered value carries over from the one before.
        Stock::StockLines lines(*dm, Stock::StockLines::Kind::StockDocument);
        c.setUp();
        // Must come after the line is entered and before the typing: the values taken here are
        // those leave() puts back, such as price 50 without the price right or item 10 after an
        // unknown number.
        lines.cellEntered();
        // Drops anything shown while the line was being entered, so that only messages from the
        // typing and the leaving are compared.
        m_messages.clear();
        c.typing();
        const Stock::StockLineExit exit = lines.leave(s(c.left));
        c.check();
        EXPECT_EQ(messagesShown(), s(c.message));
        EXPECT_EQ(exit.allowed, c.allowed);
        // The next case starts from an empty document.
        if (dm->fborder.isEditing())
            dm->fborder.cancel();
        // Each pass deletes the current line, so this also clears cases that ended with more than
        // one.
        while (!dm->fborder.isEmpty())
            dm->fborder.deleteRecord();
        // Store rows left behind would give item 10 a store in the case that needs it to have
        // none.
        db().execute(s("DELETE FROM INVMAST"));
        dm->UseSubStores = false;
        dm->CanEditPrices = true;
    }
}

TEST_F(StockLinesTest, NetPriceOfAPercent)
{
    EXPECT_DOUBLE_EQ(Stock::StockLines::netPrice(50, 10, 2), 45);
    EXPECT_DOUBLE_EQ(Stock::StockLines::netPrice(50, 0, 2), 50);
    // 9.99 less 33.3 % is 6.66333, rounded to the 2 decimals passed as the last argument.
    EXPECT_DOUBLE_EQ(Stock::StockLines::netPrice(9.99, 33.3, 2), 6.66);
}
