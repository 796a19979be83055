/*
 * Checks the rules behind the tax-only documents without a window: amounts, balanced entries,
 * refusals, erasing, the list with its sums, and previous-year purchases. A test fills the current
 * Fbills row in dm, lets ApplyAmounts derive the other amounts, then usually posts the row, leaves
 * browse mode and calls Save. Since these steps all work on that one shared row, their order
 * matters and a refused document can be corrected and saved again.
 */
#include "reports/vatentry.h"
#include "tests/core/postingfixture.h"

#include "core/documentedits.h"
#include "core/tdatamodule1.h"
#include "platform/errors.h"

using namespace Reports;

// Tax-only documents saved as their window saves them.
class VatEntryTest : public PostingTest
{
protected:
    // A new tax-only document of `type` on `account` with `amount` typed as the net (or, with
    // `total`, as the total) at 16 %, its amounts applied.
    void start(int type, double account, double amount, bool inclusive, bool total = false)
    {
        startDocument(type, account);
        // The rate has to be in the row before ApplyAmounts, which divides or multiplies by it.
        setColumn("Bl_vatpc", 16);
        // The column filled here must match the Typed value passed below, since that value tells
        // ApplyAmounts which amount to start from.
        setColumn(total ? "Bl_pay" : "Bl_ntotal", amount);
        VatEntry::ApplyAmounts(total ? VatEntry::Typed::Total : VatEntry::Typed::Net, inclusive);
    }

    double column(const char *name) { return dm->fbills.field(s(name)).asFloat(); }
};

TEST_F(VatEntryTest, AmountsInTheLocalDecimals)
{
    // At 16 %, 1000 including VAT is 862.069 net in three decimals and 862.07 in two; 500 gives
    // 431.03. A typed total is divided even when inclusive is false: 1160 / 1.16 = 1000.
    const struct {
        const char *name;
        double amount;
        bool inclusive;
        bool total;
        int decimals;
        double net, vat, pay;
    } cases[] = {
        {"1,000 excluding", 1000, false, false, 2, 1000, 160, 1160},
        {"1,000 including", 1000, true, false, 2, 862.07, 137.93, 1000},
        {"1,000 including, 3 decimals", 1000, true, false, 3, 862.069, 137.931, 1000},
        {"500 including", 500, true, false, 2, 431.03, 68.97, 500},
        {"total 1,160", 1160, false, true, 2, 1000, 160, 1160},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Set before start, because the rounding happens when the amounts are applied there.
        dm->LocalDecimals = c.decimals;
        start(1, Customer, c.amount, c.inclusive, c.total);
        EXPECT_DOUBLE_EQ(column("Bl_ntotal"), c.net);
        EXPECT_DOUBLE_EQ(column("Bl_total"), c.net);
        EXPECT_DOUBLE_EQ(column("Bl_vatam"), c.vat);
        EXPECT_DOUBLE_EQ(column("Bl_pay"), c.pay);
        // With these documents the second set of amounts must equal the first.
        EXPECT_DOUBLE_EQ(column("Bl_vatam2"), c.vat);
        EXPECT_DOUBLE_EQ(column("Bl_pay2"), c.pay);
        EXPECT_DOUBLE_EQ(column("Bl_redam"), 0);
        dm->fbills.post();
        // These cases never call Save, so the leftover edits are dropped before the next document
        // starts.
        Core::DropDocumentEdits();
    }
}

TEST_F(VatEntryTest, EachTypePostsABalancedEntry)
{
    // The account carries the total and the other two lines carry VAT and net on the opposite
    // side. Types 1 and 4 put the account on side 1, types 2 and 3 on side 2; 1160 = 160 + 1000
    // each time.
    const struct {
        int type;
        double account;
        std::vector<Line> lines;
    } cases[] = {
        {1, Customer, {{Customer, 1, 1160}, {Vat, 2, 160}, {Sales, 2, 1000}}},
        {2, Customer, {{Customer, 2, 1160}, {Vat, 1, 160}, {Returns, 1, 1000}}},
        {3, Supplier, {{Supplier, 2, 1160}, {Vat, 1, 160}, {Purchases, 1, 1000}}},
        {4, Supplier, {{Supplier, 1, 1160}, {Vat, 2, 160}, {PurchaseReturns, 2, 1000}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        start(c.type, c.account, 1000, false);
        dm->fbills.post();
        dm->BrowseMode = false;
        Core::TAcntKaed kaed;
        VatEntry::Save(kaed);
        std::vector<Line> sorted = c.lines;
        // The table lists the lines in reading order; they are compared by account and then side,
        // so a sorted copy is used.
        std::sort(sorted.begin(), sorted.end(), [](const Line &a, const Line &b) {
            return a.account < b.account || (a.account == b.account && a.side < b.side);
        });
        expectLines(current(), sorted);
    }
    expectBooksAgree();
}

// Mends one document step by step, so each refusal also shows that the row stays usable for the
// next try.
TEST_F(VatEntryTest, RefusalsAndErase)
{
    // Account 0 counts as no account, which is checked before the missing amounts.
    startDocument(1, 0);
    dm->BrowseMode = false;
    Core::TAcntKaed kaed;
    try {
        VatEntry::Save(kaed);
        // Reached only if Save did not refuse, which must fail the test.
        FAIL();
    } catch (const Platform::RuleError &error) {
        EXPECT_EQ(error.userMessage(), s("يجب تسجيل رقم الحساب"));
    }
    setColumn("Bl_acno", Customer);
    try {
        VatEntry::Save(kaed);
        FAIL();
    } catch (const Platform::RuleError &error) {
        EXPECT_EQ(error.userMessage(), s("الفاتورة بدون مبالغ لا يمكن حفطها"));
    }
    setColumn("Bl_vatpc", 16);
    setColumn("Bl_ntotal", 100);
    VatEntry::ApplyAmounts(VatEntry::Typed::Net, false);
    VatEntry::Save(kaed);
    const qint64 serial = current();
    // The three lines are the customer with 116, VAT with 16 and sales with 100.
    EXPECT_EQ(entryLines(serial).size(), 3u);
    // A closed period keeps it; once open, the administrator erases it with its entry.
    dm->NoUpdateBefore = QDate(2026, 4, 1);
    EXPECT_THROW(VatEntry::Erase(), Platform::RuleError);
    // A null date lifts the closing of the period.
    dm->NoUpdateBefore = QDate();
    VatEntry::Erase();
    // Looked up by the serial kept from before, as the document is no longer there to ask.
    EXPECT_EQ(value("SELECT count(*) FROM Fbills WHERE Bl_SerNo = :n", {{s("n"), serial}}).toInt(),
              0);
    EXPECT_TRUE(entryLines(serial).empty());
    expectBooksAgree();
}

TEST_F(VatEntryTest, ListOfTheTypeWithItsSums)
{
    for (double amount : {1000.0, 500.0}) {
        start(3, Supplier, amount, false);
        dm->fbills.post();
        dm->BrowseMode = false;
        Core::TAcntKaed kaed;
        VatEntry::Save(kaed);
    }
    start(3, Supplier, 200, false);
    // start has already applied 16 %, so the amounts must be applied again after the rate becomes
    // 0; the total then equals the net of 200.
    setColumn("Bl_vatpc", 0);
    VatEntry::ApplyAmounts(VatEntry::Typed::Net, false);
    dm->fbills.post();
    dm->BrowseMode = false;
    Core::TAcntKaed kaed;
    VatEntry::Save(kaed);
    VatEntryList list(*dm);
    EXPECT_EQ(list.open(3, std::nullopt), 3);
    // Net 1000 + 500 and VAT 160 + 80; the document at 0 % is summed apart in zeroRated.
    EXPECT_DOUBLE_EQ(list.taxed().net, 1500);
    EXPECT_DOUBLE_EQ(list.taxed().vat, 240);
    EXPECT_DOUBLE_EQ(list.zeroRated().pay, 200);
    // No document falls in April. An empty result returns 0 without resetting the sums, so a
    // caller must look at the count first.
    EXPECT_EQ(list.open(3, std::pair{QDate(2026, 4, 1), QDate(2026, 4, 30)}), 0);
    EXPECT_DOUBLE_EQ(list.taxed().net, 1500);   // the previous sums stay
}

TEST_F(VatEntryTest, PreviousYearPurchaseHasNoEntryAndKeepsTheCounter)
{
    // A start value of 50 makes it visible whether a typed number moves the counter.
    db().execute(s("UPDATE Counters SET LNo = 50 WHERE Counter_No = 3"));
    startDocument(3, Supplier);
    setColumn("Bl_num", 7);
    setColumn("Bl_Car", PreviousYear::mark());
    setColumn("Bl_vatpc", 16);
    setColumn("Bl_ntotal", 862.07);
    VatEntry::ApplyAmounts(VatEntry::Typed::Net, true);   // divided once, rounded
    EXPECT_DOUBLE_EQ(column("Bl_ntotal"), 743.16);
    EXPECT_DOUBLE_EQ(column("Bl_pay"), 862.07);
    dm->fbills.post();
    dm->BrowseMode = false;
    PreviousYear::Save();
    const qint64 serial = current();
    EXPECT_TRUE(entryLines(serial).empty());
    // The typed number 7 lies below 50, so the counter does not go back.
    EXPECT_EQ(value("SELECT LNo FROM Counters WHERE Counter_No = 3").toInt(), 50);
    EXPECT_EQ(value("SELECT Bl_Car FROM Fbills WHERE Bl_SerNo = :n", {{s("n"), serial}}),
              QVariant(s("Old")));

    // The same number and supplier again is refused while new; the total typed first.
    startDocument(3, Supplier);
    setColumn("Bl_num", 7);
    setColumn("Bl_vatpc", 16);
    setColumn("Bl_pay", 116);
    // 116 / 1.16 = 100, with 16 of VAT.
    VatEntry::ApplyAmounts(VatEntry::Typed::Total, false);
    EXPECT_DOUBLE_EQ(column("Bl_ntotal"), 100);
    EXPECT_DOUBLE_EQ(column("Bl_vatam"), 16);
    dm->fbills.post();
    dm->BrowseMode = false;
    try {
        PreviousYear::Save();
        FAIL();
    } catch (const Platform::RuleError &error) {
        EXPECT_EQ(error.userMessage(), s("تكرار .. رقم الفاتورة ورقم الحساب"));
    }
    // The refused row is still current; a new number is enough to save it.
    setColumn("Bl_num", 80);
    PreviousYear::Save();
    // 80 is above 50, so here the counter follows the typed number.
    EXPECT_EQ(value("SELECT LNo FROM Counters WHERE Counter_No = 3").toInt(), 80);
    VatEntryList list(*dm);
    // The second document was not given the mark in this test, yet both are found as previous-year
    // documents.
    EXPECT_EQ(list.open(3, std::nullopt, true), 2);
    EXPECT_EQ(count("AcTran"), 0);
}
