#include "documents/billsave.h"
#include "documents/billtotals.h"
#include "tests/core/postingfixture.h"

#include "core/documentedits.h"

#include <functional>
#include <vector>

// Bills saved as the bill window saves them, re-saved as the maintenance tools do, and closed.
class BillSaveTest : public PostingTest
{
protected:
    void SetUp() override
    {
        PostingTest::SetUp();
        setFixed(1, Cash);
        dm->BrowseMode = false;
    }

    // A new sales bill on `account` with a 10% discount, VAT 16 and two lines, saved.
    qint64 saveNewBill(double account)
    {
        startDocument(1, account);
        Documents::LoadBillAccounts();
        setColumn("Bl_vatpc", 16);
        setColumn("Bl_redpc", 10);
        dm->fbills.post();
        addLine(2, 12.5);
        addLine(1, 19.99, 2, 20);
        Core::TAcntKaed kaed;
        Documents::SaveBill(kaed);
        return current();
    }

    double stored(qint64 serial, const char *column)
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM Fbills WHERE Bl_SerNo = :s")
                               .arg(QString::fromUtf8(column)),
                           {{s("s"), serial}})
            .toDouble();
    }
};

TEST_F(BillSaveTest, StampsACashBillAndClearsTheStampWhenTheAccountLeavesTheCashBox)
{
    const qint64 bill = saveNewBill(Cash);
    EXPECT_EQ(stored(bill, "Bl_HPay"), 1);
    EXPECT_EQ(stored(bill, "Bl_Class"), 0);
    EXPECT_TRUE(dm->BrowseMode);
    EXPECT_FALSE(dm->NewRecordMode);

    dm->BrowseMode = false;
    setColumn("Bl_acno", Customer);
    Core::TAcntKaed kaed;
    Documents::SaveBill(kaed);
    EXPECT_EQ(stored(bill, "Bl_HPay"), 0);
    expectBooksAgree();
}

TEST_F(BillSaveTest, ClearsThePrintedMarkOnEverySave)
{
    const qint64 bill = saveNewBill(Customer);
    db().execute(s("UPDATE Fbills SET Bl_flag = 1 WHERE Bl_SerNo = :s"), {{s("s"), bill}});
    dm->fbills.requery();
    dm->BrowseMode = false;
    setColumn("Bl_note", s("تعديل"));
    Core::TAcntKaed kaed;
    Documents::SaveBill(kaed);
    EXPECT_EQ(stored(bill, "Bl_flag"), 0);
}

// The maintenance tools' re-save gives the bill and its entry exactly as the window's save
// does, loads the cash account itself, asks nothing and leaves the counter alone.
TEST_F(BillSaveTest, ResaveByTheToolsEqualsTheWindowsSave)
{
    const qint64 bill = saveNewBill(Cash);
    const std::vector<Line> lines = entryLines(bill);
    const double payable = stored(bill, "Bl_pay");
    const int counter = value("SELECT LNo FROM Counters WHERE Counter_No = 1").toInt();
    db().execute(s("UPDATE Fbills SET Bl_HPay = 0, Bl_pay = 0, Bl_pay2 = 0 WHERE Bl_SerNo = :s"),
                 {{s("s"), bill}});
    dm->fbills.requery();
    dm->BillCashAccount = 0;
    dm->BrowseMode = true;
    m_messages.clear();

    EXPECT_EQ(Documents::ResaveBill(bill), std::nullopt);
    EXPECT_DOUBLE_EQ(stored(bill, "Bl_pay"), payable);
    EXPECT_EQ(stored(bill, "Bl_HPay"), 1);
    expectLines(bill, lines);
    EXPECT_EQ(value("SELECT LNo FROM Counters WHERE Counter_No = 1").toInt(), counter);
    EXPECT_TRUE(m_messages.shownTexts().isEmpty()) << messagesShown().toStdString();
    EXPECT_TRUE(dm->BrowseMode);
    expectBooksAgree();
}

// A re-save keeps a point-of-sale bill one: its window opens it by its class.
TEST_F(BillSaveTest, ResaveKeepsAPointOfSaleBillsClass)
{
    const qint64 bill = saveNewBill(Cash);
    db().execute(s("UPDATE Fbills SET Bl_Class = 4 WHERE Bl_SerNo = :s"), {{s("s"), bill}});
    dm->fbills.requery();
    dm->BrowseMode = true;
    EXPECT_EQ(Documents::ResaveBill(bill), std::nullopt);
    EXPECT_EQ(stored(bill, "Bl_Class"), 4);
    expectBooksAgree();
}

// A bill whose prices include VAT stored when such a bill's gross was the sum of its lines'
// rounded totals (28.93, where their totals in full make 28.92): saved again by the maintenance
// tools it keeps that gross, its VAT and its payable, and its entry books them.
TEST_F(BillSaveTest, ResaveKeepsTheGrossAVatInclusiveBillWasStoredWith)
{
    dm->VatFromTot = false;
    startDocument(1, Customer);
    Documents::LoadBillAccounts();
    setColumn("Bl_IncVat", 1);
    setColumn("Bl_vatpc", 16);
    dm->fbills.post();
    // Shelf prices with VAT, kept net of it.
    const std::pair<double, double> sold[] = {{3, 2.5}, {2, 1.25}, {1, 7.75}, {4, 0.95}, {1, 12}};
    for (const auto &[quantity, price] : sold)
        addLine(quantity, price / 1.16, 2, 20);
    Core::TAcntKaed kaed;
    Documents::SaveBill(kaed);
    const qint64 bill = current();
    EXPECT_DOUBLE_EQ(stored(bill, "Bl_total"), 28.92);
    EXPECT_DOUBLE_EQ(stored(bill, "Bl_vatam"), 4.63);
    EXPECT_DOUBLE_EQ(stored(bill, "Bl_pay"), 33.55);
    // As the bill was stored before: gross 28.93 and VAT 4.62.
    db().execute(s("UPDATE Fbills SET Bl_total = 28.93, Bl_total2 = 28.93, Bl_ntotal = 28.93, "
                   "Bl_ntotal2 = 28.93, Bl_vatam = 4.62, Bl_vatam2 = 4.62 WHERE Bl_SerNo = :s"),
                 {{s("s"), bill}});
    dm->fbills.requery();
    dm->BrowseMode = true;

    EXPECT_EQ(Documents::ResaveBill(bill), std::nullopt);
    EXPECT_DOUBLE_EQ(stored(bill, "Bl_total"), 28.93);
    EXPECT_DOUBLE_EQ(stored(bill, "Bl_ntotal2"), 28.93);
    EXPECT_DOUBLE_EQ(stored(bill, "Bl_vatam"), 4.62);
    EXPECT_DOUBLE_EQ(stored(bill, "Bl_pay"), 33.55);
    expectLines(bill, {{Customer, 1, 33.55}, {Vat, 2, 4.62}, {Sales, 2, 28.93}});
    expectBooksAgree();
}

TEST_F(BillSaveTest, ResaveReturnsTheRefusalInsteadOfShowingIt)
{
    const qint64 bill = addDocument(1, 5, QDate(2026, 3, 1), 0);
    m_messages.clear();
    EXPECT_EQ(Documents::ResaveBill(bill), s("يجب تسجيل رقم الحساب"));
    EXPECT_EQ(Documents::ResaveBill(bill + 100), s(" خطأ : لم أجد السجل") + QString::number(bill + 100));
    EXPECT_TRUE(m_messages.shownTexts().isEmpty());
    EXPECT_FALSE(Core::HasDocumentEdits());
}

TEST_F(BillSaveTest, VoucherButtonTakesAssetBillsAsSalesAndPurchases)
{
    const std::vector<std::pair<int, int>> cases = {{1, 57}, {2, 58}, {3, 58}, {4, 57},
                                                     {11, 57}, {13, 58}, {20, 0}};
    for (const auto &[bill, voucher] : cases) {
        SCOPED_TRACE(bill);
        EXPECT_EQ(Documents::BillVoucherType(bill), voucher);
    }
}

TEST_F(BillSaveTest, ClosingDiscardsOnlyABillBeingAdded)
{
    // A new bill without lines goes, with the message; nothing of it was ever written.
    startDocument(1, Customer);
    Core::TAcntKaed kaed;
    Documents::BillCloseResult result = Documents::CloseBill(kaed);
    EXPECT_EQ(result.outcome, Documents::BillCloseResult::Discarded);
    EXPECT_EQ(result.message, s("بيانات الفاتورة غير كاملة") + QLatin1Char('\n') + s("تم إلغائها"));
    EXPECT_EQ(count("Fbills"), 0);

    // A stored bill of payable 0 stays as stored.
    const qint64 stored = addDocument(1, 9, QDate(2026, 3, 1), Customer);
    dm->NewRecordMode = false;
    dm->BrowseMode = true;
    result = Documents::CloseBill(kaed);
    EXPECT_NE(result.outcome, Documents::BillCloseResult::Discarded);
    EXPECT_EQ(value("SELECT count(*) FROM Fbills WHERE Bl_SerNo = :s", {{s("s"), stored}}).toInt(), 1);

    // Being edited, its changes are dropped and it stays.
    dm->BrowseMode = false;
    setColumn("Bl_note", s("تعديل"));
    result = Documents::CloseBill(kaed);
    EXPECT_EQ(result.outcome, Documents::BillCloseResult::Kept);
    EXPECT_EQ(result.message, s("مبلغ الفاتورة صفر لا يمكن تسجيلها"));
    EXPECT_EQ(value("SELECT count(*) FROM Fbills WHERE Bl_SerNo = :s", {{s("s"), stored}}).toInt(), 1);
    EXPECT_FALSE(Core::HasDocumentEdits());
}

TEST_F(BillSaveTest, ClosingSavesACompleteBillBeingAdded)
{
    startDocument(1, Customer);
    setColumn("Bl_vatpc", 16);
    addLine(2, 10);
    Documents::ApplyBillTotals();
    Core::TAcntKaed kaed;
    const Documents::BillCloseResult result = Documents::CloseBill(kaed);
    EXPECT_EQ(result.outcome, Documents::BillCloseResult::Saved);
    EXPECT_DOUBLE_EQ(value("SELECT Bl_pay FROM Fbills").toDouble(), 23.2);
    expectBooksAgree();
}

// A bill made from a dispatch takes its account and lines (which move no stock again) and, once
// saved, marks the dispatch and its lines as billed by it; a refused save marks nothing.
TEST_F(BillSaveTest, ABillMadeFromADispatchMarksItBilled)
{
    const qint64 dispatch = addDocument(20, 4, QDate(2026, 2, 20), Customer);
    db().execute(s("INSERT INTO Fborder (Or_BlSerNo, Or_InvNum, Or_qnt, Or_prc, Or_prc2, Or_total, "
                   "Or_Flag) VALUES (:d, 10, 2, 15, 15, 30, 2), (:d, 20, 1, 5, 5, 5, 2)"),
                 {{s("d"), dispatch}});
    dm->fbills.requery();
    startDocument(1, 0);
    dm->PrevDocType = 20;
    Documents::StartBillFromDispatch(dispatch);
    EXPECT_EQ(dm->fbills.field(s("Bl_acno")).asFloat(), Customer);
    EXPECT_EQ(dm->fbills.field(s("Bl_note")).asString(), s("إرسالية 4 20/02/2026"));
    EXPECT_EQ(dm->fborder.recordCount(), 2);
    EXPECT_DOUBLE_EQ(dm->fbills.field(s("Bl_total")).asFloat(), 35);

    Core::TAcntKaed kaed;
    Documents::SaveBill(kaed, dispatch);
    const qint64 bill = current();
    EXPECT_EQ(value("SELECT BL_bill FROM Fbills WHERE Bl_SerNo = :d", {{s("d"), dispatch}})
                  .toLongLong(), bill);
    EXPECT_EQ(value("SELECT count(*) FROM Fborder WHERE Or_BlSerNo = :d AND Or_bill = :b",
                    {{s("d"), dispatch}, {s("b"), bill}}).toInt(), 2);
    EXPECT_EQ(value("SELECT count(*) FROM Fborder WHERE Or_BlSerNo = :b AND Or_Flag = 0",
                    {{s("b"), bill}}).toInt(), 2);
    // The dispatch's 2 went out; the bill moves nothing again.
    EXPECT_DOUBLE_EQ(stock(10), 18);
    expectBooksAgree();
}

TEST_F(BillSaveTest, ARefusedSaveOfABillFromADispatchMarksNothing)
{
    const qint64 dispatch = addDocument(20, 4, QDate(2026, 2, 20), 0);
    db().execute(s("INSERT INTO Fborder (Or_BlSerNo, Or_InvNum, Or_qnt, Or_prc, Or_prc2, Or_total, "
                   "Or_Flag) VALUES (:d, 10, 2, 15, 15, 30, 2)"), {{s("d"), dispatch}});
    dm->fbills.requery();
    startDocument(1, 0);
    Documents::StartBillFromDispatch(dispatch);
    Core::TAcntKaed kaed;
    EXPECT_THROW(Documents::SaveBill(kaed, dispatch), Platform::RuleError);
    EXPECT_TRUE(value("SELECT BL_bill FROM Fbills WHERE Bl_SerNo = :d", {{s("d"), dispatch}})
                    .isNull());
    EXPECT_EQ(count("Fbills"), 1);
    // The typed bill is still there to be corrected.
    EXPECT_TRUE(Core::HasDocumentEdits());
    EXPECT_EQ(dm->fborder.recordCount(), 1);
}

TEST_F(BillSaveTest, OnlyADispatchMakesABill)
{
    const qint64 sale = addDocument(1, 4, QDate(2026, 2, 20), Customer);
    dm->fbills.requery();
    startDocument(1, Customer);
    EXPECT_THROW(Documents::StartBillFromDispatch(sale), Platform::RuleError);
}

// The save checks the lock itself: a locked bill, or one dated before the no-update date, is
// refused and stays as stored.
TEST_F(BillSaveTest, ALockedBillIsNotSaved)
{
    const qint64 bill = saveNewBill(Customer);
    const double payable = stored(bill, "Bl_pay");
    struct Lock
    {
        const char *name;
        std::function<void()> apply;
    };
    const std::vector<Lock> locks = {
        {"locked", [&] { db().execute(s("UPDATE Fbills SET Locked = 1 WHERE Bl_SerNo = :s"),
                                      {{s("s"), bill}}); }},
        {"closed period", [&] { dm->NoUpdateBefore = QDate(2026, 6, 1); }},
    };
    for (const Lock &lock : locks) {
        SCOPED_TRACE(lock.name);
        db().execute(s("UPDATE Fbills SET Locked = 0 WHERE Bl_SerNo = :s"), {{s("s"), bill}});
        dm->NoUpdateBefore = QDate();
        lock.apply();
        dm->fbills.requery();
        dm->BrowseMode = false;
        dm->NewRecordMode = false;
        setColumn("Bl_redpc", 50);
        Core::TAcntKaed kaed;
        EXPECT_THROW(Documents::SaveBill(kaed), Platform::RuleError);
        EXPECT_DOUBLE_EQ(stored(bill, "Bl_pay"), payable);
        Core::DropDocumentEdits();
    }
}
