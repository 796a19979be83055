/*
 * Takes stock documents (types 41 and 42) and material issues (type 59) through saving, closing
 * and erasing, then checks balances, entries and stored rows. The tests type into the open
 * datasets of dm, and the stock functions work on the document that is current there. BrowseMode
 * has to be false while a document is typed and is true again after a save, so a test that goes on
 * editing sets it back first. Where a save is refused, DropDocumentEdits() clears what is still
 * pending before the test continues.
 */
#include "stock/stockdocument.h"
#include "stock/stocklines.h"
#include "tests/core/postingfixture.h"

#include "core/documentedits.h"

#include <functional>
#include <vector>

// Stock documents and material issues saved, closed and erased as their windows do it.
class StockDocumentTest : public PostingTest
{
protected:
    void SetUp() override
    {
        PostingTest::SetUp();
        dm->BrowseMode = false;
    }

    void saveStock()
    {
        Core::TAcntKaed kaed;
        Stock::SaveStockDocument(kaed);
    }

    // A saved stock-out document of `quantity` of `item`; returns its serial.
    qint64 saveStockOut(double quantity, double item = 10)
    {
        // An earlier save may have left BrowseMode true, so it is set back before a new document
        // is started.
        dm->BrowseMode = false;
        startDocument(42, 0);
        addLine(quantity, 10, 2, item);
        saveStock();
        return current();
    }

    // A material-issue line: `quantity` of `item` at `price` charged to `account`.
    void addIssueLine(double quantity, double price, double account, double item = 10,
                      const char *note = "")
    {
        // addLine() takes no charged account, so the line it leaves current is opened again to add
        // the account and the note.
        addLine(quantity, price, 2, item);
        Platform::Dataset &lines = dm->fborder;
        lines.edit();
        lines.field(s("Or_offer")).setValue(account);
        lines.field(s("Or_Notes")).setValue(s(note));
        lines.post();
    }

    int count(const char *sql) { return value(sql).toInt(); }

    // Only the numbers are fixed here; a test has to add the accounts it charges before it saves.
    static constexpr double DepartmentA = 5801, DepartmentB = 5802, ForeignBranch = 5803;
};

TEST_F(StockDocumentTest, StockOutLowersTheBalanceAndItsEraseGivesItBack)
{
    saveStockOut(5);
    // Item 10 starts at 20, so 5 out leaves 15.
    EXPECT_DOUBLE_EQ(stock(), 15);
    EXPECT_TRUE(dm->BrowseMode);
    EXPECT_EQ(count("SELECT count(*) FROM AcDaly"), 0);   // no entry for a stock document

    // The document just saved is still the current one, and that is the one erased.
    Stock::EraseStockDocument();
    EXPECT_DOUBLE_EQ(stock(), 20);
    EXPECT_EQ(count("SELECT count(*) FROM Fbills WHERE Bl_type = 42"), 0);
    expectBooksAgree();
}

TEST_F(StockDocumentTest, AnEditReplacingTheItemRebalancesBothItems)
{
    saveStockOut(5);
    dm->BrowseMode = false;
    Platform::Dataset &lines = dm->fborder;
    lines.first();
    lines.edit();
    // Only the item changes; the quantity stays 5. Item 10 must get its 5 back (15 to 20) and item
    // 20 must lose 5 (20 to 15), so the save has to re-balance the item that is no longer on the
    // line too.
    lines.field(s("Or_InvNum")).setValue(20);
    lines.post();
    saveStock();
    EXPECT_DOUBLE_EQ(stock(10), 20);
    EXPECT_DOUBLE_EQ(stock(20), 15);
    expectBooksAgree();
}

TEST_F(StockDocumentTest, ClosingYesSavesAndNoLeavesTheDocumentAsBefore)
{
    // No: a new document leaves nothing.
    startDocument(41, 0);
    addLine(3, 10, 1);
    Core::TAcntKaed kaed;
    // Makes sure there is something to throw away; otherwise the checks after the No would pass
    // without testing anything.
    ASSERT_TRUE(Stock::HasPendingStockChanges());
    Stock::CloseStockDocument(kaed, false);
    EXPECT_EQ(count("SELECT count(*) FROM Fbills WHERE Bl_type = 41"), 0);
    EXPECT_DOUBLE_EQ(stock(), 20);
    EXPECT_FALSE(Core::HasDocumentEdits());

    // Yes: saved, counted and re-balanced.
    dm->BrowseMode = false;
    startDocument(41, 0);
    addLine(3, 10, 1);
    Stock::CloseStockDocument(kaed, true);
    EXPECT_EQ(count("SELECT count(*) FROM Fbills WHERE Bl_type = 41"), 1);
    EXPECT_DOUBLE_EQ(stock(), 23);
    // The counter of type 41 must agree with the number of the one stored document, even though
    // another was discarded before it.
    EXPECT_EQ(count("SELECT LNo FROM Counters WHERE Counter_No = 41"),
              count("SELECT Bl_num FROM Fbills WHERE Bl_type = 41"));

    // No on an edit: the stored document stays as it was.
    dm->BrowseMode = false;
    dm->fborder.first();
    dm->fborder.edit();
    // Had this been saved, the balance would be 20 + 7 = 27; after the No it stays at 20 + 3 = 23.
    dm->fborder.field(s("Or_qnt")).setValue(7);
    dm->fborder.post();
    Stock::CloseStockDocument(kaed, false);
    EXPECT_DOUBLE_EQ(value("SELECT Or_qnt FROM Fborder").toDouble(), 3);
    EXPECT_DOUBLE_EQ(stock(), 23);
}

TEST_F(StockDocumentTest, ALockedDocumentIsNeitherSavedNorErased)
{
    const qint64 serial = saveStockOut(5);
    db().execute(s("UPDATE Fbills SET Locked = 1 WHERE Bl_SerNo = :s"), {{s("s"), serial}});
    // The lock was written straight into the table, so the open dataset is read again and put back
    // on the document before the rules look at it.
    dm->fbills.requery();
    dm->fbills.locate(s("Bl_SerNo"), serial);
    dm->BrowseMode = false;
    setColumn("Bl_note", s("تعديل"));
    EXPECT_THROW(saveStock(), Platform::RuleError);
    // The refused save leaves the typed note pending. It is dropped so that the erase meets the
    // locked document without any edits.
    Core::DropDocumentEdits();
    EXPECT_THROW(Stock::EraseStockDocument(), Platform::RuleError);
    EXPECT_EQ(count("SELECT count(*) FROM Fbills WHERE Bl_type = 42"), 1);
    EXPECT_DOUBLE_EQ(stock(), 15);
}

TEST_F(StockDocumentTest, TheIssuePostsEachLinesAccountAgainstTheItemsSalesAccount)
{
    addAccount(DepartmentA, "قسم أ");
    addAccount(DepartmentB, "قسم ب");
    startDocument(59, 0);
    addIssueLine(5, 10, DepartmentA);        // item 10: its own sales account
    addIssueLine(2, 20, DepartmentB, 20);    // item 20 has none: fixed account 2
    saveStock();
    const qint64 issue = current();
    // Each issue line gives two sides of equal amount, the charged account with 1 and the sales
    // account with 2: 5 x 10 = 50 and 2 x 20 = 40.
    expectLines(issue, {{Sales, 2, 40}, {ItemSales, 2, 50}, {DepartmentA, 1, 50},
                        {DepartmentB, 1, 40}});
    // Without a note of its own, a line is described by its quantity and item name, on both of its
    // sides. The inner ORDER BY makes the joined text follow the order of posting.
    EXPECT_EQ(value("SELECT group_concat(Tr_Note, '|') FROM (SELECT Tr_Note FROM AcTran "
                    "ORDER BY Tr_SerNo)").toString(),
              s("(5) صنف|(5) صنف|(2) صنف بلا حساب|(2) صنف بلا حساب"));
    // The total of the document is the sum of its lines: 50 + 40.
    EXPECT_DOUBLE_EQ(value("SELECT Bl_total FROM Fbills WHERE Bl_SerNo = :s",
                           {{s("s"), issue}}).toDouble(), 90);
    EXPECT_DOUBLE_EQ(stock(10), 15);
    EXPECT_DOUBLE_EQ(stock(20), 18);
    expectBooksAgree();
}

TEST_F(StockDocumentTest, ALineNoteIsTheTextOfBothItsEntryLines)
{
    addAccount(DepartmentA, "قسم أ");
    startDocument(59, 0);
    addIssueLine(1, 10, DepartmentA, 10, "صيانة");
    saveStock();
    // Two rows, because the typed note replaces the made-up text on the charged side and on the
    // sales side alike.
    EXPECT_EQ(count("SELECT count(*) FROM AcTran WHERE Tr_Note = 'صيانة'"), 2);
}

TEST_F(StockDocumentTest, AForeignAccountTakesTheLocalAmountOverTheDaysRate)
{
    addCurrency(2, "دولار");
    addRate(2, QDate(2026, 3, 1), 3.5);
    addAccount(ForeignBranch, "فرع خارجي", 2);
    startDocument(59, 0);
    addIssueLine(7, 10, ForeignBranch);
    saveStock();
    // 7 x 10 = 70 in local money, and 70 / 3.5 = 20 in the account's currency.
    EXPECT_DOUBLE_EQ(value("SELECT Tr_Amnt2 FROM AcTran WHERE Tr_Num = :a",
                           {{s("a"), ForeignBranch}}).toDouble(), 20);
    expectBooksAgree();
}

TEST_F(StockDocumentTest, AnIssueThatCannotBePostedWholeWritesNothing)
{
    addAccount(DepartmentA, "قسم أ");
    const struct Case
    {
        const char *name;
        // Kept as a function because the lines can only be typed once the loop has started the
        // document.
        std::function<void()> lines;
        const char *message;
    } cases[] = {
        {"unknown account", [&] { addIssueLine(1, 10, DepartmentA); addIssueLine(1, 10, 9999); },
         "السطر 2 : خطأ : لم أجد الحساب 9999"},
        {"unknown item", [&] { addIssueLine(1, 10, DepartmentA, 77); },
         "السطر 1 : رقم الصنف غير موجود 77"},
        {"more lines than the entry holds",
         [&] { for (int i = 0; i < 51; ++i) addIssueLine(1, 1, DepartmentA); },
         "السطر 51 : خطأ محاسبي : لا يتسع القيد لأكثر من 100 طرف"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dm->BrowseMode = false;
        startDocument(59, 0);
        c.lines();
        try {
            saveStock();
            // A save that throws nothing would skip the message check in the handler, so it is
            // reported here.
            ADD_FAILURE() << "saved";
        } catch (const Platform::RuleError &error) {
            EXPECT_EQ(error.userMessage(), s(c.message));
        }
        // The refused document is still pending; it is dropped so that the next case starts clean.
        Core::DropDocumentEdits();
        EXPECT_EQ(count("SELECT count(*) FROM Fbills"), 0);
        EXPECT_EQ(count("SELECT count(*) FROM AcDaly"), 0);
        EXPECT_DOUBLE_EQ(stock(), 20);
    }
}

TEST_F(StockDocumentTest, AnEraseReleasesOnlyLinksAndKeepsOtherDocumentsValues)
{
    const qint64 erased = saveStockOut(1);
    // An issue line whose typed reference and a manufacturing document whose flakes item
    // happen to equal the erased serial.
    db().execute(s("INSERT INTO Fbills (Bl_type, Bl_num, Bl_date) VALUES (59, 1, '2026-03-01')"));
    // Has to be read before the next insert, which would replace the last id.
    const qint64 issue = db().lastInsertId();
    // The quantity is 0 so that this extra line has no effect on the balance of item 10.
    db().execute(s("INSERT INTO Fborder (Or_BlSerNo, Or_InvNum, Or_qnt, Or_Flag, Or_bill) "
                   "VALUES (:i, 10, 0, 2, :e)"), {{s("i"), issue}, {s("e"), erased}});
    db().execute(s("INSERT INTO Fbills (Bl_type, Bl_num, Bl_date, BL_bill) "
                   "VALUES (200, 1, '2026-03-01', :e)"), {{s("e"), erased}});
    // The two documents were inserted behind the open dataset. After the requery the dataset must
    // be moved back to the document to erase, since the erase takes the current one.
    dm->fbills.requery();
    ASSERT_TRUE(dm->fbills.locate(s("Bl_SerNo"), erased));
    Stock::EraseStockDocument();
    EXPECT_EQ(value("SELECT Or_bill FROM Fborder WHERE Or_BlSerNo = :i", {{s("i"), issue}})
                  .toLongLong(), erased);
    EXPECT_EQ(value("SELECT BL_bill FROM Fbills WHERE Bl_type = 200").toLongLong(), erased);
}

TEST_F(StockDocumentTest, AClerkWithoutTheEditRightNeitherSavesNorErases)
{
    // Saved before the clerk logs in, so the refusal below concerns a document that already
    // exists.
    const qint64 serial = saveStockOut(5);
    dm1f->ADOGroupsUsers.execute(s("INSERT INTO Users (Code, Name, Admin) VALUES ('7', 'كاتب', 0)"));
    // The clerk may add documents of type 42 but not edit them, and the missing edit right is
    // enough to refuse the erase.
    dm1f->ADOGroupsUsers.execute(s("INSERT INTO UserFinDetail (UCode, BCode, \"All\", \"Add\", "
                                   "\"Edit\") VALUES ('7', 42, 0, 1, 0)"));
    // The user code is kept in both data modules, so both are set to the same clerk.
    dm1f->CurUserCode = s("7");
    dm->CurUserCode = s("7");
    ASSERT_TRUE(dm->fbills.locate(s("Bl_SerNo"), serial));
    EXPECT_THROW(Stock::EraseStockDocument(), Platform::RuleError);
    EXPECT_EQ(count("SELECT count(*) FROM Fbills WHERE Bl_type = 42"), 1);
}
