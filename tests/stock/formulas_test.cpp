/*
 * Runs the formula routines against a test database, filling the MakerMast and MakerDetail
 * datasets field by field as a user would. A formula starts as a held master record with its
 * components, and its costs are recalculated while nothing is in the tables yet. SaveFormula()
 * then checks and writes it, so the tests compare dataset fields before that call with SQL results
 * after it. Rule violations arrive as Platform::RuleError, whose text is compared as well.
 */
#include "stock/formulas.h"
#include "tests/stock/stockfixture.h"

// Manufacturing formulas typed, saved and deleted as the formula window does it.
class FormulaTest : public StockTest
{
protected:
    // Only item 1 gets a purchase price, so a component of item 1 can take its cost from there,
    // while the test using item 2's cost passes one explicitly.
    void SetUp() override
    {
        StockTest::SetUp();
        addItem(100, "كنبة");
        addItem(1, "خشب", 0, 3);
        addItem(2, "قماش", 0, 3);
        db().execute(s("UPDATE Finmast SET M_lprpr = 4 WHERE M_NUM = 1"));
        Stock::BeginFormulaEditing();
    }

    // Formula editing ends before the base class takes down the fixture it works on.
    void TearDown() override
    {
        Stock::EndFormulaEditing();
        StockTest::TearDown();
    }

    // post() only holds the record in the dataset. A test that wants it in MakerMast must still
    // call Stock::SaveFormula(). Components added afterwards belong to this formula, as it is the
    // current one.
    void newFormula(double product, int number, bool automatic = false)
    {
        Platform::Dataset &formula = dm->MakerMast;
        formula.append();
        formula.field(s("MK_SANF")).setValue(product);
        formula.field(s("MK_TYPE")).setValue(number);
        formula.field(s("MK_AUTO")).setValue(automatic);
        formula.post();
    }

    // A component as the grid types it: raw material, quantity, unit cost (the last purchase
    // price when `cost` is not given).
    void addComponent(double item, double share, std::optional<double> cost = std::nullopt)
    {
        Platform::Dataset &components = dm->MakerDetail;
        components.append();
        components.field(s("MK_KHAM")).setValue(item);
        components.field(s("MK_SHARE")).setValue(share);
        // MK_KHAM has to be set before this line, because Cost1 is the price of the raw material
        // chosen in the current row: 4 for item 1.
        components.field(s("MK_COST")).setValue(cost ? *cost : components.field(s("Cost1")).value());
        components.post();
    }

    // Reads the current record of the dataset, so it shows the held total before any save.
    double total() { return dm->MakerMast.field(s("Mk_CostTot")).asFloat(); }
    // Counts rows in the database, so held records are not included. The table name is pasted into
    // the SQL and must be a literal from the test.
    int stored(const char *table) { return value(QByteArray("SELECT count(*) FROM ") + table).toInt(); }

    QVariant value(const QByteArray &sql) { return db().scalar(QString::fromUtf8(sql)); }

    // Gives the user message of a RuleError, or an empty string when the action goes through.
    // Other exceptions are not caught and fail the test.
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

// The total follows each step: 2.5 × 4 = 10, plus 1 × 3.25 makes 13.25. Raising the first quantity
// to 3 gives 12 and 15.25, and deleting the second component leaves 12.
TEST_F(FormulaTest, CostsFollowQuantitiesAndDeletedComponentsAndReachTheFileOnlyOnSave)
{
    newFormula(100, 1);
    addComponent(1, 2.5);              // unit cost from the last purchase price, 4
    EXPECT_DOUBLE_EQ(dm->MakerDetail.field(s("MK_COSTT")).asFloat(), 10);
    addComponent(2, 1, 3.25);
    EXPECT_DOUBLE_EQ(total(), 13.25);
    EXPECT_EQ(stored("MakerMast"), 0);
    EXPECT_EQ(stored("MakerDetail"), 0);

    // The component added last is the current one, so the first must be located before it can be
    // edited.
    ASSERT_TRUE(dm->MakerDetail.locate(s("MK_KHAM"), 1));
    dm->MakerDetail.edit();
    dm->MakerDetail.field(s("MK_SHARE")).setValue(3);
    dm->MakerDetail.post();
    EXPECT_DOUBLE_EQ(dm->MakerDetail.field(s("MK_COSTT")).asFloat(), 12);
    EXPECT_DOUBLE_EQ(total(), 15.25);
    ASSERT_TRUE(dm->MakerDetail.locate(s("MK_KHAM"), 2));
    dm->MakerDetail.deleteRecord();
    EXPECT_DOUBLE_EQ(total(), 12);

    Stock::SaveFormula();
    EXPECT_EQ(stored("MakerDetail"), 1);
    EXPECT_DOUBLE_EQ(value("SELECT Mk_CostTot FROM MakerMast WHERE MK_SANF = 100").toDouble(), 12);
    EXPECT_DOUBLE_EQ(value("SELECT MK_COSTT FROM MakerDetail WHERE MK_KHAM = 1").toDouble(), 12);
}

TEST_F(FormulaTest, EmptyComponentsAreDroppedAtSaving)
{
    newFormula(100, 1);
    addComponent(1, 2);
    dm->MakerDetail.append();
    dm->MakerDetail.field(s("MK_KHAM")).setValue(2);
    dm->MakerDetail.post();            // no quantity
    Stock::SaveFormula();
    // MK_KHAM comes back as a real number, hence "1.0". A kept empty component would add a second
    // entry to the list.
    EXPECT_EQ(value("SELECT group_concat(MK_KHAM) FROM MakerDetail").toString(), s("1.0"));
}

TEST_F(FormulaTest, NumbersOfAProductAreUniqueAndOnlyOneIsAutomatic)
{
    newFormula(100, 1, true);
    Stock::SaveFormula();
    newFormula(100, 2);
    Stock::SaveFormula();
    EXPECT_EQ(stored("MakerMast"), 2);

    newFormula(100, 1);
    EXPECT_TRUE(Stock::FormulaExists(100, 1));
    EXPECT_EQ(refusal([] { Stock::SaveFormula(); }), s("تكرار رقم الصنف"));
    EXPECT_EQ(stored("MakerMast"), 2);
    // A refused formula stays held in the dataset, so it is dropped before the next one is typed.
    dm->MakerMast.dropHeldEdits();

    newFormula(100, 3, true);
    // Number 3 is free, so only the automatic flag can cause this refusal. The message must name
    // formula 1, which already has the flag.
    const QString automatic = refusal([] { Stock::SaveFormula(); });
    EXPECT_TRUE(automatic.contains(s("التركيبة رقم 1"))) << automatic.toStdString();
    EXPECT_EQ(stored("MakerMast"), 2);

    const QString unknown = refusal([this] {
        dm->MakerMast.dropHeldEdits();
        // SetUp() adds no item 555, so the product itself is unknown.
        newFormula(555, 1);
        Stock::SaveFormula();
    });
    EXPECT_EQ(unknown, s("رقم الصنف غير مسجل"));
}

TEST_F(FormulaTest, AFormulaUsedByAnOperationIsNotDeletedAnotherGoesWithItsComponents)
{
    for (int number : {1, 2}) {
        newFormula(100, number);
        addComponent(1, 2);
        Stock::SaveFormula();
    }
    const qint64 operation = addBill(200, 1, QDate(2026, 3, 1));
    // Bl_MNum names the product, and Bl_Year = 1 equals the number of the formula that may not be
    // deleted below.
    db().execute(s("UPDATE Fbills SET Bl_Year = 1, Bl_MNum = 100 WHERE Bl_SerNo = :s"),
                 {{s("s"), operation}});
    addLine(operation, 100, 1, 5);

    // Both formulas have product 100, so the number is needed to select one. DeleteFormula() takes
    // no argument and works on the current record.
    ASSERT_TRUE(dm->MakerMast.locate(s("MK_SANF;MK_TYPE"), {100, 1}));
    EXPECT_EQ(refusal([] { Stock::DeleteFormula(); }), s("يوجد مستندات مسجل فيها الصنف"));
    EXPECT_EQ(stored("MakerMast"), 2);

    ASSERT_TRUE(dm->MakerMast.locate(s("MK_SANF;MK_TYPE"), {100, 2}));
    Stock::DeleteFormula();
    EXPECT_EQ(value("SELECT group_concat(MK_TYPE) FROM MakerMast").toString(), s("1"));
    EXPECT_EQ(value("SELECT count(*) FROM MakerDetail WHERE MK_TYPE = 2").toInt(), 0);
    // The one component left is that of formula 1, which shows that the delete is limited by
    // number and not just by product.
    EXPECT_EQ(stored("MakerDetail"), 1);
}

// A formula without components costs 0, so the call returns false and leaves the item's price
// alone. With 2.5 of item 1 at 4, the cost is 10 and goes into both price columns.
TEST_F(FormulaTest, TheCostBecomesTheItemsStockCountAndPurchasePriceWhenAboveZero)
{
    newFormula(100, 1);
    Stock::SaveFormula();
    EXPECT_FALSE(Stock::SaveFormulaCostAsItemPrice());
    EXPECT_DOUBLE_EQ(itemColumn(100, "ifnull(M_lprpr, 0)"), 0);

    // The formula saved above is still current, so the component is added to it and the second
    // save updates its cost.
    addComponent(1, 2.5);
    Stock::SaveFormula();
    EXPECT_TRUE(Stock::SaveFormulaCostAsItemPrice());
    EXPECT_DOUBLE_EQ(itemColumn(100, "M_slpr3"), 10);
    EXPECT_DOUBLE_EQ(itemColumn(100, "M_lprpr"), 10);
}
