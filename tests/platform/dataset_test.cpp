/*
 * Checks the dataset, a cursor over a table or a query with editing, events, filters, sorting,
 * master and detail links and computed fields, along with the item model that shows it in views.
 * Most tests follow one path: open, move or locate, edit through fields, then post or cancel, and
 * afterwards read the file through the connection to see what really got there. The fixture fills
 * three small tables before each test and many expected serials and positions come from those
 * rows. Several tests walk a list of cases over one dataset, so each case depends on the clean-up
 * or the state left by the one before.
 */
#include "platform/dataset.h"
#include "platform/datasetmodel.h"
#include "platform/errors.h"
#include "tests/support/testdatabase.h"

using namespace Platform;

namespace {

// Decodes the literal as UTF-8, which the Arabic texts in these tests need.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

// Holds a master and its detail over the base class's connection. The datasets are built as
// members, before SetUp runs, so the connection object has to exist once the base class is
// constructed.
class DatasetTest : public TestSupport::DatabaseTest
{
protected:
    void SetUp() override
    {
        // Bills get serials 1 to 4 in the order written: Ali, sara, Omar, محمد. Ordered by
        // BType;Num they stand as serials 1, 2, 4, 3, because Omar's is the one bill of type 2.
        // Bill 1 has two lines, bill 2 has one, and bills 3 and 4 have none. Adding or reordering
        // rows shifts the expectations of most tests below.
        exec(s("CREATE TABLE Bills (SerNo INTEGER PRIMARY KEY AUTOINCREMENT, BType INTEGER, "
               "Num REAL, Name TEXT(10) COLLATE NOCASE, Deleted BOOLEAN NOT NULL DEFAULT 0, "
               "BDate DATETIME, Note TEXT DEFAULT 'none');"
               "CREATE TABLE Lines (LSerNo INTEGER PRIMARY KEY AUTOINCREMENT, BlSerNo INTEGER, "
               "Item REAL, Qnt REAL);"
               "CREATE TABLE Items (Num REAL PRIMARY KEY, ItemName TEXT(50));"
               "INSERT INTO Bills (BType, Num, Name, BDate) VALUES "
               "(1, 10, 'Ali', '2026-01-05'), (1, 11, 'sara', '2026-01-06'), "
               "(2, 10, 'Omar', '2026-01-07'), (1, 12, 'محمد', '2026-01-08');"
               "INSERT INTO Lines (BlSerNo, Item, Qnt) VALUES (1, 100, 2), (1, 101, 3), (2, 100, 7);"
               "INSERT INTO Items VALUES (100, 'سكر'), (101, 'أرز');"));
        bills.setTableName(s("Bills"));
        bills.setIndexFieldNames(s("BType;Num"));
        lines.setTableName(s("Lines"));
        // A line belongs to the bill whose SerNo equals its BlSerNo; the test of master and detail
        // shows how the link drives both reading and new rows.
        lines.setMaster(&bills, s("SerNo"), s("BlSerNo"));
    }

    // Walks the whole dataset and leaves it at its end, so a caller that needs a certain current
    // row has to move there afterwards.
    QStringList names()
    {
        QStringList result;
        for (bills.first(); !bills.eof(); bills.next())
            result.append(bills.field(s("name")).asString());
        return result;
    }

    // Declared before lines, which refers to it as master, so lines is destroyed first.
    Dataset bills{m_connection.get()};
    Dataset lines{m_connection.get()};
};

TEST_F(DatasetTest, OpensInOrderAndWalksWithBofAndEof)
{
    bills.open();
    EXPECT_EQ(bills.state(), DatasetState::Browse);
    EXPECT_EQ(bills.recordCount(), 4);
    EXPECT_EQ(names(), (QStringList{s("Ali"), s("sara"), s("محمد"), s("Omar")}));
    EXPECT_TRUE(bills.eof());
    bills.last();
    EXPECT_EQ(bills.recNo(), 4);
    // Three moves lead from row 4 to row 1, yet bof is still false there. It turns true at the
    // fourth call, which finds no earlier row and stays on row 1.
    bills.prior();
    bills.prior();
    bills.prior();
    EXPECT_FALSE(bills.bof());
    bills.prior();
    EXPECT_TRUE(bills.bof());
    EXPECT_EQ(bills.recNo(), 1);
    // Fields by name without regard to case; nulls read as 0, "" and false.
    EXPECT_EQ(bills.field(s("NUM")).asInt(), 10);
    bills.append();
    EXPECT_EQ(bills.field(s("Num")).asFloat(), 0.0);
    EXPECT_EQ(bills.field(s("Name")).asString(), QString());
    EXPECT_FALSE(bills.field(s("Deleted")).asBool());
    EXPECT_EQ(bills.field(s("Note")).asString(), s("none"));   // the column's default
    bills.cancel();
}

TEST_F(DatasetTest, PostCancelAndAbortFromEachEditingState)
{
    // One editing session: how it starts, how it ends, and the state, row count and current name
    // the dataset must show afterwards.
    struct Case
    {
        const char *name;
        bool insert;
        enum { Post, Cancel, Abort } action;
        DatasetState stateAfter;
        int rowsAfter;
        const char *nameAfter;
    };
    // Cancel returns to the row as it was, but an abort keeps the session open with its typed
    // value. That is why an aborted insert still counts 5 rows: the new row has been neither
    // written nor dropped.
    const Case cases[] = {
        {"edit+post", false, Case::Post, DatasetState::Browse, 4, "Changed"},
        {"edit+cancel", false, Case::Cancel, DatasetState::Browse, 4, "Ali"},
        {"edit+abort", false, Case::Abort, DatasetState::Edit, 4, "Changed"},
        {"insert+post", true, Case::Post, DatasetState::Browse, 5, "Changed"},
        {"insert+cancel", true, Case::Cancel, DatasetState::Browse, 4, "Ali"},
        {"insert+abort", true, Case::Abort, DatasetState::Insert, 5, "Changed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Brings the file back to its starting rows: the insert cases mark their row with Num 99,
        // and the edit cases change the name of serial 1.
        bills.close();
        m_connection->execute(s("DELETE FROM Bills WHERE Num = 99"));
        m_connection->execute(s("UPDATE Bills SET Name = 'Ali' WHERE SerNo = 1"));
        bills.open();
        // A new list for each case; the handlers refer to it and are therefore assigned again on
        // every pass.
        QStringList events;
        bills.beforePost = [&](Dataset &) {
            events << s("beforePost");
            if (c.action == Case::Abort)
                throw Abort();
        };
        bills.afterPost = [&](Dataset &) { events << s("afterPost"); };
        bills.afterCancel = [&](Dataset &) { events << s("afterCancel"); };
        if (c.insert) {
            bills.append();
            bills.field(s("Num")).setValue(99);
        } else {
            bills.edit();
        }
        EXPECT_EQ(bills.state(), c.insert ? DatasetState::Insert : DatasetState::Edit);
        bills.field(s("Name")).setValue(s("Changed"));
        EXPECT_TRUE(bills.isModified());
        switch (c.action) {
        case Case::Post: bills.post(); break;
        case Case::Cancel: bills.cancel(); break;
        // Abort is not swallowed by post; it reaches the caller, who can tell from it that nothing
        // was saved.
        case Case::Abort: EXPECT_THROW(bills.post(), Abort); break;
        }
        EXPECT_EQ(bills.state(), c.stateAfter);
        EXPECT_EQ(bills.recordCount(), c.rowsAfter);
        EXPECT_EQ(bills.field(s("Name")).asString(), s(c.nameAfter));
        // An aborted post has run beforePost and stopped, so afterPost must be missing. This is
        // checked before the cancel below, which would add afterCancel to the list.
        if (c.action == Case::Cancel)
            EXPECT_EQ(events, QStringList{s("afterCancel")});
        else if (c.action == Case::Post)
            EXPECT_EQ(events, (QStringList{s("beforePost"), s("afterPost")}));
        else
            EXPECT_EQ(events, QStringList{s("beforePost")});
        // The aborted session is still open and is ended here, before the next pass closes the
        // dataset.
        if (c.action == Case::Abort)
            bills.cancel();
        bills.beforePost = nullptr;
        // What reached the file is what was posted.
        const int stored = m_connection->scalar(s("SELECT count(*) FROM Bills WHERE Name = 'Changed'")).toInt();
        EXPECT_EQ(stored, c.action == Case::Post ? 1 : 0);
    }
}

TEST_F(DatasetTest, NewRecordEventSetsDefaultsAndThePostedRowGetsItsSerial)
{
    // Runs while append sets up the row, so the values given here are in place when append
    // returns, and they do not mark the row as modified.
    bills.onNewRecord = [](Dataset &d) {
        d.field(s("BType")).setValue(1);
        d.field(s("BDate")).setValue(QDate(2026, 2, 1));
    };
    bills.open();
    bills.append();
    EXPECT_FALSE(bills.isModified());   // defaults alone do not make a change
    EXPECT_EQ(bills.field(s("BType")).asInt(), 1);
    // The serial is assigned by the database on writing, so the field stays null up to the post,
    // after which the dataset has to show the new value.
    EXPECT_TRUE(bills.field(s("SerNo")).isNull());
    bills.field(s("Num")).setValue(13);
    bills.post();
    EXPECT_EQ(bills.field(s("SerNo")).asInt(), 5);
    // The date goes into the file as ISO text, while Deleted, which nobody set, ends up with the
    // column's default of 0.
    EXPECT_EQ(m_connection->scalar(s("SELECT BDate FROM Bills WHERE SerNo = 5")).toString(), s("2026-02-01"));
    EXPECT_EQ(m_connection->scalar(s("SELECT Deleted FROM Bills WHERE SerNo = 5")).toInt(), 0);

    // Serials are never reused after a delete.
    bills.deleteRecord();
    // The highest serial, 5, has just been deleted. A plain INTEGER PRIMARY KEY would hand out 5
    // again; AUTOINCREMENT remembers it and gives 6.
    bills.append();
    bills.field(s("Num")).setValue(14);
    bills.post();
    EXPECT_EQ(bills.field(s("SerNo")).asInt(), 6);
}

TEST_F(DatasetTest, AfterScrollFiresOnEveryMoveButNotOnPost)
{
    int scrolls = 0;
    bills.afterScroll = [&](Dataset &) { ++scrolls; };
    // The steps run in order on one dataset, each from where the last one stopped. The step at the
    // last row has to move there first, which itself scrolls, so it sets the counter back to 0
    // before the next() it is about.
    const struct { const char *what; std::function<void()> action; int expected; } steps[] = {
        {"open", [&] { bills.open(); }, 1},
        {"next", [&] { bills.next(); }, 1},
        {"next at last row", [&] { bills.last(); scrolls = 0; bills.next(); }, 0},
        {"locate", [&] { bills.locate(s("Num"), 11); }, 1},
        {"failed locate", [&] { bills.locate(s("Num"), 999); }, 0},
        {"edit+post", [&] { bills.edit(); bills.field(s("Note")).setValue(s("x")); bills.post(); }, 0},
        {"append", [&] { bills.append(); }, 1},
        {"cancel of an insert", [&] { bills.cancel(); }, 1},
        {"delete", [&] { bills.deleteRecord(); }, 1},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        // Clears what the previous step counted, so each expected figure belongs to one step.
        scrolls = 0;
        step.action();
        EXPECT_EQ(scrolls, step.expected);
    }
}

TEST_F(DatasetTest, MovingPostsPendingChangesFirst)
{
    bills.open();
    bills.edit();
    bills.field(s("Name")).setValue(s("Moved"));
    // No post is called by the test; moving away from a modified row has to write it first, which
    // the query on the file then confirms.
    bills.next();
    EXPECT_EQ(bills.state(), DatasetState::Browse);
    EXPECT_EQ(m_connection->scalar(s("SELECT Name FROM Bills WHERE SerNo = 1")).toString(), s("Moved"));
}

TEST_F(DatasetTest, LocateOnSeveralFieldsWithOptions)
{
    bills.open();
    // Values pair with the field names by position, so Num;BType with 10, 2 finds the same bill as
    // BType;Num with 2, 10. The partial search for om finds Omar even without the option for case,
    // as the column's own collation ignores it.
    const struct {
        const char *fields;
        QVariantList values;
        LocateOptions options;
        int expectedSerNo;   // 0: not found, and the dataset stays where it was
    } cases[] = {
        {"BType;Num", {2, 10}, {}, 3},
        {"BType;Num", {1, 10}, {}, 1},
        {"Num;BType", {10, 2}, {}, 3},
        {"BType;Num", {3, 10}, {}, 0},
        {"Name", {s("SARA")}, {}, 2},          // the column compares without regard to case
        {"Name", {s("om")}, LocateOption::PartialKey, 3},
        {"Name", {s("OM")}, LocateOption::PartialKey | LocateOption::CaseInsensitive, 3},
        {"Name", {s("مح")}, LocateOption::PartialKey, 4},
        {"Name", {s("%")}, LocateOption::PartialKey, 0},   // wildcards are plain text
        {"BDate", {QDate(2026, 1, 6)}, {}, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fields);
        // Starts every case on the last row, serial 3, since type 2 sorts last. A failed locate
        // has to leave the dataset there, which is why 3 is the expected serial for it.
        bills.last();
        const bool found = bills.locate(s(c.fields), c.values, c.options);
        EXPECT_EQ(found, c.expectedSerNo != 0);
        EXPECT_EQ(bills.field(s("SerNo")).asInt(), c.expectedSerNo ? c.expectedSerNo : 3);
    }
    // Lookup reads without moving.
    bills.first();
    // Reads a field of bill 3 while the dataset stands on row 1, and the record number afterwards
    // shows that it did not move.
    EXPECT_EQ(bills.lookup(s("BType;Num"), {2, 10}, s("Name")).toString(), s("Omar"));
    EXPECT_EQ(bills.recNo(), 1);
}

TEST_F(DatasetTest, FilterAndSortUseFieldNamesAndBoundValues)
{
    bills.open();
    // The filter names :t, so its value is set first. Three bills have type 1, and the count right
    // after setFilter shows the filter working without a reopen.
    bills.params()[s("t")] = 1;
    bills.setFilter(s("BType = :t AND Deleted = 0"));
    EXPECT_EQ(bills.recordCount(), 3);
    bills.setIndexFieldNames(s("Num DESC"));
    bills.first();
    EXPECT_EQ(bills.field(s("Num")).asInt(), 12);
    // Index text is made of field names and a direction and cannot be bound, so anything else in
    // it is refused. The order in force before the call has to survive the refusal.
    EXPECT_THROW(bills.setIndexFieldNames(s("Num; DROP TABLE Bills")), DatabaseError);
    EXPECT_EQ(bills.indexFieldNames(), s("Num DESC"));
    bills.setFilter(QString());
    EXPECT_EQ(bills.recordCount(), 4);
}

TEST_F(DatasetTest, RequeryAndBookmarksReturnToTheSameRow)
{
    bills.open();
    // Bill 12 of type 1 stands third. The row inserted behind the dataset's back has Num 5 and
    // sorts first, which pushes this one to fourth, so a return by position would land on the
    // wrong bill.
    bills.locate(s("Num;BType"), {12, 1});
    const Bookmark mark = bills.bookmark();
    m_connection->execute(s("INSERT INTO Bills (BType, Num, Name) VALUES (1, 5, 'first')"));
    bills.requery();
    EXPECT_EQ(bills.field(s("Num")).asInt(), 12);
    EXPECT_EQ(bills.recordCount(), 5);
    bills.first();
    EXPECT_EQ(bills.field(s("Name")).asString(), s("first"));
    // The bookmark was taken before the requery and still has to lead to its row, although that
    // row now stands elsewhere.
    EXPECT_TRUE(bills.gotoBookmark(mark));
    EXPECT_EQ(bills.field(s("Num")).asInt(), 12);
}

// Rows written at the end of a table read in its key order come in at the end, under the
// dataset's filter, without moving its current row, and a view is told once; an empty dataset
// gets its first row current; a dataset in another order reads its rows again instead.
TEST_F(DatasetTest, AppendedRowsComeInAtTheEnd)
{
    // A dataset of its own in serial order, since new serials then belong at the end; the
    // fixture's bills are ordered otherwise and serve as the contrast at the end of the test.
    Dataset byKey{m_connection.get()};
    byKey.setTableName(s("Bills"));
    byKey.setIndexFieldNames(s("SerNo"));
    byKey.setFilter(s("BType = 1"));
    byKey.open();
    DatasetModel model(&byKey);
    QList<std::pair<int, int>> inserted;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                     [&inserted](const QModelIndex &, int first, int last) {
                         inserted.append({first, last});
                     });
    // Under the filter the rows are serials 1, 2 and 4, so row 2 is sara. It has to stay current
    // while rows come in behind it.
    byKey.setRecNo(2);
    // Two of the three rows are of type 1 and pass the filter, so the count goes from 3 to 5. The
    // model counts from 0 and reports both in a single signal as rows 3 to 4.
    exec(s("INSERT INTO Bills (BType, Num, Name) VALUES (1, 20, 'x'), (2, 21, 'y'), "
           "(1, 22, 'z')"));
    byKey.readAppendedRows();
    EXPECT_EQ(byKey.recordCount(), 5);
    EXPECT_EQ(byKey.recNo(), 2);
    EXPECT_EQ(byKey.field(s("Name")).asString(), s("sara"));
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(inserted, (QList<std::pair<int, int>>{{3, 4}}));
    // No columns were chosen for this model, so its columns are the dataset's fields and a field's
    // index serves as the column.
    EXPECT_EQ(model.data(model.index(4, byKey.field(s("Name")).index())).toString(), s("z"));
    // Nothing was written since the last call, so this one must add no row and send no second
    // signal.
    byKey.readAppendedRows();
    EXPECT_EQ(inserted.size(), 1);
    byKey.last();
    EXPECT_EQ(byKey.field(s("Name")).asString(), s("z"));

    // No bill has type 9, which sets up the empty dataset: it has no current row to keep, so the
    // first row to arrive becomes current and eof has to clear.
    byKey.setFilter(s("BType = 9"));
    EXPECT_TRUE(byKey.isEmpty());
    exec(s("INSERT INTO Bills (BType, Num, Name) VALUES (9, 1, 'only')"));
    byKey.readAppendedRows();
    EXPECT_EQ(byKey.recNo(), 1);
    EXPECT_FALSE(byKey.eof());
    EXPECT_EQ(byKey.field(s("Name")).asString(), s("only"));

    // Here the new bill, type 1 with Num 5, belongs before Ali. Adding it at the end would break
    // the order, so finding it first shows that the rows were read anew.
    bills.open();
    exec(s("INSERT INTO Bills (BType, Num, Name) VALUES (1, 5, 'first')"));
    bills.readAppendedRows();
    bills.first();
    EXPECT_EQ(bills.field(s("Name")).asString(), s("first"));
}

TEST_F(DatasetTest, DetailFollowsItsMaster)
{
    // Opening puts the master on bill 1, and the detail then reads that bill's two lines.
    bills.open();
    lines.open();
    EXPECT_EQ(lines.recordCount(), 2);   // bill 1
    bills.locate(s("SerNo"), 2);
    EXPECT_EQ(lines.recordCount(), 1);
    EXPECT_EQ(lines.field(s("Qnt")).asInt(), 7);
    bills.locate(s("SerNo"), 3);
    EXPECT_TRUE(lines.isEmpty());
    // A new line takes its master's serial.
    lines.append();
    EXPECT_EQ(lines.field(s("BlSerNo")).asInt(), 3);
    lines.field(s("Qnt")).setValue(1);
    // This is the fourth line in the table, which the count after unlinking at the end relies on.
    lines.post();
    // A new master has no serial yet, so its detail is empty until it is posted.
    bills.append();
    EXPECT_TRUE(lines.isEmpty());
    bills.field(s("Num")).setValue(50);
    bills.post();
    // Once the new bill is posted it has a serial, and a new line takes it. The line is then
    // cancelled, so it does not add to the final count of 4.
    lines.append();
    EXPECT_EQ(lines.field(s("BlSerNo")).asInt(), bills.field(s("SerNo")).asInt());
    lines.cancel();
    // Unlinking shows every line.
    lines.setMaster(nullptr, QString(), QString());
    EXPECT_EQ(lines.recordCount(), 4);
}

TEST_F(DatasetTest, TextWiderThanTheColumnIsRefusedNamingTheField)
{
    bills.open();
    bills.edit();
    try {
        // Eleven characters for a column declared TEXT(10). SQLite itself would store them, so the
        // field has to check the width, and it does so when the value is set rather than at the
        // post.
        bills.field(s("Name")).setValue(s("01234567890"));
        FAIL() << "an over-long text was accepted";
    } catch (const RuleError &error) {
        EXPECT_TRUE(error.userMessage().contains(s("Name")));
    }
    // A refused value leaves the field as it was and the edit open, so a text of exactly ten
    // characters can be set and posted next.
    EXPECT_EQ(bills.field(s("Name")).asString(), s("Ali"));
    bills.field(s("Name")).setValue(s("0123456789"));
    bills.post();
    // Writing outside edit or insert state is an error, not a silent change.
    EXPECT_THROW(bills.field(s("Name")).setValue(s("x")), DatabaseError);
}

TEST_F(DatasetTest, FieldEventsValidateAndFollowChanges)
{
    bills.open();
    QStringList seen;
    // The handler reads the candidate value from the field itself, so the value is already in
    // place when it runs; throwing has to put the old one back, here 10.
    bills.field(s("Num")).onValidate = [&](Field &f) {
        if (f.asFloat() < 0)
            throw RuleError(s("سالب"));
    };
    // Runs after a value has been accepted and may set other fields of the same row. The refused
    // -1 does not reach it, so the list holds the 20 alone.
    bills.field(s("Num")).onChange = [&](Field &f) {
        seen << f.asString();
        f.dataset().field(s("Note")).setValue(s("num changed"));
    };
    bills.edit();
    EXPECT_THROW(bills.field(s("Num")).setValue(-1), RuleError);
    EXPECT_EQ(bills.field(s("Num")).asInt(), 10);
    bills.field(s("Num")).setValue(20);
    EXPECT_EQ(seen, QStringList{s("20")});
    EXPECT_EQ(bills.field(s("Note")).asString(), s("num changed"));
    bills.post();
}

TEST_F(DatasetTest, LookupAndCalculatedFields)
{
    Dataset items(m_connection.get());
    items.setTableName(s("Items"));
    items.open();
    // For each line the value of Item is looked for in the Num of items, and the ItemName found
    // there is shown. The table Lines itself has no such column.
    lines.addLookupField(s("ItemName"), s("Item"), &items, s("Num"), s("ItemName"));
    lines.addCalculatedField(s("Double"), FieldType::Float);
    lines.onCalcFields = [](Dataset &d) {
        d.field(s("Double")).setValue(d.field(s("Qnt")).asFloat() * 2);
    };
    bills.open();
    lines.open();
    EXPECT_EQ(lines.field(s("ItemName")).asString(), s("سكر"));
    EXPECT_EQ(lines.field(s("Double")).asFloat(), 4.0);
    // The second line is read by its row number while the first stays current, so computed values
    // have to work for rows other than the current one.
    EXPECT_EQ(lines.valueAt(1, lines.field(s("ItemName")).index()).toString(), s("أرز"));
    lines.edit();
    // The item and quantity are changed without a post, and both computed fields have to follow at
    // once: 101 gives أرز and a quantity of 5 gives 10.
    lines.field(s("Item")).setValue(101);
    lines.field(s("Qnt")).setValue(5);
    EXPECT_EQ(lines.field(s("ItemName")).asString(), s("أرز"));
    EXPECT_EQ(lines.field(s("Double")).asFloat(), 10.0);
    // The same assignment that works inside onCalcFields is refused outside it, even though the
    // row is being edited.
    EXPECT_THROW(lines.field(s("Double")).setValue(1), DatabaseError);
    lines.cancel();
}

TEST_F(DatasetTest, QueriesAreReadWholeSortedInMemoryAndReadOnly)
{
    Dataset query(m_connection.get());
    // From 6 January on there are three bills: two of type 1, with numbers 11 and 12 adding up to
    // 23, and one of type 2. Dates are stored as ISO text, so comparing them as text gives the
    // order of the days.
    query.setSql(s("SELECT BType, count(*) AS N, sum(Num) AS Total FROM Bills "
                   "WHERE BDate >= :from GROUP BY BType"));
    query.setParam(s("from"), QDate(2026, 1, 6));
    // N is a result column and not a column of Bills. Sorting by it puts type 1, with two bills,
    // ahead of type 2 with one.
    query.setIndexFieldNames(s("N DESC"));
    query.open();
    ASSERT_EQ(query.recordCount(), 2);
    EXPECT_EQ(query.field(s("btype")).asInt(), 1);
    EXPECT_EQ(query.field(s("Total")).asInt(), 23);
    EXPECT_TRUE(query.locate(s("BType"), 2));
    EXPECT_EQ(query.field(s("N")).asInt(), 1);
    EXPECT_THROW(query.edit(), DatabaseError);
}

TEST_F(DatasetTest, ModelFollowsTheDataset)
{
    bills.open();
    bills.field(s("Num")).setDisplayFormat(s("#,##0.00"));
    // The tilde in a label marks a line break, which the header shows as a newline.
    bills.field(s("Name")).setDisplayLabel(s("اسم~الحساب"));
    DatasetModel model(&bills);
    // From here the model's columns follow this list and not the field order, so column 1 is Name
    // and column 2 is Deleted in the checks below.
    model.setColumns({s("Num"), s("Name"), s("Deleted")});
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), s("10.00"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), s("اسم\nالحساب"));
    EXPECT_EQ(model.data(model.index(3, 2), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    bills.append();
    EXPECT_EQ(model.rowCount(), 5);
    bills.cancel();
    EXPECT_EQ(model.rowCount(), 4);
    // Writing through the model moves the dataset to that row, index 2 being record 3, and starts
    // an edit there. It does not post, so the change can still be cancelled until the explicit
    // post.
    EXPECT_TRUE(model.setData(model.index(2, 1), s("Edited")));
    EXPECT_EQ(bills.recNo(), 3);
    EXPECT_EQ(bills.state(), DatasetState::Edit);
    bills.post();
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), s("Edited"));
}

TEST_F(DatasetTest, LeavingANewRowCancelsItUnlessItWasModified)
{
    // A new row, whether it was modified, the move that leaves it, and what has to remain. The
    // rows counted are those of the dataset; the file is checked separately.
    struct Case
    {
        const char *name;
        bool inMiddle;   // insert() on the second row rather than append()
        bool modified;
        std::function<void(Dataset &)> leave;
        int rowsAfter;
        const char *currentAfter;
    };
    // After insert() on row 2 the order is Ali, new, sara, محمد, Omar, so a move to row 3 means
    // sara even though dropping the new row makes her row 2 again. The last case asks for the row
    // it is already on, which is not a move, and so the untouched row stays open.
    const Case cases[] = {
        {"append, untouched, first", false, false, [](Dataset &d) { d.first(); }, 4, "Ali"},
        {"append, modified, first", false, true, [](Dataset &d) { d.first(); }, 5, "Ali"},
        {"append, untouched, locate", false, false,
         [](Dataset &d) { d.locate(s("Num"), 12); }, 4, "محمد"},
        {"append, untouched, requery", false, false, [](Dataset &d) { d.requery(); }, 4, "sara"},
        {"append, modified, requery", false, true, [](Dataset &d) { d.requery(); }, 5, "New"},
        // A grid's row numbers count the new row: the third row is sara either way.
        {"insert, untouched, below", true, false, [](Dataset &d) { d.setRecNo(3); }, 4, "sara"},
        {"insert, modified, below", true, true, [](Dataset &d) { d.setRecNo(3); }, 5, "sara"},
        {"insert, untouched, above", true, false, [](Dataset &d) { d.setRecNo(1); }, 4, "Ali"},
        {"insert, untouched, same row", true, false, [](Dataset &d) { d.setRecNo(2); }, 5, ""},
    };
    // Defaults of a new row do not count as a change.
    bills.onNewRecord = [](Dataset &d) { d.field(s("BType")).setValue(1); };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bills.close();
        m_connection->execute(s("DELETE FROM Bills WHERE Num = 99"));
        bills.open();
        // Both ways of adding start from sara. An untouched append left by a requery has to return
        // to her, and insert() puts the new row in her place.
        bills.setRecNo(2);
        c.inMiddle ? bills.insert() : bills.append();
        if (c.modified) {
            // Num 99 marks the row for the clean-up at the start of the next pass.
            bills.field(s("Num")).setValue(99);
            bills.field(s("Name")).setValue(s("New"));
        }
        EXPECT_EQ(bills.isModified(), c.modified);
        c.leave(bills);
        EXPECT_EQ(bills.recordCount(), c.rowsAfter);
        EXPECT_EQ(bills.field(s("Name")).asString(), s(c.currentAfter));
        // Five rows with nothing modified occurs in one case, the one that did not move, so just
        // that one is still in insert state.
        EXPECT_EQ(bills.state(), c.rowsAfter == 5 && !c.modified ? DatasetState::Insert
                                                                  : DatasetState::Browse);
        // The file gains a row exactly when the new one was modified; the row still open in the
        // last case counts in the dataset but is not stored.
        EXPECT_EQ(m_connection->scalar(s("SELECT count(*) FROM Bills")).toInt(),
                  c.modified ? 5 : 4);
        // Ends the insert that the last case leaves open; after the other cases the dataset is
        // already browsing.
        bills.cancel();
    }
    // An explicit post still writes a new row that holds only its defaults.
    bills.append();
    bills.post();
    EXPECT_EQ(m_connection->scalar(s("SELECT count(*) FROM Bills")).toInt(), 5);
}

TEST_F(DatasetTest, ARefusedDeleteKeepsTheRowBeingEditedWithItsEdits)
{
    bills.open();
    QString seenByRule;
    bool refuse = true;
    // Runs before the edits are given up, so a rule judges the values the user sees and not the
    // stored ones.
    bills.beforeDelete = [&](Dataset &d) {
        seenByRule = d.field(s("Name")).asString();
        if (refuse)
            throw RuleError(s("لا يمكن الحذف"));
    };
    bills.edit();
    bills.field(s("Name")).setValue(s("Edited"));
    // The refusal has to leave the session as it was, not merely keep the stored row: state,
    // modified flag and typed name survive, and the post below still writes them.
    EXPECT_THROW(bills.deleteRecord(), RuleError);
    EXPECT_EQ(seenByRule, s("Edited"));
    EXPECT_EQ(bills.state(), DatasetState::Edit);
    EXPECT_TRUE(bills.isModified());
    EXPECT_EQ(bills.field(s("Name")).asString(), s("Edited"));
    bills.post();
    EXPECT_EQ(m_connection->scalar(s("SELECT Name FROM Bills WHERE SerNo = 1")).toString(),
              s("Edited"));

    // Allowed, the edits go with the row.
    refuse = false;
    bills.edit();
    bills.field(s("Name")).setValue(s("Gone"));
    // Deletes the row from within its edit. The typed name is not posted first, and the following
    // row, sara, becomes current.
    bills.deleteRecord();
    EXPECT_EQ(bills.state(), DatasetState::Browse);
    EXPECT_EQ(bills.recordCount(), 3);
    EXPECT_EQ(bills.field(s("Name")).asString(), s("sara"));
    // The query finds no row, and scalar answers that with an invalid value rather than a number.
    EXPECT_FALSE(m_connection->scalar(s("SELECT 1 FROM Bills WHERE SerNo = 1")).isValid());
}

TEST_F(DatasetTest, TheWritesOfTheEventsGoWithThePostOrDeleteOrNotAtAll)
{
    // The events keep a line of their own in step with the bill (as a rule writes related rows).
    bills.beforePost = [this](Dataset &d) {
        m_connection->execute(s("INSERT INTO Lines (BlSerNo, Qnt) VALUES (-1, :n)"),
                              {{s("n"), d.field(s("Num")).value()}});
    };
    // Removes the lines of the bill about to go. If the delete fails later, they have to come back
    // with it.
    bills.beforeDelete = [this](Dataset &d) {
        m_connection->execute(s("DELETE FROM Lines WHERE BlSerNo = :s"),
                              {{s("s"), d.field(s("SerNo")).value()}});
    };
    bool fail = true;
    // Throws after the row itself has been written, the latest moment at which a post can fail, so
    // undoing has to cover both the row and what beforePost wrote.
    bills.afterPost = [&](Dataset &) {
        if (fail)
            throw RuleError(s("تعذر الحفظ"));
    };
    // The copy refers to the same fail flag, so one switch makes both posts and deletes fail.
    bills.afterDelete = bills.afterPost;
    auto count = [this](const char *sql) { return m_connection->scalar(s(sql)).toInt(); };
    bills.open();

    // The numbers are totals in the file after the case has succeeded, and they build on the cases
    // before it.
    struct Case
    {
        const char *name;
        std::function<void()> start;   // then post() or deleteRecord()
        bool remove;
        DatasetState stateAfterFailure;
        const char *nameAfterFailure;
        int bills;                     // rows in the file once it has succeeded
        int eventLines;
        int linesOfBill1;
    };
    // Traced from 4 bills: the new row makes 5 with one event line, and the edit adds a second
    // event line. Deleting bill 1 leaves 4 bills and takes its two lines along. Deleting bill 2 in
    // the middle of an edit leaves 3, with no third event line, since the edit is dropped without
    // a post.
    const Case cases[] = {
        {"new row", [&] {
             bills.append();
             bills.field(s("Num")).setValue(50);
             bills.field(s("Name")).setValue(s("New"));
         }, false, DatasetState::Insert, "New", 5, 1, 2},
        {"edited row", [&] {
             bills.locate(s("SerNo"), 2);
             bills.edit();
             bills.field(s("Name")).setValue(s("Changed"));
         }, false, DatasetState::Edit, "Changed", 5, 2, 2},
        {"deleted row", [&] {
             bills.locate(s("SerNo"), 1);
         }, true, DatasetState::Browse, "Ali", 4, 2, 0},
        {"deleted edited row", [&] {
             bills.locate(s("SerNo"), 2);
             bills.edit();
             bills.field(s("Name")).setValue(s("Again"));
         }, true, DatasetState::Edit, "Again", 3, 2, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int billsBefore = count("SELECT count(*) FROM Bills");
        const int linesBefore = count("SELECT count(*) FROM Lines");
        // Taken before the start, so an insert left open by the failure has to show one row more
        // than this; the comparison further down adds that one.
        const int rowsBefore = bills.recordCount();
        c.start();
        const int position = bills.recNo();
        auto act = [&] { c.remove ? bills.deleteRecord() : bills.post(); };
        fail = true;
        // After the failure the file holds what it held before, while the dataset keeps the user's
        // session: state, typed name and position.
        EXPECT_THROW(act(), RuleError);
        EXPECT_EQ(count("SELECT count(*) FROM Bills"), billsBefore);
        EXPECT_EQ(count("SELECT count(*) FROM Lines"), linesBefore);
        EXPECT_EQ(bills.state(), c.stateAfterFailure);
        EXPECT_EQ(bills.field(s("Name")).asString(), s(c.nameAfterFailure));
        EXPECT_EQ(bills.recNo(), position);
        EXPECT_EQ(bills.recordCount(), rowsBefore + (c.stateAfterFailure == DatasetState::Insert));
        fail = false;
        // The same action is repeated without typing anything again. beforePost runs a second
        // time, so a line left over from the failed attempt would show as one event line too many.
        act();
        EXPECT_EQ(bills.state(), DatasetState::Browse);
        EXPECT_EQ(count("SELECT count(*) FROM Bills"), c.bills);
        EXPECT_EQ(count("SELECT count(*) FROM Lines WHERE BlSerNo = -1"), c.eventLines);
        EXPECT_EQ(count("SELECT count(*) FROM Lines WHERE BlSerNo = 1"), c.linesOfBill1);
    }

    // Inside a routine's transaction a failed post undoes only its own writes.
    fail = true;
    TransactionGuard tx(*m_connection);
    m_connection->execute(s("INSERT INTO Items VALUES (200, 'ملح')"));
    bills.append();
    bills.field(s("Num")).setValue(60);
    EXPECT_THROW(bills.post(), RuleError);
    // The failed post leaves the new row open for another try; it is dropped here so that the
    // commit below ends the transaction with nothing pending.
    bills.cancel();
    tx.commit();
    EXPECT_EQ(count("SELECT count(*) FROM Items WHERE Num = 200"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM Bills WHERE Num = 60"), 0);
}

// A rule that discards a row (deletes a saved one, cancels a new one) and then stops the post
// keeps what it did: the row is gone from the dataset and from the file alike.
TEST_F(DatasetTest, ARowItsRuleDiscardsStaysDiscarded)
{
    // Unlinks the lines from the bills, which this test does not open, so all three lines are
    // listed.
    lines.setMaster(nullptr, QString(), QString());
    lines.beforePost = [](Dataset &d) {
        if (d.field(s("Qnt")).isNull()) {
            // A new row has nothing in the file to delete, so it is cancelled; a saved one is
            // deleted. Either call ends the editing state inside the post that is still running.
            if (d.state() == DatasetState::Insert)
                d.cancel();
            else
                d.deleteRecord();
            // Stops the post, since the row it was about to write is gone. The deletion made just
            // above has to outlast this exception, unlike the event writes in the test before,
            // which a failure takes back.
            throw Abort();
        }
    };
    lines.open();
    auto count = [this] {
        return m_connection->scalar(s("SELECT count(*) FROM Lines")).toInt();
    };
    lines.locate(s("LSerNo"), 2);
    lines.edit();
    // Sets the field to null, the condition the rule looks for; in the second half a new line
    // reaches it by leaving the quantity out.
    lines.field(s("Qnt")).setValue(QVariant());
    EXPECT_THROW(lines.post(), Abort);
    EXPECT_EQ(lines.state(), DatasetState::Browse);
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(lines.recordCount(), 2);
    EXPECT_FALSE(lines.locate(s("LSerNo"), 2));

    lines.append();
    lines.field(s("Item")).setValue(100);
    EXPECT_THROW(lines.post(), Abort);
    EXPECT_EQ(lines.state(), DatasetState::Browse);
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(lines.recordCount(), 2);
}

TEST_F(DatasetTest, ASortedTableFindsItsRowsAfterInsertsAndDeletesAnywhere)
{
    exec(s("CREATE TABLE Big (SerNo INTEGER PRIMARY KEY AUTOINCREMENT, K INTEGER UNIQUE);"));
    TransactionGuard fill(*m_connection);
    // 7919 shares no factor with 1000, so the 400 products have different remainders and satisfy
    // UNIQUE, while coming scattered: the first are 919, 838 and 757. Serial order and K order are
    // therefore unrelated.
    for (int k = 1; k <= 400; ++k)
        m_connection->execute(s("INSERT INTO Big (K) VALUES (:k)"), {{s("k"), (k * 7919) % 1000}});
    fill.commit();
    Dataset big(m_connection.get());
    big.setTableName(s("Big"));
    big.setIndexFieldNames(s("K DESC"));
    big.open();
    // A plain list of the keys that should exist, changed alongside the dataset and used to judge
    // it after every step.
    QList<int> present;
    for (big.first(); !big.eof(); big.next())
        present.append(big.field(s("K")).asInt());
    quint32 seed = 12345;
    // A fixed seed repeats the same sequence on each run, so a failing step number can be
    // reproduced. The unsigned product wraps by definition, and the shift drops the low bits,
    // which repeat soonest in such a generator. The argument has to be above zero.
    auto random = [&seed](int below) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % quint32(below));
    };
    // The keys made at the start stay below 1000, so counting up from there gives values not used
    // before, even after deletions.
    int nextK = 1000;
    for (int step = 0; step < 600; ++step) {
        SCOPED_TRACE(step);
        // Two of the four draws add a row and two delete one, so the table stays near its first
        // size while its rows keep changing.
        switch (random(4)) {
        case 0:   // a new row in the middle
        case 1:   // a new row at the end
            big.setRecNo(1 + random(big.recordCount()));
            // Odd steps insert at the row just chosen and even steps append. By K DESC the new
            // highest key belongs first, so the row often stands elsewhere in the dataset than its
            // sort order says, and locate must still find it.
            step % 2 ? big.insert() : big.append();
            big.field(s("K")).setValue(nextK);
            big.post();
            present.append(nextK++);
            break;
        default:  // a row deleted anywhere
            big.setRecNo(1 + random(big.recordCount()));
            // Reads the key before the delete, while the row is still current.
            present.removeOne(big.field(s("K")).asInt());
            big.deleteRecord();
            break;
        }
        const int wanted = present[random(int(present.size()))];
        // Uses ASSERT so that the test stops at the first step that goes wrong; the later ones
        // would just repeat the same failure.
        ASSERT_TRUE(big.locate(s("K"), wanted));
        ASSERT_EQ(big.field(s("K")).asInt(), wanted);
        const Bookmark mark = big.bookmark();
        big.first();
        ASSERT_TRUE(big.gotoBookmark(mark));
        ASSERT_EQ(big.field(s("K")).asInt(), wanted);
    }
    EXPECT_EQ(big.recordCount(), present.size());
}

// A calculation's value lands in its field as the field's type holds it, whatever it was set
// as; a value already of that type is kept as it is; set through its field or in the row by the
// field's index alike.
TEST_F(DatasetTest, CalculatedFieldsOfAQueryHoldTheirTypes)
{
    // The value a calculation sets and the value, with its exact type, that the field must hold
    // afterwards.
    struct Case
    {
        const char *what;
        FieldType type;
        QVariant set;
        QVariant held;
    };
    // Some conversions worth knowing: 2.6 rounds to 3 and is not cut to 2, 05/01/2026 is read with
    // the day first as 5 January, and a null that carries a type becomes a plain null without one.
    const Case cases[] = {
        {"a whole number as a float", FieldType::Float, QVariant(qlonglong(3)), QVariant(3.0)},
        {"a float as a float", FieldType::Float, QVariant(2.5), QVariant(2.5)},
        {"a typed text as a float", FieldType::Float, QVariant(s("1.25")), QVariant(1.25)},
        {"a float as a whole number", FieldType::Integer, QVariant(2.6), QVariant(qlonglong(3))},
        {"an int as a whole number", FieldType::Integer, QVariant(7), QVariant(qlonglong(7))},
        {"a whole number as itself", FieldType::Integer, QVariant(qlonglong(-4)),
         QVariant(qlonglong(-4))},
        {"a number as a text", FieldType::Text, QVariant(12), QVariant(s("12"))},
        {"a text as a text", FieldType::Text, QVariant(s("سكر")), QVariant(s("سكر"))},
        {"a typed date text as a date", FieldType::DateTime, QVariant(s("05/01/2026")),
         QVariant(QDate(2026, 1, 5))},
        {"a date as a date", FieldType::DateTime, QVariant(QDate(2026, 2, 3)),
         QVariant(QDate(2026, 2, 3))},
        {"a number as a flag", FieldType::Boolean, QVariant(2), QVariant(true)},
        {"a typed null float", FieldType::Float, QVariant(QMetaType::fromType<double>(), nullptr),
         QVariant()},
        {"a typed null text", FieldType::Text, QVariant(QMetaType::fromType<QString>(), nullptr),
         QVariant()},
    };
    for (const Case &c : cases) {
        for (const bool byIndex : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (byIndex ? " by index" : " through the field"));
            // A new dataset for each pass, as the type of the calculated field changes from case
            // to case.
            Dataset query(m_connection.get());
            query.setSql(s("SELECT Num FROM Bills ORDER BY SerNo"));
            query.addCalculatedField(s("Calc"), c.type);
            const QVariant set = c.set;
            query.onCalcFields = [set, byIndex](Dataset &d) {
                if (byIndex)
                    d.setCalculatedValue(d.field(s("Calc")).index(), set);
                else
                    d.field(s("Calc")).setValue(set);
            };
            query.open();
            const QVariant held = query.field(s("Calc")).value();
            // Compared separately because equality between two QVariants converts numbers: an
            // integer 3 equals a 3.0 and would hide a value kept in the wrong type.
            EXPECT_EQ(held.typeId(), c.held.typeId());
            EXPECT_EQ(held, c.held);
        }
    }
}

// A calculation over a long query finds its fields once and keeps their indexes while the
// dataset's fields version stays; it reads and writes the calculated row in place, and only
// there: a data field is not set, nor a field read outside the calculation or of a table.
TEST_F(DatasetTest, CalculationReadsAndWritesTheRowByFieldIndex)
{
    Dataset query(m_connection.get());
    query.setSql(s("SELECT SerNo, Num FROM Bills ORDER BY SerNo"));
    query.addCalculatedField(s("Twice"), FieldType::Float);
    quint64 version = 0;
    int finds = 0;
    int num = -1;
    int twice = -1;
    query.onCalcFields = [&](Dataset &d) {
        // The indexes are looked up again just when the version differs from the one remembered.
        // Starting from 0 forces the first lookup, without which num and twice would still be -1.
        if (version != d.fieldsVersion()) {
            ++finds;
            num = d.field(s("Num")).index();
            twice = d.field(s("Twice")).index();
            version = d.fieldsVersion();
        }
        d.setCalculatedValue(twice, d.calculatingValue(num).toDouble() * 2);
    };
    query.open();
    QList<double> figures;
    for (query.first(); !query.eof(); query.next())
        figures.append(query.field(s("Twice")).asFloat());
    // The bills' numbers in serial order are 10, 11, 10 and 12, each doubled; a single lookup
    // served all four rows.
    EXPECT_EQ(figures, (QList<double>{20, 22, 20, 24}));
    EXPECT_EQ(finds, 1);

    // Read again on another text, whose columns stand elsewhere: found anew.
    query.setSql(s("SELECT Num, SerNo FROM Bills WHERE BType = 1 ORDER BY SerNo"));
    query.open();
    EXPECT_EQ(finds, 2);
    EXPECT_EQ(query.field(s("Twice")).asFloat(), 20);
    // No row is being calculated at this point, so there is none to read from and the call is
    // refused.
    EXPECT_THROW(query.calculatingValue(num), DatabaseError);

    // Another dataset's version is never this one's.
    Dataset other(m_connection.get());
    other.setSql(s("SELECT Num, SerNo FROM Bills"));
    other.addCalculatedField(s("Twice"), FieldType::Float);
    EXPECT_NE(other.fieldsVersion(), query.fieldsVersion());

    Dataset wrong(m_connection.get());
    wrong.setSql(s("SELECT Num FROM Bills"));
    wrong.addCalculatedField(s("Twice"), FieldType::Float);
    // Num comes from the query itself. Writing it by index is refused, and the error travels out
    // through open().
    wrong.onCalcFields = [](Dataset &d) { d.setCalculatedValue(d.field(s("Num")).index(), 1.0); };
    EXPECT_THROW(wrong.open(), DatabaseError);
    lines.addCalculatedField(s("Double"), FieldType::Float);
    lines.onCalcFields = [](Dataset &d) { d.calculatingValue(d.field(s("Qnt")).index()); };
    // Opens the master on bill 1, which has lines, so that the calculation has a row to run for.
    bills.open();
    // The calculation may run while opening or at the first read of the field, so both stand
    // inside the expectation.
    EXPECT_THROW(
        {
            lines.open();
            lines.field(s("Double")).asFloat();
        },
        DatabaseError);
}

// A query's column without a declared type (an expression) is read as the type it is given:
// a date kept as text as a date.
TEST_F(DatasetTest, QueryColumnsOfExpressionsTakeTheTypeGiven)
{
    // The subquery takes the latest date among the bills up to this serial. The dates rise with
    // the serials, so each row shows its own: 5 January on the first and 8 January on the last.
    Dataset query(m_connection.get());
    query.setSql(s("SELECT SerNo, (SELECT max(BDate) FROM Bills b WHERE b.SerNo <= Bills.SerNo) "
                   "AS LastDate FROM Bills ORDER BY SerNo"));
    query.open();
    EXPECT_EQ(query.field(s("LastDate")).value(), QVariant(s("2026-01-05")));
    query.close();
    // Given while the query is closed, and with the name in another case; the type shows once the
    // query is opened again.
    query.setColumnType(s("lastdate"), FieldType::DateTime);
    query.open();
    EXPECT_EQ(query.field(s("LastDate")).type(), FieldType::DateTime);
    EXPECT_EQ(query.field(s("LastDate")).value(), QVariant(QDate(2026, 1, 5)));
    query.last();
    EXPECT_EQ(query.field(s("LastDate")).value(), QVariant(QDate(2026, 1, 8)));
    // A declared type is kept.
    query.setColumnType(s("SerNo"), FieldType::Text);
    query.open();
    EXPECT_EQ(query.field(s("SerNo")).type(), FieldType::Integer);
}

// Each row of a query computes its calculated fields from its own values, in the statement's
// order and in a sort order of the dataset's own.
TEST_F(DatasetTest, CalculatedFieldsOfAQueryFollowTheirRows)
{
    // The first pass leaves the statement's order and the second sorts by Num downwards, with
    // SerNo to settle the two bills numbered 10. Ali, serial 1, therefore comes before Omar,
    // serial 3.
    for (const char *order : {"", "Num DESC;SerNo"}) {
        SCOPED_TRACE(order);
        Dataset query(m_connection.get());
        query.setSql(s("SELECT SerNo, Num, Name FROM Bills ORDER BY SerNo"));
        query.setIndexFieldNames(s(order));
        query.addCalculatedField(s("Label"), FieldType::Text);
        query.addCalculatedField(s("Twice"), FieldType::Float);
        query.onCalcFields = [](Dataset &d) {
            // Joins the name and serial of one row, so a value computed for another row would be
            // visible in the label at once.
            d.field(s("Label")).setValue(
                QString(d.field(s("Name")).asString() + s("-") + d.field(s("SerNo")).asString()));
            d.field(s("Twice")).setValue(d.field(s("Num")).asFloat() * 2);
        };
        query.open();
        ASSERT_EQ(query.recordCount(), 4);
        QStringList labels;
        for (query.first(); !query.eof(); query.next()) {
            labels.append(query.field(s("Label")).asString());
            EXPECT_EQ(query.field(s("Twice")).asFloat(), query.field(s("Num")).asFloat() * 2);
            // Reads the same label by row number, the way views do, and has to agree with the
            // field of the current row.
            EXPECT_EQ(query.valueAt(query.currentRow(), query.field(s("Label")).index()).toString(),
                      labels.last());
        }
        EXPECT_EQ(labels, *order ? QStringList({s("محمد-4"), s("sara-2"), s("Ali-1"), s("Omar-3")})
                                 : QStringList({s("Ali-1"), s("sara-2"), s("Omar-3"), s("محمد-4")}));
    }
}

// A query read without a sort order of its own keeps its values as SQLite gave them until a row
// is used; every kind of value, and texts past the 64th column, read as a sorted query (read
// whole at once) reads them: by field, by row for views, by locate and by lookup.
TEST_F(DatasetTest, QueryValuesKeptUntilUsedReadAsSortedOnes)
{
    // Gives the notes different shapes, a null, a long text outside ASCII, one of eight plain
    // characters and the column's default, and sets one flag, so that each way of holding a value
    // gets read.
    exec(s("UPDATE Bills SET Note = NULL WHERE SerNo = 2;"
           "UPDATE Bills SET Note = 'ملاحظة أطول من ستة عشر حرفا' WHERE SerNo = 3;"
           "UPDATE Bills SET Deleted = 1, Note = '12345678' WHERE SerNo = 4;"));
    QString wide = s("SELECT SerNo, BType, Num, Name, Deleted, BDate, Note, x'00ff' AS Raw");
    // Eight columns come before these, which makes 74 in all. W55 is the 64th, so W64 and W65,
    // checked by name below, lie past it.
    for (int i = 0; i < 66; ++i)
        wide += s(", Name || '-%1' AS W%1").arg(i);
    wide += s(" FROM Bills ORDER BY SerNo");
    Dataset kept(m_connection.get());
    kept.setSql(wide);
    Dataset sorted(m_connection.get());
    sorted.setSql(wide);
    // The sole difference between the two datasets: the sort order names the order the statement
    // already has, so rows match one to one and any difference in a value comes from how it was
    // read.
    sorted.setIndexFieldNames(s("SerNo"));
    kept.open();
    sorted.open();
    ASSERT_EQ(kept.recordCount(), 4);
    ASSERT_EQ(kept.fieldCount(), 74);
    // Goes backwards while the dataset stands on its first row, so values are first asked for in
    // rows that have not been current.
    for (int row = 3; row >= 0; --row)   // from the last: rows not current first
        for (int i = 0; i < kept.fieldCount(); ++i) {
            SCOPED_TRACE(kept.fieldAt(i).name().toStdString() + " of row "
                         + std::to_string(row));
            const QVariant value = kept.valueAt(row, i);
            EXPECT_EQ(value, sorted.valueAt(row, i));
            // Checks the type as well, since two values of different types can still compare as
            // equal.
            EXPECT_EQ(value.typeId(), sorted.valueAt(row, i).typeId());
        }
    EXPECT_EQ(kept.valueAt(2, kept.field(s("W65")).index()), QVariant(s("Omar-65")));
    EXPECT_EQ(kept.field(s("BDate")).value(), QVariant(QDate(2026, 1, 5)));
    // Searches a column of the unsorted query and lands on the last bill, whose flag was set at
    // the start of the test.
    EXPECT_TRUE(kept.locate(s("Note"), s("12345678")));
    EXPECT_EQ(kept.field(s("Name")).asString(), s("محمد"));
    EXPECT_TRUE(kept.field(s("Deleted")).asBool());
    EXPECT_EQ(kept.lookup(s("Name"), {s("Omar")}, s("Note")).toString(),
              s("ملاحظة أطول من ستة عشر حرفا"));
    // Fetches a column past the 64th from a row that is not current, joining both conditions in
    // one read.
    EXPECT_EQ(kept.lookup(s("SerNo"), {2}, s("W64")).toString(), s("sara-64"));
}
