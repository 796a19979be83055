/*
 * Checks how the lines of stored dispatches reach a new bill. addDispatch() writes type 20
 * documents by SQL and startBill() opens an unsaved type 1 bill; open() then offers source lines,
 * toggling or selectAll() chooses among them, and apply() copies the choice into dm->fborder and
 * notes the source lines in a SourcePicks. SaveBillWithSources() turns those picks into marks on
 * the stored rows. The typed bill lives in the shared dm, which is why tests that do not save it
 * end with DropDocumentEdits().
 */
#include "documents/billdeliveries.h"
#include "documents/billsave.h"
#include "tests/core/postingfixture.h"

#include "core/documentedits.h"

#include <vector>

// The source-document picker: what it offers, its selection, the lines it copies into a new
// bill, and the marks the bill's save writes.
class BillDeliveriesTest : public PostingTest
{
protected:
    struct SourceLine
    {
        double item;
        double quantity;
        double price;
    };

    void SetUp() override
    {
        PostingTest::SetUp();
        setFixed(1, Cash);
        dm->BrowseMode = false;
        dm->PrevDocType = 20;
    }

    // A saved sales dispatch to `account` with `lines`; returns its serial.
    qint64 addDispatch(double number, const QDateTime &date, const std::vector<SourceLine> &lines,
                       double account = Customer, bool cancelled = false)
    {
        // Type 20 is the source type the tests pass to open(). `cancelled` lands in Deleted, and
        // Or_bill is not written for the lines below, which leaves them open until a test or a
        // save marks them.
        db().execute(s("INSERT INTO Fbills (Bl_type, Bl_num, Bl_date, Bl_acno, Bl_cur, "
                       "Bl_CurPrice, Deleted, Locked) VALUES (20, :n, :d, :a, 1, 1, :x, 0)"),
                     {{s("n"), number}, {s("d"), date}, {s("a"), account}, {s("x"), cancelled}});
        const qint64 serial = value("SELECT max(Bl_SerNo) FROM Fbills").toLongLong();
        for (const SourceLine &line : lines)
            db().execute(s("INSERT INTO Fborder (Or_BlSerNo, Or_InvNum, Or_desc, Or_qnt, Or_prc, "
                           "Or_prc2, Or_total, Or_total2, Or_InvNo, Or_Flag) "
                           "VALUES (:b, :i, 'صنف', :q, :p, :p, :t, :t, 1, 0)"),
                         {{s("b"), serial}, {s("i"), line.item}, {s("q"), line.quantity},
                          {s("p"), line.price}, {s("t"), line.quantity * line.price}});
        return serial;
    }

    // Serial order is insertion order here, so first() and last() are the first and last entries
    // of the vector given to addDispatch().
    QList<qint64> linesOf(qint64 document)
    {
        QList<qint64> lines;
        Platform::Statement statement(db(), s("SELECT Or_SerNo FROM Fborder WHERE Or_BlSerNo = :b "
                                              "ORDER BY Or_SerNo"));
        statement.bind({{s("b"), document}});
        while (statement.next())
            lines.append(statement.value(0).toLongLong());
        return lines;
    }

    // A new sales bill to the customer, dated 1 March 2026, being typed.
    void startBill()
    {
        startDocument(1, Customer);
        Documents::LoadBillAccounts();
    }

    // The bill's lines as item, quantity and price, in their order.
    std::vector<SourceLine> billLines()
    {
        std::vector<SourceLine> lines;
        Platform::Dataset &rows = dm->fborder;
        for (rows.first(); !rows.eof(); rows.next())
            lines.push_back({rows.field(s("Or_InvNum")).asFloat(),
                             rows.field(s("Or_qnt")).asFloat(), rows.field(s("Or_prc")).asFloat()});
        return lines;
    }

    QList<qint64> offeredLines(Documents::BillDeliveries &picker)
    {
        QList<qint64> lines;
        Platform::Dataset &rows = picker.lines();
        for (rows.first(); !rows.eof(); rows.next())
            lines.append(rows.field(s("Or_SerNo")).asLongLong());
        return lines;
    }

    const QDateTime march{QDate(2026, 3, 1), QTime(0, 0)};
};

// Lines merge when both item and price agree: 2 and 3 of item 10 at 5 become one line of 5, while
// the 1 at price 6 stays apart. With merging off the three source lines give three bill lines.
TEST_F(BillDeliveriesTest, MergesEqualItemAndPriceFromTwoDispatches)
{
    for (bool merge : {true, false}) {
        SCOPED_TRACE(merge);
        dm->MergeDispatchQty = merge;
        addDispatch(1, march, {{10, 2, 5}});
        addDispatch(2, march, {{10, 3, 5}, {10, 1, 6}});
        startBill();
        Documents::BillDeliveries picker(*dm);
        Documents::SourcePicks picks;
        ASSERT_TRUE(picker.open(20, Customer, march.date(), picks));
        picker.selectAll();
        EXPECT_EQ(picker.apply(picks, false), 3);
        const std::vector<SourceLine> lines = billLines();
        if (merge) {
            ASSERT_EQ(lines.size(), 2u);
            EXPECT_DOUBLE_EQ(lines[0].quantity, 5);
            EXPECT_DOUBLE_EQ(lines[0].price, 5);
            EXPECT_DOUBLE_EQ(lines[1].quantity, 1);
            EXPECT_DOUBLE_EQ(lines[1].price, 6);
        } else {
            EXPECT_EQ(lines.size(), 3u);
        }
        // The picks keep all three source lines even after a merge, since the save has to mark the
        // sources and not the bill's two lines.
        EXPECT_EQ(picks.lines.size(), 3);
        // The second pass needs an empty start: dispatches left over from the first would be
        // offered again, giving 6 lines instead of 3.
        Core::DropDocumentEdits();
        db().execute(s("DELETE FROM Fborder"));
        db().execute(s("DELETE FROM Fbills"));
    }
}

// Only saved, not cancelled dispatches of the account dated up to the bill's day are offered.
TEST_F(BillDeliveriesTest, OffersOpenDispatchesUpToTheBillsDay)
{
    // Later in the day than the bill's own midnight, yet offered: the picker compares by day, not
    // by time.
    const qint64 sameDay = addDispatch(1, QDateTime(march.date(), QTime(17, 45)), {{10, 1, 5}});
    // Dispatches 2 to 4 each break one condition alone: the next day, another account, cancelled.
    addDispatch(2, march.addDays(1), {{10, 1, 5}});
    addDispatch(3, march, {{10, 1, 5}}, Supplier);
    addDispatch(4, march, {{10, 1, 5}}, Customer, true);
    // A dispatch with one of its two lines taken: a bill's serial in Or_bill closes that line,
    // while the one for item 20 remains on offer.
    const qint64 consumed = addDispatch(5, march, {{10, 1, 5}, {20, 1, 7}});
    db().execute(s("UPDATE Fborder SET Or_bill = 999 WHERE Or_SerNo = :l"),
                 {{s("l"), linesOf(consumed).first()}});
    startBill();
    Documents::BillDeliveries picker(*dm);
    ASSERT_TRUE(picker.open(20, Customer, march.date(), {}));
    EXPECT_EQ(offeredLines(picker), linesOf(sameDay) + linesOf(consumed).mid(1));
    EXPECT_EQ(picker.documents().recordCount(), 2);
    // With the bill dated 28 February nothing qualifies, and open() reports the empty offer by
    // returning false.
    EXPECT_FALSE(picker.open(20, Customer, march.date().addDays(-1), {}));
    Core::DropDocumentEdits();
}

// Two dispatches numbered 7: choosing one chooses its own lines only.
TEST_F(BillDeliveriesTest, ChoosingADocumentChoosesItsOwnLines)
{
    const qint64 first = addDispatch(7, march, {{10, 1, 5}, {20, 2, 3}});
    const qint64 second = addDispatch(7, march, {{10, 4, 5}});
    startBill();
    Documents::BillDeliveries picker(*dm);
    ASSERT_TRUE(picker.open(20, Customer, march.date(), {}));
    picker.toggleDocument(first);
    for (qint64 line : linesOf(first))
        EXPECT_TRUE(picker.isLineSelected(line));
    EXPECT_FALSE(picker.isLineSelected(linesOf(second).first()));
    // A second toggle of the same document clears its lines again, so just the line of the second
    // dispatch is left for apply() to count.
    picker.toggleDocument(first);
    for (qint64 line : linesOf(first))
        EXPECT_FALSE(picker.isLineSelected(line));
    picker.toggleDocument(second);
    Documents::SourcePicks picks;
    EXPECT_EQ(picker.apply(picks, false), 1);
    // Bl_order receives the serial of the source; the number 7 would fit both dispatches.
    EXPECT_EQ(dm->fbills.field(s("Bl_order")).asLongLong(), second);
    Core::DropDocumentEdits();
}

// Each document's line starts with the whole earlier note, set directly before the dispatch text
// with its number and its date as day/month/year. Two dispatches therefore repeat the fixed note
// twice, with a line break between them.
TEST_F(BillDeliveriesTest, WritesOneNoteLinePerDocumentAfterTheNotesAsTheyStood)
{
    addDispatch(1, march, {{10, 1, 5}});
    addDispatch(2, march, {{10, 1, 5}});
    startBill();
    setColumn("Bl_note", s("ملاحظة ثابتة"));
    dm->fbills.post();
    Documents::BillDeliveries picker(*dm);
    Documents::SourcePicks picks;
    ASSERT_TRUE(picker.open(20, Customer, march.date(), picks));
    picker.selectAll();
    picker.apply(picks, true);
    EXPECT_EQ(dm->fbills.field(s("Bl_note")).asString(),
              s("ملاحظة ثابتةإرسالية 1 01/03/2026\nملاحظة ثابتةإرسالية 2 01/03/2026"));
    Core::DropDocumentEdits();
}

// The marks are the save's: an abandoned bill leaves its sources open; a saved one consumes
// exactly the lines it took; lines another user consumed meanwhile refuse the save.
TEST_F(BillDeliveriesTest, TheSaveMarksTheSourcesOrRefuses)
{
    const qint64 dispatch = addDispatch(1, march, {{10, 2, 5}, {20, 1, 7}});
    const QList<qint64> lines = linesOf(dispatch);
    Documents::BillDeliveries picker(*dm);
    Documents::SourcePicks picks;

    startBill();
    ASSERT_TRUE(picker.open(20, Customer, march.date(), picks));
    picker.toggleLine(lines.first());
    picker.apply(picks, false);
    // The line taken is no longer offered to this bill.
    ASSERT_TRUE(picker.open(20, Customer, march.date(), picks));
    // Nothing is marked in the stored rows yet, so the line is left out because the picks passed
    // to open() name it.
    EXPECT_EQ(offeredLines(picker), lines.mid(1));
    Core::DropDocumentEdits();
    EXPECT_EQ(value("SELECT count(*) FROM Fborder WHERE ifnull(Or_bill, 0) <> 0").toInt(), 0);

    // A new bill: the picks of the abandoned one are nothing to it.
    startBill();
    // The picks object still comes from the abandoned bill; linesOfCurrent() goes by the bill now
    // in dm, so both source lines are on offer again.
    EXPECT_TRUE(picks.linesOfCurrent(*dm).isEmpty());
    ASSERT_TRUE(picker.open(20, Customer, march.date(), picks));
    EXPECT_EQ(offeredLines(picker), lines);
    picker.toggleLine(lines.first());
    picker.apply(picks, false);
    // Plays the other user: the line gets a foreign bill number after apply() took it and before
    // the save looks at it.
    db().execute(s("UPDATE Fborder SET Or_bill = 999 WHERE Or_SerNo = :l"),
                 {{s("l"), lines.first()}});
    const int bills = value("SELECT count(*) FROM Fbills WHERE Bl_type = 1").toInt();
    Core::TAcntKaed kaed;
    EXPECT_THROW(Documents::SaveBillWithSources(kaed, 0, picks), Platform::RuleError);
    EXPECT_EQ(value("SELECT count(*) FROM Fbills WHERE Bl_type = 1").toInt(), bills);
    // The typed bill survives the refusal, so it can be saved below without being typed again once
    // the line is free.
    EXPECT_TRUE(Core::HasDocumentEdits());

    db().execute(s("UPDATE Fborder SET Or_bill = NULL"));
    Documents::SaveBillWithSources(kaed, 0, picks);
    const qint64 bill = current();
    EXPECT_EQ(value("SELECT Or_bill FROM Fborder WHERE Or_SerNo = :l", {{s("l"), lines.first()}})
                  .toLongLong(), bill);
    EXPECT_EQ(value("SELECT ifnull(Or_bill, 0) FROM Fborder WHERE Or_SerNo = :l",
                    {{s("l"), lines.last()}}).toLongLong(), 0);
    // The dispatch itself is marked with the bill although one of its lines is still open, and
    // that mark does not keep the open line from being offered below.
    EXPECT_EQ(value("SELECT BL_bill FROM Fbills WHERE Bl_SerNo = :d", {{s("d"), dispatch}})
                  .toLongLong(), bill);
    EXPECT_TRUE(picks.lines.isEmpty());
    ASSERT_TRUE(picker.open(20, Customer, march.date(), picks));
    EXPECT_EQ(offeredLines(picker), lines.mid(1));
    expectBooksAgree();
}
