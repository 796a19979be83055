#include "postingfixture.h"

#include "core/documentedits.h"

#include <functional>

using namespace Core;

// What the user types into a document is held until the save: the file, and so the stock, the
// balances, the lists and the numbering, know nothing of it before; leaving without saving
// shows the stored document again.
class DocumentEditsTest : public PostingTest
{
protected:
    // Everything a reader of the file could see of documents and what they move.
    QString fileState()
    {
        return value("SELECT (SELECT group_concat(Bl_SerNo || ':' || Bl_num || ':' || "
                     "ifnull(Bl_pay, '') || ':' || ifnull(Bl_CashAm, ''), ' ') FROM Fbills) || ' / ' "
                     "|| ifnull((SELECT group_concat(Or_BlSerNo || ':' || Or_InvNum || ':' || Or_qnt, ' ') "
                     "FROM Fborder), '') || ' / ' || (SELECT count(*) FROM FBordSNo) || ' / ' || "
                     "(SELECT count(*) FROM AcDaly) || ' / ' || (SELECT total(Tr_Amnt1) FROM AcTran) "
                     "|| ' / ' || (SELECT group_concat(MS_NUM || ':' || ifnull(MS_LBAL, 0), ' ') FROM "
                     "Facmast) || ' / ' || (SELECT group_concat(M_NUM || ':' || ifnull(M_LBAL, 0), ' ') "
                     "FROM Finmast) || ' / ' || (SELECT group_concat(Counter_No || ':' || ifnull(LNo, ''), "
                     "' ') FROM Counters WHERE Counter_No = 1)")
            .toString();
    }

    // The lines the grid shows: item and quantity.
    QStringList shownLines()
    {
        Platform::Dataset &lines = dm->fborder;
        QStringList shown;
        for (int row = 0; row < lines.recordCount(); ++row)
            shown.append(QString::number(lines.valueAt(row, lines.field(s("Or_InvNum")).index())
                                             .toDouble())
                         + u':'
                         + QString::number(lines.valueAt(row, lines.field(s("Or_qnt")).index())
                                               .toDouble()));
        return shown;
    }

    // A saved sales bill: 4 of item 10 at 25 and 2 of item 20 at 10, half paid in cash.
    qint64 saveBill()
    {
        startDocument(1, Customer);
        addLine(4, 25);
        addLine(2, 10, 2, 20);
        setAmounts({{"Bl_total", 120}, {"Bl_ntotal", 120}, {"Bl_pay", 120}});
        setColumn("Bl_CashAc", Cash);
        setAmounts({{"Bl_CashAm", 60}});
        save();
        dm->NewRecordMode = false;
        return current();
    }
};

TEST_F(DocumentEditsTest, EditsOfASavedBillCountNowhereUntilSavedAndLeavingRestoresIt)
{
    using Edit = std::function<void()>;
    const struct
    {
        const char *name;
        Edit edit;
        QStringList shownAfterEdit;
    } cases[] = {
        {"a line's quantity changed",
         [this] {
             Platform::Dataset &lines = dm->fborder;
             lines.first();
             lines.edit();
             lines.field(s("Or_qnt")).setValue(10);
             lines.post();
         },
         {s("10:10"), s("20:2")}},
        {"a line deleted",
         [this] {
             ASSERT_TRUE(dm->fborder.locate(s("Or_InvNum"), 20));
             dm->fborder.deleteRecord();
         },
         {s("10:4")}},
        {"a line added", [this] { addLine(3, 25); },
         {s("10:4"), s("20:2"), s("10:3")}},
        {"the header's amounts and a serial number of a line",
         [this] {
             setAmounts({{"Bl_pay", 999}, {"Bl_CashAm", 5}});
             dm->fbills.post();
             Platform::Dataset &serials = dm->FBordSNo;
             if (!serials.isActive())
                 serials.open();
             serials.append();
             serials.field(s("Ord_Number")).setValue(s("SN-9"));
             serials.post();
         },
         {s("10:4"), s("20:2")}},
    };
    dm->BillHPay = true;
    const qint64 bill = saveBill();
    const QString stored = fileState();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(current(), bill);
        c.edit();
        EXPECT_EQ(shownLines(), c.shownAfterEdit);
        EXPECT_TRUE(HasDocumentEdits());
        EXPECT_EQ(fileState(), stored);

        // Leaving without saving: the stored bill again.
        DropDocumentEdits();
        EXPECT_FALSE(HasDocumentEdits());
        EXPECT_EQ(current(), bill);
        EXPECT_EQ(shownLines(), (QStringList{s("10:4"), s("20:2")}));
        EXPECT_DOUBLE_EQ(dm->fbills.field(s("Bl_pay")).asFloat(), 120);
        EXPECT_EQ(fileState(), stored);
    }

    // Saved, an edit reaches the books whole.
    cases[0].edit();
    setAmounts({{"Bl_total", 270}, {"Bl_ntotal", 270}, {"Bl_pay", 270}});
    save();
    EXPECT_EQ(value("SELECT Or_qnt FROM Fborder WHERE Or_BlSerNo = :s AND Or_InvNum = 10",
                    {{s("s"), bill}}).toDouble(), 10);
    EXPECT_DOUBLE_EQ(stock(10), 10);
    EXPECT_DOUBLE_EQ(balance(Customer), 270 - 60);
    expectBooksAgree();
}

TEST_F(DocumentEditsTest, ANewDocumentCountsNowhereUntilSaved)
{
    const QString empty = fileState();
    startDocument(1, Customer);
    addLine(4, 25);
    addLine(1, 10, 2, 20);
    EXPECT_TRUE(Platform::Dataset::isProvisionalKey(current()));
    EXPECT_EQ(shownLines(), (QStringList{s("10:4"), s("20:1")}));
    EXPECT_EQ(fileState(), empty);
    EXPECT_EQ(count("Fbills"), 0);

    // Leaving it: nothing was ever written.
    DropDocumentEdits();
    EXPECT_EQ(fileState(), empty);
    EXPECT_EQ(dm->fbills.recordCount(), 0);

    // Typed again and saved: the bill, its lines under its serial, its entry and the stock.
    startDocument(1, Customer);
    addLine(4, 25);
    addLine(1, 10, 2, 20);
    setAmounts({{"Bl_total", 110}, {"Bl_ntotal", 110}, {"Bl_pay", 110}});
    save();
    const qint64 bill = current();
    EXPECT_FALSE(Platform::Dataset::isProvisionalKey(bill));
    EXPECT_EQ(value("SELECT count(*) FROM Fborder WHERE Or_BlSerNo = :s", {{s("s"), bill}}).toInt(),
              2);
    EXPECT_EQ(shownLines(), (QStringList{s("10:4"), s("20:1")}));
    EXPECT_DOUBLE_EQ(stock(10), 16);
    EXPECT_DOUBLE_EQ(balance(Customer), 110);
    expectBooksAgree();
}

// A save refused by a rule after the edits were applied writes nothing and keeps them, so that
// the user can put the document right and save again.
TEST_F(DocumentEditsTest, ARefusedSaveKeepsTheEditsForTheNextTry)
{
    const QString empty = fileState();
    startDocument(1, Customer);
    addLine(4, 25);
    setAmounts({{"Bl_total", 100}, {"Bl_ntotal", 100}, {"Bl_pay", 100}});
    setAmounts({{"Bl_vatam", 16}});   // no VAT account: the entry cannot be built
    setFixed(7, 0);
    EXPECT_THROW(save(), Platform::RuleError);
    EXPECT_EQ(fileState(), empty);
    EXPECT_TRUE(HasDocumentEdits());
    EXPECT_EQ(shownLines(), QStringList{s("10:4")});
    setFixed(7, Vat);
    setAmounts({{"Bl_pay", 116}});
    save();
    EXPECT_EQ(count("Fbills"), 1);
    EXPECT_EQ(count("Fborder"), 1);
    expectBooksAgree();
}
