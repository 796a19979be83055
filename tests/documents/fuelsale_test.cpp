/*
 * Types fuel bills into the data module, saves them and checks the figures stored on the bill
 * against the lines of its entry. The fixture opens a bill, puts pump lines in dm->fborder and
 * credit sales in dm->BlAcNext, and hands them to Documents::SaveFuelSale; the cell rules of the
 * window are driven through FuelLines and FuelCredits. The tests work on the shared state of dm:
 * BrowseMode has to be false before a bill is typed, and typing that is neither saved nor closed
 * is dropped through Core::DropDocumentEdits.
 */
#include "documents/fuelsale.h"
#include "tests/core/postingfixture.h"

#include "core/documentedits.h"
#include "platform/rounding.h"

#include <functional>
#include <vector>

// Fuel-station sales typed and saved as their window does it: a shift's pump lines, the credit
// sales of the shift, the price difference and the cash part, and the one entry of the bill.
class FuelSaleTest : public PostingTest
{
protected:
    void SetUp() override
    {
        PostingTest::SetUp();
        dm->BrowseMode = false;
        dm->PetrSaleBilFOpen = true;
        // Item 10 is tied to both pumps by the INVMAST rows, so a test can ask for the item's
        // first pump and find pump 2 without readings.
        db().execute(s("INSERT OR REPLACE INTO INVENTORY (INVN_NO, INVN_DESC) "
                       "VALUES (1, 'مضخة 1'), (2, 'مضخة 2')"));
        db().execute(s("INSERT INTO INVMAST (INV_NO, INV_NUM) VALUES (1, 10), (2, 10)"));
    }
    void TearDown() override
    {
        dm->PetrSaleBilFOpen = false;
        PostingTest::TearDown();
    }

    struct Pump
    {
        double quantity;
        double price;
    };
    // A sale on account within the shift. Its price may differ from the pump's, and that gap is
    // what becomes the bill's price difference.
    struct Credit
    {
        double account;
        double quantity;
        double price;
    };

    // A new fuel bill on the cash box with `pumps` lines of item 10 and `credits` credit sales.
    void startFuelBill(const std::vector<Pump> &pumps, const std::vector<Credit> &credits,
                       int currency = 1, double rate = 1)
    {
        // The header is posted with class 1, the mark of a fuel bill, before the first pump line
        // or credit sale is added to it.
        startDocument(1, Cash, currency, rate);
        setColumn("Bl_Class", 1);
        dm->fbills.post();
        for (const Pump &pump : pumps)
            addLine(pump.quantity, pump.price, 2, 10, rate);
        for (const Credit &credit : credits)
            addCredit(credit);
    }

    void addCredit(const Credit &credit)
    {
        Platform::Dataset &extra = dm->BlAcNext;
        extra.append();
        extra.field(s("Be_Next")).setValue(credit.account);
        extra.field(s("InVNum")).setValue(10);
        extra.field(s("Be_Amnt22")).setValue(credit.price);
        extra.field(s("Be_Amnt2")).setValue(credit.quantity);
        // Be_Amnt22 is the price, Be_Amnt2 the quantity and Be_Amnt1 their product to 2 decimals:
        // 100 at 1.9 gives 190.
        extra.field(s("Be_Amnt1"))
            .setValue(Platform::roundTo(credit.quantity * credit.price, 2));
        extra.post();
    }

    // A new TAcntKaed serves each save, so no entry starts with another's lines. A refusal leaves
    // here as a Platform::RuleError for the test to catch.
    void saveFuel()
    {
        Core::TAcntKaed kaed;
        Documents::SaveFuelSale(kaed);
    }

    double stored(qint64 serial, const char *column)
    {
        // A column name cannot be a bound parameter, so it goes into the text while the serial is
        // bound. Reading the table and not dm->fbills shows what was really written.
        return db().scalar(QStringLiteral("SELECT %1 FROM Fbills WHERE Bl_SerNo = :s")
                               .arg(QString::fromUtf8(column)),
                           {{s("s"), serial}})
            .toDouble();
    }
};

TEST_F(FuelSaleTest, EachShiftPostsOneBalancedEntry)
{
    const struct
    {
        const char *name;
        std::vector<Pump> pumps;
        std::vector<Credit> credits;
        // Runs after the bill is typed and before it is saved; an empty function is skipped.
        std::function<void()> prepare;
        // The sum over the credit rows of quantity x (pump price - credit price): 100 x (2 - 1.9)
        // = 10. It is negative when the customer pays more than the pump's price, and its line
        // then moves to the credit side.
        double difference;    // Bl_redam
        // The payable less the credit sales and the difference: 1000 - 190 - 10 = 800. With 16 %
        // VAT the payable is 1160, which leaves 960.
        double cash;          // Bl_CashAm
        // Account, side (1 debit, 2 credit) and amount. The debits equal the credits: 800 + 190 +
        // 10 = 1000.
        std::vector<Line> lines;
    } cases[] = {
        {"a customer at 1.90 against the pump's 2.00", {{500, 2}}, {{Customer, 100, 1.9}}, {},
         10, 800, {{Cash, 1, 800}, {Customer, 1, 190}, {ItemSales, 2, 1000}, {Discount, 1, 10}}},
        {"a customer at the pump's price", {{500, 2}}, {{Customer, 100, 2}}, {}, 0, 800,
         {{Cash, 1, 800}, {Customer, 1, 200}, {ItemSales, 2, 1000}}},
        {"a customer above the pump's price", {{500, 2}}, {{Customer, 100, 2.1}}, {}, -10, 800,
         {{Cash, 1, 800}, {Customer, 1, 210}, {ItemSales, 2, 1000}, {Discount, 2, 10}}},
        {"two prices of one fuel: the first line's counts once", {{250, 2}, {250, 1.95}},
         {{Customer, 100, 1.9}}, {}, 10, 787.5,
         {{Cash, 1, 787.5}, {Customer, 1, 190}, {ItemSales, 2, 987.5}, {Discount, 1, 10}}},
        {"identical credit rows each count", {{500, 2}},
         {{Customer, 100, 1.9}, {Customer, 100, 1.9}}, {}, 20, 600,
         {{Cash, 1, 600}, {Customer, 1, 190}, {Customer, 1, 190}, {ItemSales, 2, 1000},
          {Discount, 1, 20}}},
        {"VAT on top of the pumps", {{500, 2}}, {{Customer, 100, 1.9}},
         [this] { setColumn("Bl_vatpc", 16); }, 10, 960,
         {{Cash, 1, 960}, {Customer, 1, 190}, {Vat, 2, 160}, {ItemSales, 2, 1000},
          {Discount, 1, 10}}},
        {"no credit sales: all cash", {{500, 2}}, {}, {}, 0, 1000,
         {{Cash, 1, 1000}, {ItemSales, 2, 1000}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Set again in each round, so that the next bill opens for typing whatever mode the save
        // before it left.
        dm->BrowseMode = false;
        startFuelBill(c.pumps, c.credits);
        if (c.prepare)
            c.prepare();
        saveFuel();
        const qint64 bill = current();
        EXPECT_DOUBLE_EQ(stored(bill, "Bl_redam"), c.difference);
        EXPECT_DOUBLE_EQ(stored(bill, "Bl_CashAm"), c.cash);
        EXPECT_EQ(stored(bill, "Bl_Class"), 1);
        expectLines(bill, c.lines);
    }
    // Checked once after the loop, over the bills of every case together.
    expectBooksAgree();
}

TEST_F(FuelSaleTest, AForeignShiftBalancesInLocalCurrency)
{
    addCurrency(2, "دولار");
    // 600 at 3.333: the cash part takes what the rounded credit sale and difference leave.
    startFuelBill({{300, 2}}, {{Customer, 100, 1.9}}, 2, 3.333);
    saveFuel();
    const qint64 bill = current();
    // The columns ending in 2 hold local currency: 600 x 3.333 = 1999.8, the credit sale 190 x
    // 3.333 = 633.27 and the difference 10 x 3.333 = 33.33, so the cash part is 1333.2.
    EXPECT_DOUBLE_EQ(stored(bill, "Bl_pay2"), 1999.8);
    EXPECT_DOUBLE_EQ(stored(bill, "Bl_redam2"), 33.33);
    EXPECT_DOUBLE_EQ(stored(bill, "Bl_CashAm2"), 1999.8 - 633.27 - 33.33);
    expectLines(bill, {{Cash, 1, 1333.2}, {Customer, 1, 633.27}, {ItemSales, 2, 1999.8},
                       {Discount, 1, 33.33}});
    expectBooksAgree();
}

TEST_F(FuelSaleTest, AnEntryThatCannotBalanceIsRefusedWithItsCause)
{
    // Each case has a single cause. Credits of 600 x 2 = 1200 exceed the payable of 1000; a price
    // of 1.9 makes a difference of 10 with no account to take it; the unknown account 9999 buys at
    // the pump's price, so no discount account is needed there.
    const struct
    {
        const char *name;
        std::vector<Credit> credits;
        std::function<void()> prepare;
        QString message;
    } cases[] = {
        {"credit sales above the payable", {{Customer, 600, 2}}, {},
         s("خطأ: المبيعات الآجلة أكبر من مجموع المبيعات")},
        {"a price difference without a discount account", {{Customer, 100, 1.9}},
         [this] { setFixed(20, 0); },
         s("خطأ : لم أجد ح/الخصم \n"
           "يحدد الحساب في خصائص المجموعة ← الحسابات الثابتة ← «الخصم المسموح به»")},
        {"a credit customer not in the chart", {{9999, 100, 2}}, {},
         s("خطأ : لم أجد الحساب 9999")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        dm->BrowseMode = false;
        startFuelBill({{500, 2}}, c.credits);
        if (c.prepare)
            c.prepare();
        try {
            saveFuel();
            // Reached only when the save did not throw.
            ADD_FAILURE() << "saved";
        } catch (const Platform::RuleError &error) {
            EXPECT_EQ(error.userMessage(), c.message);
        }
        // No case may save, so both tables are still empty in every round, not merely unchanged.
        EXPECT_EQ(count("Fbills"), 0);
        EXPECT_EQ(count("AcTran"), 0);
        // A refused save keeps the typing, so it can be corrected. It has to be dropped here
        // before the next case starts its own bill.
        EXPECT_TRUE(Core::HasDocumentEdits());
        Core::DropDocumentEdits();
        // The second case cleared this fixed account; the cases after it need it back.
        setFixed(20, Discount);
    }
}

TEST_F(FuelSaleTest, ThePreviousReadingComesFromEarlierFuelBillsOnly)
{
    // Two shifts on pump 1: 1000 to 1500 on the 1st, 1500 to 1800 on the 2nd.
    auto shift = [this](const QDate &date, double previous, double current) {
        dm->BrowseMode = false;
        startFuelBill({}, {});
        // The date decides which bills count as earlier, so it is posted before the line is typed.
        setColumn("Bl_date", date);
        dm->fbills.post();
        Platform::Dataset &line = dm->fborder;
        line.append();
        line.field(s("Or_InvNum")).setValue(10);
        line.field(s("Or_Flag")).setValue(2);
        line.field(s("Or_InvNo")).setValue(1);
        line.field(s("Or_Height")).setValue(previous);
        line.field(s("Or_Width")).setValue(current);
        // The quantity is the distance between the readings: 1500 - 1000 = 500, which at 2 makes
        // 1000.
        line.field(s("Or_qnt")).setValue(current - previous);
        line.field(s("Or_prc")).setValue(2);
        line.field(s("Or_total")).setValue((current - previous) * 2);
        line.post();
        saveFuel();
        // The parameter current hides the fixture's method of that name, hence this->.
        return this->current();
    };
    const qint64 first = shift(QDate(2026, 3, 1), 1000, 1500);
    shift(QDate(2026, 3, 2), 1500, 1800);
    // A sales bill of the general window on pump 1 is no fuel bill.
    addDocument(1, 99, QDate(2026, 3, 2), Customer);

    // Setting the item and the pump is enough for the previous reading to appear in Or_Height. The
    // line is cancelled, so asking leaves nothing on the bill.
    auto readingOfANewLine = [this](double pump) {
        Platform::Dataset &line = dm->fborder;
        line.append();
        line.field(s("Or_InvNum")).setValue(10);
        line.field(s("Or_InvNo")).setValue(pump);
        const double reading = line.field(s("Or_Height")).asFloat();
        line.cancel();
        return reading;
    };
    dm->BrowseMode = false;
    startFuelBill({}, {});
    setColumn("Bl_date", QDate(2026, 3, 3));
    dm->fbills.post();
    // The latest earlier fuel bill of pump 1 ended at 1800; pump 2 has no fuel bill and starts
    // from 0.
    EXPECT_EQ(readingOfANewLine(1), 1800);
    EXPECT_EQ(readingOfANewLine(2), 0);
    Core::DropDocumentEdits();

    // The older bill edited sees nothing after its own day.
    ASSERT_TRUE(dm->fbills.locate(s("Bl_SerNo"), first));
    // The two flags together mean that a stored bill is being edited, not a new one typed.
    dm->BrowseMode = false;
    dm->NewRecordMode = false;
    // Neither the 1800 of the next day nor the 1500 on this bill's own line is taken.
    EXPECT_EQ(readingOfANewLine(1), 0);
    Core::DropDocumentEdits();
}

TEST_F(FuelSaleTest, ReadingsGiveTheQuantityAndCreditsTheirAmount)
{
    startFuelBill({}, {});
    Documents::FuelLines lines(*dm);
    Platform::Dataset &line = dm->fborder;
    line.append();
    line.field(s("Or_InvNum")).setValue(10);
    line.field(s("Or_prc")).setValue(2);
    lines.cellEntered();
    // The pump is still empty when its cell is left, and leaving fills it.
    EXPECT_TRUE(lines.leave(s("Or_InvNo")).allowed);
    EXPECT_EQ(line.field(s("Or_InvNo")).asInt(), 1);   // the item's first pump
    line.field(s("Or_Height")).setValue(1200);
    line.field(s("Or_Width")).setValue(1450);
    // Leaving the current reading works out the line: 1450 - 1200 = 250, and 250 x 2 = 500.
    const Documents::FuelExit exit = lines.leave(s("Or_Width"));
    EXPECT_TRUE(exit.totals);
    EXPECT_EQ(line.field(s("Or_qnt")).asFloat(), 250);
    EXPECT_EQ(line.field(s("Or_total")).asFloat(), 500);
    // A current reading below the previous one keeps the typed quantity.
    line.field(s("Or_Width")).setValue(1100);
    lines.leave(s("Or_Width"));
    EXPECT_EQ(line.field(s("Or_qnt")).asFloat(), 250);
    line.post();

    Documents::FuelCredits credits(*dm);
    Platform::Dataset &credit = dm->BlAcNext;
    credit.append();
    credit.field(s("Be_Next")).setValue(Customer);
    credit.field(s("InVNum")).setValue(10);
    EXPECT_TRUE(credits.leave(s("InVNum")).allowed);
    // The credit takes its price from the pump line of the same item, which is why that line was
    // posted first.
    EXPECT_EQ(credit.field(s("Be_Amnt22")).asFloat(), 2);
    credit.field(s("Be_Amnt2")).setValue(150);
    credits.leave(s("Be_Amnt2"));
    EXPECT_EQ(credit.field(s("Be_Amnt1")).asFloat(), 300);
    credit.post();
    Documents::ApplyFuelTotals();
    EXPECT_EQ(dm->fbills.field(s("Bl_pay")).asFloat(), 500);
    // Bl_expnc1 is the sum of the credit sales, here 150 x 2 = 300; the cash part is the 200 left
    // of the 500.
    EXPECT_EQ(dm->fbills.field(s("Bl_expnc1")).asFloat(), 300);
    EXPECT_EQ(dm->fbills.field(s("Bl_CashAm")).asFloat(), 200);
    Core::DropDocumentEdits();
}

// A credit typed as an amount: the data module takes the quantity to 3 decimals (100 / 1.90 =
// 52.632) and leaving the amount gives quantity x price back to 2 decimals, so the 100 typed
// stays 100 and the cash part is what is left, also where the currency has 3 decimals.
TEST_F(FuelSaleTest, ACreditTypedAsAnAmountStaysAsTyped)
{
    for (const int decimals : {2, 3}) {
        SCOPED_TRACE(decimals);
        dm->LocalDecimals = decimals;
        dm->BrowseMode = false;
        startFuelBill({{500, 1.9}}, {});
        Documents::FuelCredits credits(*dm);
        Platform::Dataset &credit = dm->BlAcNext;
        credit.append();
        credit.field(s("Be_Next")).setValue(Customer);
        credit.field(s("InVNum")).setValue(10);
        credits.leave(s("InVNum"));
        // The figures below all rest on this price, so the test stops here if it is wrong.
        ASSERT_DOUBLE_EQ(credit.field(s("Be_Amnt22")).asFloat(), 1.9);
        credit.field(s("Be_Amnt1")).setValue(100);
        EXPECT_DOUBLE_EQ(credit.field(s("Be_Amnt2")).asFloat(), 52.632);
        // 52.632 x 1.9 = 100.0008, which is 100 to 2 decimals; rounded to a currency's 3 decimals
        // it would turn into 100.001.
        EXPECT_TRUE(credits.leave(s("Be_Amnt1")).totals);
        EXPECT_DOUBLE_EQ(credit.field(s("Be_Amnt1")).asFloat(), 100);
        credit.post();
        Documents::ApplyFuelTotals();
        EXPECT_DOUBLE_EQ(dm->fbills.field(s("Bl_pay")).asFloat(), 950);
        EXPECT_DOUBLE_EQ(dm->fbills.field(s("Bl_expnc1")).asFloat(), 100);
        EXPECT_DOUBLE_EQ(dm->fbills.field(s("Bl_CashAm")).asFloat(), 850);
        saveFuel();
        const qint64 bill = current();
        EXPECT_DOUBLE_EQ(stored(bill, "Bl_CashAm"), 850);
        // The credit is at the pump's price, so there is no discount line.
        expectLines(bill, {{Cash, 1, 850}, {Customer, 1, 100}, {ItemSales, 2, 950}});
    }
    expectBooksAgree();
}

TEST_F(FuelSaleTest, ClosingNeverDeletesASavedBillAndTheToolsResaveItAsItIs)
{
    startFuelBill({{500, 2}}, {{Customer, 100, 1.9}});
    saveFuel();
    const qint64 bill = current();
    const std::vector<Line> lines = entryLines(bill);

    // Its payable cleared while editing: closing keeps the stored bill.
    dm->BrowseMode = false;
    // The zero stands only in the open edit; the table still holds 1000.
    setColumn("Bl_pay", 0);
    Core::TAcntKaed kaed;
    const Documents::BillCloseResult result = Documents::CloseFuelSale(kaed);
    EXPECT_EQ(result.outcome, Documents::BillCloseResult::Kept);
    EXPECT_EQ(result.message, s("مبلغ الفاتورة صفر لا يمكن تسجيلها"));
    EXPECT_EQ(stored(bill, "Bl_pay"), 1000);

    // The resave starts from browsing, with no edit of the bill under way.
    dm->BrowseMode = true;
    // No value means that the resave had nothing to report. The class and the entry lines must
    // then match those of the first save.
    EXPECT_EQ(Documents::ResaveBill(bill), std::nullopt);
    EXPECT_EQ(stored(bill, "Bl_Class"), 1);
    expectLines(bill, lines);
    expectBooksAgree();
}

TEST_F(FuelSaleTest, ALockedBillIsNotSavedAgain)
{
    startFuelBill({{500, 2}}, {});
    saveFuel();
    const qint64 bill = current();
    db().execute(s("UPDATE Fbills SET Locked = 1 WHERE Bl_SerNo = :s"), {{s("s"), bill}});
    // The lock was written straight to the table, so the dataset is read again to see it and then
    // placed back on the bill.
    dm->fbills.requery();
    ASSERT_TRUE(dm->fbills.locate(s("Bl_SerNo"), bill));
    dm->BrowseMode = false;
    // Gives the save a real change to refuse.
    addCredit({Customer, 100, 2});
    try {
        saveFuel();
        ADD_FAILURE() << "saved";
    } catch (const Platform::RuleError &error) {
        EXPECT_EQ(error.userMessage(), s("المستند مقفل ولا يمكن تعديله"));
    }
    Core::DropDocumentEdits();
    // With the edit dropped, the refused credit shows neither in the bill's sum nor as a stored
    // row.
    EXPECT_EQ(stored(bill, "Bl_expnc1"), 0);
    EXPECT_EQ(count("FbExAcNext"), 0);
}
