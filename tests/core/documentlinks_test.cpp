/*
 * Saves small documents, then cancels, restores, erases or deletes them and compares the stored
 * rows, stocks and balances with figures worked out by hand. The document routines act on the
 * record where dm->fbills stands, so a test moves there with goTo and keeps the serials it will
 * need later. DocumentLinksTest supplies the helpers. ErasedLastBillTest repeats one story for
 * three states of an account, and PostingsAndLinksTest runs member functions chosen through a
 * pointer, followed by a check of the whole books.
 */
#include "postingfixture.h"

#include "core/balances.h"

#include <functional>

using namespace Core;

// Cancelling, restoring and erasing documents with what goes with them: manufacturing
// documents, the dispatches a bill consumed, cheques and their operations, the twin of a
// transfer, the automatic voucher; and the entries of a document.
class DocumentLinksTest : public PostingTest
{
protected:
    // Product 10 is made to order from 0.5 of item 11 and 2 of item 12 (100 in stock each).
    void addFormula()
    {
        // The shares are per unit of product 10: a sale of 4 uses 4 × 0.5 = 2 of item 11 and 4 × 2
        // = 8 of item 12, leaving 98 and 92. Opening and last balance are both 100, as they must
        // be for items that have not moved yet.
        db().executeScript(s(
            "INSERT INTO Finmast (M_NUM, M_name, M_type, M_BBAL, M_LBAL) VALUES "
            "(11, 'أ', 0, 100, 100), (12, 'ب', 0, 100, 100);"
            "INSERT INTO MakerMast (MK_SANF, MK_TYPE, MK_AUTO) VALUES (10, 1, 1);"
            "INSERT INTO MakerDetail (MK_SANF, MK_TYPE, MK_KHAM, MK_SHARE) VALUES (10, 1, 11, 0.5), "
            "(10, 1, 12, 2);"));
    }

    // A saved sales bill of `quantities` of item 10 at 10 each; returns its serial.
    qint64 saveSale(std::initializer_list<double> quantities, int type = 1)
    {
        // There is no tax, discount or cash part, so the three amounts are equal: quantities 2 and
        // 4 give 20 + 40 = 60. The type can be changed, which lets the same helper make dispatches
        // (20).
        startDocument(type, Customer);
        double total = 0;
        for (double quantity : quantities) {
            addLine(quantity, 10);
            total += quantity * 10;
        }
        setAmounts({{"Bl_total", total}, {"Bl_ntotal", total}, {"Bl_pay", total}});
        save();
        return current();
    }

    // Makes fbills current on document `serial`, whatever its type, reading its rows anew.
    void goTo(qint64 serial)
    {
        // A filter left on fbills could hide the document, and rows changed by direct SQL are not
        // seen until the requery. NewRecordMode is cleared because the document is a stored one,
        // not one being typed.
        dm->fbills.setFilter(QString());
        dm->fbills.requery();
        ASSERT_TRUE(dm->fbills.locate(s("Bl_SerNo"), serial));
        dm->NewRecordMode = false;
    }

    QVariant column(qint64 document, const char *name)
    {
        // A column name cannot be a bound parameter, so it is put into the text; the serial is
        // bound. For an erased document no row is found and the result is null, which the tests
        // use as proof that it is gone.
        return db().scalar(QStringLiteral("SELECT %1 FROM Fbills WHERE Bl_SerNo = :s")
                               .arg(QLatin1String(name)), {{s("s"), document}});
    }

    // Cancelled operations are counted too, since Deleted is not looked at. The count falls when
    // one is erased, not when it is cancelled.
    int operations() { return value("SELECT count(*) FROM Fbills WHERE Bl_type = 200").toInt(); }
};

// The sale is followed through its whole life, and the manufacturing document made by its save
// must take each step with it.
TEST_F(DocumentLinksTest, ASalesManufacturingIsCancelledRestoredAndErasedWithIt)
{
    addFormula();
    const qint64 sale = saveSale({4});
    ASSERT_EQ(operations(), 1);
    EXPECT_DOUBLE_EQ(stock(11), 98);
    EXPECT_DOUBLE_EQ(stock(10), 20);   // made 4, sold 4

    dm->BillMarkDeleted(true);
    EXPECT_EQ(value("SELECT Deleted FROM Fbills WHERE Bl_type = 200").toInt(), 1);
    // Cancelling puts back the 2 of item 11 and the 8 of item 12 that the manufacturing had used,
    // besides undoing the sale.
    EXPECT_DOUBLE_EQ(stock(11), 100);
    EXPECT_DOUBLE_EQ(stock(12), 100);
    EXPECT_DOUBLE_EQ(balance(Customer), 0);
    dm->BillMarkDeleted(false);
    EXPECT_EQ(value("SELECT Deleted FROM Fbills WHERE Bl_type = 200").toInt(), 0);
    EXPECT_DOUBLE_EQ(stock(12), 92);
    expectBooksAgree();

    goTo(sale);
    EraseDocument();
    EXPECT_EQ(operations(), 0);
    // No line of either document may remain: not the sale's, and not those of the manufacturing
    // document.
    EXPECT_EQ(count("Fborder"), 0);
    EXPECT_DOUBLE_EQ(stock(11), 100);
    EXPECT_DOUBLE_EQ(stock(12), 100);
    expectBooksAgree();
}

// Two sale lines give two manufacturing documents. One is deleted, and the other with its line
// serves as the control that must stay linked.
TEST_F(DocumentLinksTest, ErasingAManufacturingDocumentReleasesOnlyItsSaleLine)
{
    addFormula();
    const qint64 sale = saveSale({2, 4});
    ASSERT_EQ(operations(), 2);
    const qint64 first = value("SELECT min(Bl_SerNo) FROM Fbills WHERE Bl_type = 200")
                             .toLongLong();
    const qint64 second = value("SELECT max(Bl_SerNo) FROM Fbills WHERE Bl_type = 200")
                              .toLongLong();
    // The link runs both ways: Bl_dlvry of a manufacturing document holds the serial of the sale
    // line it serves, and Or_dlvry of that line holds the serial of the document. Both line
    // serials are read now because the first document is about to disappear.
    const qint64 firstLine = column(first, "Bl_dlvry").toLongLong();
    const qint64 secondLine = column(second, "Bl_dlvry").toLongLong();

    // Deleted as any window deletes a row.
    goTo(first);
    dm->fbills.deleteRecord();
    EXPECT_EQ(operations(), 1);
    EXPECT_EQ(value("SELECT count(*) FROM Fborder WHERE Or_BlSerNo = :o", {{s("o"), first}})
                  .toInt(), 0);
    // The reference has to become null, so that the line counts as having no manufacturing
    // document and the later save makes one.
    EXPECT_TRUE(value("SELECT Or_dlvry FROM Fborder WHERE Or_SerNo = :l", {{s("l"), firstLine}})
                    .isNull());
    EXPECT_EQ(value("SELECT Or_dlvry FROM Fborder WHERE Or_SerNo = :l", {{s("l"), secondLine}})
                  .toLongLong(), second);
    EXPECT_DOUBLE_EQ(stock(11), 98);   // only the second operation's 2 are used now
    EXPECT_EQ(count("AcDaly"), 1);     // the sale keeps its entry

    // Saving the sale again makes the missing operation anew.
    goTo(sale);
    // Only the line of 2 lacks its operation. Making it uses another 2 × 0.5 = 1 of item 11, so
    // the stock goes from 98 to 97; rebuilding for both lines on top of the old one would take
    // more.
    save();
    EXPECT_EQ(operations(), 2);
    EXPECT_DOUBLE_EQ(stock(11), 97);
    expectBooksAgree();
}

TEST_F(DocumentLinksTest, ErasingABillReleasesTheDispatchesItConsumed)
{
    // Sales dispatches of this company post their own entry.
    db().execute(s("UPDATE Counters SET Accnt = 1 WHERE Counter_No = 20"));
    // Two dispatches and two bills are paired, so that erasing the first bill can be shown to
    // leave the second pair alone. Together they take 1 + 2 + 1 + 2 = 6 of the 20 in stock.
    const qint64 dispatch = saveSale({1}, 20);
    const qint64 otherDispatch = saveSale({2}, 20);
    const qint64 bill = saveSale({1});
    const qint64 otherBill = saveSale({2});
    // The bill window marks what a bill was made from.
    for (const auto &[source, consumer] :
         {std::pair{dispatch, bill}, std::pair{otherDispatch, otherBill}}) {
        const Platform::Params params{{s("b"), consumer}, {s("d"), source}};
        // A consumed dispatch is marked in its header and in its lines, so a release has to clear
        // both places.
        db().execute(s("UPDATE Fbills SET BL_bill = :b WHERE Bl_SerNo = :d"), params);
        db().execute(s("UPDATE Fborder SET Or_bill = :b WHERE Or_BlSerNo = :d"), params);
    }

    goTo(bill);
    dm->BillMarkDeleted(true);
    // A cancel can be undone, so the dispatch stays live and stays tied to the bill. Only the
    // erase below releases it.
    EXPECT_EQ(column(dispatch, "Deleted").toInt(), 0);
    EXPECT_EQ(column(dispatch, "BL_bill").toLongLong(), bill);
    dm->BillMarkDeleted(false);

    EraseDocument();
    EXPECT_TRUE(column(bill, "Bl_SerNo").isNull());
    EXPECT_TRUE(column(dispatch, "BL_bill").isNull());
    EXPECT_TRUE(value("SELECT Or_bill FROM Fborder WHERE Or_BlSerNo = :d", {{s("d"), dispatch}})
                    .isNull());
    EXPECT_EQ(column(otherDispatch, "BL_bill").toLongLong(), otherBill);
    EXPECT_EQ(value("SELECT Or_bill FROM Fborder WHERE Or_BlSerNo = :d", {{s("d"), otherDispatch}})
                  .toLongLong(), otherBill);
    // The dispatch keeps its lines and its entry.
    EXPECT_EQ(value("SELECT count(*) FROM AcDaly WHERE Dl_BlSerNo = :d", {{s("d"), dispatch}})
                  .toInt(), 1);
    // The stock was 14 with all four documents; the erased bill gives back its 1.
    EXPECT_DOUBLE_EQ(stock(), 15);
    expectBooksAgree();

    // A dispatch that consumed nothing is erased all the same.
    goTo(dispatch);
    EraseDocument();
    // The dispatch's own 1 comes back as well: 15 + 1 = 16. The remaining 4 are held by the second
    // dispatch and its bill.
    EXPECT_DOUBLE_EQ(stock(), 16);
    EXPECT_EQ(column(otherDispatch, "BL_bill").toLongLong(), otherBill);
    expectBooksAgree();
}

TEST_F(DocumentLinksTest, AVoucherGoesWithItsChequesAndTheirOperations)
{
    startDocument(57, Customer);
    // On this voucher Bl_vatam carries the 100 that goes to the account in Bl_AcNext, and Bl_total
    // the sum of the cheques, 50 + 40 = 90.
    setAmounts({{"Bl_vatam", 100}, {"Bl_total", 90}});
    dm->fbills.field(s("Bl_AcNext")).setValue(Cash);
    dm->fbills.post();
    addCheque(1, 50, Cheques);
    addCheque(2, 40, Cheques);
    save();
    const qint64 voucher = current();
    // The cheque is found by its amount, which works because the two cheques differ. Its operation
    // below posts an entry of its own, which must follow the voucher from then on.
    const qint64 cheque = value("SELECT Ch_SerNo FROM Checks WHERE Ch_Amnt1 = 50").toLongLong();
    PostChequeEntry(cheque, ChequeCash, Bank, QDate(2026, 4, 1));
    EXPECT_DOUBLE_EQ(balance(Bank), 50);

    goTo(voucher);
    dm->BillMarkDeleted(true);
    // Neither the voucher's entry nor that of the cheque's operation may stay live.
    EXPECT_EQ(value("SELECT count(*) FROM AcDaly WHERE Deleted = 0").toInt(), 0);
    for (double account : {Bank, Cheques, Customer, Cash})
        EXPECT_DOUBLE_EQ(balance(account), 0) << account;
    dm->BillMarkDeleted(false);
    EXPECT_DOUBLE_EQ(balance(Bank), 50);
    // The customer is credited with everything received: 100 + 50 + 40 = 190. Moving one cheque on
    // to the bank does not change his balance.
    EXPECT_DOUBLE_EQ(balance(Customer), -190);
    expectBooksAgree();

    EraseDocument();
    // AcTran is counted apart from AcDaly, so entry lines left behind without their entry would be
    // noticed.
    for (const char *table : {"Fbills", "Checks", "AcDaly", "AcTran"})
        EXPECT_EQ(count(table), 0) << table;
    for (double account : {Bank, Cheques, Customer, Cash})
        EXPECT_DOUBLE_EQ(balance(account), 0) << account;
}

// Erasing must not depend on EraseDocument being called: deleting the row through the dataset has
// to take the lines, entries and automatic voucher with it.
TEST_F(DocumentLinksTest, DeletingABillRowErasesWhatGoesWithIt)
{
    dm->BillHPay = true;
    startDocument(1, Customer);
    addLine(2, 50);
    setAmounts({{"Bl_total", 100}, {"Bl_ntotal", 100}, {"Bl_pay", 100}, {"Bl_CashAm", 40}});
    setColumn("Bl_CashAc", Cash);
    save();
    const qint64 bill = current();
    // With BillHPay on, the cash part of 40 makes the save write a second document, the automatic
    // voucher.
    ASSERT_EQ(count("Fbills"), 2);
    EXPECT_DOUBLE_EQ(stock(), 18);

    // A plain delete of the row, as a window or a tool does it.
    goTo(bill);
    dm->DocType = 1;
    dm->fbills.deleteRecord();
    for (const char *table : {"Fbills", "Fborder", "AcDaly", "AcTran"})
        EXPECT_EQ(count(table), 0) << table;
    EXPECT_DOUBLE_EQ(stock(), 20);
    for (double account : {Cash, Customer, ItemSales})
        EXPECT_DOUBLE_EQ(balance(account), 0) << account;
    // The delete has to leave the data module browsing, and the check below wants no message from
    // it.
    EXPECT_TRUE(dm->BrowseMode);
    EXPECT_TRUE(m_messages.shownTexts().isEmpty()) << messagesShown().toStdString();
}

TEST_F(DocumentLinksTest, ATransferKeepsOneTwinThatFollowsIt)
{
    dm->UseSubStores = true;
    // The whole stock of both items starts in store 1, and store 2 has rows with zero, so a move
    // shows up in both balances.
    db().execute(s("INSERT INTO INVMAST (INV_NUM, INV_NO, INV_BBAL, INV_LBAL) "
                   "VALUES (10, 1, 20, 20), (10, 2, 0, 0), (20, 1, 20, 20), (20, 2, 0, 0)"));
    auto storeBalance = [this](double item, int store) {
        return value("SELECT INV_LBAL FROM INVMAST WHERE INV_NUM = :i AND INV_NO = :s",
                     {{s("i"), item}, {s("s"), store}}).toDouble();
    };

    // From store 1 (the lines' store) to store 2.
    startDocument(30, 0);
    // Bl_InvNo is the receiving store and Bl_InvNo2 the one the goods leave. The twin must carry
    // the two the other way round.
    setColumn("Bl_InvNo", 2);
    setColumn("Bl_InvNo2", 1);
    setColumn("Bl_total", 70);
    dm->fbills.post();
    addLine(5, 10);
    addLine(2, 10, 0, 20);   // a line that moves no stock
    save();
    const qint64 transfer = current();
    // The message counts lines, including the one that moves no stock.
    EXPECT_EQ(m_messages.shownTexts(), QStringList{s("عدد الأصناف 2")});
    // Transfer and twin name each other in Bl_dlvry. The checks follow the link in both
    // directions, since a one-sided link does not make a twin.
    const qint64 twin = column(transfer, "Bl_dlvry").toLongLong();
    EXPECT_EQ(column(twin, "Bl_type").toInt(), 31);
    EXPECT_EQ(column(twin, "Bl_dlvry").toLongLong(), transfer);
    EXPECT_EQ(column(twin, "Bl_num"), column(transfer, "Bl_num"));
    EXPECT_EQ(column(twin, "Bl_InvNo").toInt(), 1);
    EXPECT_EQ(column(twin, "Bl_InvNo2").toInt(), 2);
    EXPECT_DOUBLE_EQ(column(twin, "Bl_total").toDouble(), 70);
    // The twin's lines stand in store 2. The moving line arrives there with flag 1, while the line
    // that moves nothing keeps flag 0. The subquery orders by serial so that the lines are joined
    // in the order they were written.
    EXPECT_EQ(value("SELECT group_concat(Or_InvNum || ':' || Or_qnt || ':' || Or_Flag || ':' || "
                    "Or_InvNo, ' ') FROM (SELECT * FROM Fborder WHERE Or_BlSerNo = :t "
                    "ORDER BY Or_SerNo)", {{s("t"), twin}}).toString(),
              s("10.0:5.0:1:2 20.0:2.0:0:2"));
    // Writing the twin goes through the same data module, so the save must come back to the
    // transfer: DocType is still 30 and the current record is the transfer, while LinkSerNo holds
    // the twin.
    EXPECT_EQ(dm->LinkSerNo, twin);
    EXPECT_EQ(dm->DocType, 30);
    EXPECT_EQ(current(), transfer);
    EXPECT_DOUBLE_EQ(storeBalance(10, 1), 15);
    EXPECT_DOUBLE_EQ(storeBalance(10, 2), 5);
    // A transfer changes where the goods are and not how many there are: 15 + 5 = 20.
    EXPECT_DOUBLE_EQ(stock(), 20);

    // Saved again, and rebuilt by the maintenance routine: still one twin.
    dm->NewRecordMode = false;
    save();
    dm->DoInOutIrsliah(transfer);
    EXPECT_EQ(value("SELECT count(*) FROM Fbills WHERE Bl_type = 31").toInt(), 1);
    const qint64 newTwin = column(transfer, "Bl_dlvry").toLongLong();
    // The twin is written anew instead of being changed, so a twin serial kept from before a save
    // is no longer valid and has to be read again from the transfer.
    EXPECT_NE(newTwin, twin);
    EXPECT_EQ(column(newTwin, "Bl_dlvry").toLongLong(), transfer);
    // Two lines for each of the two documents. Lines of a replaced twin left behind would make it
    // 6 or more, and would also raise store 2 above 5.
    EXPECT_EQ(value("SELECT count(*) FROM Fborder").toInt(), 4);
    EXPECT_DOUBLE_EQ(storeBalance(10, 2), 5);

    goTo(transfer);
    dm->BillMarkDeleted(true);
    EXPECT_EQ(column(newTwin, "Deleted").toInt(), 1);
    // The cancel undoes both sides, the 5 that left store 1 and the 5 that reached store 2.
    EXPECT_DOUBLE_EQ(storeBalance(10, 1), 20);
    EXPECT_DOUBLE_EQ(storeBalance(10, 2), 0);
    dm->BillMarkDeleted(false);
    EXPECT_DOUBLE_EQ(storeBalance(10, 2), 5);

    goTo(transfer);
    EraseDocument();
    EXPECT_EQ(count("Fbills"), 0);
    EXPECT_EQ(count("Fborder"), 0);
    EXPECT_DOUBLE_EQ(storeBalance(10, 1), 20);
    EXPECT_DOUBLE_EQ(storeBalance(10, 2), 0);
    expectBooksAgree();
}

TEST_F(DocumentLinksTest, ATwinIsOnlyWhatPointsBack)
{
    // A transfer whose Bl_dlvry names a document that is not its twin leaves that one alone.
    const qint64 stranger = addDocument(1, 77, QDate(2026, 3, 1), Customer);
    startDocument(30, 0);
    addLine(1, 10);
    // Set before the save, so that the save meets a link to a sales bill that does not point back
    // to this transfer.
    setColumn("Bl_dlvry", double(stranger));
    save();
    const qint64 transfer = current();
    // The save may replace the link but must not remove the bill it named. The transfer then gets
    // a real twin of type 31.
    EXPECT_NE(column(stranger, "Bl_SerNo"), QVariant());
    const qint64 twin = column(transfer, "Bl_dlvry").toLongLong();
    EXPECT_EQ(column(twin, "Bl_type").toInt(), 31);

    EraseDocument();
    // Transfer and twin are gone and the bill alone is left.
    EXPECT_EQ(count("Fbills"), 1);
    EXPECT_EQ(column(stranger, "Bl_type").toInt(), 1);
}

// How the account of an erased sales bill stands before the erase: in step with its lines (its
// figures moved by the lines taken away), to be summed again, or on no line of an entry (a bill
// without one, named by the maintenance re-balance).
enum class ErasedBillAccount { InStep, SummedAgain, NotPosted };

// WithParamInterface adds the parameter to a fixture that already has its own base, so the helpers
// of DocumentLinksTest stay available to a parameterised test.
class ErasedLastBillTest : public DocumentLinksTest,
                           public ::testing::WithParamInterface<ErasedBillAccount>
{
};

// MS_LRSALE and MS_LDSALE hold the number and date of the customer's last sales bill. When that
// bill is erased they must fall back to the bill before it, whichever way the account's figures
// are brought up to date.
TEST_P(ErasedLastBillTest, TheAccountNamesTheBillBefore)
{
    const qint64 first = saveSale({2});
    qint64 second = 0;
    if (GetParam() == ErasedBillAccount::NotPosted) {
        // Written without an entry, the bill is named once the accounts are summed again.
        second = addDocument(1, column(first, "Bl_num").toDouble() + 1, QDate(2026, 3, 1),
                             Customer);
        // addDocument makes no entry, so the account learns of the bill only through this sum.
        // Without it the ASSERT below would stop the test.
        RebalanceAllAccounts();
    } else {
        second = saveSale({3});
    }
    // Without its row in AcBalanced the account no longer counts as being in step and has to be
    // summed in full.
    if (GetParam() == ErasedBillAccount::SummedAgain)
        db().execute(s("DELETE FROM AcBalanced"));
    // The case proves something only if the account names the second bill before the erase.
    ASSERT_EQ(accountColumn(Customer, "MS_LRSALE"), column(second, "Bl_num").toDouble());

    goTo(second);
    EraseDocument();
    EXPECT_EQ(accountColumn(Customer, "MS_LRSALE"), column(first, "Bl_num").toDouble());
    // Both sides go through date(), so a time part stored in only one of the columns does not
    // matter.
    EXPECT_EQ(value("SELECT date(MS_LDSALE) FROM Facmast WHERE MS_NUM = :a", {{s("a"), Customer}}),
              value("SELECT date(Bl_date) FROM Fbills WHERE Bl_SerNo = :s", {{s("s"), first}}));
    expectBooksAgree();
}

INSTANTIATE_TEST_SUITE_P(Accounts, ErasedLastBillTest,
                         ::testing::Values(ErasedBillAccount::InStep,
                                           ErasedBillAccount::SummedAgain,
                                           ErasedBillAccount::NotPosted));

TEST_F(DocumentLinksTest, TheEntriesOfADocumentAreListed)
{
    startDocument(1, Customer);
    addLine(2, 50);
    // 100 of goods and 10 of tax give 110 to pay, the figure expected from the entry list below.
    setAmounts({{"Bl_total", 100}, {"Bl_ntotal", 100}, {"Bl_vatam", 10}, {"Bl_pay", 110}});
    save();
    const qint64 bill = current();
    const qint64 entry = dm->fbills.field(s("Bl_rcrd")).asLongLong();
    // BillShowKaed returns the serials and also moves shared state: OpenKaedSerNo and the AcDaly
    // dataset must both stand on the entry afterwards.
    EXPECT_EQ(dm->BillShowKaed(), QList<qint64>{entry});
    EXPECT_EQ(dm->OpenKaedSerNo, entry);
    EXPECT_EQ(dm->AcDaly.field(s("Dl_SerNo")).asLongLong(), entry);

    Platform::Statement listed(db(), DocumentEntriesSql());
    listed.bind({{s("BlSerNo"), bill}});
    ASSERT_TRUE(listed.next());
    // The single row shows 110 in both of its first columns, and the next() after it proves that
    // the entry is listed once, not once per line.
    EXPECT_DOUBLE_EQ(listed.value(0).toDouble(), 110);
    EXPECT_DOUBLE_EQ(listed.value(1).toDouble(), 110);
    EXPECT_FALSE(listed.next());

    dm->BillMarkDeleted(true);
    EXPECT_TRUE(dm->BillShowKaed().isEmpty());
    // With no live entry the serial of the earlier call must not linger, or a caller could open
    // the cancelled entry.
    EXPECT_EQ(dm->OpenKaedSerNo, 0);
}

// Declared ahead because the two types need each other: PostingStory holds a pointer to a member
// of this class, and the class takes PostingStory as its parameter.
class PostingsAndLinksTest;

// A case of PostingsAndLinksTest: its name and the story it runs.
struct PostingStory
{
    const char *name;
    void (PostingsAndLinksTest::*run)();

    // GoogleTest finds this through the argument's type and prints the story's name; without it a
    // failure would show the raw bytes of the struct.
    friend void PrintTo(const PostingStory &story, std::ostream *out) { *out << story.name; }
};

// What a save, a cancel, a restore or an erase makes of a document's links and postings must
// leave the books right. Each case is a short story on a fresh company.
class PostingsAndLinksTest : public DocumentLinksTest,
                             public ::testing::WithParamInterface<PostingStory>
{
public:
    // The account does not exist until saveLocalBillForDollarCustomer adds it. The stories that
    // follow are public because the instantiation at the end takes their addresses from outside
    // the class.
    static constexpr double CustomerUsd = 1202;

    // The payment has already posted 30. A save of its voucher as an ordinary receipt must keep
    // that entry, since a second one would turn the cash into 60.
    void anInstalmentsVoucherSavedAgainPostsNothingAgain()
    {
        payInstalment();
        const qint64 voucher = dm->OpenBillSerNo;
        goTo(voucher);
        dm->DocType = 57;
        save();
        EXPECT_DOUBLE_EQ(balance(Cash), 30);
        EXPECT_DOUBLE_EQ(balance(Customer), -30);
        EXPECT_EQ(count("AcDaly"), 1);
        EXPECT_EQ(column(voucher, "Bl_rcrd"), value("SELECT Dl_SerNo FROM AcDaly"));
    }

    // The voucher is first made while its bill is cancelled, so it has to be written as cancelled;
    // a live one would put 40 in the cash box for a bill that does not count. Restoring the bill
    // then brings the 40 in.
    void aCancelledBillSavedWithACashPartGetsACancelledVoucher()
    {
        dm->BillHPay = true;
        startDocument(1, Customer);
        addLine(2, 50);
        setAmounts({{"Bl_total", 100}, {"Bl_ntotal", 100}, {"Bl_pay", 100}});
        save();
        dm->BillMarkDeleted(true);
        setAmounts({{"Bl_CashAm", 40}});
        setColumn("Bl_CashAc", Cash);
        save();
        EXPECT_EQ(value("SELECT count(*) FROM Fbills WHERE Bl_type = 57").toInt(), 1);
        EXPECT_EQ(value("SELECT count(*) FROM Fbills WHERE Deleted = 0").toInt(), 0);
        EXPECT_EQ(value("SELECT count(*) FROM AcDaly WHERE Deleted = 0").toInt(), 0);
        EXPECT_DOUBLE_EQ(balance(Cash), 0);
        dm->BillMarkDeleted(false);
        EXPECT_DOUBLE_EQ(balance(Cash), 40);
    }

    // The added line of 2 raises the total from 40 to 60 and needs a manufacturing document of its
    // own. As the sale is cancelled, both operations stay cancelled and the stocks remain at their
    // opening figures.
    void aCancelledSaleSavedWithANewLineGetsACancelledManufacturing()
    {
        addFormula();
        saveSale({4});
        dm->BillMarkDeleted(true);
        addLine(2, 10);
        setAmounts({{"Bl_total", 60}, {"Bl_ntotal", 60}, {"Bl_pay", 60}});
        save();
        EXPECT_EQ(operations(), 2);
        EXPECT_EQ(value("SELECT count(*) FROM Fbills WHERE Deleted = 0").toInt(), 0);
        EXPECT_DOUBLE_EQ(stock(11), 100);
        EXPECT_DOUBLE_EQ(stock(12), 100);
        EXPECT_DOUBLE_EQ(stock(10), 20);
    }

    void aPartnerInAnotherCurrencyTakesTheBillsAccountRate()
    {
        // The day's table rate (3.5) is not the rate the bill carries (4).
        addRate(2, QDate(2026, 3, 1), 3.5);
        saveLocalBillForDollarCustomer();
        // The bill's own rate gives 100 / 4 = 25. The table's rate would give 100 / 3.5, about
        // 28.57.
        EXPECT_DOUBLE_EQ(foreignAmount(current(), CustomerUsd), 25);
        EXPECT_DOUBLE_EQ(accountColumn(CustomerUsd, "MS_LBAL2"), 25);
    }

    void aPartnerInAnotherCurrencyNeedsNoRateOfTheDay()
    {
        saveLocalBillForDollarCustomer();
        // No rate is entered for the day here. The amount must still be 25, and the user must not
        // be asked or warned about a rate.
        EXPECT_DOUBLE_EQ(foreignAmount(current(), CustomerUsd), 25);
        EXPECT_TRUE(m_messages.shownTexts().isEmpty()) << messagesShown().toStdString();
    }

    void erasingADocumentKeepsNumbersThatAreNotLinksToIt()
    {
        const qint64 sale = saveSale({1});
        // A manufacturing document whose flakes item and a material issue line whose typed
        // reference happen to be the sale's serial.
        const Platform::Params params{{s("s"), sale}};
        db().execute(s("INSERT INTO Fbills (Bl_type, Bl_num, BL_bill) VALUES (200, 1, :s)"),
                     params);
        db().execute(s("INSERT INTO Fbills (Bl_type, Bl_num) VALUES (59, 1)"));
        // last_insert_rowid() is the serial of the type 59 document, so this has to follow its
        // insert directly.
        db().execute(s("INSERT INTO Fborder (Or_BlSerNo, Or_bill) "
                       "VALUES (last_insert_rowid(), :s)"), params);
        goTo(sale);
        EraseDocument();
        // Both numbers equal the erased serial without being links, so a release that went by the
        // value alone would have cleared them.
        EXPECT_EQ(value("SELECT BL_bill FROM Fbills WHERE Bl_type = 200").toLongLong(), sale);
        EXPECT_EQ(value("SELECT Or_bill FROM Fborder").toLongLong(), sale);
    }

    void extraEntriesCancelledByARepostingStayOutOfTheBooks()
    {
        const qint64 sale = saveSale({1});
        // A second entry of the sale, as a failure of an older program left it.
        db().execute(s("INSERT INTO AcDaly (Dl_BlSerNo, Dl_Date, Dl_rcrd) "
                       "VALUES (:s, '2026-03-01', 99)"), {{s("s"), sale}});
        db().execute(s("INSERT INTO AcTran (Tr_DlSerNo, Tr_Num, Tr_type, Tr_Amnt1) "
                       "VALUES (last_insert_rowid(), :b, 1, 10), (last_insert_rowid(), :c, 2, 10)"),
                     {{s("b"), Bank}, {s("c"), Cash}});
        // Rows written by direct SQL do not move the stored balances. Summing the two accounts
        // first makes the stray entry count, so that its later removal can be seen.
        rebalance({Bank, Cash});
        ASSERT_DOUBLE_EQ(balance(Bank), 10);
        goTo(sale);
        save();
        // Saving the sale again cancels the extra entry but does not delete it, and its 10 leaves
        // both accounts.
        EXPECT_EQ(value("SELECT count(*) FROM AcDaly WHERE Deleted = 1").toInt(), 1);
        EXPECT_DOUBLE_EQ(balance(Bank), 0);
        EXPECT_DOUBLE_EQ(balance(Cash), 0);
        dm->BillMarkDeleted(true);
        dm->BillMarkDeleted(false);
        // The restore brings back the sale's own entry only. Reviving every cancelled entry of the
        // document would return the stray 10 to the bank.
        EXPECT_EQ(value("SELECT count(*) FROM AcDaly WHERE Deleted = 0").toInt(), 1);
        EXPECT_DOUBLE_EQ(balance(Bank), 0);
        EXPECT_DOUBLE_EQ(balance(Customer), 10);
    }

    void anInstalmentDocumentWithAPaymentIsNotErased()
    {
        const qint64 instalments = payInstalment();
        const qint64 voucher = dm->OpenBillSerNo;
        goTo(instalments);
        // The refusal has to hold both for the engine's erase and for a plain delete of the row.
        const std::function<void()> erasures[] = {[] { EraseDocument(); },
                                                  [this] { dm->fbills.deleteRecord(); }};
        for (const std::function<void()> &erase : erasures) {
            try {
                erase();
                ADD_FAILURE() << "the erase was not refused";
            } catch (const Platform::RuleError &error) {
                EXPECT_EQ(error.userMessage(),
                          s("لا يمكن حذف السند قبل حذف سندات تسديد الأقساط التي تمت عليه"));
            }
            // The refused attempt leaves the instalment and both documents, the instalment
            // document and the payment's voucher, so nothing was half erased.
            EXPECT_EQ(count("Checks"), 1);
            EXPECT_EQ(count("Fbills"), 2);
        }
        // Once the payment's voucher is erased, the document may go.
        goTo(voucher);
        EraseDocument();
        goTo(instalments);
        EraseDocument();
        EXPECT_EQ(count("Fbills"), 0);
        EXPECT_EQ(count("Checks"), 0);
        EXPECT_EQ(count("AcDaly"), 0);
        EXPECT_DOUBLE_EQ(balance(Cash), 0);
    }

protected:
    // Instalment document 12 (type 67) of the customer with instalment 3 of 30, paid into the
    // cash box; returns the instalment document's serial and leaves the voucher in
    // OpenBillSerNo.
    qint64 payInstalment()
    {
        dm->DocType = 67;
        const qint64 instalments = addDocument(67, 12, QDate(2026, 1, 1), Customer);
        // Instalments are kept in Checks like cheques, tied to their document by Ch_BlSerNo. The
        // row is the newest one, which is why max(Ch_SerNo) finds it for the payment below.
        db().execute(s("INSERT INTO Checks (Ch_BlSerNo, Ch_Num, Ch_Amnt1, Ch_Amnt2, Ch_Flag) "
                       "VALUES (:b, 3, 30, 30, 0)"), {{s("b"), instalments}});
        PostChequeEntry(value("SELECT max(Ch_SerNo) FROM Checks").toLongLong(), ChequeCash, Cash,
                        QDate(2026, 5, 1));
        return instalments;
    }

    // A local sales bill of 100 for the dollar customer, typed with an account rate of 4.
    void saveLocalBillForDollarCustomer()
    {
        // The order matters: the currency comes before the account that uses it, and the account
        // before the bill. The bill itself is in local money, so the dollar amount can come only
        // from the rate in Bl_AcCurPr.
        addCurrency(2, "دولار");
        addAccount(CustomerUsd, "زبون بالدولار", 2);
        startDocument(1, CustomerUsd);
        setColumn("Bl_AcCurPr", 4);
        addLine(10, 10);
        setAmounts({{"Bl_total", 100}, {"Bl_ntotal", 100}, {"Bl_pay", 100}});
        save();
    }

    double foreignAmount(qint64 document, double account)
    {
        return value("SELECT t.Tr_Amnt2 FROM AcTran t JOIN AcDaly d ON d.Dl_SerNo = t.Tr_DlSerNo "
                     "WHERE d.Dl_BlSerNo = :b AND t.Tr_Num = :a",
                     {{s("b"), document}, {s("a"), account}}).toDouble();
    }

    void rebalance(std::initializer_list<double> accounts)
    {
        // RecalcAccountBalance takes no account and works on the current facmast record, so the
        // right one is located before each call.
        for (double account : accounts) {
            ASSERT_TRUE(locateAccount(account));
            RecalcAccountBalance();
        }
    }

    bool locateAccount(double account)
    {
        if (!dm->facmast.isActive())
            dm->facmast.open();
        // Read anew, so that accounts added or changed by SQL since the dataset was opened are
        // found.
        dm->facmast.requery();
        return dm->facmast.locate(s("MS_NUM"), account);
    }
};

TEST_P(PostingsAndLinksTest, TheBooksStayRight)
{
    (this->*GetParam().run)();
    // An ASSERT that fails inside a story leaves just the story, so this check still runs after
    // it.
    expectBooksAgree();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PostingsAndLinksTest,
    ::testing::Values(
        PostingStory{"AnInstalmentsVoucherSavedAgainPostsNothingAgain",
                  &PostingsAndLinksTest::anInstalmentsVoucherSavedAgainPostsNothingAgain},
        PostingStory{"ACancelledBillSavedWithACashPartGetsACancelledVoucher",
                  &PostingsAndLinksTest::aCancelledBillSavedWithACashPartGetsACancelledVoucher},
        PostingStory{"ACancelledSaleSavedWithANewLineGetsACancelledManufacturing",
                  &PostingsAndLinksTest::
                      aCancelledSaleSavedWithANewLineGetsACancelledManufacturing},
        PostingStory{"APartnerInAnotherCurrencyTakesTheBillsAccountRate",
                  &PostingsAndLinksTest::aPartnerInAnotherCurrencyTakesTheBillsAccountRate},
        PostingStory{"APartnerInAnotherCurrencyNeedsNoRateOfTheDay",
                  &PostingsAndLinksTest::aPartnerInAnotherCurrencyNeedsNoRateOfTheDay},
        PostingStory{"ErasingADocumentKeepsNumbersThatAreNotLinksToIt",
                  &PostingsAndLinksTest::erasingADocumentKeepsNumbersThatAreNotLinksToIt},
        PostingStory{"ExtraEntriesCancelledByARepostingStayOutOfTheBooks",
                  &PostingsAndLinksTest::extraEntriesCancelledByARepostingStayOutOfTheBooks},
        PostingStory{"AnInstalmentDocumentWithAPaymentIsNotErased",
                  &PostingsAndLinksTest::anInstalmentDocumentWithAPaymentIsNotErased}),
    [](const ::testing::TestParamInfo<PostingsAndLinksTest::ParamType> &info) {
        // The name becomes part of the test's name, where GoogleTest accepts letters and digits
        // and wants no duplicates; without this function the cases would be numbered.
        return std::string(info.param.name);
    });
