/*
 * Saves notes (types 51 to 54), discount vouchers (55 and 56), expense bills (50) and declarations
 * (130), then compares their journal lines and stored amounts with expected figures. The helpers
 * fill the header through dm->fbills, add any lines, run the matching save and return the new
 * document's serial, which the checks use to read the database back. Three tests call the
 * calculations directly, without saving a document. All documents of a test share dm, so
 * BrowseMode has to be false before each save, and an option switched on for one case must be
 * switched off before the next. The tests that complete a save finish with expectBooksAgree.
 */
#include "documents/amounttotals.h"
#include "documents/declaration.h"
#include "documents/expensebill.h"
#include "documents/notesave.h"
#include "tests/core/postingfixture.h"

#include "core/documentedits.h"
#include "core/journalwriter.h"
#include "platform/rounding.h"

#include <functional>

#include <optional>
#include <random>
#include <vector>

// Notes, discount vouchers, expense bills and customs declarations saved as their windows and
// the maintenance tools save them: their entries, the allocation of a declaration's expenses,
// closing and re-saving.
class DocumentEntriesTest : public PostingTest
{
protected:
    // SetUp assigns these accounts to the fixed settings 51 to 54. Each note type posts its net
    // amount to its own one, so a note posted to the wrong counterpart shows up in expectLines.
    static constexpr double Counter51 = 4601, Counter52 = 4602, Counter53 = 5701,
                            Counter54 = 5702;

    void SetUp() override
    {
        PostingTest::SetUp();
        addAccount(Counter51, "مقابل إشعار مدين صادر");
        addAccount(Counter52, "مقابل إشعار دائن صادر");
        addAccount(Counter53, "مقابل إشعار مدين وارد");
        addAccount(Counter54, "مقابل إشعار دائن وارد");
        setFixed(51, Counter51);
        setFixed(52, Counter52);
        setFixed(53, Counter53);
        setFixed(54, Counter54);
        // Currency 2 exists for the foreign documents; the helpers default to currency 1 at rate
        // 1.
        addCurrency(2, "دولار");
        dm->BrowseMode = false;
    }

    // A new note of `type` on `account`: the amount before VAT typed (or, with `totalFirst`, the
    // total), VAT 16 %, saved.
    qint64 saveNote(int type, double account, double amount, bool totalFirst = false,
                    int currency = 1, double rate = 1)
    {
        startDocument(type, account, currency, rate);
        setColumn("Bl_vatpc", 16);
        // A voucher has no split into net and VAT: its amount goes straight into Bl_pay and
        // totalFirst makes no difference. The 16 % set above leaves no trace in its entry, so 100
        // typed posts 100 on both sides.
        if (Documents::isDiscountVoucher(type)) {
            setColumn("Bl_pay", amount);
        } else if (totalFirst) {
            setColumn("Bl_pay", amount);
            // Works backwards from the total: 116 at 16 % gives net 100 and VAT 16, the same
            // figures as typing 100 as the net.
            Documents::ApplyAmountTotals(Documents::AmountTyped::Total);
        } else {
            setColumn("Bl_ntotal", amount);
            Documents::ApplyAmountTotals(Documents::AmountTyped::Net);
        }
        dm->fbills.post();
        // A completed save leaves BrowseMode true, so every new document has to switch it off
        // again before its own save.
        dm->BrowseMode = false;
        Core::TAcntKaed kaed;
        Documents::SaveNote(kaed);
        return current();
    }

    // A new expense bill of the supplier: `amount` before VAT 16 % spread over `lines`.
    void startExpenseBill(double amount, const std::vector<double> &lines, int currency = 1,
                          double rate = 1)
    {
        startDocument(50, Supplier, currency, rate);
        setColumn("Bl_vatpc", 16);
        setColumn("Bl_ntotal", amount);
        Documents::ApplyAmountTotals(Documents::AmountTyped::Net);
        dm->fbills.post();
        // The lines are not made to match `amount`; the refusal tests rely on this to build bills
        // that do not add up.
        for (double line : lines)
            addExtraLine(Expense, line, "مصروف");
        dm->BrowseMode = false;
    }

    // Kept apart from startExpenseBill so that a test can set the cash columns or add further
    // lines between the two.
    qint64 saveExpenseBill()
    {
        Core::TAcntKaed kaed;
        Documents::SaveExpenseBill(kaed);
        return current();
    }

    // A new declaration of the supplier with `lines` (quantity, price), expenses and VAT 16 %.
    qint64 saveDeclaration(const std::vector<std::pair<double, double>> &lines, double expenses,
                           int currency = 1, double rate = 1, double discount = 0)
    {
        startDocument(130, Supplier, currency, rate);
        setColumn("Bl_vatpc", 16);
        setColumn("Bl_redpc", discount);
        // The expenses raise only the cost of the lines. They are not part of what the supplier is
        // owed, so they do not appear in the declaration's entry.
        setColumn("Bl_expnc2", expenses);
        dm->fbills.post();
        for (const auto &[quantity, price] : lines)
            addLine(quantity, price, 1);
        dm->BrowseMode = false;
        Core::TAcntKaed kaed;
        Documents::SaveDeclaration(kaed);
        return current();
    }

    // The column name is pasted into the SQL because an identifier cannot be bound as a parameter.
    // A NULL and a missing row both come back as 0, so a check for 0 cannot tell them apart.
    double stored(qint64 serial, const char *column)
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM Fbills WHERE Bl_SerNo = :s")
                               .arg(QString::fromUtf8(column)),
                           {{s("s"), serial}})
            .toDouble();
    }

    // Reads the unit cost that the allocation stored in Or_qnt3. Ordering by the line serial makes
    // the positions match the order in which the lines were added.
    std::vector<double> costs(qint64 serial)
    {
        std::vector<double> values;
        Platform::Statement lines(db(), s("SELECT Or_qnt3 FROM Fborder WHERE Or_BlSerNo = :s "
                                          "ORDER BY Or_SerNo"));
        lines.bind({{s("s"), serial}});
        while (lines.next())
            values.push_back(lines.value(0).toDouble());
        return values;
    }
};

// Every note and voucher type at 100 before VAT (the total 116 typed first gives the same), a
// declaration and the expense bills: each entry on its sides, balanced.
TEST_F(DocumentEntriesTest, EntriesOfEveryTypeBalance)
{
    // Side 1 is debit and side 2 credit. The declaration of 10 x 5 posts 50 plus 8 VAT, 58 to the
    // supplier, and its expenses of 20 are in no line. At rate 3.5 the bill's 116, 16 and 100 are
    // posted in local money as 406, 56 and 350.
    const struct Case
    {
        const char *name;
        std::function<qint64()> save;
        std::vector<Line> lines;
    } cases[] = {
        {"51", [&] { return saveNote(51, Customer, 100); },
         {{Customer, 1, 116}, {Vat, 2, 16}, {Counter51, 2, 100}}},
        {"51 total first", [&] { return saveNote(51, Customer, 116, true); },
         {{Customer, 1, 116}, {Vat, 2, 16}, {Counter51, 2, 100}}},
        {"52", [&] { return saveNote(52, Customer, 100); },
         {{Customer, 2, 116}, {Vat, 1, 16}, {Counter52, 1, 100}}},
        {"53", [&] { return saveNote(53, Supplier, 116, true); },
         {{Supplier, 2, 116}, {Vat, 1, 16}, {Counter53, 1, 100}}},
        {"54", [&] { return saveNote(54, Supplier, 100); },
         {{Supplier, 1, 116}, {Vat, 2, 16}, {Counter54, 2, 100}}},
        {"55", [&] { return saveNote(55, Customer, 100); },
         {{Customer, 2, 100}, {Discount, 1, 100}}},
        {"56", [&] { return saveNote(56, Supplier, 100); },
         {{Supplier, 1, 100}, {Earned, 2, 100}}},
        {"declaration", [&] { return saveDeclaration({{10, 5}}, 20); },
         {{Supplier, 2, 58}, {Vat, 1, 8}, {Purchases, 1, 50}}},
        {"expense bill", [&] { startExpenseBill(100, {100}); return saveExpenseBill(); },
         {{Supplier, 2, 116}, {Vat, 1, 16}, {Expense, 1, 100}}},
        {"expense bill paid in cash",
         [&] {
             // The option has to be on during the save for the cash to be posted, and off again
             // afterwards because the next case uses the same dm. The supplier then has 116 on
             // both sides: credited by the bill, debited by the payment.
             dm->BilPayAmnt = true;
             startExpenseBill(100, {60, 40});
             setColumn("Bl_CashAc", Cash);
             setColumn("Bl_CashAm", 116);
             const qint64 bill = saveExpenseBill();
             dm->BilPayAmnt = false;
             return bill;
         },
         {{Cash, 2, 116}, {Supplier, 1, 116}, {Supplier, 2, 116}, {Vat, 1, 16},
          {Expense, 1, 40}, {Expense, 1, 60}}},
        {"expense bill at rate 3.5",
         [&] { startExpenseBill(100, {100}, 2, 3.5); return saveExpenseBill(); },
         {{Supplier, 2, 406}, {Vat, 1, 56}, {Expense, 1, 350}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 serial = c.save();
        expectLines(serial, c.lines);
        EXPECT_TRUE(dm->BrowseMode);
    }
    expectBooksAgree();
}

TEST_F(DocumentEntriesTest, CashOfAnExpenseBillBecomesAVoucherUnderTheOption)
{
    dm->BilPayAmnt = true;
    // With this second option the same cash payment leaves the bill's own entry, which keeps only
    // its three purchase lines, and becomes a separate document of type 58 for 116.
    dm->BillHPay = true;
    startExpenseBill(100, {100});
    setColumn("Bl_CashAc", Cash);
    setColumn("Bl_CashAm", 116);
    const qint64 bill = saveExpenseBill();
    expectLines(bill, {{Supplier, 2, 116}, {Vat, 1, 16}, {Expense, 1, 100}});
    EXPECT_DOUBLE_EQ(value("SELECT Bl_pay FROM Fbills WHERE Bl_type = 58").toDouble(), 116);
    expectBooksAgree();
}

// Foreign notes, expense bills and declarations at rates of 5 decimals: every entry balances to
// the last unit, and the stored local amounts are the sums of their rounded parts.
TEST_F(DocumentEntriesTest, GeneratedForeignDocumentsBalanceToTheLastUnit)
{
    // The fixed seed makes the documents the same on every run with the same standard library, so
    // a failing index from SCOPED_TRACE can be reproduced.
    std::mt19937 random(20261213);
    auto between = [&random](double low, double high, int decimals) {
        std::uniform_real_distribution<double> draw(low, high);
        return Platform::roundTo(draw(random), decimals);
    };
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        const double rate = between(0.1, 9, 5);
        // Goes through 51 to 56 in turn. Odd i falls on 52, 54 and 56, so notes 51 and 53 are
        // entered by their net and 52 and 54 by their total; for the vouchers the flag has no
        // effect.
        const int type = 51 + i % 6;
        const qint64 note = saveNote(type, type == 51 || type == 52 || type == 55 ? Customer
                                                                                 : Supplier,
                                     between(0.01, 9000, 2), i % 2 == 1, 2, rate);
        // The local total has to be the sum of the rounded local net and VAT. Converting the
        // foreign total by itself could differ by a cent and unbalance the entry.
        EXPECT_DOUBLE_EQ(stored(note, "Bl_pay2"),
                         Platform::roundTo(stored(note, "Bl_ntotal2") + stored(note, "Bl_vatam2"), 2));

        std::vector<double> lines;
        double net = 0;
        for (int line = 0; line <= i % 4; ++line) {
            lines.push_back(between(0.01, 3000, 2));
            // Rounded after each addition so that the net equals the sum of the lines to the cent;
            // a bill whose lines do not add up to its amount is refused.
            net = Platform::roundTo(net + lines.back(), 2);
        }
        startExpenseBill(net, lines, 2, rate);
        const qint64 bill = saveExpenseBill();
        // Each line is converted and rounded by itself, yet together they must give the bill's
        // local net, because the lines are debited and the net is part of the supplier's credit.
        EXPECT_DOUBLE_EQ(value("SELECT round(total(Be_Amnt2), 2) FROM FbExAcNext "
                               "WHERE Be_BlSerNo = :s", {{s("s"), bill}}).toDouble(),
                         stored(bill, "Bl_ntotal2"));

        std::vector<std::pair<double, double>> items;
        for (int line = 0; line <= i % 3; ++line)
            items.push_back({between(0.5, 40, 3), between(0.01, 500, 4)});
        // Every fifth declaration also carries a discount percentage, so the balance is tested
        // with and without one.
        saveDeclaration(items, between(0, 300, 2), 2, rate, i % 5 == 0 ? between(0, 20, 2) : 0);
    }
    // 40 rounds of one note, one expense bill and one declaration: no save added a further
    // document.
    EXPECT_EQ(count("Fbills"), 120);
    expectBooksAgree();
}

TEST_F(DocumentEntriesTest, AmountsRoundInTheDocumentCurrencyAndBelowOneAreAmounts)
{
    Documents::AmountTotalsInput input;
    input.vatPercent = 16;
    input.decimals = 3;
    input.localDecimals = 2;
    input.foreign = true;
    input.rate = 3.52109;
    // The document currency has 3 decimals, so 10.0004 becomes 10.000 before VAT is taken, giving
    // 1.6 and 11.6. The local amounts use their own 2 decimals: 35.21 + 5.63 = 40.84.
    const Documents::AmountTotals fromNet = Documents::amountsFromNet(10.0004, input);
    EXPECT_DOUBLE_EQ(fromNet.net, 10.0);
    EXPECT_DOUBLE_EQ(fromNet.vat, 1.6);
    EXPECT_DOUBLE_EQ(fromNet.payable, 11.6);
    EXPECT_DOUBLE_EQ(fromNet.payable2, fromNet.net2 + fromNet.vat2);
    // 0.5 / 1.16 is 0.43103..., kept as 0.431; VAT is the rest, 0.069, so the two parts add up to
    // the total typed.
    const Documents::AmountTotals fromTotal = Documents::amountsFromTotal(0.5, input);
    EXPECT_DOUBLE_EQ(fromTotal.net, 0.431);
    EXPECT_DOUBLE_EQ(fromTotal.vat, 0.069);

    // A net below 1 typed before the total keeps the total from deriving it again.
    startDocument(51, Customer);
    setColumn("Bl_vatpc", 16);
    setColumn("Bl_ntotal", 0.5);
    Documents::ApplyAmountTotals(Documents::AmountTyped::Net);
    setColumn("Bl_pay", 0.58);
    Documents::ApplyAmountTotals(Documents::AmountTyped::Total);
    EXPECT_DOUBLE_EQ(dm->fbills.field(s("Bl_ntotal")).asFloat(), 0.5);
    EXPECT_DOUBLE_EQ(dm->fbills.field(s("Bl_vatam")).asFloat(), 0.08);
}

TEST_F(DocumentEntriesTest, LocalLineAmountsAddUpToTheLocalNet)
{
    // 3 x 33.33 at 1.00001 each rounds to 33.33; the largest takes the remainder.
    const std::vector<double> local =
        Documents::localLineAmounts({33.33, 33.34, 33.33}, 3.00001, 2, 300.0);
    // At rate 3.00001, 33.33 gives 99.9903, rounded to 99.99, and 33.34 gives 100.0203, rounded to
    // 100.02; 99.99 + 100.02 + 99.99 is the 300 passed as the local net.
    EXPECT_DOUBLE_EQ(local[0] + local[1] + local[2], 300.0);
    EXPECT_DOUBLE_EQ(local[0], 99.99);
    EXPECT_DOUBLE_EQ(local[1], 100.02);
    // Without a local net to meet, each line is simply its amount times the rate, and a zero line
    // stays zero.
    EXPECT_EQ(Documents::localLineAmounts({10, 0}, 2, 2, std::nullopt),
              (std::vector<double>{20, 0}));
}

TEST_F(DocumentEntriesTest, AllocationSpreadsTheExpensesOverTheLines)
{
    using Documents::DeclarationLine;
    // A line holds quantity, local price and local total. Its cost is the price plus its share of
    // the expenses per unit: of 40 over totals 300 and 100, the first takes 30, or 3 on each of 10
    // units, giving 33, and the second 10, or 2 on each of 5, giving 22. With all totals 0 the
    // quantities share instead: 8 over 3 and 1 is 2 a unit. A line of quantity 0 keeps its price,
    // since nothing can be divided over it.
    const struct Case
    {
        const char *name;
        std::vector<DeclarationLine> lines;
        double expenses;
        std::vector<double> costs;
    } cases[] = {
        {"one line", {{10, 5, 50}}, 20, {7}},
        {"by local total", {{10, 30, 300}, {5, 20, 100}}, 40, {33, 22}},
        {"no expenses", {{10, 30, 300}, {5, 20, 100}}, 0, {30, 20}},
        {"local total 0: by quantity", {{3, 0, 0}, {1, 0, 0}}, 8, {2, 2}},
        {"quantity 0", {{0, 4, 0}, {2, 5, 10}}, 6, {4, 8}},
        {"nothing at all", {{0, 4, 0}}, 6, {4}},
        // 58.4457 / 37 + 10.5 is 12.0796135...: the cost kept is the 12.08 the line shows.
        {"as the line shows it", {{37, 10.5, 388.5}}, 58.4457, {12.08}},
        {"two lines as they show", {{3, 1, 3}, {7, 2, 14}}, 1, {1.06, 2.12}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> costs = Documents::allocateExpenses(c.lines, c.expenses, 2);
        // Stops the test on a size mismatch, because the loop below indexes both vectors.
        ASSERT_EQ(costs.size(), c.costs.size());
        for (size_t i = 0; i < costs.size(); ++i)
            EXPECT_DOUBLE_EQ(costs[i], c.costs[i]);
    }
}

// The cost follows every change: the expenses, a line changed after them, and the save; the
// item's last purchase price is the declaration's cost.
TEST_F(DocumentEntriesTest, TheCostIsNeverStale)
{
    const qint64 declaration = saveDeclaration({{10, 30}, {5, 20}}, 40);
    EXPECT_EQ(costs(declaration), (std::vector<double>{33, 22}));
    // Item 10 ends with 22, the cost of the second line, not the 33 of the first.
    EXPECT_DOUBLE_EQ(value("SELECT M_lprpr FROM Finmast WHERE M_NUM = 10").toDouble(), 22);

    dm->BrowseMode = false;
    dm->fborder.first();
    dm->fborder.edit();
    dm->fborder.field(s("Or_qnt")).setValue(20);   // 600 of 700 now
    dm->fborder.post();
    // Recalculates the costs in the open lines before any save. The check below reads the current
    // row, so this call must also leave the first line current; the second would show 21.14.
    Documents::ApplyDeclarationTotals();
    // 30 + 40 x 600 / 700 / 20 is 31.714...: the line and the item keep the 31.71 shown.
    EXPECT_DOUBLE_EQ(dm->fborder.field(s("Or_qnt3")).asFloat(), 31.71);
    Core::TAcntKaed kaed;
    Documents::SaveDeclaration(kaed);
    EXPECT_DOUBLE_EQ(costs(declaration)[0], 31.71);
    // 20 x 30 + 5 x 20: the local total counts the goods alone, without the 40 of expenses.
    EXPECT_DOUBLE_EQ(stored(declaration, "Bl_total2"), 700);

    // Without expenses the cost is the local price, never 0.
    const qint64 plain = saveDeclaration({{4, 12.5}}, 0);
    EXPECT_EQ(costs(plain), (std::vector<double>{12.5}));
    // A cost finer than the line shows (4.47 / 37 + 10.5 is 10.6208...) is kept as shown, by the
    // line and by the item.
    const qint64 fine = saveDeclaration({{37, 10.5}}, 4.47);
    ASSERT_EQ(costs(fine).size(), 1u);
    EXPECT_DOUBLE_EQ(costs(fine).front(), 10.62);
    EXPECT_DOUBLE_EQ(value("SELECT M_lprpr FROM Finmast WHERE M_NUM = 10").toDouble(), 10.62);
    expectBooksAgree();
}

TEST_F(DocumentEntriesTest, ExpenseBillsThatDoNotAddUpOrNameUnknownAccountsAreRefused)
{
    // Apart from the first two cases, the lines add up to 100, so the save gets past the sum check
    // and the refusal comes from the account under test.
    const struct Case
    {
        const char *name;
        std::function<void()> prepare;
        QString message;
    } cases[] = {
        {"lines short of the amount", [&] { startExpenseBill(100, {60, 30}); },
         s("مجموع مبالغ المصاريف لا يساوي مبلغ الفاتورة")},
        {"no line", [&] { startExpenseBill(100, {}); },
         s("مجموع مبالغ المصاريف لا يساوي مبلغ الفاتورة")},
        {"a line on an unknown account",
         [&] {
             startExpenseBill(100, {60});
             addExtraLine(9999, 40);
         },
         s("خطأ : لم أجد الحساب 9999")},
        {"a line on the bill's account",
         [&] {
             startExpenseBill(100, {60});
             addExtraLine(Supplier, 40);
         },
         s("خطأ : رقم ح/المصروف = رقم ح/فاتورة المصروفات")},
        {"an unknown cash box",
         [&] {
             dm->BilPayAmnt = true;
             startExpenseBill(100, {100});
             setColumn("Bl_CashAc", 1199);
             setColumn("Bl_CashAm", 10);
         },
         s("خطأ : لم أجد الحساب 1199")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        Core::TAcntKaed kaed;
        // Only a RuleError counts as a refusal; another exception leaves the try block and fails
        // the test.
        try {
            Documents::SaveExpenseBill(kaed);
            ADD_FAILURE() << "saved";
        } catch (const Platform::RuleError &error) {
            EXPECT_EQ(error.userMessage(), c.message);
        }
        // A refused save must leave neither the document nor part of its entry behind. No earlier
        // case stored anything, so the counts are exactly 0.
        EXPECT_EQ(count("Fbills"), 0);
        EXPECT_EQ(count("AcDaly"), 0);
        // The refused document is still pending in the datasets and has to go before the next case
        // starts its own.
        Core::DropDocumentEdits();
        dm->BilPayAmnt = false;
    }
}

TEST_F(DocumentEntriesTest, ClosingDiscardsOnlyADocumentBeingAdded)
{
    // A new note without total goes after its message; nothing of it was written.
    startDocument(51, Customer);
    Core::TAcntKaed kaed;
    Documents::BillCloseResult result = Documents::CloseNote(kaed);
    EXPECT_EQ(result.outcome, Documents::BillCloseResult::Discarded);
    EXPECT_EQ(result.message, s("مبلغ الفاتورة صفر لا يمكن تسجيلها") + QLatin1Char('\n')
                                  + s("سيتم إلغائها"));
    EXPECT_EQ(count("Fbills"), 0);

    // A new expense bill without lines: the last failing check speaks.
    startExpenseBill(100, {});
    result = Documents::CloseExpenseBill(kaed);
    EXPECT_EQ(result.message, s("ح المصروف غير مسجل") + QLatin1Char('\n') + s("سيتم إلغائها"));
    EXPECT_EQ(count("Fbills"), 0);

    // A saved note whose total is cleared while editing stays as saved.
    const qint64 note = saveNote(52, Customer, 100);
    dm->BrowseMode = false;
    // Only the open record is changed. Closing drops that edit instead of saving a zero total, so
    // the stored 116 remains.
    setColumn("Bl_pay", 0);
    result = Documents::CloseNote(kaed);
    EXPECT_EQ(result.outcome, Documents::BillCloseResult::Kept);
    EXPECT_DOUBLE_EQ(stored(note, "Bl_pay"), 116);
    EXPECT_FALSE(Core::HasDocumentEdits());

    // A complete one being edited is saved on closing.
    dm->BrowseMode = false;
    // Only the net is set, without ApplyAmountTotals. The save on closing derives the rest: 200
    // plus 32 VAT is the 232 checked below.
    setColumn("Bl_ntotal", 200);
    result = Documents::CloseNote(kaed);
    EXPECT_EQ(result.outcome, Documents::BillCloseResult::Saved);
    EXPECT_DOUBLE_EQ(stored(note, "Bl_pay"), 232);
    expectBooksAgree();
}

// The maintenance tools' re-save: the local copies from the stored rate, the entry written
// again, nothing shown, the counter left alone.
TEST_F(DocumentEntriesTest, HeadlessResaveOfAForeignNoteAndAnExpenseBill)
{
    const qint64 note = saveNote(51, Customer, 100, false, 2, 3.25);
    startExpenseBill(100, {70, 30}, 2, 3.5);
    const qint64 bill = saveExpenseBill();
    // Taken before the entries are deleted, as the figures the re-save has to reproduce.
    const std::vector<Line> noteLines = entryLines(note);
    const std::vector<Line> billLines = entryLines(bill);
    for (qint64 serial : {note, bill})
        Core::DeleteKaed(qint64(stored(serial, "Bl_rcrd")));
    // Clears the local amounts and the link to the entry, so the checks below pass only if the
    // re-save works them out again from the foreign amounts and the stored rate.
    db().execute(s("UPDATE Fbills SET Bl_pay2 = 0, Bl_ntotal2 = 0, Bl_rcrd = NULL"));
    db().execute(s("UPDATE FbExAcNext SET Be_Amnt2 = 0"));
    const int counter = value("SELECT LNo FROM Counters WHERE Counter_No = 51").toInt();
    // The updates above went straight to the database, so the open dataset has to be read again or
    // it would still hold the old amounts.
    dm->fbills.requery();
    dm->BrowseMode = true;
    m_messages.clear();

    EXPECT_EQ(Documents::ResaveNote(note), std::nullopt);
    EXPECT_EQ(Documents::ResaveExpenseBill(bill), std::nullopt);
    // A re-save reports failure through its returned text, with nullopt for success. An expense
    // bill's serial is not found as a note, so each document type needs its own function.
    EXPECT_EQ(Documents::ResaveNote(bill), s(" خطأ : لم أجد السجل") + QString::number(bill));
    expectLines(note, noteLines);
    expectLines(bill, billLines);
    // 116 at the stored rate of 3.25.
    EXPECT_DOUBLE_EQ(stored(note, "Bl_pay2"), 377);
    EXPECT_GT(stored(note, "Bl_rcrd"), 0);
    EXPECT_EQ(value("SELECT LNo FROM Counters WHERE Counter_No = 51").toInt(), counter);
    EXPECT_TRUE(m_messages.shownTexts().isEmpty()) << messagesShown().toStdString();
    EXPECT_TRUE(dm->BrowseMode);
    expectBooksAgree();
}
