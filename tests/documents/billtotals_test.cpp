#include "documents/billsave.h"
#include "documents/billtotals.h"
#include "platform/rounding.h"
#include "tests/core/postingfixture.h"

#include <tuple>
#include <vector>

using Documents::BillTotals;
using Documents::BillTotalsInput;

namespace {

// The amounts of a bill in one currency, as the tests expect them.
struct Amounts
{
    double gross, discount, net, service, vat, payable;
};

void expectAmounts(const Amounts &expected, const BillTotals &t)
{
    EXPECT_DOUBLE_EQ(t.gross, expected.gross);
    EXPECT_DOUBLE_EQ(t.discount, expected.discount);
    EXPECT_DOUBLE_EQ(t.net, expected.net);
    EXPECT_DOUBLE_EQ(t.service, expected.service);
    EXPECT_DOUBLE_EQ(t.vat, expected.vat);
    EXPECT_DOUBLE_EQ(t.payable, expected.payable);
}

void expectLocal(const Amounts &expected, const BillTotals &t)
{
    EXPECT_DOUBLE_EQ(t.gross2, expected.gross);
    EXPECT_DOUBLE_EQ(t.discount2, expected.discount);
    EXPECT_DOUBLE_EQ(t.net2, expected.net);
    EXPECT_DOUBLE_EQ(t.service2, expected.service);
    EXPECT_DOUBLE_EQ(t.vat2, expected.vat);
    EXPECT_DOUBLE_EQ(t.payable2, expected.payable);
}

} // namespace

// The worked figures of the totals: each amount worked out in full from the one before it and
// rounded only where it is kept, the sums made of the rounded parts, the local copies at the
// rate.
TEST(BillTotalsTest, ComputesEachAmountInFullAndRoundsWhatIsKept)
{
    struct Case
    {
        const char *name;
        BillTotalsInput input;
        Amounts expected;
        Amounts local;
    };
    auto input = [](double lines, double discount, double service, double vat) {
        BillTotalsInput in;
        in.linesTotal = lines;
        in.discountPercent = discount;
        in.servicePercent = service;
        in.vatPercent = vat;
        return in;
    };
    std::vector<Case> cases;
    cases.push_back({"local, VAT only", input(100, 0, 0, 16), {100, 0, 100, 0, 16, 116},
                     {100, 0, 100, 0, 16, 116}});
    {
        BillTotalsInput in = input(100, 0, 0, 16);
        in.foreign = true;
        in.rate = 3.5;
        cases.push_back({"foreign at 3.5", in, {100, 0, 100, 0, 16, 116},
                         {350, 0, 350, 0, 56, 406}});
    }
    {
        BillTotalsInput in = input(116, 0, 0, 16);
        in.vatInLines = in.pricesIncludeVat = true;
        cases.push_back({"prices with VAT", in, {100, 0, 100, 0, 16, 116},
                         {100, 0, 100, 0, 16, 116}});
    }
    // A shelf price with VAT is what the customer pays: 2.50 is not 2.16 + 0.35.
    {
        BillTotalsInput in = input(2.5 / 1.16, 0, 0, 16);
        in.pricesIncludeVat = true;
        cases.push_back({"shelf price with VAT", in, {2.16, 0, 2.16, 0, 0.34, 2.5},
                         {2.16, 0, 2.16, 0, 0.34, 2.5}});
        // Three of them, the gross their lines' total in full (6.4655..., not 3 x 2.16), 10 %
        // off the 7.50.
        in.linesTotal = 3 * 2.5 / 1.16;
        in.discountPercent = 10;
        cases.push_back({"three shelf prices, 10 % off", in, {6.47, 0.65, 5.82, 0, 0.93, 6.75},
                         {6.47, 0.65, 5.82, 0, 0.93, 6.75}});
    }
    // Two sales with VAT included, their gross their lines' total in full: lines of 66.1638
    // (each line showing more) are 66.16 and VAT 10.59 of the 76.75 paid; lines of 195.2586
    // are 195.26 and 31.24 of 226.50. Lines that hold the VAT (from the total) come to the
    // same.
    for (const auto &[lines, net, vat] : {std::tuple{66.1638, 66.16, 10.59},
                                          std::tuple{195.2586, 195.26, 31.24}}) {
        BillTotalsInput in = input(lines, 0, 0, 16);
        in.pricesIncludeVat = true;
        const Amounts amounts{net, 0, net, 0, vat, Platform::roundTo(net + vat, 2)};
        cases.push_back({"lines with VAT", in, amounts, amounts});
        in.linesTotal = lines * 1.16;
        in.vatInLines = true;
        cases.push_back({"lines with VAT from the total", in, amounts, amounts});
    }
    cases.push_back({"service 10%", input(200, 0, 10, 16), {200, 0, 200, 20, 35.2, 255.2},
                     {200, 0, 200, 20, 35.2, 255.2}});
    // The discount of 5.625 rounded only as the net keeps it: net 50.625 -> 50.62, VAT on
    // 50.625 is 8.10, and the bill pays 58.72 (not 5.62 off, a net of 50.63 and 58.73).
    cases.push_back({"10% of 56.25", input(56.25, 10, 0, 16), {56.25, 5.63, 50.62, 0, 8.10, 58.72},
                     {56.25, 5.63, 50.62, 0, 8.10, 58.72}});
    {
        BillTotalsInput in = input(56.25, 10, 0, 16);
        in.foreign = true;
        in.rate = 3.5;
        cases.push_back({"10% of 56.25 at 3.5", in, {56.25, 5.63, 50.62, 0, 8.10, 58.72},
                         {196.87, 19.68, 177.19, 0, 28.35, 205.54}});
    }
    {
        BillTotalsInput in = input(26.99, 7.5, 0, 16);
        in.decimals = in.localDecimals = 3;
        cases.push_back({"three decimals", in, {26.99, 2.024, 24.966, 0, 3.995, 28.961},
                         {26.99, 2.024, 24.966, 0, 3.995, 28.961}});
    }
    {
        BillTotalsInput in = input(31.19, 0, 0, 16);
        in.foreign = true;
        in.rate = 3.75;
        cases.push_back({"foreign at 3.75", in, {31.19, 0, 31.19, 0, 4.99, 36.18},
                         {116.96, 0, 116.96, 0, 18.71, 135.67}});
    }
    {
        BillTotalsInput in = input(50, 0, 0, 16);
        in.discountAmount = 50;
        cases.push_back({"discount not below the gross", in, {50, 0, 50, 0, 8, 58},
                         {50, 0, 50, 0, 8, 58}});
    }
    {
        BillTotalsInput in = input(116, 0, 0, 16);
        in.typedPayable = 100;
        cases.push_back({"typed payable", in, {116, 29.79, 86.21, 0, 13.79, 100},
                         {116, 29.79, 86.21, 0, 13.79, 100}});
    }
    {
        BillTotalsInput in = input(116, 10, 0, 16);
        in.typedPayable = 100;
        cases.push_back({"typed payable with a discount percent", in,
                         {116, 11.6, 104.4, 0, 16.7, 121.1}, {116, 11.6, 104.4, 0, 16.7, 121.1}});
    }
    {
        BillTotalsInput in = input(10.4, 0, 0, 16);
        in.wholePayable = true;
        cases.push_back({"whole payable", in, {10.4, 0, 10.4, 0, 1.6, 12},
                         {10.4, 0, 10.4, 0, 1.6, 12}});
    }
    {
        BillTotalsInput in = input(10.4, 0, 0, 0);
        in.wholePayable = true;
        cases.push_back({"whole payable rounded down without VAT", in,
                         {10.4, 0.4, 10, 0, 0, 10}, {10.4, 0.4, 10, 0, 0, 10}});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const BillTotals t = Documents::computeBillTotals(c.input);
        expectAmounts(c.expected, t);
        expectLocal(c.local, t);
    }
}

TEST(BillTotalsTest, AcceptsVatPercentsFromZeroToHundredOnly)
{
    EXPECT_TRUE(Documents::isValidVatPercent(0));
    EXPECT_TRUE(Documents::isValidVatPercent(100));
    EXPECT_FALSE(Documents::isValidVatPercent(-1));
    EXPECT_FALSE(Documents::isValidVatPercent(100.5));
}

// Bills typed line by line, their totals computed by the bill's routine and saved: the stored
// amounts add up to the last unit and the entry balances.
class BillTotalsSaveTest : public PostingTest
{
protected:
    void SetUp() override
    {
        PostingTest::SetUp();
        addCurrency(2, "دولار");
        dm->BrowseMode = false;
    }

    double stored(qint64 serial, const char *column)
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM Fbills WHERE Bl_SerNo = :s")
                               .arg(QString::fromUtf8(column)),
                           {{s("s"), serial}})
            .toDouble();
    }

    // The sum of the debit lines of the bill's entry.
    double entryDebits(qint64 serial)
    {
        return value("SELECT total(t.Tr_Amnt1) FROM AcTran t JOIN AcDaly d "
                     "ON d.Dl_SerNo = t.Tr_DlSerNo WHERE d.Dl_BlSerNo = :s AND t.Tr_type = 1",
                     {{s("s"), serial}})
            .toDouble();
    }
};

TEST_F(BillTotalsSaveTest, SavesEachCaseWithBalancedEntry)
{
    struct Case
    {
        const char *name;
        std::vector<std::pair<double, double>> lines;   // quantity, price
        int decimals;
        double discount, service, vat;
        bool pricesWithVat;
        double rate;                                   // 0: a local bill
        Amounts expected;
        double gross2, vat2, payable2;
    };
    const std::vector<Case> cases = {
        {"three decimals", {{2, 7.955}, {1, 3.028}, {4, 2.013}}, 3, 7.5, 0, 16, false, 0,
         {26.99, 2.024, 24.966, 0, 3.995, 28.961}, 26.99, 3.995, 28.961},
        {"discount", {{1, 44.68}}, 2, 10, 0, 16, false, 0,
         {44.68, 4.47, 40.21, 0, 6.43, 46.64}, 44.68, 6.43, 46.64},
        {"service", {{1, 28.96}}, 2, 0, 10, 16, false, 0,
         {28.96, 0, 28.96, 2.90, 5.10, 36.96}, 28.96, 5.10, 36.96},
        {"prices with VAT", {{1, 116}}, 2, 10, 0, 16, true, 0,
         {100, 10, 90, 0, 14.40, 104.40}, 100, 14.40, 104.40},
        {"foreign", {{1, 31.19}}, 2, 0, 0, 16, false, 3.75,
         {31.19, 0, 31.19, 0, 4.99, 36.18}, 116.96, 18.71, 135.67},
        {"10% of 56.25", {{2.25, 25}}, 2, 10, 0, 16, false, 0,
         {56.25, 5.63, 50.62, 0, 8.10, 58.72}, 56.25, 8.10, 58.72},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dm->LocalDecimals = c.decimals;
        dm->VatFromTot = c.pricesWithVat;
        const bool foreign = c.rate > 0;
        startDocument(1, Customer, foreign ? 2 : 1, foreign ? c.rate : 1);
        setColumn("Bl_vatpc", c.vat);
        setColumn("Bl_redpc", c.discount);
        setColumn("Bl_expnc1", c.service);
        setColumn("Bl_IncVat", c.pricesWithVat ? 1 : 0);
        dm->fbills.post();
        for (const auto &[quantity, price] : c.lines)
            addLine(quantity, price, 2, 10, foreign ? c.rate : 1);
        Documents::ApplyBillTotals();
        Core::TAcntKaed kaed;
        Documents::SaveBill(kaed);
        dm->BrowseMode = false;

        const qint64 serial = current();
        EXPECT_DOUBLE_EQ(stored(serial, "Bl_total"), c.expected.gross);
        EXPECT_DOUBLE_EQ(stored(serial, "Bl_redam"), c.expected.discount);
        EXPECT_DOUBLE_EQ(stored(serial, "Bl_ntotal"), c.expected.net);
        EXPECT_DOUBLE_EQ(stored(serial, "Bl_expnc2"), c.expected.service);
        EXPECT_DOUBLE_EQ(stored(serial, "Bl_vatam"), c.expected.vat);
        EXPECT_DOUBLE_EQ(stored(serial, "Bl_pay"), c.expected.payable);
        EXPECT_DOUBLE_EQ(stored(serial, "Bl_total2"), c.gross2);
        EXPECT_DOUBLE_EQ(stored(serial, "Bl_vatam2"), c.vat2);
        EXPECT_DOUBLE_EQ(stored(serial, "Bl_pay2"), c.payable2);
        EXPECT_NEAR(entryDebits(serial), c.payable2, 1e-9);
        expectBooksAgree();
    }
}

// A payable the user typed stays through the save's own recomputation; VAT takes the rest.
TEST_F(BillTotalsSaveTest, KeepsATypedPayableThroughTheSave)
{
    startDocument(1, Customer);
    setColumn("Bl_vatpc", 16);
    dm->fbills.post();
    addLine(1, 116);
    // 77.59 and its VAT rounded (12.41) would make 90.00.
    Documents::ApplyBillTotals(90.01);
    EXPECT_DOUBLE_EQ(dm->fbills.field(s("Bl_redam")).asFloat(), 38.41);
    Core::TAcntKaed kaed;
    Documents::SaveBill(kaed);
    const qint64 serial = current();
    EXPECT_DOUBLE_EQ(stored(serial, "Bl_pay"), 90.01);
    EXPECT_DOUBLE_EQ(stored(serial, "Bl_vatam"), 12.42);
    EXPECT_DOUBLE_EQ(stored(serial, "Bl_ntotal"), 77.59);
    EXPECT_DOUBLE_EQ(stored(serial, "Bl_pay2"), 90.01);
    // The customer owes the payable; the discount goes to the discount account.
    expectLines(serial, {{Customer, 1, 90.01}, {Vat, 2, 12.42}, {ItemSales, 2, 116},
                         {Discount, 1, 38.41}});
    expectBooksAgree();
}

// A rounded sale payable stays whole with the net the totals computed.
TEST_F(BillTotalsSaveTest, RoundsASalePayableToAWholeNumberWithVatTakingTheRest)
{
    dm->RoundSalePayment = true;
    startDocument(1, Customer);
    setColumn("Bl_vatpc", 16);
    dm->fbills.post();
    addLine(1, 10.4);
    Core::TAcntKaed kaed;
    Documents::SaveBill(kaed);
    const qint64 serial = current();
    EXPECT_DOUBLE_EQ(stored(serial, "Bl_pay"), 12);
    EXPECT_DOUBLE_EQ(stored(serial, "Bl_ntotal"), 10.4);
    EXPECT_DOUBLE_EQ(stored(serial, "Bl_vatam"), 1.6);
    expectBooksAgree();
}

TEST_F(BillTotalsSaveTest, RefusesAVatPercentAboveHundred)
{
    startDocument(1, Customer);
    setColumn("Bl_vatpc", 150);
    addLine(1, 10);
    EXPECT_THROW(Documents::ApplyBillTotals(), Platform::RuleError);
    EXPECT_EQ(dm->fbills.field(s("Bl_pay")).asFloat(), 0);
}

// The remaining amount of a cash settlement: the payable less the cash paid.
TEST_F(BillTotalsSaveTest, LeavesThePayableLessTheCashPaidAsRemaining)
{
    dm->BilPayAmnt = true;
    startDocument(1, Customer);
    setColumn("Bl_vatpc", 16);
    addLine(1, 100);
    Documents::ApplyBillTotals();
    setColumn("Bl_CashAc", Cash);
    setColumn("Bl_CashAm", 40);
    dm->fbills.post();
    EXPECT_DOUBLE_EQ(dm->fbills.field(s("Bl_StillAm")).asFloat(), 76);
}
