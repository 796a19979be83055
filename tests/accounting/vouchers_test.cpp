/*
 * Tests that drive vouchers, cheque operations, deposits and instalments through the shared
 * datasets dm->fbills and dm->Checks, then judge the outcome by querying the database and the
 * account balances. The helpers play the window's part: open a type, append and fill a row, type
 * amounts while calling the matching "left" methods, then save. Nothing reaches the file until
 * save, and the tests switch dm->BrowseMode and dm->NewRecordMode by hand to tell the code whether
 * a voucher is being typed or shown. The document objects work on the current dataset row, so
 * tests locate a voucher by its serial before acting on it again. The instalment schedule test
 * calls a plain function and needs no fixture.
 */
#include "accounting/chequedeposit.h"
#include "accounting/chequeregister.h"
#include "accounting/instalmentdocument.h"
#include "accounting/kaedtemp.h"
#include "accounting/tdmac.h"
#include "accounting/voucherdocument.h"
#include "tests/core/postingfixture.h"

#include "core/documentedits.h"
#include "core/reportoptions.h"
#include "core/tdm1f.h"
#include "platform/report/report.h"

#include <functional>

using Accounting::ChequeFilter;
using Accounting::ChequeRegister;
using Accounting::VoucherDocument;

// Vouchers typed as the voucher window types them, and the cheque register's operations on
// their cheques.
class VoucherTest : public PostingTest
{
protected:
    void SetUp() override
    {
        PostingTest::SetUp();
        // Both settings hold for every test on this fixture. The bill of exchange test adds a
        // further one of its own, number 23.
        setFixed(10, Cheques);
        setFixed(11, ChequesPayable);
    }

    // A new voucher of `type` for `account`, held as the window holds it.
    void startVoucher(VoucherDocument &voucher, int type, double account)
    {
        // A fatal assertion can only stand in a function returning void, and it leaves this helper
        // alone: the calling test carries on after a failed open.
        ASSERT_TRUE(voucher.open(type));
        dm->fbills.append();
        voucher.fillNewDocument();
        dm->fbills.field(s("Bl_date")).setValue(QDate(2026, 3, 1));
        // At a rate of 1 the two currency amounts are equal, so typed figures can be checked as
        // they stand. Tests about conversion overwrite the rate afterwards.
        dm->fbills.field(s("Bl_CurPrice")).setValue(1);
        dm->fbills.field(s("Bl_acno")).setValue(account);
        // Posting completes the row in the dataset only. The count of Fbills in the file is still
        // 0 until the voucher is saved.
        dm->fbills.post();
        // Together these two flags mean "new and being typed", the state in which closingStep may
        // decide to drop or save the voucher.
        dm->NewRecordMode = true;
        dm->BrowseMode = false;
    }

    // Enters the local cash as a user leaving the field would: the amount is stored first, then
    // localCashLeft is given the former amount so that it can tell a change from a mere visit.
    void typeCash(VoucherDocument &voucher, double cash)
    {
        // Read before the edit, since afterwards the old amount is gone. An empty field counts as
        // 0 here.
        const double before = dm->fbills.field(s("Bl_vatam")).asFloat();
        dm->fbills.edit();
        dm->fbills.field(s("Bl_vatam")).setValue(cash);
        voucher.localCashLeft(before);
    }

    // Adds one cheque line and brings the voucher's sums up to date. Both amount fields get the
    // same figure, which suits the rate of 1 set by startVoucher.
    void typeCheque(VoucherDocument &voucher, double number, double amount)
    {
        dm->Checks.append();
        dm->Checks.field(s("Ch_Num")).setValue(number);
        dm->Checks.field(s("Ch_Amnt1")).setValue(amount);
        dm->Checks.field(s("Ch_Amnt2")).setValue(amount);
        dm->Checks.field(s("Ch_EsDate")).setValue(QDate(2026, 4, 1));
        dm->Checks.post();
        // The sums are not left to the posting of the line: after cheques of 50 and 40 this call
        // is what the tests rely on for a Bl_total of 90.
        voucher.sumTotals();
    }

    // The receipt of the posting example: cash 100, discount 10, cheques 50 and 40.
    qint64 saveReceipt(VoucherDocument &voucher)
    {
        startVoucher(voucher, 57, Customer);
        typeCash(voucher, 100);
        // The cash box and the discount go in before localDiscountLeft, which is told that the
        // discount was 0 until now.
        dm->fbills.edit();
        dm->fbills.field(s("Bl_AcNext")).setValue(Cash);
        dm->fbills.field(s("Bl_redam")).setValue(10);
        voucher.localDiscountLeft(0);
        typeCheque(voucher, 50, 50);
        typeCheque(voucher, 51, 40);
        Core::TAcntKaed kaed;
        voucher.save(kaed);
        // Saving is over, so the voucher now counts as shown rather than typed. Tests that go on
        // to edit it must clear this flag themselves.
        dm->BrowseMode = true;
        return current();
    }

    // Finds a cheque by its amount, so the cheques of one test need different amounts. With no
    // match, min gives NULL and the result is 0.
    qint64 chequeOf(double amount)
    {
        // The original line: a deposit's copy of it comes later.
        return value("SELECT min(Ch_SerNo) FROM Checks WHERE Ch_Amnt1 = :a", {{s("a"), amount}})
            .toLongLong();
    }

    // The cheque's state: 0 while it is due, otherwise the number of the last operation, such as 1
    // once cashed and 4 once settled. Cancelling the operations brings it back to 0.
    int flag(qint64 cheque)
    {
        return value("SELECT Ch_Flag FROM Checks WHERE Ch_SerNo = :c", {{s("c"), cheque}}).toInt();
    }

    // The account the cheque stands in now. It starts as Cheques, becomes the account named in an
    // operation, and is 0 after a settlement.
    double holder(qint64 cheque)
    {
        return value("SELECT Ch_Bank2 FROM Checks WHERE Ch_SerNo = :c", {{s("c"), cheque}})
            .toDouble();
    }

    // Counts the entries still in force. Cancelling a voucher marks rows as deleted and keeps
    // them, so a plain count of AcDaly would include those too.
    int liveEntries()
    {
        return value("SELECT count(*) FROM AcDaly WHERE Deleted = 0").toInt();
    }
};

// Follows one receipt from typing to the books, checking the sums before the save and the posted
// lines after it.
TEST_F(VoucherTest, AReceiptWithCashDiscountAndChequesReachesTheBooksOnceOnSave)
{
    VoucherDocument voucher(*dm);
    startVoucher(voucher, 57, Customer);
    dm->ShowDiscAmnt = true;   // the type's option, loaded when the voucher type opened
    EXPECT_EQ(dm->DiscountAccount, qint64(Discount));
    EXPECT_TRUE(voucher.discountShown());
    typeCash(voucher, 100);
    dm->fbills.edit();
    dm->fbills.field(s("Bl_AcNext")).setValue(Cash);
    dm->fbills.field(s("Bl_redam")).setValue(10);
    voucher.localDiscountLeft(0);
    typeCheque(voucher, 50, 50);
    typeCheque(voucher, 51, 40);
    // Bl_total holds the cheques alone, 50 + 40 = 90, while Bl_pay adds the cash: 100 + 90 = 190.
    EXPECT_DOUBLE_EQ(dm->fbills.field(s("Bl_total")).asFloat(), 90);
    // The discount is posted but is no part of the voucher's total.
    EXPECT_DOUBLE_EQ(dm->fbills.field(s("Bl_pay")).asFloat(), 190);
    // Nothing of it is in the file before the save.
    EXPECT_EQ(count("Fbills"), 0);
    EXPECT_EQ(count("Checks"), 0);
    EXPECT_EQ(count("AcDaly"), 0);

    Core::TAcntKaed kaed;
    voucher.save(kaed);
    const qint64 saved = current();
    // Each line is account, side and amount, where side 1 raises a balance and side 2 lowers it.
    // Side 1 has 100 + 90 + 10 and side 2 has 10 + 90 + 100, so both come to 200 and the customer
    // ends at -200.
    expectLines(saved, {{Cash, 1, 100}, {Customer, 2, 10}, {Customer, 2, 90}, {Customer, 2, 100},
                        {Cheques, 1, 90}, {Discount, 1, 10}});
    EXPECT_EQ(count("AcDaly"), 1);
    // Both account fields of a cheque start out equal. Later operations show in Ch_Bank2, which is
    // the one holder() reads.
    EXPECT_EQ(value("SELECT count(*) FROM Checks WHERE Ch_Bank = :a AND Ch_Bank2 = :a",
                    {{s("a"), Cheques}}).toInt(), 2);
    EXPECT_DOUBLE_EQ(balance(Customer), -200);
    expectBooksAgree();
    EXPECT_TRUE(messagesShown().isEmpty()) << messagesShown().toStdString();
}

// Converts in both directions at a rate of 3: 100 local gives 100 / 3, rounded to 33.33, and 40
// foreign gives 40 x 3 = 120.
TEST_F(VoucherTest, CashInOneCurrencyFillsTheOther)
{
    VoucherDocument voucher(*dm);
    startVoucher(voucher, 57, Customer);
    dm->fbills.edit();
    dm->fbills.field(s("Bl_CurPrice")).setValue(3);
    typeCash(voucher, 100);
    EXPECT_DOUBLE_EQ(dm->fbills.field(s("Bl_vatam2")).asFloat(), 33.33);
    typeCash(voucher, 100);   // unchanged: the other amount stays
    EXPECT_DOUBLE_EQ(dm->fbills.field(s("Bl_vatam2")).asFloat(), 33.33);

    dm->fbills.edit();
    // The local amount is emptied so that the 120 found below can only come from the foreign 40.
    // Bl_pay follows without a call to sumTotals by the test.
    dm->fbills.field(s("Bl_vatam")).clear();
    dm->fbills.field(s("Bl_vatam2")).setValue(40);
    voucher.foreignCashLeft();
    EXPECT_DOUBLE_EQ(dm->fbills.field(s("Bl_vatam")).asFloat(), 120);
    EXPECT_DOUBLE_EQ(dm->fbills.field(s("Bl_pay")).asFloat(), 120);
}

// Checks what closing does with an unfinished voucher, with a complete one and with one already
// saved, together with the message for each.
TEST_F(VoucherTest, ClosingJudgesOnlyAVoucherBeingTyped)
{
    using Closing = VoucherDocument::Closing;
    struct Case
    {
        const char *name;
        double account;
        double cash;
        double cashBox;
        Closing action;
        const char *message;
    };
    // Each Drop case expects its own message. "nothing paid" also lacks a cash box, yet the
    // message about the amount is expected, so a missing box matters only when there is cash to
    // put in it.
    const Case cases[] = {
        {"no account", 0, 100, Cash, Closing::Drop, "رقم الحساب غير مسجل سيتم إلغاء السند"},
        {"nothing paid", Customer, 0, 0, Closing::Drop,
         "مبلغ السند صفر لا يمكن التسجيل سيتم إلغائة"},
        {"cash without a box", Customer, 100, 0, Closing::Drop,
         "تنبيه : سيتم حذف السند ح/الصندوق غير مسجل"},
        {"complete", Customer, 100, Cash, Closing::Save, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        VoucherDocument voucher(*dm);
        startVoucher(voucher, 58, Supplier);
        dm->fbills.edit();
        // An account of 0 in the table stands for an empty field, so it is written as a null value
        // and not as the number 0.
        dm->fbills.field(s("Bl_acno")).setValue(c.account > 0 ? QVariant(c.account) : QVariant());
        dm->fbills.field(s("Bl_AcNext")).setValue(c.cashBox);
        typeCash(voucher, c.cash);
        const VoucherDocument::ClosingStep step = voucher.closingStep();
        // The scoped enum is compared as int so that a failure prints readable numbers.
        EXPECT_EQ(int(step.action), int(c.action));
        EXPECT_EQ(step.message, s(c.message));
        // The typed voucher is thrown away in each round, including the complete one, so the next
        // case starts without pending edits.
        Core::DropDocumentEdits();
    }

    // A saved voucher shown or edited is never removed by closing.
    VoucherDocument voucher(*dm);
    const qint64 saved = saveReceipt(voucher);
    EXPECT_EQ(int(voucher.closingStep().action), int(Closing::Nothing));
    // With both flags off, the voucher is a saved one under edit. Its account is then emptied,
    // which would drop a new voucher, but here the answer must be something other than Drop and
    // the row must stay in the file.
    dm->BrowseMode = false;
    dm->NewRecordMode = false;
    dm->fbills.edit();
    dm->fbills.field(s("Bl_acno")).clear();
    const VoucherDocument::ClosingStep step = voucher.closingStep();
    EXPECT_NE(int(step.action), int(Closing::Drop));
    Core::DropDocumentEdits();
    EXPECT_TRUE(value("SELECT 1 FROM Fbills WHERE Bl_SerNo = :s", {{s("s"), saved}}).isValid());
}

// Once a cheque of the voucher has been cashed, both cancel and erase must be refused and must
// leave the voucher and its entries as they were.
TEST_F(VoucherTest, AVoucherWhoseChequesMovedIsNeitherCancelledNorErased)
{
    VoucherDocument voucher(*dm);
    const qint64 saved = saveReceipt(voucher);
    ChequeRegister chequeRegister(*dm);
    chequeRegister.operate(chequeOf(50), Core::ChequeCash, Bank, QDate(2026, 4, 1));
    EXPECT_TRUE(voucher.hasChequeOperations());
    const char *refused = "لا يمكن إلغاء أو حذف السند قبل إلغاء عمليات الصرف والارجاع التي تمت على الشيكات";
    for (bool erase : {false, true}) {
        SCOPED_TRACE(erase ? "erase" : "cancel");
        // A try block is used instead of EXPECT_THROW because the text shown to the user is
        // checked as well. ADD_FAILURE is reached only when no exception was thrown.
        try {
            erase ? voucher.erase() : voucher.cancel(true);
            ADD_FAILURE() << "not refused";
        } catch (const Platform::RuleError &error) {
            EXPECT_EQ(error.userMessage(), s(refused));
        }
        EXPECT_EQ(value("SELECT Deleted FROM Fbills WHERE Bl_SerNo = :s", {{s("s"), saved}}).toInt(),
                  0);
        // Two entries stay in force: the receipt's own and the one posted by cashing the cheque.
        EXPECT_EQ(liveEntries(), 2);
    }
    // Once the operation is cancelled the voucher may go.
    chequeRegister.cancelOperations(chequeOf(50));
    // The same call that was refused above now succeeds. It marks the row as deleted and brings
    // the customer from -200 back to 0.
    voucher.cancel(true);
    EXPECT_EQ(value("SELECT Deleted FROM Fbills WHERE Bl_SerNo = :s", {{s("s"), saved}}).toInt(), 1);
    EXPECT_DOUBLE_EQ(balance(Customer), 0);
    expectBooksAgree();
}

// At a rate of 4, 400 local is 100 in currency 2. The words must spell the 100 with that
// currency's name, not the 400 in currency 1.
TEST_F(VoucherTest, TheAmountInWordsIsInTheVouchersCurrency)
{
    addCurrency(2, "دولار");
    VoucherDocument voucher(*dm);
    startVoucher(voucher, 57, Customer);
    dm->fbills.edit();
    dm->fbills.field(s("Bl_cur")).setValue(2);
    dm->fbills.field(s("Bl_CurPrice")).setValue(4);
    // Both amounts are stored directly, without the "left" methods, so sumTotals has to be called
    // for the voucher's sums to follow.
    dm->fbills.field(s("Bl_vatam")).setValue(400);
    dm->fbills.field(s("Bl_vatam2")).setValue(100);
    voucher.sumTotals();
    EXPECT_EQ(voucher.amountInWords(), dm->ArabicTafqeet(100, 2));
    EXPECT_NE(voucher.amountInWords(), dm->ArabicTafqeet(400, 1));
}

// Runs each operation on the cheque of 50 of a fresh receipt, checks the books, cancels it and
// checks that the books are as before.
TEST_F(VoucherTest, EachChequeOperationPostsItsEntryAndItsCancelTakesItBack)
{
    struct Case
    {
        const char *name;
        int operation;
        double account;
        int entries;          // live entries after the operation, the voucher's included
        double holder;        // Ch_Bank2 after it
        double bankBalance;
    };
    // Every case ends with two live entries, and the account given is also the holder afterwards.
    // Only cashing raises the bank, by the cheque's 50.
    const Case cases[] = {
        {"cash", Core::ChequeCash, Bank, 2, Bank, 50},
        {"return", Core::ChequeReturn, Customer, 2, Customer, 0},
        {"endorse", Core::ChequeEndorse, Supplier, 2, Supplier, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        VoucherDocument voucher(*dm);
        const qint64 saved = saveReceipt(voucher);
        const qint64 cheque = chequeOf(50);
        ChequeRegister chequeRegister(*dm);
        chequeRegister.operate(cheque, c.operation, c.account, QDate(2026, 4, 2));
        EXPECT_EQ(flag(cheque), c.operation);
        EXPECT_DOUBLE_EQ(holder(cheque), c.holder);
        EXPECT_EQ(liveEntries(), c.entries);
        // The operation's entry is found through the cheque's serial and carries 111 plus the
        // operation number: 112 for cashing, 113 for a return.
        EXPECT_EQ(value("SELECT Dl_note2 FROM AcDaly WHERE Dl_ChckNo = :c", {{s("c"), cheque}})
                      .toInt(), 111 + c.operation);
        EXPECT_DOUBLE_EQ(balance(Bank), c.bankBalance);
        // The receipt put 90 into Cheques and the operation took 50 out, whichever operation it
        // was.
        EXPECT_DOUBLE_EQ(balance(Cheques), 40);
        expectBooksAgree();

        EXPECT_EQ(chequeRegister.cancelOperations(cheque), 1);
        EXPECT_EQ(flag(cheque), 0);
        EXPECT_DOUBLE_EQ(holder(cheque), Cheques);
        EXPECT_EQ(liveEntries(), 1);
        EXPECT_DOUBLE_EQ(balance(Cheques), 90);
        EXPECT_DOUBLE_EQ(balance(Bank), 0);
        expectBooksAgree();

        // Erasing the receipt clears the ground for the next case. A leftover cheque of 50 would
        // be picked by chequeOf, which takes the lowest serial, and leftover entries would upset
        // the balances.
        ASSERT_TRUE(dm->fbills.locate(s("Bl_SerNo"), saved));
        dm->DocType = 57;
        Core::EraseDocument();
        // This counts rows marked as deleted too, so it shows that erasing removes entries where
        // cancelling would keep them.
        EXPECT_EQ(count("AcDaly"), 0);
    }
}

// A settlement follows a return and changes the cheque's state and holder only, with no entry of
// its own.
TEST_F(VoucherTest, SettlingAReturnedChequePostsNothingAndItsCancelUndoesTheReturn)
{
    VoucherDocument voucher(*dm);
    saveReceipt(voucher);
    const qint64 cheque = chequeOf(40);
    ChequeRegister chequeRegister(*dm);
    // A due cheque offers no settlement.
    EXPECT_THROW(chequeRegister.operate(cheque, Core::ChequeSettle, 0, QDate(2026, 4, 2)),
                 Platform::RuleError);
    // The return has to come first, because settling the same cheque while it was due has just
    // been refused.
    chequeRegister.operate(cheque, Core::ChequeReturn, Customer, QDate(2026, 4, 2));
    chequeRegister.operate(cheque, Core::ChequeSettle, 0, QDate(2026, 4, 3));
    EXPECT_EQ(flag(cheque), 4);
    EXPECT_DOUBLE_EQ(holder(cheque), 0);
    // These are the receipt's entry and the return's; the settlement added none.
    EXPECT_EQ(liveEntries(), 2);
    // A single call undoes both the settlement and the return, and still answers 1. The cheque is
    // due again and back in Cheques.
    EXPECT_EQ(chequeRegister.cancelOperations(cheque), 1);
    EXPECT_EQ(flag(cheque), 0);
    EXPECT_DOUBLE_EQ(holder(cheque), Cheques);
    EXPECT_EQ(liveEntries(), 1);
    expectBooksAgree();
}

// Covers three grounds for refusal, namely a closed period, a missing account and missing user
// rights, and checks that a refusal changes nothing.
TEST_F(VoucherTest, OperationsFollowTheRightsAndTheDateRules)
{
    VoucherDocument voucher(*dm);
    saveReceipt(voucher);
    const qint64 cheque = chequeOf(50);
    ChequeRegister chequeRegister(*dm);

    // Operations dated before this day are refused, so 2 April falls in the closed period. The
    // null date set further down lifts the limit.
    dm->NoUpdateBefore = QDate(2026, 5, 1);
    EXPECT_THROW(chequeRegister.operate(cheque, Core::ChequeCash, Bank, QDate(2026, 4, 2)),
                 Platform::RuleError);
    dm->NoUpdateBefore = QDate();
    // Cashing needs an account to receive the money, so 0 is refused here, although a settlement
    // accepts it.
    EXPECT_THROW(chequeRegister.operate(cheque, Core::ChequeCash, 0, QDate(2026, 4, 2)),
                 Platform::RuleError);

    dm1f->ADOGroupsUsers.executeScript(s(
        "INSERT INTO Users (Code, Name, Admin) VALUES ('7', 'كاتب', 0);"
        "INSERT INTO UserFinDetail (UCode, BCode, \"All\", \"Add\", \"Edit\", ReNum, UpdPrices) "
        "VALUES ('7', 57, 0, 1, 0, 0, 0);"));
    // From here on the tests act as this user, who has the right to add documents of type 57 but
    // not to edit them. Both the code and the administrator flag must change, as the rights belong
    // to the first and the second speaks for an administrator.
    dm1f->CurUserCode = s("7");
    dm->IsAdmin = false;
    // The arguments are the voucher type and the cheque's state. A due cheque may be cashed, given
    // back or endorsed; there is nothing yet to settle or cancel.
    const ChequeRegister::Offered due = ChequeRegister::offeredToUser(57, 0);
    EXPECT_TRUE(due.cash && due.giveBack && due.endorse);
    EXPECT_FALSE(due.settle || due.cancel);
    chequeRegister.operate(cheque, Core::ChequeCash, Bank, QDate(2026, 4, 2));
    // State 1 is a cashed cheque, whose operation could be cancelled, but the right to add does
    // not cover that. The register itself refuses too, so the rule does not rest on what is
    // offered.
    EXPECT_FALSE(ChequeRegister::offeredToUser(57, 1).cancel);
    EXPECT_THROW(chequeRegister.cancelOperations(cheque), Platform::RuleError);
    EXPECT_EQ(flag(cheque), 1);
    EXPECT_EQ(liveEntries(), 2);
    // Another type's rights give nothing.
    const ChequeRegister::Offered other = ChequeRegister::offeredToUser(58, 0);
    EXPECT_FALSE(other.cash || other.giveBack || other.endorse || other.cancel);
}

// Two cheques, a due one of 50 and a returned one of 40, are passed through each filter. The
// expected count and sum tell which of them got through.
TEST_F(VoucherTest, TheRegisterFiltersItsLines)
{
    VoucherDocument voucher(*dm);
    saveReceipt(voucher);
    ChequeRegister chequeRegister(*dm);
    chequeRegister.operate(chequeOf(40), Core::ChequeReturn, Customer, QDate(2026, 4, 5));
    // Notes holding the characters a LIKE pattern would take for wildcards.
    db().execute(s("UPDATE Checks SET Ch_Note = CASE WHEN Ch_Amnt1 = 50 THEN 'خصم 50% ref_1' "
                   "ELSE 'خصم 500 refX1' END"));

    // `set` changes only the filter fields its case is about; the others keep their defaults.
    struct Case
    {
        const char *name;
        std::function<void(ChequeFilter &)> set;
        int count;
        double sum;
    };
    // The wildcard cases depend on the note of the 40 cheque: read as patterns, "50%" would also
    // match its "500" and "ref_1" its "refX1", giving 2 lines instead of 1.
    const Case cases[] = {
        {"all", [](ChequeFilter &) {}, 2, 90},
        {"returned", [](ChequeFilter &f) { f.state = 2; }, 1, 40},
        {"due", [](ChequeFilter &f) { f.state = 0; }, 1, 50},
        {"number range", [](ChequeFilter &f) { f.numbers = {{51, 60}}; }, 1, 40},
        {"amount", [](ChequeFilter &f) {
             f.amountKind = ChequeFilter::AmountKind::Local;
             f.lowAmount = 45;
             f.highAmount = 60;
         }, 1, 50},
        {"operation date", [](ChequeFilter &f) {
             // Only the returned cheque has an operation dated in April; the due one has had none.
             f.dateKind = ChequeFilter::DateKind::Operation;
             f.from = QDate(2026, 4, 1);
             f.to = QDate(2026, 4, 30);
         }, 1, 40},
        {"holder", [](ChequeFilter &f) {
             // The holder is where the cheque stands now, so only the returned one matches the
             // customer. The next case asks for the voucher's account, which is the customer for
             // both.
             f.accountKind = ChequeFilter::AccountKind::Holder;
             f.account = Customer;
         }, 1, 40},
        {"voucher account", [](ChequeFilter &f) {
             f.accountKind = ChequeFilter::AccountKind::Voucher;
             f.account = Customer;
         }, 2, 90},
        {"name", [](ChequeFilter &f) { f.name = QString::fromUtf8("زب"); }, 2, 90},
        {"other name", [](ChequeFilter &f) { f.name = QString::fromUtf8("مورد"); }, 0, 0},
        // "%" and "_" typed are the characters typed, not "any text" and "any character".
        {"note with a percent sign", [](ChequeFilter &f) { f.note = s("50%"); }, 1, 50},
        {"note with an underscore", [](ChequeFilter &f) { f.note = s("ref_1"); }, 1, 50},
        {"note of a lone underscore", [](ChequeFilter &f) { f.note = s("_"); }, 1, 50},
        {"name of a lone percent sign", [](ChequeFilter &f) { f.name = s("%"); }, 0, 0},
        {"name with a backslash", [](ChequeFilter &f) { f.name = s("\\"); }, 0, 0},
        {"foreign only", [](ChequeFilter &f) { f.currency = ChequeFilter::Currency::ForeignOnly; },
         0, 0},
        {"payments", [](ChequeFilter &f) { f.type = 58; }, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ChequeFilter filter;
        c.set(filter);
        const ChequeRegister::Sums sums = chequeRegister.sums(filter);
        EXPECT_EQ(sums.count, c.count);
        EXPECT_DOUBLE_EQ(sums.local, c.sum);
        // The sums, the list and the export are separate queries fed by the same filter, and they
        // must agree on the lines they take.
        for (const QString &sql : {chequeRegister.listSql(), chequeRegister.exportSql()}) {
            Platform::Dataset list(&db());
            list.setSql(sql);
            list.params() = chequeRegister.params(filter);
            list.open();
            EXPECT_EQ(list.recordCount(), c.count);
        }
    }

    // A cancelled voucher's lines are not listed.
    dm->DocType = 57;
    // The return must be undone first, since a voucher with cheque operations refuses to be
    // cancelled.
    chequeRegister.cancelOperations(chequeOf(40));
    voucher.cancel(true);
    EXPECT_EQ(chequeRegister.sums(ChequeFilter{}).count, 0);
}

// Checks the amounts and due dates for each kind of period, and that a zero amount or count gives
// an empty schedule.
TEST(InstalmentScheduleTest, SplitsTheAmountOverItsPeriods)
{
    using Accounting::InstalmentPeriod;
    struct Case
    {
        const char *name;
        double amount;
        int count;
        InstalmentPeriod period;
        std::vector<std::pair<double, QDate>> expected;
    };
    const QDate start(2026, 1, 31);
    // The last instalment takes what rounding leaves: 1000 over 3 is 333.33, 333.33 and 333.34.
    // Monthly dates step from the previous date, so 31 January becomes 28 February and then stays
    // on the 28th, instead of going back to the 31st in March.
    const Case cases[] = {
        {"monthly from a month end", 1000, 3, InstalmentPeriod::Monthly,
         {{333.33, QDate(2026, 2, 28)}, {333.33, QDate(2026, 3, 28)},
          {333.34, QDate(2026, 4, 28)}}},
        {"weekly", 100, 2, InstalmentPeriod::Weekly,
         {{50, QDate(2026, 2, 7)}, {50, QDate(2026, 2, 14)}}},
        {"every two weeks is fifteen days", 90, 2, InstalmentPeriod::Fortnightly,
         {{45, QDate(2026, 2, 15)}, {45, QDate(2026, 3, 2)}}},
        {"ten days", 10, 3, InstalmentPeriod::TenDays,
         {{3.33, QDate(2026, 2, 10)}, {3.33, QDate(2026, 2, 20)}, {3.34, QDate(2026, 3, 2)}}},
        {"other: all on the document's date", 20, 2, InstalmentPeriod::Other,
         {{10, start}, {10, start}}},
        {"no amount", 0, 3, InstalmentPeriod::Monthly, {}},
        {"no count", 100, 0, InstalmentPeriod::Monthly, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Accounting::Instalment> schedule =
            Accounting::instalmentSchedule(c.amount, c.count, c.period, start);
        // Fatal on purpose: the loop below indexes both lists by the same number.
        ASSERT_EQ(schedule.size(), c.expected.size());
        double total = 0;
        for (size_t i = 0; i < schedule.size(); ++i) {
            EXPECT_EQ(schedule[i].number, int(i) + 1);
            EXPECT_DOUBLE_EQ(schedule[i].amount, c.expected[i].first);
            EXPECT_EQ(schedule[i].due, c.expected[i].second);
            total += schedule[i].amount;
        }
        // An empty schedule adds up to 0, which need not equal the amount asked for, as with 100
        // over no instalments. The small tolerance allows for adding doubles.
        if (!schedule.empty()) {
            EXPECT_NEAR(total, c.amount, 1e-9);
        }
    }
}

// Takes an instalment document from its schedule through saving, one payment, printing and the
// cancelling of that payment.
TEST_F(VoucherTest, InstalmentsAreScheduledSavedWithoutEntryAndPaidFromTheRegister)
{
    Accounting::InstalmentDocument document(*dm);
    ASSERT_TRUE(document.open(67));
    dm->fbills.append();
    document.fillNewDocument();
    dm->fbills.field(s("Bl_date")).setValue(QDate(2026, 1, 31));
    dm->fbills.field(s("Bl_acno")).setValue(Customer);
    // Bl_Year carries the number of instalments for this document type, which is why buildSchedule
    // makes three lines.
    dm->fbills.field(s("Bl_Year")).setValue(3);
    dm->fbills.post();
    dm->NewRecordMode = true;
    EXPECT_THROW(document.buildSchedule(), Platform::RuleError);   // nothing to split
    EXPECT_EQ(dm->Checks.recordCount(), 0);
    dm->fbills.edit();
    dm->fbills.field(s("Bl_vatam")).setValue(1000);
    EXPECT_EQ(document.buildSchedule(), 3);
    EXPECT_EQ(document.buildSchedule(), 0);   // built once
    EXPECT_DOUBLE_EQ(dm->fbills.field(s("Bl_pay")).asFloat(), 1000);
    // The three lines exist in the dataset alone until the document is saved.
    EXPECT_EQ(count("Checks"), 0);
    document.save();
    // The document itself books nothing; money moves only when an instalment is paid.
    EXPECT_EQ(count("AcDaly"), 0);
    EXPECT_EQ(value("SELECT count(*) FROM Checks WHERE Ch_Type = 2").toInt(), 3);
    EXPECT_EQ(value("SELECT Ch_EsDate FROM Checks WHERE Ch_Num = 3").toString(), s("2026-04-28"));
    const qint64 saved = current();

    ChequeRegister chequeRegister(*dm);
    const qint64 first = value("SELECT Ch_SerNo FROM Checks WHERE Ch_Num = 1").toLongLong();
    // Paying the first instalment creates a receipt of type 57 with its own entry, bringing 333.33
    // into the cash account.
    chequeRegister.operate(first, Core::ChequeCash, Cash, QDate(2026, 2, 28));
    EXPECT_EQ(value("SELECT count(*) FROM Fbills WHERE Bl_type = 57").toInt(), 1);
    EXPECT_DOUBLE_EQ(balance(Cash), 333.33);
    expectBooksAgree();

    dm->fbills.setFilter(s("bl_type=67"));
    // The document has to be the current row again before it is asked about payments, printed,
    // cancelled or erased.
    ASSERT_TRUE(dm->fbills.locate(s("Bl_SerNo"), saved));
    EXPECT_TRUE(document.hasPaidInstalments());
    EXPECT_THROW(document.erase(), Platform::RuleError);
    EXPECT_THROW(document.cancel(true), Platform::RuleError);

    // Printed with its instalments and its amount in words; the next print is a copy.
    Platform::Report report = document.printReport();
    // The report options are applied before prepare, which lays out the text that is searched
    // below.
    Core::set_report_optn(report, dm1f->TGroupOptions);
    const QString text = report.prepare().text();
    for (const QString &expected : {s("رقم القسط"), s("333.34"), s("1,000.00"), s("أصــل"),
                                    dm->ArabicTafqeet(1000, 1)})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    // This callback is what records the print: Bl_flag turns to 1 only when it runs, not when the
    // report is prepared.
    report.printed();
    EXPECT_EQ(value("SELECT Bl_flag FROM Fbills WHERE Bl_SerNo = :s", {{s("s"), saved}}).toInt(), 1);

    // Cancelling the payment cancels its entry and its voucher.
    EXPECT_EQ(chequeRegister.cancelOperations(first), 1);
    // The receipt made by the payment stays in the file, marked as deleted, while the cash balance
    // returns to 0.
    EXPECT_EQ(value("SELECT Deleted FROM Fbills WHERE Bl_type = 57").toInt(), 1);
    EXPECT_DOUBLE_EQ(balance(Cash), 0);
    expectBooksAgree();
}

// Deposits cheques of 50, 40 and 250.5 together, takes one back through the register and then
// erases the deposit.
TEST_F(VoucherTest, ADepositOfThreeChequesMakesThreeEntriesAndItsEraseGivesThemBack)
{
    VoucherDocument voucher(*dm);
    saveReceipt(voucher);
    // A third cheque on another receipt, and one on a cancelled receipt that may not go.
    for (double amount : {250.5, 70.0}) {
        startVoucher(voucher, 57, Customer);
        typeCheque(voucher, amount, amount);
        Core::TAcntKaed kaed;
        voucher.save(kaed);
    }
    dm->BrowseMode = true;
    // This acts on the current voucher, the last one saved, so it is the receipt of 70 that is
    // cancelled.
    voucher.cancel(true);
    // The receipts are closed before the deposit opens, as both work through dm->fbills.
    voucher.close();

    Accounting::ChequeDeposit deposit(*dm);
    ASSERT_TRUE(deposit.open());
    dm->fbills.append();
    deposit.fillNewDocument();
    EXPECT_DOUBLE_EQ(dm->fbills.field(s("Bl_acno")).asFloat(), Cheques);
    dm->fbills.field(s("Bl_date")).setValue(QDate(2026, 4, 10));
    dm->fbills.field(s("Bl_AcNext")).setValue(Bank);
    dm->fbills.post();
    dm->NewRecordMode = true;
    // The check follows the choice of Bank in Bl_AcNext and answers Taken when that account is
    // accepted.
    EXPECT_EQ(deposit.takeBankAccount(), Accounting::ChequeDeposit::AccountCheck::Taken);

    Platform::Dataset candidates(&db());
    candidates.setSql(deposit.candidatesSql());
    candidates.params() = {{s("bnk2"), Cheques}, {s("st0"), s("مستحق")}, {s("st2"), s("مرجع")}};
    candidates.open();
    ASSERT_EQ(candidates.recordCount(), 3);   // not the cancelled receipt's cheque
    for (candidates.first(); !candidates.eof(); candidates.next())
        deposit.toggle(candidates.field(s("Ch_SerNo")).asLongLong());
    EXPECT_EQ(deposit.count(), 3);
    EXPECT_DOUBLE_EQ(deposit.total(), 340.5);
    // A second toggle of a chosen cheque takes it out again: 340.5 - 250.5 = 90. The third one
    // puts it back.
    deposit.toggle(chequeOf(250.5));
    EXPECT_EQ(deposit.count(), 2);
    EXPECT_DOUBLE_EQ(deposit.total(), 90);
    deposit.toggle(chequeOf(250.5));
    EXPECT_EQ(count("AcDaly"), 3);   // the three receipts' entries: nothing of the deposit yet

    deposit.save();
    const qint64 saved = current();
    // There is one entry per cheque, all tied to the deposit's serial, so a single cheque can
    // later be taken back without touching the others.
    EXPECT_EQ(value("SELECT count(*) FROM AcDaly WHERE Dl_BlSerNo = :d AND Dl_note2 = 111",
                    {{s("d"), saved}}).toInt(), 3);
    EXPECT_EQ(value("SELECT Bl_InvNo FROM Fbills WHERE Bl_SerNo = :d", {{s("d"), saved}}).toInt(),
              3);
    EXPECT_DOUBLE_EQ(value("SELECT Bl_pay FROM Fbills WHERE Bl_SerNo = :d", {{s("d"), saved}})
                         .toDouble(), 340.5);
    // The deposit keeps copies of the cheques under its own serial. Leaving those out shows that
    // the original lines moved to the bank as well.
    EXPECT_EQ(value("SELECT count(*) FROM Checks WHERE Ch_Bank2 = :b AND Ch_BlSerNo <> :d",
                    {{s("b"), Bank}, {s("d"), saved}}).toInt(), 3);
    EXPECT_EQ(value("SELECT LNo FROM Counters WHERE Counter_No = 111").toDouble(),
              dm->fbills.field(s("Bl_num")).asFloat());
    EXPECT_DOUBLE_EQ(balance(Bank), 340.5);
    EXPECT_DOUBLE_EQ(balance(Cheques), 0);   // the cancelled receipt's cheque was never booked
    expectBooksAgree();
    candidates.close();
    // Reopened with the same parameters: deposited cheques are no longer held by Cheques, so none
    // is offered twice.
    candidates.open();
    EXPECT_EQ(candidates.recordCount(), 0);

    // Cancelling the operations of one deposited cheque undoes its deposit and its copy.
    ChequeRegister chequeRegister(*dm);
    // Taking back the 40 lowers the deposit's cheque count to 2 and the bank to 340.5 - 40 =
    // 300.5; the rest of the deposit stands.
    EXPECT_EQ(chequeRegister.cancelOperations(chequeOf(40)), 1);
    EXPECT_DOUBLE_EQ(holder(chequeOf(40)), Cheques);
    EXPECT_EQ(value("SELECT Bl_InvNo FROM Fbills WHERE Bl_SerNo = :d", {{s("d"), saved}}).toInt(),
              2);
    EXPECT_DOUBLE_EQ(balance(Bank), 300.5);
    expectBooksAgree();

    ASSERT_TRUE(dm->fbills.locate(s("Bl_SerNo"), saved));
    deposit.erase();
    // The four are 50, 40 and 250.5, now given back, and the 70 of the cancelled receipt, which
    // never left. The holder field ignores whether the voucher was cancelled.
    EXPECT_EQ(value("SELECT count(*) FROM Checks WHERE Ch_Bank2 = :b", {{s("b"), Cheques}}).toInt(),
              4);
    EXPECT_EQ(value("SELECT count(*) FROM AcDaly WHERE Dl_note2 = 111").toInt(), 0);
    EXPECT_DOUBLE_EQ(balance(Bank), 0);
    expectBooksAgree();
}

// Gives two receipts the same number and prints them as a list, to show that the serial, not the
// number, selects each one.
TEST_F(VoucherTest, PrintingAListFindsEachVoucherByItsSerial)
{
    VoucherDocument voucher(*dm);
    const qint64 first = saveReceipt(voucher);
    // A second receipt with the same number, as a renumbered or imported one may have.
    startVoucher(voucher, 57, Supplier);
    dm->fbills.edit();
    dm->fbills.field(s("Bl_vatam")).setValue(30);
    dm->fbills.field(s("Bl_AcNext")).setValue(Cash);
    voucher.sumTotals();
    Core::TAcntKaed kaed;
    voucher.save(kaed);
    dm->BrowseMode = true;
    const qint64 second = current();
    db().execute(s("UPDATE Fbills SET Bl_num = (SELECT Bl_num FROM Fbills WHERE Bl_SerNo = :f) "
                   "WHERE Bl_SerNo = :s"), {{s("f"), first}, {s("s"), second}});
    // The number was changed directly in the database, so the dataset must read its rows again
    // before the voucher is located.
    dm->fbills.requery();
    ASSERT_TRUE(dm->fbills.locate(s("Bl_SerNo"), second));

    QStringList names;
    // The serial 999999 belongs to no voucher and is passed over without stopping the list. The
    // callback runs with dm->fbills on the voucher in turn, which is why it can read the name and
    // mark it as printed.
    const int printed = voucher.printList({second, 999999, first}, [&](Platform::Report &) {
        names.append(dm->fbills.field(s("Bl_name")).asString());
        voucher.markPrinted();
    });
    EXPECT_EQ(printed, 2);
    // The order is that of the serials given, not that of the file.
    EXPECT_EQ(names, QStringList({s("مورد"), s("زبون")}));
    EXPECT_EQ(value("SELECT count(*) FROM Fbills WHERE Bl_flag = 1").toInt(), 2);
    // The list moves through the dataset and afterwards returns to the voucher that was current
    // before.
    EXPECT_EQ(current(), second);
}

// A bill of exchange has a cheque line and no cash. It credits the customer and debits Cheques by
// 1250, then prints with that amount in words.
TEST_F(VoucherTest, ABillOfExchangePrintsAsAPromissoryNoteInWords)
{
    setFixed(23, Cheques);
    VoucherDocument voucher(*dm);
    startVoucher(voucher, 65, Customer);
    typeCheque(voucher, 7, 1250);
    Core::TAcntKaed kaed;
    voucher.save(kaed);
    dm->BrowseMode = true;
    expectLines(current(), {{Customer, 2, 1250}, {Cheques, 1, 1250}});
    // The note is for one cheque line, so that line is made current first.
    ASSERT_TRUE(dm->Checks.locate(s("Ch_Num"), 7));
    Platform::Report note = voucher.billOfExchangeReport();
    Core::set_report_optn(note, dm1f->TGroupOptions);
    const QString text = note.prepare().text();
    EXPECT_TRUE(text.contains(s("كمبيالة"))) << text.toStdString();
    EXPECT_TRUE(text.contains(s("صورة"))) << text.toStdString();
    EXPECT_TRUE(text.contains(dm->ArabicTafqeet(1250, 1))) << text.toStdString();
    EXPECT_TRUE(text.contains(s("زبون"))) << text.toStdString();
    note.printed();
    EXPECT_EQ(value("SELECT Bl_flag FROM Fbills WHERE Bl_type = 65").toInt(), 1);
}

// The printed list must show the lines and their sum: 50.00 for one cheque and 90.00 for 50 + 40.
TEST_F(VoucherTest, TheRegistersListPrintsWithItsSums)
{
    VoucherDocument voucher(*dm);
    saveReceipt(voucher);
    ChequeRegister chequeRegister(*dm);
    Platform::Dataset list(&db());
    list.setSql(chequeRegister.listSql());
    list.params() = chequeRegister.params(ChequeFilter{});
    // The report is given this dataset to print from, so it is opened beforehand with the
    // register's own query and an empty filter.
    list.open();
    Platform::Report report = chequeRegister.printReport(list, s("تقرير الشيكات الواردة"), 0,
                                                         s("عملة محلية"));
    Core::set_report_optn(report, dm1f->TGroupOptions);
    const QString text = report.prepare().text();
    for (const char *expected : {"تقرير الشيكات الواردة", "مجموع شيكات الصفحة", "90.00", "50.00",
                                 "زبون", "مستحق"})
        EXPECT_TRUE(text.contains(s(expected))) << expected << "\n" << text.toStdString();
}

// Prints the receipt together with its accounting entry, whose lines are collected in `lines`.
TEST_F(VoucherTest, AVoucherPrintsWithItsEntry)
{
    TDmAc accountingModule(*dm1f);
    // DmAc is a global pointer and here points to a local object, so it must not outlive this
    // test.
    DmAc = &accountingModule;
    VoucherDocument voucher(*dm);
    saveReceipt(voucher);
    Accounting::KaedTemp lines(*dm);
    Platform::Report report = voucher.printWithEntryReport(lines);
    Core::set_report_optn(report, dm1f->TGroupOptions);
    const QString text = report.prepare().text();
    for (const char *expected : {"قـيـد المحاسـبة", "توقيع الادارة", "الصندوق", "خصم مسموح به",
                                 "190.00", "شيكات برسم التحصيل"})
        EXPECT_TRUE(text.contains(s(expected))) << expected << "\n" << text.toStdString();
    EXPECT_EQ(lines.rows().recordCount(), 6);   // the six lines of the posting example
    // Cleared before accountingModule is destroyed. The checks above do not leave the function
    // when they fail, so this line is still reached.
    DmAc = nullptr;
}

// The small and A5 options and the voucher's content together decide the layout. Each case names a
// text found only in the expected layout and one that must be absent.
TEST_F(VoucherTest, TheTypesOptionsChooseTheVouchersPrint)
{
    VoucherDocument voucher(*dm);
    saveReceipt(voucher);   // cash and cheques
    const qint64 withCheques = current();
    startVoucher(voucher, 57, Customer);
    typeCash(voucher, 25);
    dm->fbills.edit();
    dm->fbills.field(s("Bl_AcNext")).setValue(Cash);
    Core::TAcntKaed kaed;
    voucher.save(kaed);
    dm->BrowseMode = true;
    const qint64 cashOnly = current();

    struct Case
    {
        const char *name;
        qint64 voucher;
        bool small;
        bool a5;
        const char *shows;
        const char *lacks;
        bool marksPrinted;
    };
    // The small receipt is used only for a voucher without cheques; with cheques the same option
    // gives the normal layout. The small one is also the only case that leaves the voucher
    // unmarked.
    const Case cases[] = {
        {"full page", withCheques, false, false, "Time الوقت", "المبلغ نقدا", true},
        {"A5 without the time", withCheques, false, true, "Date التاريخ", "Time الوقت", true},
        {"small receipt of cash", cashOnly, true, false, "المبلغ نقدا", "Date التاريخ", false},
        {"a voucher with cheques is never small", withCheques, true, false, "Date التاريخ",
         "المبلغ نقدا", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The mark is reset for each case, since a voucher used before would otherwise still count
        // as printed. The requery brings the reset into the dataset.
        db().execute(s("UPDATE Fbills SET Bl_flag = 0"));
        dm->fbills.requery();
        ASSERT_TRUE(dm->fbills.locate(s("Bl_SerNo"), c.voucher));
        dm->BillPrintSmall = c.small;
        dm->A5Paper = c.a5;
        Platform::Report report = voucher.printReport();
        Core::set_report_optn(report, dm1f->TGroupOptions);
        const QString text = report.prepare().text();
        EXPECT_TRUE(text.contains(s(c.shows))) << text.toStdString();
        EXPECT_FALSE(text.contains(s(c.lacks))) << text.toStdString();
        // A report may come without this callback, and calling an empty one would throw.
        if (report.printed)
            report.printed();
        EXPECT_EQ(value("SELECT Bl_flag FROM Fbills WHERE Bl_SerNo = :s", {{s("s"), c.voucher}})
                      .toInt(), c.marksPrinted ? 1 : 0);
    }
}
