/*
 * Runs documents through the fixture's save and checks what lands in the database: journal lines,
 * account balances, item stock, counters and cheque states. A test starts a document, adds lines
 * or cheques, sets header amounts, saves, and then usually erases the document. Many tests loop
 * over a table of cases within one database and one dm object, so a case has to put back the fixed
 * accounts and options it changed before the next one starts. Expected lines are written in the
 * order of the fixture's query: account, then side, then amount.
 */
#include "postingfixture.h"

#include <functional>

using namespace Core;

// Takes one bill through its whole life, so later steps rest on earlier ones: the balances after
// restoring are those of the second save, not the first.
TEST_F(PostingTest, ASaleBillIsPostedRepostedCancelledRestoredAndErased)
{
    // The document stays the current record of dm->fbills from here on; saving, cancelling,
    // restoring and erasing take no document argument and act on that record.
    startDocument(1, Customer);
    addLine(2, 50);
    addLine(1, 30);
    // 130 of lines less a discount of 10, VAT 18.
    setAmounts({{"Bl_total", 130}, {"Bl_redam", 10}, {"Bl_ntotal", 120}, {"Bl_vatam", 18},
                {"Bl_pay", 138}});
    // setAmounts leaves the header in edit mode, so the save starts with amounts that have not
    // been posted to the table yet.
    save();
    const qint64 bill = dm->fbills.field(s("Bl_SerNo")).asLongLong();
    // Debits 138 + 10 equal credits 18 + 130, both 148. The sales account gets the 130 before
    // discount, because a discount given as an amount has its own line. The two item lines of 100
    // and 30 come out as one journal line, both being booked to the same account.
    expectLines(bill, {{Customer, 1, 138}, {Vat, 2, 18}, {ItemSales, 2, 130}, {Discount, 1, 10}});
    EXPECT_DOUBLE_EQ(balance(Customer), 138);
    EXPECT_DOUBLE_EQ(balance(ItemSales), -130);
    // 20 in stock less the 2 and the 1 sold.
    EXPECT_DOUBLE_EQ(stock(), 17);
    // After a successful save the counter of type 1 stands at the number this bill took when it
    // was started; a refused save must leave it where it was.
    EXPECT_EQ(value("SELECT LNo FROM Counters WHERE Counter_No = 1").toDouble(),
              dm->fbills.field(s("Bl_num")).asFloat());
    expectBooksAgree();

    // Re-posted without VAT: one entry, the VAT account back to 0.
    setAmounts({{"Bl_vatam", 0}, {"Bl_pay", 120}});
    save();
    // A count of 1 proves that the second save replaced the first entry; a second entry beside it
    // would double the customer's balance.
    EXPECT_EQ(count("AcDaly"), 1);
    expectLines(bill, {{Customer, 1, 120}, {ItemSales, 2, 130}, {Discount, 1, 10}});
    EXPECT_DOUBLE_EQ(balance(Vat), 0);

    // Cancelling takes the amounts and quantities out of the stored balances but keeps the rows,
    // which is what lets the restore below bring back 120 and the stock of 17.
    dm->BillMarkDeleted(true);
    EXPECT_DOUBLE_EQ(balance(Customer), 0);
    EXPECT_DOUBLE_EQ(balance(ItemSales), 0);
    EXPECT_DOUBLE_EQ(stock(), 20);
    expectBooksAgree();
    dm->BillMarkDeleted(false);
    EXPECT_DOUBLE_EQ(balance(Customer), 120);
    EXPECT_DOUBLE_EQ(stock(), 17);
    expectBooksAgree();

    // Unlike cancelling, erasing removes the rows themselves, so the four tables are counted
    // without any condition on Deleted.
    EraseDocument();
    for (const char *table : {"Fbills", "Fborder", "AcDaly", "AcTran"})
        EXPECT_EQ(count(table), 0) << table;
    EXPECT_DOUBLE_EQ(balance(Customer), 0);
    EXPECT_DOUBLE_EQ(balance(Discount), 0);
    EXPECT_DOUBLE_EQ(stock(), 20);
    // A message shown to the user during a normal run counts as a failure; the texts are printed
    // to tell which one it was.
    EXPECT_TRUE(m_messages.shownTexts().isEmpty()) << m_messages.shownTexts().join(s(" | ")).toStdString();
}

// Checks that a refused save is all or nothing: no entry, no line, no counter step and no balance
// may remain from the part that ran before the error.
TEST_F(PostingTest, ASaveThatCannotBalanceIsRefusedAndWritesNothing)
{
    struct Case
    {
        const char *name;
        int role;   // the fixed account taken away
        std::vector<std::pair<const char *, double>> amounts;
        const char *message;
    };
    // The amounts of a case call for the account it takes away: 15 of VAT needs role 7, and 10 of
    // discount given as an amount, with no percent, needs role 20.
    const Case cases[] = {
        {"no VAT account", 7,
         {{"Bl_total", 100}, {"Bl_ntotal", 100}, {"Bl_vatam", 15}, {"Bl_pay", 115}},
         "خطأ : لم يحدد الحساب الثابت رقم 7\n"
         "يحدد الحساب في خصائص المجموعة ← الحسابات الثابتة ← «ضريبة القيمة المضافة»"},
        {"no discount account", 20,
         {{"Bl_total", 100}, {"Bl_ntotal", 90}, {"Bl_redam", 10}, {"Bl_pay", 90}},
         "خطأ : لم أجد ح/الخصم \n"
         "يحدد الحساب في خصائص المجموعة ← الحسابات الثابتة ← «الخصم المسموح به»"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setFixed(c.role, 0);
        startDocument(1, Customer);
        addLine(1, 100);
        setAmounts(c.amounts);
        // Read after startDocument, which has already numbered the bill, so the comparison below
        // shows the effect of the save alone.
        const double counter = value("SELECT LNo FROM Counters WHERE Counter_No = 1").toDouble();
        try {
            save();
            // Records the failure without leaving the test, so the checks and the clean-up below
            // still run for this case.
            ADD_FAILURE() << "the save was not refused";
        } catch (const Platform::RuleError &error) {
            EXPECT_EQ(error.userMessage(), s(c.message));
        }
        EXPECT_EQ(count("AcDaly"), 0);
        EXPECT_EQ(count("AcTran"), 0);
        EXPECT_EQ(value("SELECT LNo FROM Counters WHERE Counter_No = 1").toDouble(), counter);
        // max() skips nulls, so a null result means that no bill at all has been linked to an
        // entry.
        EXPECT_TRUE(value("SELECT max(Bl_rcrd) FROM Fbills").isNull());
        EXPECT_DOUBLE_EQ(balance(Customer), 0);
        // Put back before the next case, which must lack its own account and no other.
        setFixed(c.role, c.role == 7 ? Vat : Discount);
        // The pending header edits are dropped first, so the erase starts from a header that is no
        // longer being edited.
        dm->fbills.cancel();
        EraseDocument();
    }
}

// Covers a receipt voucher with three parts and then two operations on its cheques, one that makes
// an entry and one that does not.
TEST_F(PostingTest, AVoucherWithCashAndChequesAndAnOperationOnACheque)
{
    // The voucher's discount goes to the account held in this option, not to a fixed account
    // looked up by role.
    dm->DiscountAccount = qint64(Discount);
    startDocument(57, Customer);
    // A voucher uses the bill's columns in its own way: Bl_vatam holds the cash, Bl_redam the
    // discount and Bl_total the sum of the cheques, here 50 + 40 = 90.
    setAmounts({{"Bl_vatam", 100}, {"Bl_redam", 10}, {"Bl_total", 90}});
    // No edit() is needed here, since setAmounts has left the header in edit mode; the post below
    // stores the amounts and this account together.
    dm->fbills.field(s("Bl_AcNext")).setValue(Cash);
    dm->fbills.post();
    for (double amount : {50.0, 40.0}) {
        dm->Checks.append();
        // The amount doubles as the cheque's number, so the 50 in the entry text checked further
        // down is the number, not the sum.
        dm->Checks.field(s("Ch_Num")).setValue(amount);
        dm->Checks.field(s("Ch_Bank")).setValue(Cheques);
        dm->Checks.field(s("Ch_Bank2")).setValue(Cheques);
        dm->Checks.field(s("Ch_Amnt1")).setValue(amount);
        dm->Checks.field(s("Ch_Amnt2")).setValue(amount);
        dm->Checks.post();
    }
    save();
    const qint64 voucher = dm->fbills.field(s("Bl_SerNo")).asLongLong();
    // The customer is credited in three separate lines, one for each part (discount 10, cheques
    // 90, cash 100), while the two cheques share one line on their account. Both sides come to
    // 200.
    expectLines(voucher, {{Cash, 1, 100}, {Customer, 2, 10}, {Customer, 2, 90}, {Customer, 2, 100},
                          {Cheques, 1, 90}, {Discount, 1, 10}});
    EXPECT_DOUBLE_EQ(balance(Customer), -200);

    const qint64 cheque = value("SELECT Ch_SerNo FROM Checks WHERE Ch_Amnt1 = 50").toLongLong();
    // Cashing moves 50 from the cheques account to the bank, leaving 90 - 50 = 40 there. The
    // cheque itself records the move through Ch_Flag and Ch_Bank2.
    PostChequeEntry(cheque, ChequeCash, Bank, QDate(2026, 4, 1));
    EXPECT_EQ(value("SELECT Ch_Flag FROM Checks WHERE Ch_SerNo = :c", {{s("c"), cheque}}).toInt(), 1);
    EXPECT_EQ(value("SELECT Ch_Bank2 FROM Checks WHERE Ch_SerNo = :c", {{s("c"), cheque}}).toDouble(),
              Bank);
    // Dl_ChckNo ties the entry to the cheque's serial; this is how an operation's entry is told
    // from the voucher's own, as both carry the voucher's serial.
    EXPECT_EQ(value("SELECT Dl_note2 FROM AcDaly WHERE Dl_ChckNo = :c", {{s("c"), cheque}}).toInt(),
              112);
    EXPECT_EQ(value("SELECT Dl_note1 FROM AcDaly WHERE Dl_ChckNo = :c", {{s("c"), cheque}}).toString(),
              s("صرف شيك 50 زبون"));
    EXPECT_DOUBLE_EQ(balance(Bank), 50);
    EXPECT_DOUBLE_EQ(balance(Cheques), 40);

    // Re-posting the voucher keeps the operation's entry.
    dm->NewRecordMode = false;
    save();
    // One entry for the voucher and one for the cashing. If the save dropped every entry of the
    // document, the bank's 50 would vanish while the cheque still showed as cashed.
    EXPECT_EQ(value("SELECT count(*) FROM AcDaly WHERE Deleted = 0").toInt(), 2);
    EXPECT_DOUBLE_EQ(balance(Bank), 50);
    expectBooksAgree();

    // Settling posts nothing.
    const qint64 other = value("SELECT Ch_SerNo FROM Checks WHERE Ch_Amnt1 = 40").toLongLong();
    PostChequeEntry(other, ChequeSettle, Customer, QDate(2026, 4, 2));
    EXPECT_EQ(count("AcDaly"), 2);
    // The cheque changes its state to 4 even though the number of entries stays at 2.
    EXPECT_EQ(value("SELECT Ch_Flag FROM Checks WHERE Ch_SerNo = :c", {{s("c"), other}}).toInt(), 4);
    EXPECT_TRUE(m_messages.shownTexts().isEmpty()) << m_messages.shownTexts().join(s(" | ")).toStdString();
}

// Follows one sale line through being added, changed and deleted, and checks that the
// manufacturing document of type 200 is made, rewritten and removed with it.
TEST_F(PostingTest, ASaleOfAnAutomaticProductKeepsOneManufacturingOperationPerLine)
{
    // One unit of item 10 takes 0.5 of item 11 and 2 of item 12. The materials are inserted with
    // an opening stock but no current one, so the stock checked later has to be worked out from
    // M_BBAL.
    db().executeScript(s(
        "INSERT INTO Finmast (M_NUM, M_name, M_type, M_BBAL) VALUES (11, 'أ', 0, 100), "
        "(12, 'ب', 0, 100);"
        "INSERT INTO MakerMast (MK_SANF, MK_TYPE, MK_AUTO) VALUES (10, 1, 1);"
        "INSERT INTO MakerDetail (MK_SANF, MK_TYPE, MK_KHAM, MK_SHARE) VALUES (10, 1, 11, 0.5), "
        "(10, 1, 12, 2);"));
    startDocument(1, Customer);
    addLine(10, 10);
    // addLine has already posted the line, so it is opened again to add the second quantity, which
    // moves stock but leaves the line's total at 100.
    dm->fborder.edit();
    dm->fborder.field(s("Or_qnt2")).setValue(2);
    dm->fborder.post();
    setAmounts({{"Bl_total", 100}, {"Bl_ntotal", 100}, {"Bl_pay", 100}});
    save();
    // The inner query fixes the order by serial before group_concat joins the rows as
    // item:quantity:flag. The text is kept in a variable because it is run again after the line
    // changes.
    const char *operationLines = "SELECT group_concat(Or_InvNum || ':' || Or_qnt || ':' || Or_Flag, "
                                 "' ') FROM (SELECT o.* FROM Fborder o JOIN Fbills b ON "
                                 "b.Bl_SerNo = o.Or_BlSerNo WHERE b.Bl_type = 200 ORDER BY o.Or_SerNo)";
    // Made quantity 10 + 2 = 12 comes in with flag 1; the materials go out with flag 2 as 12 x 0.5
    // = 6 and 12 x 2 = 24.
    EXPECT_EQ(value(operationLines).toString(), s("10.0:12.0:1 11.0:6.0:2 12.0:24.0:2"));
    const QVariant number = value("SELECT Bl_num FROM Fbills WHERE Bl_type = 200");
    // Opening stock of 100 less the 6 used up.
    EXPECT_DOUBLE_EQ(value("SELECT M_LBAL FROM Finmast WHERE M_NUM = 11").toDouble(), 94);

    dm->NewRecordMode = false;
    dm->fborder.edit();
    dm->fborder.field(s("Or_qnt")).setValue(6);
    dm->fborder.post();
    save();
    // Now 6 + 2 = 8 are made, using 8 x 0.5 = 4 and 8 x 2 = 16. There are still three lines, so
    // the old operation was replaced and not added to.
    EXPECT_EQ(value(operationLines).toString(), s("10.0:8.0:1 11.0:4.0:2 12.0:16.0:2"));
    // The operation keeps its number when it is rewritten; comparing with the value read after the
    // first save would reveal a renumbering.
    EXPECT_EQ(value("SELECT Bl_num FROM Fbills WHERE Bl_type = 200"), number);

    // With its sale line gone the operation has nothing to make, so it is removed and item 12
    // returns to its opening 100.
    dm->fborder.deleteRecord();
    save();
    EXPECT_EQ(value("SELECT count(*) FROM Fbills WHERE Bl_type = 200").toInt(), 0);
    EXPECT_DOUBLE_EQ(value("SELECT M_LBAL FROM Finmast WHERE M_NUM = 12").toDouble(), 100);
}

// The voucher is a second document saved from within the bill's save, so besides the books this
// checks that the bill is the current document again afterwards.
TEST_F(PostingTest, TheCashPartOfABillBecomesAVoucherThatFollowsTheBill)
{
    // With this option on, the cash part gets its own voucher; with it off, the cash lines go into
    // the bill's own entry, as the test of the options shows.
    dm->BillHPay = true;
    startDocument(1, Customer);
    addLine(2, 50);
    setAmounts({{"Bl_total", 100}, {"Bl_ntotal", 100}, {"Bl_pay", 100}, {"Bl_CashAm", 40}});
    dm->fbills.field(s("Bl_CashAc")).setValue(Cash);
    dm->ShowBonus = true;   // not the sales bills' option: the voucher's save reloads the bill's
    save();
    // Saving the voucher works with type 57, so the type must be back at 1 once the bill's save
    // returns.
    EXPECT_EQ(dm->DocType, 1);
    EXPECT_FALSE(dm->ShowBonus);
    const qint64 bill = dm->fbills.field(s("Bl_SerNo")).asLongLong();
    // BL_bill on the bill holds the voucher's serial; the later steps depend on this link to reach
    // the voucher.
    const qint64 voucher = dm->fbills.field(s("BL_bill")).asLongLong();
    EXPECT_EQ(value("SELECT Bl_type FROM Fbills WHERE Bl_SerNo = :v", {{s("v"), voucher}}).toInt(), 57);
    expectLines(voucher, {{Cash, 1, 40}, {Customer, 2, 40}});
    // The bill debits the customer 100 and the voucher credits 40, leaving 60.
    EXPECT_DOUBLE_EQ(balance(Customer), 60);
    EXPECT_DOUBLE_EQ(balance(Cash), 40);

    // Cancelling the bill has to take the voucher with it; otherwise the cash box would keep 40
    // for a sale that no longer counts.
    dm->BillMarkDeleted(true);
    EXPECT_EQ(value("SELECT count(*) FROM Fbills WHERE Deleted = 0").toInt(), 0);
    EXPECT_DOUBLE_EQ(balance(Cash), 0);
    EXPECT_DOUBLE_EQ(balance(Customer), 0);
    dm->BillMarkDeleted(false);
    EXPECT_DOUBLE_EQ(balance(Cash), 40);
    expectBooksAgree();

    // No cash any more: the voucher and its entry go.
    dm->NewRecordMode = false;
    setAmounts({{"Bl_CashAm", 0}});
    save();
    EXPECT_EQ(dm->fbills.field(s("Bl_SerNo")).asLongLong(), bill);
    // The link must be cleared along with the voucher, or the bill would point at a document that
    // has been removed.
    EXPECT_TRUE(dm->fbills.field(s("BL_bill")).isNull());
    EXPECT_EQ(count("Fbills"), 1);
    EXPECT_EQ(count("AcDaly"), 1);
    EXPECT_DOUBLE_EQ(balance(Cash), 0);
    // Without the voucher's credit of 40 the customer owes the full 100 again.
    EXPECT_DOUBLE_EQ(balance(Customer), 100);
    expectBooksAgree();
}

// Rounding is done when the header is posted, so the test needs neither item lines nor a save.
// Each case starts a new bill and reads just the current header, which is why the earlier ones can
// stay.
TEST_F(PostingTest, SalesBillsAreRoundedToWholePayableAmounts)
{
    dm->RoundSalePayment = true;
    // pay and vat are what is typed (amount and VAT percent); pay2, net and vatam are what the
    // header must hold after posting.
    const struct { int type; double pay; double vat; double pay2; double net; double vatam; }
        cases[] = {
            {1, 100.5, 0, 100, 100, 0},       // ties to even
            {1, 101.5, 0, 102, 102, 0},
            {1, 115.4, 15, 115, 100, 15},    // the difference goes to the net and the VAT
            {1, 1, 0, 1, 1, 0},              // 1 or less is not rounded
            {3, 100.5, 0, 100.5, 100.5, 0},  // purchases never are
        };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("type %1 pay %2").arg(c.type).arg(c.pay).toStdString());
        startDocument(c.type, Customer);
        // The net is typed equal to the payable amount even where there is VAT. In the third case
        // posting turns 115.4 into 115 and splits it at 15 %: 115 / 1.15 = 100 net and 15 VAT.
        setAmounts({{"Bl_ntotal", c.pay}, {"Bl_pay", c.pay}});
        dm->fbills.field(s("Bl_vatpc")).setValue(c.vat);
        dm->fbills.post();
        for (const char *column : {"Bl_pay", "Bl_pay2"})
            EXPECT_DOUBLE_EQ(dm->fbills.field(s(column)).asFloat(), c.pay2) << column;
        EXPECT_DOUBLE_EQ(dm->fbills.field(s("Bl_ntotal2")).asFloat(), c.net);
        EXPECT_DOUBLE_EQ(dm->fbills.field(s("Bl_vatam")).asFloat(), c.vatam);
        // No cash part has been entered, so the amount still due equals the rounded payable
        // amount.
        EXPECT_DOUBLE_EQ(dm->fbills.field(s("Bl_StillAm")).asFloat(), c.pay2);
    }
}

// One table covers sales, purchases, returns, a dispatch, notes and discount vouchers. The types
// differ in the side the partner stands on, the account opposite and the direction of the stock.
TEST_F(PostingTest, EachDocumentTypeGetsItsBalancedEntry)
{
    // Another name for the bank account, used as the opposite account of notes; with number 1401
    // it sorts between the customer and the VAT account in the expected lines.
    constexpr double Counter = Bank;
    // Lines of 100 (item 10 sells to its own account and buys to the purchases account; the
    // returns accounts are not set, so returns go to the fixed accounts) and VAT of 10; notes
    // and discount vouchers have no lines, their counter account is Bl_AcNext.
    const struct
    {
        int type;
        int flag;   // the direction of the line, 0 for no line
        double vat;
        std::vector<Line> lines;
        // Stock of item 10 after the save, starting from 20: 18 when 2 go out, 22 when 2 come in
        // and 20 without a line.
        double stock;
    } cases[] = {
        {1, 2, 10, {{Customer, 1, 110}, {Vat, 2, 10}, {ItemSales, 2, 100}}, 18},
        {11, 2, 10, {{Customer, 1, 110}, {Vat, 2, 10}, {ItemSales, 2, 100}}, 18},
        {2, 1, 10, {{Customer, 2, 110}, {Vat, 1, 10}, {Returns, 1, 100}}, 22},
        {3, 1, 10, {{Customer, 2, 110}, {Vat, 1, 10}, {Purchases, 1, 100}}, 22},
        {13, 1, 10, {{Customer, 2, 110}, {Vat, 1, 10}, {Purchases, 1, 100}}, 22},
        {130, 1, 10, {{Customer, 2, 110}, {Vat, 1, 10}, {Purchases, 1, 100}}, 22},
        {4, 2, 10, {{Customer, 1, 110}, {Vat, 2, 10}, {PurchaseReturns, 2, 100}}, 18},
        // A sales dispatch of a type that posts: its entry is its lines' total, without VAT.
        {20, 2, 10, {{Customer, 1, 100}, {ItemSales, 2, 100}}, 18},
        {51, 0, 10, {{Customer, 1, 110}, {Counter, 2, 100}, {Vat, 2, 10}}, 20},
        {54, 0, 10, {{Customer, 1, 110}, {Counter, 2, 100}, {Vat, 2, 10}}, 20},
        {52, 0, 10, {{Customer, 2, 110}, {Counter, 1, 100}, {Vat, 1, 10}}, 20},
        {53, 0, 10, {{Customer, 2, 110}, {Counter, 1, 100}, {Vat, 1, 10}}, 20},
        {55, 0, 0, {{Customer, 2, 100}, {Counter, 1, 100}}, 20},
        {56, 0, 0, {{Customer, 1, 100}, {Counter, 2, 100}}, 20},
    };
    // Switches on posting for type 20; the other types in the table need no such change here.
    db().execute(s("UPDATE Counters SET Accnt = 1 WHERE Counter_No = 20"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        startDocument(c.type, Customer);
        if (c.flag != 0)
            addLine(2, 50, c.flag);
        // The dispatch gets the same VAT and payable amount of 110 as the others, so its expected
        // entry of 100 shows that those header amounts are left out.
        setAmounts({{"Bl_total", 100}, {"Bl_ntotal", 100}, {"Bl_vatam", c.vat},
                    {"Bl_pay", 100 + c.vat}});
        // Set for documents with item lines too; their expected entries hold no line on this
        // account, which shows that they do not use it.
        dm->fbills.field(s("Bl_AcNext")).setValue(Counter);
        save();
        expectLines(current(), c.lines);
        EXPECT_DOUBLE_EQ(stock(), c.stock);
        expectBooksAgree();
        // Erasing brings the stock back to 20 and the balances to 0, the starting point the next
        // row of the table counts on.
        EraseDocument();
        EXPECT_DOUBLE_EQ(stock(), 20);
    }
    EXPECT_EQ(count("AcTran"), 0);
    EXPECT_DOUBLE_EQ(balance(Customer), 0);
    EXPECT_TRUE(m_messages.shownTexts().isEmpty()) << messagesShown().toStdString();
}

// Each case changes one option or one part of a bill and checks how the entry differs from the
// plain one, where the partner stands against the sales or purchases account.
TEST_F(PostingTest, TheOptionsAndPartsOfABillShapeItsEntry)
{
    const struct
    {
        const char *name;
        int type;
        // Called after startDocument, since it works on the current document; the document must
        // exist before lines or columns can be set.
        std::function<void()> prepare;   // lines, amounts and options
        std::vector<Line> lines;
        double stock;   // of the item the lines move
    } cases[] = {
        {"a cash part without the automatic voucher", 1,
         [this] {
             // The customer is debited the whole 100 and credited the 40 paid, with the cash box
             // debited 40. Keeping both customer lines shows the sale and the payment separately;
             // each side totals 140.
             addLine(2, 50);
             setAmounts({{"Bl_total", 100}, {"Bl_ntotal", 100}, {"Bl_pay", 100},
                         {"Bl_CashAm", 40}});
             setColumn("Bl_CashAc", Cash);
         },
         {{Cash, 1, 40}, {Customer, 1, 100}, {Customer, 2, 40}, {ItemSales, 2, 100}}, 18},
        {"a cash refund of a sales return", 2,
         [this] {
             // The mirror of the case above: goods come in with flag 1, and the 40 refunded leaves
             // the cash box and is charged to the customer.
             addLine(2, 50, 1);
             setAmounts({{"Bl_total", 100}, {"Bl_ntotal", 100}, {"Bl_pay", 100},
                         {"Bl_CashAm", 40}});
             setColumn("Bl_CashAc", Cash);
         },
         {{Cash, 2, 40}, {Customer, 1, 40}, {Customer, 2, 100}, {Returns, 1, 100}}, 22},
        {"a cash bill under the automatic voucher goes to the cash box", 1,
         [this] {
             // Here Bl_HPay marks the bill as a cash one, so the cash box takes the customer's
             // place for the whole amount and the customer gets no line.
             dm->BillHPay = true;
             addLine(2, 50);
             setAmounts({{"Bl_total", 100}, {"Bl_ntotal", 100}, {"Bl_pay", 100}});
             setColumn("Bl_CashAc", Cash);
             setColumn("Bl_HPay", 1);
         },
         {{Cash, 1, 100}, {ItemSales, 2, 100}}, 18},
        {"a discount percent comes off each line", 1,
         [this] {
             // With a percent in Bl_redpc the lines are posted net: 100 becomes 90 and 50 becomes
             // 45, together 135. No line goes to the discount account, although Bl_redam holds 15.
             addLine(2, 50);
             addLine(1, 50);
             setAmounts({{"Bl_total", 150}, {"Bl_redpc", 10}, {"Bl_redam", 15}, {"Bl_ntotal", 135},
                         {"Bl_pay", 135}});
         },
         {{Customer, 1, 135}, {ItemSales, 2, 135}}, 17},
        {"a discount by amount on a purchase is earned", 3,
         [this] {
             // Without a percent the purchase stays at its full 100 and the 10 is credited to the
             // earned discount account, so 90 + 10 balances 100.
             addLine(1, 100, 1);
             setAmounts({{"Bl_total", 100}, {"Bl_redam", 10}, {"Bl_ntotal", 90}, {"Bl_pay", 90}});
         },
         {{Customer, 2, 90}, {Earned, 2, 10}, {Purchases, 1, 100}}, 21},
        {"an item without a sales account goes to the sales account", 1,
         [this] {
             // Item 20 has a null M_SALEAC, so its sale falls back to the fixed account of role 2.
             addLine(2, 50, 2, 20);
             setAmounts({{"Bl_total", 100}, {"Bl_ntotal", 100}, {"Bl_pay", 100}});
         },
         {{Customer, 1, 100}, {Sales, 2, 100}}, 18},
        {"retail sales take the partner's place", 1,
         [this] {
             // The debit of 100 goes to the retail account of role 18 and the customer's balance
             // is not touched.
             dm->PostDispatchRetail = true;
             addLine(2, 50);
             setAmounts({{"Bl_total", 100}, {"Bl_ntotal", 100}, {"Bl_pay", 100}});
         },
         {{ItemSales, 2, 100}, {Retail, 1, 100}}, 18},
        {"a dispatch posts to retail sales", 20,
         [this] {
             // On a dispatch the same option works on the other side: the customer is still
             // debited, and the retail account takes the credit that item 20 would otherwise bring
             // to the sales account.
             dm->PostDispatchRetail = true;
             addLine(2, 50, 2, 20);
             setAmounts({{"Bl_total", 100}, {"Bl_ntotal", 100}, {"Bl_pay", 100}});
         },
         {{Customer, 1, 100}, {Retail, 2, 100}}, 18},
        {"a restaurant service", 1,
         [this] {
             // The service of 12 fills the gap between the net 100 and the payable 112 and is
             // credited to the fixed account of role 19.
             addLine(2, 50);
             setAmounts({{"Bl_total", 100}, {"Bl_ntotal", 100}, {"Bl_pay", 112}});
             setColumn("Bl_expnc2", 12);
             setColumn("Bl_expnc3", 12);
         },
         {{Customer, 1, 112}, {ItemSales, 2, 100}, {Service, 2, 12}}, 18},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        startDocument(c.type, Customer);
        c.prepare();
        save();
        expectLines(current(), c.lines);
        // Cases use either item 10 or item 20, so both stocks are added: the untouched item gives
        // 20 and the moved one c.stock.
        EXPECT_DOUBLE_EQ(stock(10) + stock(20), 20 + c.stock);
        // No case may leave a separate receipt or payment voucher, not even the one that turns the
        // automatic voucher option on.
        EXPECT_EQ(value("SELECT count(*) FROM Fbills WHERE Bl_type IN (57, 58)").toInt(), 0);
        expectBooksAgree();
        EraseDocument();
        // Options live in dm, not in the document, so erasing the document does not undo what
        // prepare switched on.
        dm->BillHPay = false;
        dm->PostDispatchRetail = false;
    }
    EXPECT_EQ(value("SELECT count(*) FROM AcTran WHERE Tr_Note = :n", {{s("n"), s(" تسديد نقدي")}})
                  .toInt(), 0);
    EXPECT_TRUE(m_messages.shownTexts().isEmpty()) << messagesShown().toStdString();
}

// Expense bills take their debits from extra account lines instead of item lines. The cases differ
// in whether there is a cash part and whether the option lets it be posted.
TEST_F(PostingTest, ExpenseBillsDebitEachExpenseLine)
{
    const struct
    {
        const char *name;
        bool payAmount;   // DataModule1.BilPayAmnt
        double cash;
        std::vector<Line> lines;
    } cases[] = {
        {"on credit", true, 0,
         {{Supplier, 2, 115}, {Vat, 1, 15}, {Expense, 1, 40}, {Expense, 1, 60}}},
        {"paid in cash", true, 50,
         {{Cash, 2, 50}, {Supplier, 1, 50}, {Supplier, 2, 115}, {Vat, 1, 15}, {Expense, 1, 40},
          {Expense, 1, 60}}},
        {"paid in cash while cash payments are not posted", false, 50,
         {{Supplier, 2, 115}, {Vat, 1, 15}, {Expense, 1, 40}, {Expense, 1, 60}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Assigned afresh in each case, so the order of the rows does not matter.
        dm->BilPayAmnt = c.payAmount;
        startDocument(50, Supplier);
        // Entered as 60 then 40 but expected as 40 then 60, because the lines are read back by
        // amount. Two lines on the same account stay separate so that each keeps its own note.
        addExtraLine(Expense, 60, "إيجار");
        addExtraLine(Expense, 40, "كهرباء");
        setAmounts({{"Bl_total", 100}, {"Bl_ntotal", 100}, {"Bl_vatam", 15}, {"Bl_pay", 115},
                    {"Bl_CashAm", c.cash}});
        setColumn("Bl_CashAc", Cash);
        save();
        const qint64 bill = current();
        // On credit, 15 + 40 + 60 balances the supplier's 115. With 50 paid in cash, the supplier
        // also gets a debit of 50 against the cash box, which leaves 65 owed.
        expectLines(bill, c.lines);
        EXPECT_EQ(value("SELECT group_concat(Tr_Note, '/') FROM (SELECT Tr_Note FROM AcTran "
                        "WHERE Tr_Num = :a ORDER BY Tr_Amnt1)", {{s("a"), Expense}}).toString(),
                  s("كهرباء/إيجار"));
        // The cash line and its note exist just when the option is on and an amount was paid; in
        // the third case the 50 on the header leaves no trace in the entry.
        if (c.payAmount && c.cash > 0) {
            EXPECT_EQ(value("SELECT Tr_Note FROM AcTran WHERE Tr_Num = :a", {{s("a"), Cash}}),
                      s("فاتورة مصروفات تسديد نقدي"));
        }
        EXPECT_DOUBLE_EQ(balance(Expense), 100);
        expectBooksAgree();
        EraseDocument();
        EXPECT_DOUBLE_EQ(balance(Expense), 0);
        // The extra lines have a table of their own, which has to be emptied with the document.
        EXPECT_EQ(count("FbExAcNext"), 0);
    }
    EXPECT_TRUE(m_messages.shownTexts().isEmpty()) << messagesShown().toStdString();
}

// Complements the test of the receipt voucher with payments and bills of exchange: paid types
// debit the party and credit cash or cheques, received ones do the reverse.
TEST_F(PostingTest, EachVoucherTypeGetsItsBalancedEntry)
{
    // The option now names the earned discount account, since the one discount in this table is
    // received from a supplier and is therefore a credit.
    dm->DiscountAccount = qint64(Earned);
    const struct
    {
        const char *name;
        int type;
        double party;
        double cash;
        double discount;
        std::vector<double> cheques;
        double chequeAccount;
        std::vector<Line> lines;
        // Start of the note on the cheques line; cheques and bills of exchange are worded
        // differently.
        const char *chequeText;
    } cases[] = {
        {"a payment in cash", 58, Supplier, 70, 0, {}, 0, {{Cash, 2, 70}, {Supplier, 1, 70}}, ""},
        {"a payment in cash and cheque with a discount", 58, Supplier, 30, 5, {20},
         ChequesPayable,
         {{Cash, 2, 30}, {Supplier, 1, 5}, {Supplier, 1, 20}, {Supplier, 1, 30},
          {ChequesPayable, 2, 20}, {Earned, 2, 5}},
         "شيكات "},
        {"bills of exchange received", 65, Customer, 0, 0, {50, 40}, Cheques,
         {{Customer, 2, 90}, {Cheques, 1, 90}}, "كمبيالات "},
        {"bills of exchange paid", 66, Supplier, 0, 0, {60}, ChequesPayable,
         {{Supplier, 1, 60}, {ChequesPayable, 2, 60}}, "كمبيالات "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        startDocument(c.type, c.party);
        double total = 0;
        for (double amount : c.cheques)
            total += amount;
        // The header's cheque total is computed from the cheques added below, because a voucher
        // whose cheques do not add up to Bl_total is refused.
        setAmounts({{"Bl_vatam", c.cash}, {"Bl_redam", c.discount}, {"Bl_total", total}});
        if (c.cash > 0)
            dm->fbills.field(s("Bl_AcNext")).setValue(Cash);
        dm->fbills.post();
        for (double amount : c.cheques)
            addCheque(amount, amount, c.chequeAccount);
        save();
        const qint64 voucher = current();
        // In the mixed payment, 30 cash, 20 by cheque and 5 discount give the supplier three
        // debits, 55 in all. Several cheques become one line, as with 50 + 40 = 90.
        expectLines(voucher, c.lines);
        if (c.cash > 0) {
            EXPECT_EQ(value("SELECT Tr_Note FROM AcTran WHERE Tr_Num = :a", {{s("a"), Cash}}),
                      s("نقدا "));
        }
        if (!c.cheques.empty()) {
            EXPECT_EQ(value("SELECT Tr_Note FROM AcTran WHERE Tr_Num = :a",
                            {{s("a"), c.chequeAccount}}), s(c.chequeText));
        }
        expectBooksAgree();
        EraseDocument();
        EXPECT_EQ(count("Checks"), 0);
    }
    EXPECT_EQ(count("AcTran"), 0);
}

// Runs each operation on a fresh voucher with one cheque and checks three things: the operation's
// own entry, the new state of the cheque, and that saving the voucher again disturbs neither.
TEST_F(PostingTest, EachChequeOperationPostsItsEntryAndMovesTheCheque)
{
    const QDate date(2026, 4, 1);
    const struct
    {
        const char *name;
        int type;   // of the voucher that holds the cheque
        int operation;
        double account;
        // Written in account order, the sole order of the query below; the two lines of an entry
        // are on different accounts, so that is enough.
        std::vector<Line> lines;   // of the operation's entry
        int code;                  // Dl_note2
        const char *entryText;
    } cases[] = {
        {"cashing a received cheque", 57, ChequeCash, Bank, {{Cheques, 2, 500}, {Bank, 1, 500}},
         112, "صرف شيك 7 زبون"},
        {"returning a received cheque to the customer", 57, ChequeReturn, Customer,
         {{Customer, 1, 500}, {Cheques, 2, 500}}, 113, "ارجاع شيك 7 زبون"},
        {"endorsing a received cheque to a supplier", 57, ChequeEndorse, Supplier,
         {{Cheques, 2, 500}, {Supplier, 1, 500}}, 114, "تجيير شيك 7 زبون"},
        {"a paid cheque cashed from the bank", 58, ChequeCash, Bank,
         {{Bank, 2, 500}, {ChequesPayable, 1, 500}}, 112, "صرف شيك 7 مورد"},
        {"a paid cheque returned to the supplier", 58, ChequeReturn, Supplier,
         {{Supplier, 2, 500}, {ChequesPayable, 1, 500}}, 113, "ارجاع شيك 7 مورد"},
        {"a bill of exchange received and cashed", 65, ChequeCash, Bank,
         {{Cheques, 2, 500}, {Bank, 1, 500}}, 112, "صرف كمبيالة 7"},
        {"a bill of exchange paid and endorsed", 66, ChequeEndorse, Customer,
         {{Customer, 2, 500}, {ChequesPayable, 1, 500}}, 114, "تجيير كمبيالة 7"},
        {"settling", 57, ChequeSettle, Bank, {}, 0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Decides the party and the account where the cheque waits: a received one lies as a debit
        // on the collection account, an issued one as a credit on the payable account. The
        // operation reverses that line.
        const bool received = c.type == 57 || c.type == 65;
        startDocument(c.type, received ? Customer : Supplier);
        setAmounts({{"Bl_total", 500}});
        dm->fbills.post();
        addCheque(7, 500, received ? Cheques : ChequesPayable);
        save();
        const qint64 voucher = current();
        const qint64 cheque = value("SELECT Ch_SerNo FROM Checks").toLongLong();
        PostChequeEntry(cheque, c.operation, c.account, date);

        const Platform::Params chequeParam{{s("c"), cheque}};
        // The operation constants double as the stored flag, so the cheque's state can be compared
        // with the operation directly.
        EXPECT_EQ(value("SELECT Ch_Flag FROM Checks WHERE Ch_SerNo = :c", chequeParam).toInt(),
                  c.operation);
        EXPECT_EQ(value("SELECT Ch_Bank2 FROM Checks WHERE Ch_SerNo = :c", chequeParam).toDouble(),
                  c.account);
        // Just the first ten characters are compared, so a time stored after the date does not
        // matter.
        EXPECT_EQ(value("SELECT Ch_SrDate FROM Checks WHERE Ch_SerNo = :c", chequeParam).toString()
                      .left(10), s("2026-04-01"));
        const QVariant entry = value("SELECT Dl_SerNo FROM AcDaly WHERE Dl_ChckNo = :c",
                                     chequeParam);
        if (c.lines.empty()) {
            // Settling still updates the flag, the account and the date checked above; it is the
            // journal entry alone that is absent.
            EXPECT_TRUE(entry.isNull());
        } else {
            // entryLines cannot be used here: it selects by the document's serial, which the
            // operation's entry shares with the voucher's own, and would return the lines of both.
            std::vector<Line> lines;
            Platform::Statement statement(db(), s("SELECT Tr_Num, Tr_type, Tr_Amnt1 FROM AcTran "
                                                  "WHERE Tr_DlSerNo = :e ORDER BY Tr_Num"));
            statement.bind({{s("e"), entry}});
            while (statement.next())
                lines.push_back({statement.value(0).toDouble(), statement.value(1).toInt(),
                                 statement.value(2).toDouble()});
            // An assertion rather than an expectation, since the loop below indexes both lists by
            // the same position.
            ASSERT_EQ(lines.size(), c.lines.size());
            for (size_t i = 0; i < lines.size(); ++i) {
                EXPECT_EQ(lines[i].account, c.lines[i].account) << i;
                EXPECT_EQ(lines[i].side, c.lines[i].side) << i;
                EXPECT_DOUBLE_EQ(lines[i].amount, c.lines[i].amount) << i;
            }
            const Platform::Params entryParam{{s("e"), entry}};
            EXPECT_EQ(value("SELECT Dl_note2 FROM AcDaly WHERE Dl_SerNo = :e", entryParam).toInt(),
                      c.code);
            EXPECT_EQ(value("SELECT Dl_note1 FROM AcDaly WHERE Dl_SerNo = :e", entryParam),
                      s(c.entryText));
            EXPECT_EQ(value("SELECT Dl_BlSerNo FROM AcDaly WHERE Dl_SerNo = :e", entryParam)
                          .toLongLong(), voucher);
        }
        expectBooksAgree();

        // Re-posting the voucher leaves the operation's entry alone.
        dm->NewRecordMode = false;
        save();
        // The voucher's own entry plus the operation's, or the voucher's alone after settling.
        EXPECT_EQ(value("SELECT count(*) FROM AcDaly WHERE Deleted = 0").toInt(),
                  c.lines.empty() ? 1 : 2);
        expectBooksAgree();
        EraseDocument();
        // Erasing the voucher removes the entries of operations on its cheques as well, so the
        // account the cheque was moved to goes back to 0.
        EXPECT_EQ(count("AcDaly"), 0);
        EXPECT_DOUBLE_EQ(balance(c.account), 0);
    }
    EXPECT_TRUE(m_messages.shownTexts().isEmpty()) << messagesShown().toStdString();
}

// The rate can come from the bill or from the salesman, as a percent of the whole bill or as a
// class looked up on the items. The cases show which one wins and how the amount is shared over
// the lines.
TEST_F(PostingTest, TheSalesmanEarnsHisCommissionOnSalesBills)
{
    dm->ShowSalesMan = true;
    dm->CommissionAccount = qint64(Commission);
    // Item 10 pays 3 % in class 2; item 20 is excluded although it has a percent.
    db().execute(s("UPDATE Finmast SET SMNesbah2 = 3 WHERE M_NUM = 10"));
    db().execute(s("UPDATE Finmast SET SMNesbah2 = 5, SMNoNesbah = 1 WHERE M_NUM = 20"));
    const struct
    {
        const char *name;
        double billPercent;   // Bl_expnc4
        int billClass;        // Bl_SMNsbhType
        bool noCommission;    // the salesman's SMNoKaed
        int salesmanClass;    // SMNesbah
        double salesmanPercent;
        double commission;
        double line10, line20;   // Or_SmAmnt of the two lines
    } cases[] = {
        {"a percent of the whole bill", 5, 0, false, 0, 0, 10, 5, 5},
        {"the class of the bill", 0, 2, false, 0, 0, 3, 3, 0},
        {"the class of the salesman", 0, 0, false, 2, 0, 3, 3, 0},
        {"the salesman's percent of the whole bill", 0, 0, false, 6, 2, 4, 2, 2},
        {"the bill's class 6 matches no item", 0, 6, false, 2, 0, 0, 0, 0},
        {"a salesman who takes no commission", 5, 0, true, 2, 2, 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Writes the three settings together, so nothing of the salesman's earlier case remains.
        db().execute(s("UPDATE Facmast SET SMNoKaed = :n, SMNesbah = :k, SMPerCent = :p "
                       "WHERE MS_NUM = :a"),
                     {{s("n"), c.noCommission}, {s("k"), c.salesmanClass},
                      {s("p"), c.salesmanPercent}, {s("a"), Salesman}});
        startDocument(1, Customer);
        addLine(2, 50);
        addLine(1, 100, 2, 20);
        setAmounts({{"Bl_total", 200}, {"Bl_ntotal", 200}, {"Bl_pay", 200}});
        setColumn("Bl_SaleMan", Salesman);
        setColumn("Bl_expnc4", c.billPercent);
        setColumn("Bl_SMNsbhType", c.billClass);
        save();
        const qint64 bill = current();
        // Item 20 has no sales account and lands on the general one, hence two sales lines of 100.
        std::vector<Line> lines{{Customer, 1, 200}, {Sales, 2, 100}, {ItemSales, 2, 100}};
        if (c.commission > 0) {
            // Inserted after the customer because 2401 sorts between 1201 and 4101; the commission
            // account 5601 goes last. Without a commission neither line exists.
            lines.insert(lines.begin() + 1, {Salesman, 2, c.commission});
            lines.push_back({Commission, 1, c.commission});
        }
        expectLines(bill, lines);
        EXPECT_DOUBLE_EQ(dm->fbills.field(s("Bl_SMSAmnt")).asFloat(), c.commission);
        const Platform::Params billParam{{s("b"), bill}};
        EXPECT_DOUBLE_EQ(value("SELECT Or_SmAmnt FROM Fborder WHERE Or_BlSerNo = :b "
                               "AND Or_InvNum = 10", billParam).toDouble(), c.line10);
        EXPECT_DOUBLE_EQ(value("SELECT Or_SmAmnt FROM Fborder WHERE Or_BlSerNo = :b "
                               "AND Or_InvNum = 20", billParam).toDouble(), c.line20);
        if (c.commission > 0) {
            EXPECT_EQ(value("SELECT Tr_Note FROM AcTran WHERE Tr_Num = :a", {{s("a"), Salesman}}),
                      s(" عمولة تسويق"));
        }
        expectBooksAgree();

        // Without the salesman option the bill and its lines keep no commission.
        dm->ShowSalesMan = false;
        dm->NewRecordMode = false;
        // The same bill is saved again with the option off, so the amounts written by the first
        // save have to be cleared from the header, the lines and the journal.
        save();
        // Turned on again at once for the next case; the checks below just read what was saved.
        dm->ShowSalesMan = true;
        EXPECT_DOUBLE_EQ(dm->fbills.field(s("Bl_SMSAmnt")).asFloat(), 0);
        EXPECT_DOUBLE_EQ(value("SELECT total(Or_SmAmnt) FROM Fborder WHERE Or_BlSerNo = :b",
                               billParam).toDouble(), 0);
        EXPECT_DOUBLE_EQ(balance(Commission), 0);
        EraseDocument();
    }
}

// Checks that a journal line carries two amounts: the local one, on which the entry balances, and
// the one in the account's own currency, filled for the dollar accounts.
TEST_F(PostingTest, AForeignBillPostsDocumentAmountsToAccountsInItsCurrency)
{
    constexpr double CustomerUsd = 1202, SalesUsd = 4103, SalesmanUsd = 2402;
    addCurrency(2, "دولار");
    // Dated on the day startDocument gives the bill, so the rate can be found when the account is
    // set.
    addRate(2, QDate(2026, 3, 1), 3.5);
    addAccount(CustomerUsd, "زبون بالدولار", 2);
    addAccount(SalesUsd, "مبيعات بالدولار", 2);
    addAccount(SalesmanUsd, "مندوب بالدولار", 2);
    db().execute(s("INSERT INTO Finmast (M_NUM, M_name, M_type, M_BBAL, M_SALEAC) "
                   "VALUES (30, 'صنف بالدولار', 0, 20, :a)"), {{s("a"), SalesUsd}});
    dm->ShowSalesMan = true;
    dm->CommissionAccount = qint64(Commission);

    // 10 at 10 dollars less 10 %, VAT of 9 dollars, at 3.5; 10 % commission of the bill.
    startDocument(1, CustomerUsd, 2, 3.5);
    // The rate of the customer's currency is filled in while the document is started; without a
    // rate to be found the save is refused, as the next test shows.
    EXPECT_DOUBLE_EQ(dm->fbills.field(s("Bl_AcCurPr")).asFloat(), 3.5);
    addLine(10, 10, 2, 30, 3.5);
    // Document and local amounts are listed separately because setAmounts would write the same
    // figure to both. The local ones are the dollar ones times 3.5, for instance 99 x 3.5 = 346.5.
    const std::pair<const char *, double> amounts[] = {
        {"Bl_total", 100}, {"Bl_total2", 350}, {"Bl_redpc", 10},   {"Bl_ntotal", 90},
        {"Bl_ntotal2", 315}, {"Bl_vatam", 9}, {"Bl_vatam2", 31.5}, {"Bl_pay", 99},
        {"Bl_pay2", 346.5},  {"Bl_expnc4", 10}};
    for (const auto &[name, amount] : amounts)
        setColumn(name, amount);
    setColumn("Bl_SaleMan", SalesmanUsd);
    save();
    const qint64 bill = current();
    // Commission is 10 % of the net 90, so 9 dollars or 31.5 local. Debits 346.5 + 31.5 and
    // credits 31.5 + 31.5 + 315 both come to 378.
    expectLines(bill, {{CustomerUsd, 1, 346.5}, {Vat, 2, 31.5}, {SalesmanUsd, 2, 31.5},
                       {SalesUsd, 2, 315}, {Commission, 1, 31.5}});
    auto foreign = [this, bill](double account) {
        return value("SELECT t.Tr_Amnt2 FROM AcTran t JOIN AcDaly d ON d.Dl_SerNo = t.Tr_DlSerNo "
                     "WHERE d.Dl_BlSerNo = :b AND t.Tr_Num = :a",
                     {{s("b"), bill}, {s("a"), account}}).toDouble();
    };
    EXPECT_DOUBLE_EQ(foreign(CustomerUsd), 99);
    EXPECT_DOUBLE_EQ(foreign(SalesUsd), 90);   // the discounted document amount
    EXPECT_DOUBLE_EQ(foreign(SalesmanUsd), 9);  // the commission in the bill's currency
    // The VAT account is kept in local currency, so its line has no second amount.
    EXPECT_DOUBLE_EQ(foreign(Vat), 0);
    EXPECT_DOUBLE_EQ(accountColumn(CustomerUsd, "MS_LBAL2"), 99);
    // Negative because the salesman is credited; the stored balance counts debits as positive.
    EXPECT_DOUBLE_EQ(accountColumn(SalesmanUsd, "MS_LBAL2"), -9);
    // The header keeps the commission in local currency, 9 x 3.5, unlike the second amount on the
    // salesman's line.
    EXPECT_DOUBLE_EQ(dm->fbills.field(s("Bl_SMSAmnt")).asFloat(), 31.5);
    expectBooksAgree();
    EXPECT_TRUE(m_messages.shownTexts().isEmpty()) << messagesShown().toStdString();
}

// Each case spoils one thing and expects the message for it, then checks that the books are as
// they were before the save.
TEST_F(PostingTest, ARefusedSaveNamesWhatIsMissingAndWritesNothing)
{
    constexpr double CustomerUsd = 1202;
    addCurrency(2, "دولار");
    addAccount(CustomerUsd, "زبون بالدولار", 2);
    const struct
    {
        const char *name;
        int type;
        double account;
        std::function<void()> prepare;
        const char *message;
    } cases[] = {
        {"a VAT below 0", 1, Customer,
         [this] { setAmounts({{"Bl_total", 100}, {"Bl_ntotal", 100}, {"Bl_vatam", -5},
                              {"Bl_pay", 95}}); },
         "خطأ : لا يقبل مبلغ أقل من الصفر في الضريبة"},
        {"a service below 0", 1, Customer,
         [this] {
             setAmounts({{"Bl_total", 100}, {"Bl_ntotal", 100}, {"Bl_pay", 98}});
             setColumn("Bl_expnc3", -2);
         },
         "خطأ : لا يقبل مبلغ أقل من الصفر في الخدمة"},
        {"an expense line below 0", 50, Supplier,
         [this] {
             // 120 - 20 still gives the 100 of the header, so the totals agree and the sign of the
             // second line is the one thing to refuse.
             addExtraLine(Expense, 120);
             addExtraLine(Expense, -20);
             setAmounts({{"Bl_total", 100}, {"Bl_ntotal", 100}, {"Bl_pay", 100}});
         },
         "خطأ : لا يقبل مبلغ أقل من الصفر في المصروف 5501"},
        {"cheques that do not add up to the voucher's amount", 57, Customer,
         [this] {
             // One cheque of 50 against a header of 90; the message prints both sums in this
             // order.
             setAmounts({{"Bl_total", 90}});
             dm->fbills.post();
             addCheque(1, 50, Cheques);
         },
         "خطأ : مجموع الشيكات لا يساوي مبلغ الشيكات في السند\n50.00 / 90.00"},
        {"a foreign bill without its rate", 1, Customer,
         [this] {
             // The account is in local currency and the bill is switched to dollars with a rate of
             // 0, so the missing rate is that of the bill. The next case has it the other way
             // round: a local bill on a dollar account with no rate entered.
             setAmounts({{"Bl_total", 100}, {"Bl_ntotal", 100}, {"Bl_pay", 100}});
             setColumn("Bl_cur", 2);
             setColumn("Bl_CurPrice", 0);
         },
         "يجب ادخال سعر عملة الفاتورة\nدولار"},
        {"an account in a foreign currency without its rate", 1, CustomerUsd,
         [this] { setAmounts({{"Bl_total", 100}, {"Bl_ntotal", 100}, {"Bl_pay", 100}}); },
         "يجب ادخال سعر عملة الحساب\nدولار"},
        {"nothing to pay", 1, Customer,
         [this] { setAmounts({{"Bl_total", 100}, {"Bl_ntotal", 100}, {"Bl_pay", 0}}); },
         "مبلغ الفاتورة غير صحيح"},
        {"a salesman who is not in the chart", 1, Customer,
         [this] {
             // Account 2499 is not in the fixture's chart. The 5 % is needed as well, so that
             // there is a commission to post to it.
             dm->ShowSalesMan = true;
             dm->CommissionAccount = qint64(Commission);
             setAmounts({{"Bl_total", 100}, {"Bl_ntotal", 100}, {"Bl_pay", 100}});
             setColumn("Bl_SaleMan", 2499);
             setColumn("Bl_expnc4", 5);
         },
         "خطأ : لم أجد الحساب 2499"},
        {"no restaurant service account", 1, Customer,
         [this] {
             // A service amount of 10 makes the account of role 19 necessary; it is put back after
             // the case.
             setFixed(19, 0);
             setAmounts({{"Bl_total", 100}, {"Bl_ntotal", 100}, {"Bl_pay", 110}});
             setColumn("Bl_expnc3", 10);
         },
         "خطأ : لم يحدد الحساب الثابت رقم 19\n"
         "يحدد الحساب في خصائص المجموعة ← الحسابات الثابتة ← «خدمة المطعم»"},
        {"no retail sales account", 1, Customer,
         [this] {
             dm->PostDispatchRetail = true;
             setFixed(18, 0);
             setAmounts({{"Bl_total", 100}, {"Bl_ntotal", 100}, {"Bl_pay", 100}});
         },
         "خطأ : لم يحدد الحساب الثابت رقم 18\n"
         "يحدد الحساب في خصائص المجموعة ← الحسابات الثابتة ← «مبيعات التجزئة»"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        startDocument(c.type, c.account);
        // Added in every case, vouchers and expense bills included, so that the stock check below
        // can show that a refused save moves nothing.
        addLine(1, 100);
        c.prepare();
        // Taken from the counter of the case's own type, after the document has received its
        // number.
        const double counter = value("SELECT LNo FROM Counters WHERE Counter_No = :t",
                                     {{s("t"), c.type}}).toDouble();
        try {
            save();
            ADD_FAILURE() << "the save was not refused";
        } catch (const Platform::RuleError &error) {
            EXPECT_EQ(error.userMessage(), s(c.message));
        }
        EXPECT_EQ(count("AcDaly"), 0);
        EXPECT_EQ(count("AcTran"), 0);
        EXPECT_EQ(value("SELECT LNo FROM Counters WHERE Counter_No = :t", {{s("t"), c.type}})
                      .toDouble(), counter);
        EXPECT_TRUE(value("SELECT max(Bl_rcrd) FROM Fbills").isNull());
        // The commission must not reach the header either, even when the refusal comes from the
        // salesman's account.
        EXPECT_TRUE(value("SELECT max(Bl_SMSAmnt) FROM Fbills").isNull());
        EXPECT_DOUBLE_EQ(stock(), 20);
        EXPECT_DOUBLE_EQ(balance(c.account), 0);
        dm->fbills.cancel();
        EraseDocument();
        // The fixed accounts and options are restored after each case, whichever of them it
        // changed, so a new case using these needs no clean-up of its own.
        setFixed(18, Retail);
        setFixed(19, Service);
        dm->ShowSalesMan = false;
        dm->PostDispatchRetail = false;
    }
}

// An item whose line was deleted no longer appears among the bill's lines, so the save has to
// learn of it in another way to bring its stock up to date.
TEST_F(PostingTest, AHeadlessSaveRebalancesAnItemTakenOffTheBill)
{
    startDocument(1, Customer);
    addLine(2, 50);
    addLine(3, 10, 2, 20);
    setAmounts({{"Bl_total", 130}, {"Bl_ntotal", 130}, {"Bl_pay", 130}});
    save();
    const qint64 first = current();
    // 20 less the 3 on this bill; the second bill then takes 1 more, giving 16.
    EXPECT_DOUBLE_EQ(stock(20), 17);

    // Another bill is saved; then the first one is edited without a window.
    startDocument(1, Customer);
    addLine(1, 50, 2, 20);
    setAmounts({{"Bl_total", 50}, {"Bl_ntotal", 50}, {"Bl_pay", 50}});
    save();
    EXPECT_DOUBLE_EQ(stock(20), 16);
    // Moves back to the first bill, so what was remembered for the bill saved last does not belong
    // to the one now being edited.
    ASSERT_TRUE(dm->fbills.locate(s("Bl_SerNo"), first));
    dm->NewRecordMode = false;
    // Both bills have a line of item 20. The final stock tells that the 3 of the first bill were
    // removed and not the 1 of the second.
    ASSERT_TRUE(dm->fborder.locate(s("Or_InvNum"), 20));
    dm->fborder.deleteRecord();
    setAmounts({{"Bl_total", 100}, {"Bl_ntotal", 100}, {"Bl_pay", 100}});
    save();
    // 20 less the second bill's 1. If the item taken off were missed, the stored figure would
    // still be 16.
    EXPECT_DOUBLE_EQ(stock(20), 19);
    EXPECT_DOUBLE_EQ(stock(10), 18);
    expectLines(first, {{Customer, 1, 100}, {ItemSales, 2, 100}});
    expectBooksAgree();
}

// An instalment is a row of Checks under a document of type 67. Cashing it creates a receipt
// voucher of type 57, and the entry belongs to that voucher instead of the instalment document.
TEST_F(PostingTest, PayingAnInstalmentMakesItsVoucherAndLinksTheEntryToIt)
{
    dm->DocType = 67;
    const qint64 instalments = addDocument(67, 12, QDate(2026, 1, 1), Customer);
    // Flag 0 is the state before any operation. The row is inserted directly, so no save has run
    // and the entry made below is the first in the journal.
    db().execute(s("INSERT INTO Checks (Ch_BlSerNo, Ch_Num, Ch_Amnt1, Ch_Amnt2, Ch_Flag) "
                   "VALUES (:b, 3, 30, 30, 0)"), {{s("b"), instalments}});
    const qint64 cheque = value("SELECT max(Ch_SerNo) FROM Checks").toLongLong();
    PostChequeEntry(cheque, ChequeCash, Cash, QDate(2026, 5, 1));
    // The operation leaves the serial of the voucher it made in dm; the test has no other handle
    // to it.
    const qint64 voucher = dm->OpenBillSerNo;
    EXPECT_EQ(value("SELECT Bl_type FROM Fbills WHERE Bl_SerNo = :v", {{s("v"), voucher}}).toInt(),
              57);
    // The text joins the instalment's number 3 with the number 12 of its document; the entry's own
    // note must read the same.
    EXPECT_EQ(value("SELECT Bl_note FROM Fbills WHERE Bl_SerNo = :v", {{s("v"), voucher}}),
              s("تسديد قسط 3 سند 12"));
    // The subquery has no condition, which works because exactly one entry is expected; Bl_rcrd
    // must hold its serial.
    EXPECT_EQ(value("SELECT Bl_rcrd FROM Fbills WHERE Bl_SerNo = :v", {{s("v"), voucher}}),
              value("SELECT Dl_SerNo FROM AcDaly"));
    // The lines are found through the voucher's serial, so this also proves which document the
    // entry is linked to.
    expectLines(voucher, {{Cash, 1, 30}, {Customer, 2, 30}});
    EXPECT_EQ(value("SELECT Dl_note1 FROM AcDaly").toString(), s("تسديد قسط 3 سند 12"));
    EXPECT_DOUBLE_EQ(balance(Customer), -30);
    expectBooksAgree();
}
