/*
 * Checks the rows and figures of the operations list, the manufacturing-for-sales report and the
 * raw materials report against hand-worked numbers. SetUp builds one small set of bills that the
 * tests share: two manual operations, a purchase, a sale and an automatic operation tied to part
 * of that sale. Each test opens a report into the same dataset member, replacing what it held, and
 * reads it back through rows() or a plain loop. Changing a quantity or a date in SetUp therefore
 * shifts expected values in several tests.
 */
#include "stock/manufacturingreports.h"
#include "tests/stock/stockfixture.h"

#include "platform/dataset.h"

#include <map>

// The three manufacturing reports over a company where item 20 is both a product (of formula
// 20/1) and a raw material (of product 30), and item 10 a raw material of both.
class ManufacturingReportsTest : public StockTest
{
protected:
    // The material lines are written by hand and must agree with the formulas: 4 of product 30 by
    // formula 1 use 4 x 2 = 8 of item 10 and 4 x 0.5 = 2 of item 20. In addLine the third argument
    // is 1 for goods coming in and 2 for goods going out.
    void SetUp() override
    {
        StockTest::SetUp();
        addItem(10, "خشب", 0, 3);
        addItem(20, "هيكل", 0, 3);
        addItem(30, "كنبة");
        db().executeScript(
            s("UPDATE Finmast SET M_lprpr = 1.5 WHERE M_NUM = 10;"
              "INSERT INTO MakerMast (MK_SANF, MK_TYPE, Mk_CostTot) VALUES (30, 1, 7), "
              "(30, 2, 9), (20, 1, 1.5);"
              "INSERT INTO MakerDetail (MK_SANF, MK_TYPE, MK_KHAM, MK_SHARE) VALUES "
              "(30, 1, 10, 2), (30, 1, 20, 0.5), (30, 2, 10, 3), (20, 1, 10, 1);"));
        // Manual operation 1: 4 of product 30 by formula 1, in March.
        manual30 = operation(1, QDate(2026, 3, 2), 30, 1, 4);
        addLine(manual30, 30, 1, 4);
        addLine(manual30, 10, 2, 8);
        addLine(manual30, 20, 2, 2);
        // Manual operation 2: 5 of item 20, in March.
        manual20 = operation(2, QDate(2026, 3, 5), 20, 1, 5);
        addLine(manual20, 20, 1, 5);
        addLine(manual20, 10, 2, 5);
        // A purchase of 10 of item 10 at 2, in March.
        addLine(addBill(3, 1, QDate(2026, 3, 1)), 10, 1, 10, 2);
        // A sale of 3 + 2 of product 30 in March; the 2 are covered by automatic operation 3
        // (formula 2), in April.
        const qint64 sale = addBill(1, 1, QDate(2026, 3, 10));
        addLine(sale, 30, 2, 3);
        addLine(sale, 30, 2, 2);
        automatic = operation(3, QDate(2026, 4, 1), 30, 2, 2);
        // The sale and the operation refer to each other by serial, so both bills must exist
        // before the links are written: the operation gets the sale's serial here, and the covered
        // sale line gets the operation's serial below.
        db().execute(s("UPDATE Fbills SET Bl_CurPrice = 1, Bl_expnc4 = :s WHERE Bl_SerNo = :a"),
                     {{s("s"), sale}, {s("a"), automatic}});
        // The sale has two lines of the same item, and the quantity 2 is what singles out the
        // covered one. The line of 3 stays without an operation.
        db().execute(s("UPDATE Fborder SET Or_dlvry = :a WHERE Or_BlSerNo = :s AND Or_qnt = 2"),
                     {{s("s"), sale}, {s("a"), automatic}});
        addLine(automatic, 30, 1, 2);
        addLine(automatic, 10, 2, 6);
    }

    // Adds a bill of type 200 and writes the product, formula number and quantity onto it. It adds
    // no lines, so the caller adds the product and its materials with the returned serial.
    qint64 operation(double number, const QDate &date, double product, int formula,
                     double quantity)
    {
        const qint64 serial = addBill(200, number, date);
        db().execute(s("UPDATE Fbills SET Bl_MNum = :p, Bl_Year = :f, Bl_total = :q "
                       "WHERE Bl_SerNo = :s"),
                     {{s("p"), product}, {s("f"), formula}, {s("q"), quantity}, {s("s"), serial}});
        return serial;
    }

    // The rows of `report` by their first column, each column asked for by name.
    std::map<double, std::vector<double>> rows(Platform::Dataset &report,
                                               const QStringList &columns)
    {
        // The map sorts by the first column, so the order of the report's rows is not checked
        // through it, and a repeated key would keep only its last row. An empty column list still
        // gives the keys, which is how the items alone are collected.
        std::map<double, std::vector<double>> result;
        for (report.first(); !report.eof(); report.next()) {
            std::vector<double> values;
            for (const QString &column : columns)
                values.push_back(report.field(column).asFloat());
            result[report.fieldAt(0).asFloat()] = values;
        }
        return result;
    }

    static const std::pair<QDate, QDate> &march()
    {
        static const std::pair<QDate, QDate> period{QDate(2026, 3, 1), QDate(2026, 3, 31)};
        return period;
    }

    qint64 manual30 = 0, manual20 = 0, automatic = 0;
    Platform::Dataset report;
};

TEST_F(ManufacturingReportsTest, TheOperationsListFiltersByKindAndCostsByTheOperationsFormula)
{
    // A filter of every operation with one condition set.
    const auto only = [](auto set) {
        Stock::ManufacturingFilter filter;
        set(filter);
        return filter;
    };
    // The numbers are compared as a sequence, so the order of the rows counts too. The range 2 to
    // 3 takes in both of its ends, and March leaves out automatic operation 3 of April.
    const struct
    {
        const char *name;
        Stock::ManufacturingFilter filter;
        std::vector<double> numbers;
    } cases[] = {
        {"all", {}, {1, 2, 3}},
        {"automatic only", only([](auto &f) { f.kind = Stock::OperationKind::Automatic; }), {3}},
        {"manual only", only([](auto &f) { f.kind = Stock::OperationKind::Manual; }), {1, 2}},
        {"one product", only([](auto &f) { f.item = 30.0; }), {1, 3}},
        {"March", only([](auto &f) { f.period = march(); }), {1, 2}},
        {"numbers 2 to 3", only([](auto &f) { f.range = std::pair(2.0, 3.0); }), {2, 3}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Stock::openOperationList(report, 200, c.filter);
        std::vector<double> numbers;
        for (report.first(); !report.eof(); report.next())
            numbers.push_back(report.field(s("Bl_num")).asFloat());
        EXPECT_EQ(numbers, c.numbers);
    }
    // Opened again without a filter, since the last case left only operations 2 and 3. The list's
    // first column is the bill's serial, hence the lookups by serial: 4 pieces at 7 cost 28, and 2
    // pieces at 9 cost 18.
    Stock::openOperationList(report, 200, {});
    const auto costs = rows(report, {s("Bl_num"), s("CostUnit"), s("QntTotal")});
    EXPECT_EQ(costs.at(manual30), (std::vector<double>{1, 7, 28}));
    EXPECT_EQ(costs.at(automatic), (std::vector<double>{3, 9, 18}));   // its own formula 2
    Stock::openOperationList(report, 203, {});
    EXPECT_TRUE(report.isEmpty());

    // One line for the product and one for each of its two materials.
    Stock::openOperationLines(report, manual30);
    EXPECT_EQ(report.recordCount(), 3);
}

TEST_F(ManufacturingReportsTest, ManufacturingForSalesCountsUncoveredSalesAndProductLinesOnly)
{
    Stock::ManufacturingFilter filter;
    Stock::openSalesManufacturing(report, filter);
    // Item 30 counts 3 sold, without the 2 covered by an operation, and 4 + 2 = 6 made. Item 20
    // counts the 5 made but not the 2 consumed, and item 10, which is only consumed, has no row.
    EXPECT_EQ(rows(report, {s("SalQnt"), s("MakerQnt")}),
              (std::map<double, std::vector<double>>{{20, {0, 5}}, {30, {3, 6}}}));

    filter.period = march();
    // Here the range selects item numbers, not operation numbers as in the operations list. It
    // drops item 20, and the March period drops the 2 pieces made in April, leaving 4.
    filter.range = std::pair(25.0, 40.0);
    Stock::openSalesManufacturing(report, filter);
    EXPECT_EQ(rows(report, {s("SalQnt"), s("MakerQnt")}),
              (std::map<double, std::vector<double>>{{30, {3, 4}}}));
}

TEST_F(ManufacturingReportsTest, RawMaterialsShowReceiptsAndConsumptionByManufacturing)
{
    Stock::ManufacturingFilter filter;
    Stock::openRawMaterials(report, filter);
    const auto all = rows(report, {s("WQnt"), s("WTot"), s("SQnt"), s("SdrTot")});
    // Item 10 received 10 at 2, worth 20, and gave out 8 + 5 + 6 = 19, valued at its last purchase
    // price: 19 x 1.5 = 28.5. Item 20's receipt of 5 is its own manufacture, which carries no
    // purchase value.
    EXPECT_EQ(all.at(10), (std::vector<double>{10, 20, 19, 28.5}));
    EXPECT_EQ(all.at(20), (std::vector<double>{5, 0, 2, 0}));
    EXPECT_EQ(all.count(30), 0u);     // not a raw material

    filter.period = march();
    Stock::openRawMaterials(report, filter);
    // The 6 consumed by the April operation fall away, leaving 8 + 5.
    EXPECT_EQ(rows(report, {s("SQnt")}).at(10), std::vector<double>{13});

    // Item 11 has no bill lines, so it is listed until one of the drop options is set. Items 10
    // and 20 have both receipts and consumption and stay under each option.
    addItem(11, "غراء", 0, 3);
    filter.period.reset();
    const struct
    {
        const char *name;
        bool movement, receipt, consumption;
        std::vector<double> items;
    } cases[] = {{"all", false, false, false, {10, 11, 20}},
                 {"with movement", true, false, false, {10, 20}},
                 {"with receipts", false, true, false, {10, 20}},
                 {"with consumption", false, false, true, {10, 20}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // All three options are assigned for each case because the filter object is reused, and
        // one left on would carry into the next case.
        filter.dropWithoutMovement = c.movement;
        filter.dropWithoutReceipt = c.receipt;
        filter.dropWithoutConsumption = c.consumption;
        Stock::openRawMaterials(report, filter);
        std::vector<double> items;
        for (const auto &[item, values] : rows(report, {}))
            items.push_back(item);
        EXPECT_EQ(items, c.items);
    }
}
