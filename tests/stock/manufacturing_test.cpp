/*
 * Runs manufacturing and sorting operations from entry to erasure and checks their lines, header
 * figures and stock effects. The tests and the code under test share the data module dm: its
 * document type and modes, the current row of fbills and the lines in fborder. startOperation
 * leaves a new header open for editing, MakeOperation or LeaveFoamField works out lines or
 * quantities, save() stores them and moves the stock, and EraseOperation takes that back. The
 * order matters, since these calls take no operation number and work on the current document.
 */
#include "stock/manufacturing.h"
#include "tests/core/postingfixture.h"

#include "core/automanufacturing.h"
#include "core/documentedits.h"

#include <vector>

// Manufacturing and sorting operations generated, saved and erased as their window does it.
// Items 10 and 20 (20 in stock each) are raw materials of product 30, whose formula 1 takes 2 of
// item 10 and 0.5 of item 20 per unit and formula 2 takes 1 of item 20; item 40 has no
// components in formula 1; 50 and 60 are the stock and flakes items of a foam factory.
class ManufacturingTest : public PostingTest
{
protected:
    void SetUp() override
    {
        PostingTest::SetUp();
        // Item 40 has a formula header in MakerMast but no MakerDetail rows, which makes its
        // formula valid yet empty. Item 30 has two formulas, so a change of formula can be tested.
        db().executeScript(
            s("INSERT INTO Finmast (M_NUM, M_name, M_unit, M_type, M_BBAL, M_LBAL, M_cntr) VALUES "
              "(30, 'اسفنج', 'متر', 0, 0, 0, 3), (40, 'منتج بلا مكونات', 'قطعة', 0, 0, 0, 0), "
              "(50, 'ستوك', 'كغم', 0, 0, 0, 0), (60, 'ندف', 'كغم', 0, 0, 0, 0);"
              "INSERT INTO MakerMast (MK_SANF, MK_TYPE, MK_AUTO) VALUES (30, 1, 0), (30, 2, 0), "
              "(40, 1, 0);"
              "INSERT INTO MakerDetail (MK_SANF, MK_TYPE, MK_KHAM, MK_SHARE) VALUES "
              "(30, 1, 10, 2), (30, 1, 20, 0.5), (30, 2, 20, 1);"));
        dm->BrowseMode = false;
    }

    // A new operation of `type` as its window starts it, with product, formula and quantity.
    void startOperation(int type, double product, int formula, double quantity)
    {
        dm->DocType = type;
        dm->DocSide = 1;
        dm->BrowseMode = false;
        dm->NewRecordMode = true;
        Platform::Dataset &bills = dm->fbills;
        if (!bills.isActive())
            bills.open();
        if (!dm->fborder.isActive())
            dm->fborder.open();
        // The number and date go into the appended row before its post. Product, formula and
        // quantity follow in a second edit, which is left open for the code under test.
        bills.append();
        Core::SetNewDocNumber(type);
        bills.field(s("Bl_date")).setValue(QDate(2026, 3, 1));
        bills.post();
        bills.edit();
        // The header reuses general columns: Bl_MNum holds the product, Bl_Year the formula number
        // and Bl_total the quantity.
        bills.field(s("Bl_MNum")).setValue(product);
        // A formula of 0 leaves the column untouched, as in a sorting operation or an entry where
        // the user has not chosen one.
        if (formula > 0)
            bills.field(s("Bl_Year")).setValue(formula);
        bills.field(s("Bl_total")).setValue(quantity);
    }

    void save()
    {
        Core::TAcntKaed kaed;
        Stock::SaveOperation(kaed);
    }

    // One line as item, quantity, direction (1 in, 2 out) and the marker from Or_qnt3. Formula
    // lines carry marker 0; the flakes line carries 2. The defaulted comparison lets whole lists
    // be compared, quantities exactly.
    struct LineRow
    {
        double item;
        double quantity;
        int direction;
        int marker;
        bool operator==(const LineRow &) const = default;
    };
    // Reads the lines from the open dataset, not from the table, so it sees lines that are not
    // saved yet. It moves the current row and leaves it on the last line.
    std::vector<LineRow> lines()
    {
        std::vector<LineRow> rows;
        Platform::Dataset &lines = dm->fborder;
        lines.first();
        for (int row = 0; row < lines.recordCount(); ++row) {
            lines.setRecNo(row + 1);
            rows.push_back({lines.field(s("Or_InvNum")).asFloat(),
                            lines.field(s("Or_qnt")).asFloat(), lines.field(s("Or_Flag")).asInt(),
                            lines.field(s("Or_qnt3")).asInt()});
        }
        return rows;
    }

    double headerValue(const char *name) { return dm->fbills.field(s(name)).asFloat(); }
    void setHeader(const char *name, const QVariant &value)
    {
        // The row may already be in edit, as startOperation leaves it; edit() is called just when
        // it is not.
        if (!dm->fbills.isEditing())
            dm->fbills.edit();
        dm->fbills.field(s(name)).setValue(value);
    }

    // Runs an action and returns the message of the rule that refused it, or an empty string if it
    // went through. Other exceptions pass on and fail the test.
    QString refusal(const std::function<void()> &action)
    {
        try {
            action();
        } catch (const Platform::RuleError &error) {
            return error.userMessage();
        }
        return QString();
    }
};

TEST_F(ManufacturingTest, LinesComeFromTheFormulaAndSaveAndEraseRebalanceProductAndMaterials)
{
    startOperation(200, 30, 1, 4);
    Stock::MakeOperation();
    // The product comes first as an incoming line, then the materials go out: 4 x 2 = 8 of item 10
    // and 4 x 0.5 = 2 of item 20.
    EXPECT_EQ(lines(), (std::vector<LineRow>{{30, 4, 1, 0}, {10, 8, 2, 0}, {20, 2, 2, 0}}));
    EXPECT_DOUBLE_EQ(stock(30), 0);      // nothing counts before the save

    save();
    EXPECT_DOUBLE_EQ(stock(30), 4);
    // 20 - 8 = 12 of item 10, and 20 - 2 = 18 of item 20.
    EXPECT_DOUBLE_EQ(stock(10), 12);
    EXPECT_DOUBLE_EQ(stock(20), 18);
    EXPECT_TRUE(value("SELECT Bl_CurPrice FROM Fbills WHERE Bl_type = 200").isNull());
    // The operation moves stock alone and leaves no entry in the journal table AcDaly.
    EXPECT_EQ(value("SELECT count(*) FROM AcDaly").toInt(), 0);

    Stock::EraseOperation();
    EXPECT_DOUBLE_EQ(stock(30), 0);
    EXPECT_DOUBLE_EQ(stock(10), 20);
    EXPECT_DOUBLE_EQ(stock(20), 20);
    EXPECT_EQ(value("SELECT count(*) FROM Fborder").toInt(), 0);
    expectBooksAgree();
}

TEST_F(ManufacturingTest, AFormulaWithoutComponentsGivesOnlyTheProductLine)
{
    startOperation(200, 40, 1, 3);
    Stock::MakeOperation();
    EXPECT_EQ(lines(), (std::vector<LineRow>{{40, 3, 1, 0}}));
}

TEST_F(ManufacturingTest, AChangedQuantityMovesOnlyTheProductLineAChangedFormulaRebuilds)
{
    startOperation(200, 30, 1, 4);
    Stock::MakeOperation();
    setHeader("Bl_total", 5);
    Stock::MakeOperation();
    // Going from 4 to 5 with the same formula changes the product line alone. The materials stay
    // at 8 and 2 and do not become 10 and 2.5, so quantities already in the lines are kept.
    EXPECT_EQ(lines(), (std::vector<LineRow>{{30, 5, 1, 0}, {10, 8, 2, 0}, {20, 2, 2, 0}}));

    setHeader("Bl_Year", 2);
    Stock::MakeOperation();
    // Another formula discards the old material lines: item 10 disappears and item 20 is taken at
    // 5 x 1 = 5.
    EXPECT_EQ(lines(), (std::vector<LineRow>{{30, 5, 1, 0}, {20, 5, 2, 0}}));
    save();
    EXPECT_DOUBLE_EQ(stock(10), 20);
    EXPECT_DOUBLE_EQ(stock(20), 15);

    // A stored operation given another product is made again from that product's formula.
    dm->BrowseMode = false;
    setHeader("Bl_MNum", 40);
    setHeader("Bl_Year", 1);
    // No MakeOperation call comes before this save, so saving itself has to notice the new
    // product. The old lines are undone, which returns item 20 to 20, and product 40 gets its 5
    // without any material going out.
    save();
    EXPECT_DOUBLE_EQ(stock(30), 0);
    EXPECT_DOUBLE_EQ(stock(40), 5);
    EXPECT_DOUBLE_EQ(stock(20), 20);
}

TEST_F(ManufacturingTest, SavingNeedsAProductAFormulaAndAQuantity)
{
    // An unknown product or formula is refused with the same message as a missing one.
    const struct
    {
        const char *name;
        double product;
        int formula;
        double quantity;
        const char *message;
    } cases[] = {
        {"no product", 0, 1, 4, "يجب تسجيل رقم المادة المصنعة"},
        {"unknown product", 999, 1, 4, "يجب تسجيل رقم المادة المصنعة"},
        {"no formula", 30, 0, 4, "يجب تسجيل رقم التركيبة"},
        {"unknown formula", 30, 7, 4, "يجب تسجيل رقم التركيبة"},
        {"no quantity", 30, 1, 0, "يجب تسجيل الكمية"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        startOperation(200, c.product, c.formula, c.quantity);
        EXPECT_EQ(refusal([this] { save(); }), s(c.message));
        // The header was posted by startOperation, yet a refused save leaves no row in the table.
        // The pending edits are then dropped, so the next case does not start on top of them.
        EXPECT_EQ(value("SELECT count(*) FROM Fbills").toInt(), 0);
        Core::DropDocumentEdits();
    }
}

TEST_F(ManufacturingTest, FoamQuantitiesFollowPercentagesAndPressure)
{
    dm->SnfUseSize = true;
    startOperation(200, 30, 1, 200);
    // For a foam operation Bl_Month holds the pressure, Bl_order the stock item and BL_bill the
    // flakes item.
    setHeader("Bl_Month", 3);
    setHeader("Bl_order", 50);
    setHeader("BL_bill", 60);
    const struct
    {
        Stock::FoamField field;
        const char *column;
        double value;
    } typed[] = {{Stock::FoamField::StockPercent, "Bl_redpc", 10},
                 {Stock::FoamField::FlakesPercent, "Bl_vatpc", 5},
                 {Stock::FoamField::LossPercent, "Bl_offer", 5}};
    for (const auto &t : typed) {
        // The value is read before the new one is written, because LeaveFoamField needs what the
        // field held on entry to put it back after a refusal.
        const QVariant entered = dm->fbills.field(s(t.column)).value();
        setHeader(t.column, t.value);
        Stock::LeaveFoamField(t.field, entered);
    }
    // The net percentage is 100 - 10 - 5 - 5 = 80, and the net quantity 200 / 100 x 80 = 160. The
    // pressure multiplies the stock and flakes quantities but not the net one, so flakes give 200
    // / 100 x 5 x 3 = 30.
    EXPECT_DOUBLE_EQ(headerValue("Bl_vatam2"), 80);
    EXPECT_DOUBLE_EQ(headerValue("Bl_total2"), 160);
    EXPECT_DOUBLE_EQ(headerValue("Bl_expnc1"), 60);   // 200 / 100 x 10 x 3
    EXPECT_DOUBLE_EQ(headerValue("Bl_expnc2"), 30);

    // A quantity gives back its percentage.
    setHeader("Bl_expnc1", 30);
    Stock::LeaveFoamField(Stock::FoamField::StockQuantity, 60);
    // The reverse calculation: 30 / (200 / 100 x 3) = 5. The net percentage follows, 100 - 5 - 5 -
    // 5 = 85.
    EXPECT_DOUBLE_EQ(headerValue("Bl_redpc"), 5);
    EXPECT_DOUBLE_EQ(headerValue("Bl_vatam2"), 85);

    // Percentages above 100 in total are refused and the typed one put back.
    setHeader("Bl_offer", 95);
    // 5 + 5 + 95 = 105 is over 100. The 5 passed as the former value returns to the field, and the
    // net percentage is still 85.
    EXPECT_FALSE(refusal([] { Stock::LeaveFoamField(Stock::FoamField::LossPercent, 5); })
                     .isEmpty());
    EXPECT_DOUBLE_EQ(headerValue("Bl_offer"), 5);
    EXPECT_DOUBLE_EQ(headerValue("Bl_vatam2"), 85);

    save();
    EXPECT_DOUBLE_EQ(stock(30), 170);    // the net quantity: 200 / 100 x 85
    EXPECT_DOUBLE_EQ(stock(50), 30);
    EXPECT_DOUBLE_EQ(stock(60), 30);
    // Materials follow the whole quantity of 200, not the net 170: 200 x 2 = 400 goes out, and the
    // stock may fall below zero.
    EXPECT_DOUBLE_EQ(stock(10), 20 - 400);

    // Clearing the flakes quantity removes its line at the next save.
    dm->BrowseMode = false;
    setHeader("Bl_expnc2", 0);
    save();
    EXPECT_DOUBLE_EQ(stock(60), 0);
    // Marker 2 is the flakes line. It has to be gone from the table, not just set to a quantity of
    // 0.
    EXPECT_EQ(value("SELECT count(*) FROM Fborder WHERE Or_qnt3 = 2").toInt(), 0);
}

TEST_F(ManufacturingTest, APressureOfZeroGivesNoQuantityAndNoPercentage)
{
    startOperation(200, 30, 1, 200);
    setHeader("Bl_Month", 0);
    setHeader("Bl_order", 50);
    setHeader("Bl_redpc", 10);
    Stock::LeaveFoamField(Stock::FoamField::StockPercent, QVariant());
    EXPECT_DOUBLE_EQ(headerValue("Bl_expnc1"), 0);
    setHeader("Bl_expnc1", 12);
    // Deriving the percentage would divide by 200 / 100 x 0, so with a pressure of 0 the typed 10
    // is kept, and the net percentage stays 100 - 10 = 90.
    Stock::LeaveFoamField(Stock::FoamField::StockQuantity, 0);
    EXPECT_DOUBLE_EQ(headerValue("Bl_redpc"), 10);     // not derived from a pressure of 0
    EXPECT_DOUBLE_EQ(headerValue("Bl_vatam2"), 90);
}

TEST_F(ManufacturingTest, ASortingOperationWithSizesNeverSavesAnEmptyLine)
{
    dm->SnfUseSize = true;
    startOperation(203, 10, 0, 10);
    Stock::MakeOperation203();          // no foam field was left
    // The net quantity is set to the full 10 by making the operation, although no foam field has
    // been left to calculate it.
    EXPECT_DOUBLE_EQ(headerValue("Bl_total2"), 10);
    Platform::Dataset &lines = dm->fborder;
    lines.append();
    lines.field(s("Or_InvNum")).setValue(20);
    lines.field(s("Or_qnt")).setValue(4);
    lines.post();
    save();
    // A sorting operation runs the other way from manufacturing: the item in the header goes out,
    // 20 - 10 = 10, and the entered line comes in, 20 + 4 = 24.
    EXPECT_DOUBLE_EQ(stock(10), 10);
    EXPECT_DOUBLE_EQ(stock(20), 24);
    EXPECT_EQ(value("SELECT count(*) FROM Fborder WHERE Or_qnt IS NULL").toInt(), 0);
}

TEST_F(ManufacturingTest, ErasingAnAutomaticOperationReleasesItsSalesLine)
{
    // With MK_AUTO set, saving a sale of item 30 also makes an operation of type 200 for it,
    // without the test starting one.
    db().execute(s("UPDATE MakerMast SET MK_AUTO = 1 WHERE MK_SANF = 30 AND MK_TYPE = 1"));
    startDocument(1, Customer);
    addLine(2, 50, 2, 30);
    setAmounts({{"Bl_total", 100}, {"Bl_ntotal", 100}, {"Bl_pay", 100}});
    Core::TAcntKaed kaed;
    Core::SaveDocument(kaed);
    const qint64 sale = current();
    const qint64 operation =
        value("SELECT Bl_SerNo FROM Fbills WHERE Bl_type = 200").toLongLong();
    // A missing operation would read as 0, so this stops the test before it compares the link with
    // nothing.
    ASSERT_GT(operation, 0);
    // The sales line keeps the serial of the operation that made its goods in Or_dlvry.
    EXPECT_EQ(value("SELECT Or_dlvry FROM Fborder WHERE Or_BlSerNo = :s", {{s("s"), sale}})
                  .toLongLong(),
              operation);

    // EraseOperation works on the current row, so the filter is cleared and the dataset read again
    // until the operation can be found and made current.
    dm->fbills.setFilter(QString());
    dm->fbills.requery();
    ASSERT_TRUE(dm->fbills.locate(s("Bl_SerNo"), operation));
    Stock::EraseOperation();
    EXPECT_TRUE(value("SELECT Or_dlvry FROM Fborder WHERE Or_BlSerNo = :s", {{s("s"), sale}})
                    .isNull());
    EXPECT_DOUBLE_EQ(stock(10), 20);
    // The sale remains and still takes out 2, while the 2 made for it are gone; the materials are
    // back at 20.
    EXPECT_DOUBLE_EQ(stock(30), -2);
}

TEST_F(ManufacturingTest, AFoamOperationKeepsItsFlakesItemWhenADocumentOfThatSerialGoes)
{
    startOperation(200, 30, 1, 10);
    setHeader("BL_bill", 60);
    setHeader("Bl_order", 50);
    save();
    // Kept now, because the erasures below move the dataset to other documents.
    const qint64 operation = current();
    // A stock document whose serial is the flakes item's number, then erased.
    db().execute(s("INSERT INTO Fbills (Bl_SerNo, Bl_type, Bl_num, Bl_date) "
                   "VALUES (60, 41, 1, '2026-03-01'), (50, 41, 2, '2026-03-01')"));
    dm->fbills.setFilter(QString());
    dm->fbills.requery();
    // Serial 60 equals the number in BL_bill and serial 50 the one in Bl_order, so both columns
    // are put to the test.
    for (qint64 serial : {60, 50}) {
        ASSERT_TRUE(dm->fbills.locate(s("Bl_SerNo"), serial));
        Core::EraseCurrentDocument();
    }
    // In this operation the two columns hold item numbers, not document serials, so erasing
    // documents that happen to have those serials must leave them as they were.
    EXPECT_DOUBLE_EQ(value("SELECT BL_bill FROM Fbills WHERE Bl_SerNo = :s",
                           {{s("s"), operation}}).toDouble(), 60);
    EXPECT_DOUBLE_EQ(value("SELECT Bl_order FROM Fbills WHERE Bl_SerNo = :s",
                           {{s("s"), operation}}).toDouble(), 50);
}
