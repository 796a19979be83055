#include "documents/billdeliveries.h"
#include "documents/billsave.h"
#include "documents/dispatchprint.h"
#include "documents/dispatchsave.h"
#include "tests/core/postingfixture.h"

#include "core/documentedits.h"
#include "platform/sqlvalue.h"

#include <functional>

#include <vector>

// Dispatches, orders, quotations and transfers saved as the dispatch window saves them, the
// conversion road from a quotation to a bill, cancelling and erasing, closing, the restaurant
// orders of a period and the choice of a printed layout.
class DispatchSaveTest : public PostingTest
{
protected:
    void SetUp() override
    {
        PostingTest::SetUp();
        setFixed(1, Cash);
        dm->BrowseMode = false;
        m_picks.clear();
    }

    // A new document of `type` with two lines of item 10 (2 × 12.5 and 1 × 19.99), saved.
    qint64 saveNew(int type, double account = Customer, int currency = 1, double rate = 1)
    {
        startDocument(type, account, currency, rate);
        if (Documents::IsTransferType(type))
            setColumn("Bl_InvNo", 2), setColumn("Bl_InvNo2", 1), dm->fbills.post();
        dm->BrowseMode = false;
        addLine(2, 12.5, flagOf(type), 10, rate);
        addLine(1, 19.99, flagOf(type), 10, rate);
        saveCurrent();
        return current();
    }

    void saveCurrent(qint64 source = 0)
    {
        Core::TAcntKaed kaed;
        Documents::SaveDispatch(kaed, source, m_picks);
    }

    int flagOf(int type)
    {
        return value("SELECT Flag FROM Counters WHERE Counter_No = :t", {{s("t"), type}}).toInt();
    }

    // Opens stored document `serial` for editing, as the window's Edit does.
    void editStored(qint64 serial, int type)
    {
        dm->DocType = type;
        dm->fbills.setFilter(QString());
        ASSERT_TRUE(dm->fbills.locate(s("Bl_SerNo"), serial));
        dm->BrowseMode = false;
        dm->NewRecordMode = false;
    }

    // Converts stored `source` into a new document of its next type, as the window opened with
    // Tag 9 does, and saves it; returns the new serial.
    qint64 convert(qint64 source, const QDate &date = QDate(2026, 3, 1))
    {
        const int sourceType = value("SELECT Bl_type FROM Fbills WHERE Bl_SerNo = :s",
                                     {{s("s"), source}}).toInt();
        const int target = Documents::ConversionTarget(sourceType);
        startDocument(target, 0);
        setColumn("Bl_date", date);
        dm->fbills.post();
        dm->BrowseMode = false;
        dm->PrevDocType = sourceType;
        Core::TAcntKaed kaed;
        if (target == 1 || target == 3) {
            Documents::LoadBillAccounts();
            Documents::StartBillFromDispatch(source);
            Documents::SaveBillWithSources(kaed, source, m_picks);
        } else {
            Documents::StartDispatchFromSource(source);
            Documents::SaveDispatch(kaed, source, m_picks);
        }
        return current();
    }

    QVariant stored(qint64 serial, const char *column)
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM Fbills WHERE Bl_SerNo = :s")
                               .arg(QString::fromUtf8(column)),
                           {{s("s"), serial}});
    }

    int entriesOf(qint64 serial)
    {
        return value("SELECT count(*) FROM AcDaly WHERE Dl_BlSerNo = :s", {{s("s"), serial}})
            .toInt();
    }

    Documents::SourcePicks m_picks;
};

// Only a sales dispatch posts, and only with a total while the retail option or its type's
// Counters.Accnt asks for it; the others never do, whatever their own Accnt says.
TEST_F(DispatchSaveTest, OnlyASalesDispatchPostsAndOnlyWhenAskedTo)
{
    struct Case
    {
        int type;
        bool retail;
        bool accnt;
        bool posted;
    };
    const std::vector<Case> cases = {
        {20, false, false, false}, {20, true, false, true},  {20, false, true, true},
        {20, true, true, true},    {21, true, true, false},  {22, true, true, false},
        {23, true, true, false},   {30, true, true, false},  {31, true, true, false},
        {32, true, true, false},   {60, true, true, false},  {61, true, true, false},
        {62, true, true, false},   {63, true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " retail " << c.retail << " accnt " << c.accnt);
        dm->PostDispatchRetail = c.retail;
        db().execute(s("UPDATE Counters SET Accnt = :a"), {{s("a"), c.accnt}});
        const qint64 serial = saveNew(c.type);
        EXPECT_EQ(entriesOf(serial), c.posted ? 1 : 0);
        EXPECT_DOUBLE_EQ(stored(serial, "Bl_total").toDouble(), 44.99);
        if (c.posted)
            expectLines(serial, {{Customer, 1, 44.99}, {ItemSales, 2, 44.99}});
        EXPECT_TRUE(dm->BrowseMode);
    }
    expectBooksAgree();
}

// A foreign sales dispatch debits the account with the local total, the same amount its lines
// credit, to the last unit.
TEST_F(DispatchSaveTest, AForeignDispatchBalancesToTheLastUnit)
{
    addCurrency(2, "دولار");
    db().execute(s("UPDATE Counters SET Accnt = 1 WHERE Counter_No = 20"));
    const qint64 serial = saveNew(20, Customer, 2, 3.337);
    const double local = stored(serial, "Bl_total2").toDouble();
    // The lines at the rate, each to the cent: 83.425 → 83.43 and 66.70663 → 66.71 (44.99 ×
    // 3.337 would be 150.13163).
    EXPECT_DOUBLE_EQ(local, 150.14);
    EXPECT_DOUBLE_EQ(stored(serial, "Bl_pay2").toDouble(), local);
    double debit = 0, credit = 0;
    for (const Line &line : entryLines(serial)) {
        if (line.side == 1) {
            EXPECT_EQ(line.account, Customer);
            debit += line.amount;
        } else {
            credit += line.amount;
        }
    }
    EXPECT_DOUBLE_EQ(debit, local);
    EXPECT_DOUBLE_EQ(credit, local);
    expectBooksAgree();
}

// Saved again without posting (its type no longer asks for an entry, or its total went), a
// dispatch keeps no entry of its earlier save.
TEST_F(DispatchSaveTest, ADispatchNoLongerPostedLosesItsEarlierEntry)
{
    db().execute(s("UPDATE Counters SET Accnt = 1 WHERE Counter_No = 20"));
    const qint64 serial = saveNew(20);
    ASSERT_EQ(entriesOf(serial), 1);
    const double before = balance(Customer);
    EXPECT_DOUBLE_EQ(before, 44.99);

    db().execute(s("UPDATE Counters SET Accnt = 0 WHERE Counter_No = 20"));
    editStored(serial, 20);
    setColumn("Bl_note", s("بدون قيد"));
    saveCurrent();
    EXPECT_EQ(entriesOf(serial), 0);
    EXPECT_EQ(stored(serial, "Bl_rcrd").toLongLong(), 0);
    EXPECT_DOUBLE_EQ(balance(Customer), 0);
    expectBooksAgree();

    // Saving it once more with the switch on posts it anew.
    db().execute(s("UPDATE Counters SET Accnt = 1 WHERE Counter_No = 20"));
    editStored(serial, 20);
    setColumn("Bl_note", s("مع قيد"));
    saveCurrent();
    EXPECT_EQ(entriesOf(serial), 1);
    EXPECT_DOUBLE_EQ(balance(Customer), 44.99);
    expectBooksAgree();
}

// Saving either side of a transfer twice keeps exactly one twin, and each side names the other.
TEST_F(DispatchSaveTest, ATransferAndItsTwinAfterSavingEitherSideTwice)
{
    dm->UseSubStores = true;
    const qint64 out = saveNew(30, 0);
    auto twinOf = [this](qint64 serial) { return stored(serial, "Bl_dlvry").toLongLong(); };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        editStored(out, 30);
        setColumn("Bl_note", QString(s("مرة ") + QString::number(round)));
        saveCurrent();
        const qint64 in = twinOf(out);
        EXPECT_EQ(twinOf(in), out);
        EXPECT_EQ(value("SELECT count(*) FROM Fbills WHERE Bl_type = 31").toInt(), 1);
    }
    // The twin saved itself rebuilds the other side.
    const qint64 in = twinOf(out);
    editStored(in, 31);
    setColumn("Bl_note", s("الوارد"));
    saveCurrent();
    for (int round = 0; round < 2; ++round) {
        const qint64 newOut = twinOf(in);
        EXPECT_EQ(twinOf(newOut), in);
        EXPECT_EQ(value("SELECT count(*) FROM Fbills WHERE Bl_type = 30").toInt(), 1);
        EXPECT_EQ(value("SELECT Bl_InvNo2 FROM Fbills WHERE Bl_type = 30").toInt(), 1);
        EXPECT_EQ(value("SELECT Bl_InvNo2 FROM Fbills WHERE Bl_type = 31").toInt(), 2);
        editStored(in, 31);
        setColumn("Bl_note", s("الوارد مرة أخرى"));
        saveCurrent();
    }
    expectBooksAgree();
}

// Quotation → order → dispatch → bill on both sides: each new document carries its source's
// account, lines and prices, the note naming its source, the source's date when later, and
// marks its source (and the source's lines) consumed by it, in the save.
TEST_F(DispatchSaveTest, TheRoadFromAQuotationToABill)
{
    const struct { int quotation; double account; int bill; } roads[] = {
        {62, Customer, 1}, {63, Supplier, 3}};
    for (const auto &road : roads) {
        SCOPED_TRACE(road.quotation);
        dm->fbills.setFilter(QString());
        const qint64 quotation = saveNew(road.quotation, road.account);
        db().execute(s("UPDATE Fbills SET Bl_date = :d WHERE Bl_SerNo = :s"),
                     {{s("d"), QDate(2026, 3, 5)}, {s("s"), quotation}});
        const QString quotationNumber = stored(quotation, "Bl_num").toString();

        const qint64 order = convert(quotation);   // dated earlier: takes the quotation's date
        EXPECT_EQ(stored(order, "Bl_type").toInt(), road.quotation - 2);
        EXPECT_EQ(stored(order, "Bl_note").toString(),
                  s("عرض سعر ") + quotationNumber + s(" 05/03/2026"));
        EXPECT_EQ(Platform::SqlValue::dateFromStorage(stored(order, "Bl_date")).toDate(),
                  QDate(2026, 3, 5));
        EXPECT_EQ(stored(order, "Bl_acno").toDouble(), road.account);
        EXPECT_DOUBLE_EQ(stored(order, "Bl_total").toDouble(), 44.99);

        const qint64 dispatch = convert(order, QDate(2026, 3, 9));   // later: keeps its own
        EXPECT_EQ(stored(dispatch, "Bl_type").toInt(), road.quotation - 42);
        EXPECT_EQ(stored(dispatch, "Bl_note").toString(),
                  s("طلبية ") + stored(order, "Bl_num").toString() + s(" 05/03/2026"));
        EXPECT_EQ(Platform::SqlValue::dateFromStorage(stored(dispatch, "Bl_date")).toDate(),
                  QDate(2026, 3, 9));

        const qint64 bill = convert(dispatch, QDate(2026, 3, 9));
        EXPECT_EQ(stored(bill, "Bl_type").toInt(), road.bill);
        EXPECT_EQ(stored(bill, "Bl_order").toLongLong(), dispatch);

        for (const auto &[source, successor] : {std::pair{quotation, order},
                                                std::pair{order, dispatch},
                                                std::pair{dispatch, bill}}) {
            EXPECT_EQ(stored(source, "BL_bill").toLongLong(), successor);
            EXPECT_EQ(value("SELECT count(*) FROM Fborder WHERE Or_BlSerNo = :s AND "
                            "ifnull(Or_bill, 0) <> :b", {{s("s"), source}, {s("b"), successor}})
                          .toInt(), 0);
            EXPECT_EQ(value("SELECT count(*) FROM Fborder WHERE Or_BlSerNo = :s",
                            {{s("s"), successor}}).toInt(), 2);
        }
    }
    expectBooksAgree();
}

// A source consumed meanwhile (by another user or the picker), or cancelled, refuses the
// conversion's save; nothing of the new document is written.
TEST_F(DispatchSaveTest, AConsumedOrCancelledSourceRefusesTheConversion)
{
    const qint64 order = saveNew(60);
    for (const char *change : {"UPDATE Fbills SET BL_bill = 999 WHERE Bl_SerNo = :s",
                               "UPDATE Fbills SET Deleted = 1 WHERE Bl_SerNo = :s"}) {
        SCOPED_TRACE(change);
        startDocument(20, 0);
        dm->BrowseMode = false;
        Documents::StartDispatchFromSource(order);
        db().execute(s(change), {{s("s"), order}});
        const int documents = count("Fbills");
        Core::TAcntKaed kaed;
        try {
            Documents::SaveDispatch(kaed, order, m_picks);
            ADD_FAILURE() << "saved";
        } catch (const Platform::RuleError &error) {
            EXPECT_TRUE(error.userMessage().startsWith(s("المستند المصدر رقم ")))
                << error.userMessage().toStdString();
        }
        EXPECT_EQ(count("Fbills"), documents);
        Core::DropDocumentEdits();
        db().execute(s("UPDATE Fbills SET BL_bill = 0, Deleted = 0 WHERE Bl_SerNo = :s"),
                     {{s("s"), order}});
    }
}

// Erasing the successor opens its source again; cancelling a dispatch billed by a standing bill
// (or erasing it) is refused, naming the bill; once the bill is cancelled the dispatch may go.
TEST_F(DispatchSaveTest, ABilledDispatchStaysWhileItsBillStands)
{
    dm->IsAdmin = true;
    const qint64 order = saveNew(60);
    const qint64 dispatch = convert(order);
    const qint64 bill = convert(dispatch);
    const QString billNumber = stored(bill, "Bl_num").toString();

    editStored(dispatch, 20);
    dm->BrowseMode = true;
    for (const auto &attempt : {std::function<void()>([] { Documents::CancelDispatch(true); }),
                                std::function<void()>([] { Documents::EraseDispatch(); })}) {
        try {
            attempt();
            ADD_FAILURE() << "allowed";
        } catch (const Platform::RuleError &error) {
            EXPECT_EQ(error.userMessage(), s("صدرت بهذه الإرسالية الفاتورة رقم ") + billNumber
                                               + s("، لا يمكن إلغاؤها أو حذفها قبل إلغاء الفاتورة"));
        }
        EXPECT_EQ(stored(dispatch, "Deleted").toBool(), false);
    }

    // The bill erased, the dispatch is open again and may be erased; the order opens again.
    editStored(bill, 1);
    dm->BrowseMode = true;
    Core::EraseDocument();
    EXPECT_EQ(stored(dispatch, "BL_bill").toLongLong(), 0);
    editStored(dispatch, 20);
    dm->BrowseMode = true;
    Documents::EraseDispatch();
    EXPECT_FALSE(stored(dispatch, "Bl_num").isValid());
    EXPECT_EQ(stored(order, "BL_bill").toLongLong(), 0);
    EXPECT_EQ(value("SELECT count(*) FROM Fborder WHERE Or_BlSerNo = :s AND ifnull(Or_bill, 0) <> 0",
                    {{s("s"), order}}).toInt(), 0);
    expectBooksAgree();
}

// Closing discards only a document being added: a new one without account or lines goes, a
// saved dispatch without lines stays; a transfer needs no account.
TEST_F(DispatchSaveTest, ClosingDiscardsOnlyADocumentBeingAdded)
{
    Core::TAcntKaed kaed;
    startDocument(20, 0);
    dm->BrowseMode = false;
    addLine(1, 5, 2);
    Documents::DispatchCloseResult result = Documents::CloseDispatch(kaed, 0, m_picks);
    EXPECT_EQ(result.outcome, Documents::DispatchCloseResult::Discarded);
    EXPECT_EQ(result.message, s("رقم الحساب غير مسجل سيتم إلغاء الارسالية"));
    startDocument(20, Customer);
    dm->BrowseMode = false;
    result = Documents::CloseDispatch(kaed, 0, m_picks);
    EXPECT_EQ(result.message, s("لا توجد اصناف"));
    EXPECT_EQ(count("Fbills"), 0);

    // A transfer without an account is saved on closing.
    startDocument(30, 0);
    dm->BrowseMode = false;
    addLine(1, 5, 2);
    result = Documents::CloseDispatch(kaed, 0, m_picks);
    EXPECT_EQ(result.outcome, Documents::DispatchCloseResult::Saved);

    // A saved dispatch whose lines were removed elsewhere stays, whether browsed or edited.
    const qint64 serial = saveNew(20);
    db().execute(s("DELETE FROM Fborder WHERE Or_BlSerNo = :s"), {{s("s"), serial}});
    editStored(serial, 20);
    dm->fborder.requery();
    dm->BrowseMode = true;
    result = Documents::CloseDispatch(kaed, 0, m_picks);
    EXPECT_EQ(result.outcome, Documents::DispatchCloseResult::Nothing);
    editStored(serial, 20);
    setColumn("Bl_note", s("تعديل"));
    result = Documents::CloseDispatch(kaed, 0, m_picks);
    EXPECT_EQ(result.outcome, Documents::DispatchCloseResult::Kept);
    EXPECT_EQ(stored(serial, "Bl_type").toInt(), 20);
    EXPECT_FALSE(Core::HasDocumentEdits());
}

// The restaurant orders of a period go with their entries; the bills that took them move their
// stock again (service items excepted); an ordinary sales dispatch of the period stays.
TEST_F(DispatchSaveTest, DeletingTheRestaurantOrdersOfAPeriod)
{
    dm->IsAdmin = true;
    db().execute(s("UPDATE Counters SET Accnt = 1 WHERE Counter_No = 20"));
    db().execute(s("INSERT INTO Finmast (M_NUM, M_name, M_type, M_BBAL, M_LBAL) "
                   "VALUES (30, 'خدمة', 1, 0, 0)"));
    const qint64 ordinary = saveNew(20);
    const qint64 order = saveNew(20);
    db().execute(s("UPDATE Fbills SET Bl_Class = 3 WHERE Bl_SerNo = :s"), {{s("s"), order}});
    // The restaurant bill that took the order: its lines moved no stock.
    const qint64 bill = convert(order);
    dm->fbills.setFilter(QString());
    db().execute(s("INSERT INTO Fborder (Or_BlSerNo, Or_InvNum, Or_qnt, Or_prc, Or_total, "
                   "Or_Flag) VALUES (:b, 30, 1, 3, 3, 0)"), {{s("b"), bill}});
    const double stockBefore = stock();
    ASSERT_EQ(entriesOf(order), 1);

    const QString administrator = dm->CurUserCode;
    addUser("clerk", {{20, Right::All}});
    logInAs("clerk");
    EXPECT_THROW(Documents::DeleteRestaurantOrders(QDate(2026, 3, 1), QDate(2026, 3, 31)),
                 Platform::RuleError);
    EXPECT_EQ(stored(order, "Bl_type").toInt(), 20);
    logInAs(administrator.toUtf8().constData());
    EXPECT_EQ(Documents::DeleteRestaurantOrders(QDate(2026, 3, 1), QDate(2026, 3, 31)), 1);
    EXPECT_FALSE(stored(order, "Bl_type").isValid());
    EXPECT_EQ(entriesOf(order), 0);
    EXPECT_EQ(stored(ordinary, "Bl_type").toInt(), 20);
    EXPECT_EQ(entriesOf(ordinary), 1);
    EXPECT_EQ(value("SELECT group_concat(Or_InvNum || ':' || Or_Flag, ' ') FROM "
                    "(SELECT * FROM Fborder WHERE Or_BlSerNo = :b ORDER BY Or_SerNo)",
                    {{s("b"), bill}}).toString(),
              s("10.0:2 10.0:2 30.0:0"));
    EXPECT_DOUBLE_EQ(stock(), stockBefore);   // the bill now moves what the order moved
    expectBooksAgree();
}

TEST_F(DispatchSaveTest, PriceListPostingOfAQuotationUpdatesItsRowsOnTheSameDate)
{
    saveNew(62);
    EXPECT_EQ(Documents::PostQuotationPrices(), 2);
    EXPECT_EQ(Documents::PostQuotationPrices(), 2);
    EXPECT_EQ(value("SELECT count(*) FROM SalePrice").toInt(), 1);
    EXPECT_DOUBLE_EQ(value("SELECT SPrice FROM SalePrice").toDouble(), 19.99);
}

TEST_F(DispatchSaveTest, TheLayoutOfADocument)
{
    struct Case
    {
        int type;
        bool a5, noPrices, sizes, original;
        const char *layout;
    };
    const std::vector<Case> cases = {
        {20, false, false, false, false, "IrsPrint"},
        {20, false, false, false, true, "IrsPrintOrgn"},
        {20, false, true, false, false, "IrsPrintQty"},
        {20, false, true, false, true, "IrsPrintQtyOrgn"},
        {20, true, false, false, false, "IrsPrintA5"},
        {20, true, true, true, false, "IrsPrintQtyA5"},
        {20, false, true, true, false, "IrsPrintRudan"},
        {21, true, true, false, false, "IrsPrint"},
        {63, true, true, false, true, "IrsPrintOrgn"},
        {30, true, false, true, false, "IrsIntA5"},
        {31, false, false, true, false, "IrsInKirdal"},
        {30, false, true, false, true, "IrsIntA4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.layout);
        EXPECT_EQ(Documents::chooseDispatchLayout({c.type, c.a5, c.noPrices, c.sizes, c.original}),
                  s(c.layout));
    }
}
