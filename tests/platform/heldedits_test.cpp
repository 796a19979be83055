#include "platform/dataset.h"
#include "platform/errors.h"
#include "tests/support/testdatabase.h"

#include <QThread>

#include <sqlite3.h>

#include <functional>

using namespace Platform;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

// Bills with lines, and serials of lines (a master, its detail and the detail's detail), all
// holding their edits as the document datasets do; a second connection plays another user.
class HeldEditsTest : public TestSupport::DatabaseTest
{
protected:
    void SetUp() override
    {
        exec(s("CREATE TABLE Bills (SerNo INTEGER PRIMARY KEY AUTOINCREMENT, BType INTEGER, "
               "Num REAL, Name TEXT(20), Deleted BOOLEAN NOT NULL DEFAULT 0);"
               "CREATE TABLE Lines (LSerNo INTEGER PRIMARY KEY AUTOINCREMENT, BlSerNo INTEGER, "
               "Item REAL, Qnt REAL);"
               "CREATE TABLE Serials (SSerNo INTEGER PRIMARY KEY AUTOINCREMENT, LnSerNo INTEGER, "
               "Code TEXT);"
               "INSERT INTO Bills (BType, Num, Name) VALUES (1, 10, 'Ali'), (1, 11, 'Sara'), "
               "(2, 10, 'Omar');"
               "INSERT INTO Lines (BlSerNo, Item, Qnt) VALUES (1, 100, 2), (1, 101, 3), "
               "(2, 100, 7);"));
        bills.setTableName(s("Bills"));
        bills.setIndexFieldNames(s("BType;Num"));
        lines.setTableName(s("Lines"));
        lines.setIndexFieldNames(s("BlSerNo;LSerNo"));
        lines.setMaster(&bills, s("SerNo"), s("BlSerNo"));
        serials.setTableName(s("Serials"));
        serials.setMaster(&lines, s("LSerNo"), s("LnSerNo"));
        for (Dataset *dataset : {&bills, &lines, &serials}) {
            dataset->setHoldEdits(true);
            dataset->open();
        }
        other.open(m_connection->path());
    }

    QVariant stored(const char *sql) { return m_connection->scalar(s(sql)); }
    QString fileState()
    {
        return stored("SELECT (SELECT group_concat(SerNo || ':' || Num || ':' || Name, ' ') FROM "
                      "Bills) || ' / ' || (SELECT group_concat(BlSerNo || ':' || Item || ':' || "
                      "Qnt, ' ') FROM Lines) || ' / ' || (SELECT count(*) FROM Serials)")
            .toString();
    }
    QStringList shownLines()
    {
        QStringList shown;
        for (int row = 0; row < lines.recordCount(); ++row)
            shown.append(lines.valueAt(row, lines.field(s("Item")).index()).toString() + u':'
                         + lines.valueAt(row, lines.field(s("Qnt")).index()).toString());
        return shown;
    }
    void applyAndCommit()
    {
        TransactionGuard tx(*m_connection);
        bills.applyHeldEdits();
        tx.commit();
    }

    Dataset bills{m_connection.get()};
    Dataset lines{m_connection.get()};
    Dataset serials{m_connection.get()};
    Connection other{s("other-user")};
};

// A new bill with lines and a serial, typed through the datasets, is shown in its place and
// found, but reaches the file only when applied; then under real keys, the lines linked to the
// bill's serial and the serial to its line's.
TEST_F(HeldEditsTest, ANewDocumentReachesTheFileOnlyWhenApplied)
{
    const QString before = fileState();
    bills.append();
    bills.field(s("BType")).setValue(1);
    bills.field(s("Num")).setValue(10.5);
    bills.field(s("Name")).setValue(s("Huda"));
    bills.post();
    const qint64 provisional = bills.currentKey();
    EXPECT_TRUE(Dataset::isProvisionalKey(provisional));
    EXPECT_EQ(bills.field(s("SerNo")).asLongLong(), provisional);
    bills.requery();
    EXPECT_EQ(bills.currentKey(), provisional);
    EXPECT_EQ(bills.recNo(), 2);   // in its order, between bills 10 and 11 of type 1
    lines.append();
    EXPECT_EQ(lines.field(s("BlSerNo")).asLongLong(), provisional);
    lines.field(s("Item")).setValue(200);
    lines.field(s("Qnt")).setValue(4);
    lines.post();
    serials.append();
    serials.field(s("Code")).setValue(s("SN-1"));
    serials.post();
    lines.append();
    lines.field(s("Item")).setValue(201);
    lines.field(s("Qnt")).setValue(1);
    lines.post();
    EXPECT_EQ(fileState(), before);
    EXPECT_TRUE(bills.hasHeldEdits());
    EXPECT_EQ(shownLines(), (QStringList{s("200:4"), s("201:1")}));

    // Moving away and back, locating and looking up see the held rows.
    bills.first();
    EXPECT_EQ(lines.recordCount(), 2);
    ASSERT_TRUE(bills.locate(s("Name"), s("Huda")));
    EXPECT_EQ(bills.currentKey(), provisional);
    EXPECT_EQ(shownLines(), (QStringList{s("200:4"), s("201:1")}));
    EXPECT_EQ(bills.lookup(s("Num"), {10.5}, s("Name")).toString(), s("Huda"));
    ASSERT_TRUE(lines.locate(s("Item"), 200));
    EXPECT_EQ(serials.recordCount(), 1);

    EXPECT_THROW(bills.applyHeldEdits(), DatabaseError);   // only inside a transaction
    applyAndCommit();
    EXPECT_FALSE(bills.hasHeldEdits());
    const qint64 serial = stored("SELECT SerNo FROM Bills WHERE Name = 'Huda'").toLongLong();
    EXPECT_EQ(serial, 4);
    EXPECT_EQ(bills.currentKey(), serial);
    EXPECT_EQ(bills.field(s("SerNo")).asLongLong(), serial);
    EXPECT_EQ(stored("SELECT group_concat(Item || ':' || Qnt, ' ') FROM Lines WHERE BlSerNo = 4")
                  .toString(), s("200.0:4.0 201.0:1.0"));
    EXPECT_EQ(stored("SELECT l.Item FROM Serials s JOIN Lines l ON l.LSerNo = s.LnSerNo")
                  .toDouble(), 200);
    EXPECT_EQ(lines.field(s("Item")).asFloat(), 200);   // still on the same line
    EXPECT_FALSE(Dataset::isProvisionalKey(lines.currentKey()));
    // A later edit writes the stored row.
    bills.edit();
    bills.field(s("Name")).setValue(s("Huda A"));
    bills.post();
    applyAndCommit();
    EXPECT_EQ(stored("SELECT Name FROM Bills WHERE SerNo = 4").toString(), s("Huda A"));
}

// The new lines of a document are written one after another as they were held, whether a
// line repeats the values of the one before, changes some of them or leaves a column empty;
// the next document's lines are written under its own key.
TEST_F(HeldEditsTest, NewLinesAreStoredAsHeldWhateverTheyRepeatOrChange)
{
    const struct
    {
        const char *name;
        QList<std::pair<QVariant, QVariant>> lines;   // item and quantity
        const char *stored;
    } documents[] = {
        {"Huda",
         {{200, 1}, {200, 1}, {201, 1}, {202, QVariant()}, {203, 4}, {203, 4}, {200, 2.5},
          {QVariant(), 2.5}},
         "200.0:1.0 200.0:1.0 201.0:1.0 202.0:NULL 203.0:4.0 203.0:4.0 200.0:2.5 NULL:2.5"},
        {"Sami", {{200, 1}, {300, 3}}, "200.0:1.0 300.0:3.0"},
    };
    for (const auto &document : documents) {
        SCOPED_TRACE(document.name);
        bills.append();
        bills.field(s("BType")).setValue(3);
        bills.field(s("Name")).setValue(s(document.name));
        bills.post();
        for (const auto &[item, quantity] : document.lines) {
            lines.append();
            lines.field(s("Item")).setValue(item);
            lines.field(s("Qnt")).setValue(quantity);
            lines.post();
        }
        applyAndCommit();
        const qint64 serial = bills.currentKey();
        EXPECT_EQ(m_connection->scalar(s("SELECT Name FROM Bills WHERE SerNo = :s"),
                                       {{s("s"), serial}}).toString(), s(document.name));
        EXPECT_EQ(m_connection->scalar(s("SELECT group_concat(quote(Item) || ':' || quote(Qnt), "
                                         "' ') FROM (SELECT * FROM Lines WHERE BlSerNo = :s "
                                         "ORDER BY LSerNo)"), {{s("s"), serial}}).toString(),
                  s(document.stored));
    }
}

// Changes and deletes of a stored document's lines are held; dropping them shows the stored
// document again, as it is in the file.
TEST_F(HeldEditsTest, DroppingTheHeldEditsShowsTheStoredDocumentAgain)
{
    const QString before = fileState();
    ASSERT_TRUE(lines.locate(s("Item"), 100));
    lines.edit();
    lines.field(s("Qnt")).setValue(50);
    lines.post();
    ASSERT_TRUE(lines.locate(s("Item"), 101));
    lines.deleteRecord();
    lines.append();
    lines.field(s("Item")).setValue(300);
    lines.field(s("Qnt")).setValue(1);
    lines.post();
    bills.edit();
    bills.field(s("Name")).setValue(s("Changed"));
    bills.post();
    EXPECT_EQ(shownLines(), (QStringList{s("100:50"), s("300:1")}));
    EXPECT_EQ(fileState(), before);

    bills.dropHeldEdits();
    EXPECT_FALSE(bills.hasHeldEdits());
    EXPECT_EQ(bills.field(s("Name")).asString(), s("Ali"));
    EXPECT_EQ(shownLines(), (QStringList{s("100:2"), s("101:3")}));
    EXPECT_EQ(fileState(), before);
}

// An apply whose transaction rolls back leaves the file as it was and gives the held edits
// back, so that a second save writes them; inside a transaction (a routine) a post is written
// at once, but a row still held stays held.
TEST_F(HeldEditsTest, ARolledBackApplyGivesTheHeldEditsBack)
{
    const QString before = fileState();
    bills.append();
    bills.field(s("BType")).setValue(1);
    bills.field(s("Num")).setValue(20);
    bills.post();
    lines.append();
    lines.field(s("Item")).setValue(400);
    lines.field(s("Qnt")).setValue(2);
    lines.post();
    {
        TransactionGuard tx(*m_connection);
        bills.applyHeldEdits();
        EXPECT_EQ(stored("SELECT count(*) FROM Bills").toInt(), 4);
        // A routine's writes inside the transaction go straight to the file.
        ASSERT_TRUE(lines.locate(s("Item"), 400));
        lines.edit();
        lines.field(s("Qnt")).setValue(3);
        lines.post();
        EXPECT_EQ(stored("SELECT Qnt FROM Lines WHERE Item = 400").toDouble(), 3);
    }   // no commit: rolled back
    EXPECT_EQ(fileState(), before);
    EXPECT_TRUE(bills.hasHeldEdits());
    EXPECT_TRUE(Dataset::isProvisionalKey(bills.currentKey()));
    EXPECT_EQ(shownLines(), QStringList{s("400:2")});

    {
        TransactionGuard tx(*m_connection);
        // A held row that a routine changes stays held until it is applied.
        lines.edit();
        lines.field(s("Qnt")).setValue(5);
        lines.post();
        EXPECT_EQ(fileState(), before);
        bills.applyHeldEdits();
        tx.commit();
    }
    EXPECT_EQ(stored("SELECT Qnt FROM Lines WHERE Item = 400").toDouble(), 5);
    EXPECT_FALSE(bills.hasHeldEdits());
}

// A held new line whose new bill is deleted before the save is not written; deleting a stored
// bill (an erase) drops the held edits of its document and is written at once.
TEST_F(HeldEditsTest, DeletesOfNewRowsAndOfAStoredMasterRow)
{
    bills.append();
    bills.field(s("BType")).setValue(1);
    bills.field(s("Num")).setValue(30);
    bills.post();
    lines.append();
    lines.field(s("Item")).setValue(500);
    lines.field(s("Qnt")).setValue(1);
    lines.post();
    bills.deleteRecord();
    applyAndCommit();
    EXPECT_EQ(stored("SELECT count(*) FROM Lines WHERE Item = 500").toInt(), 0);
    EXPECT_EQ(stored("SELECT count(*) FROM Bills").toInt(), 3);

    ASSERT_TRUE(bills.locate(s("SerNo"), 2));
    lines.edit();
    lines.field(s("Qnt")).setValue(70);
    lines.post();
    bills.deleteRecord();
    EXPECT_FALSE(bills.hasHeldEdits());
    EXPECT_EQ(stored("SELECT count(*) FROM Bills WHERE SerNo = 2").toInt(), 0);
    EXPECT_EQ(stored("SELECT Qnt FROM Lines WHERE BlSerNo = 2").toDouble(), 7);
}

// A held row passes the dataset's filter before it is shown.
TEST_F(HeldEditsTest, HeldRowsFollowTheFilter)
{
    bills.setParam(s("type"), 1);
    bills.setFilter(s("BType = :type"));
    EXPECT_EQ(bills.recordCount(), 2);
    bills.append();
    bills.field(s("BType")).setValue(2);
    bills.field(s("Num")).setValue(40);
    bills.post();
    bills.requery();
    EXPECT_EQ(bills.recordCount(), 2);   // a bill of type 2 is not shown among type 1
    bills.setParam(s("type"), 2);
    bills.requery();
    EXPECT_EQ(bills.recordCount(), 2);
    bills.last();
    EXPECT_EQ(bills.field(s("Num")).asFloat(), 40);

    // A new bill started while that one is held leaves it unsaved: it is gone.
    bills.append();
    EXPECT_FALSE(bills.hasHeldEdits());
    EXPECT_EQ(bills.recordCount(), 2);   // the stored bill of type 2 and the new row
    bills.cancel();
    EXPECT_EQ(bills.recordCount(), 1);
}

// After an apply the list of bills, ordered and filtered, shows the rows it held under their
// real keys in the places a fresh read of the file gives them: new rows in their order, a
// changed row moved by its new values or gone when it no longer passes the filter, a deleted
// row gone, the rows not held where they were.
TEST_F(HeldEditsTest, AppliedRowsTakeThePlacesAFreshReadGivesThem)
{
    auto addBill = [this](int type, double number) {
        bills.append();
        bills.field(s("BType")).setValue(type);
        bills.field(s("Num")).setValue(number);
        bills.post();
    };
    auto changeBill = [this](qint64 serial, const char *column, const QVariant &value) {
        ASSERT_TRUE(bills.locate(s("SerNo"), serial));
        bills.edit();
        bills.field(s(column)).setValue(value);
        bills.post();
    };
    const struct
    {
        const char *name;
        std::function<void()> edits;
    } cases[] = {
        {"a new bill between two stored ones", [&] { addBill(1, 10.5); }},
        {"new bills before, after and outside the filter",
         [&] { addBill(1, 12); addBill(1, 1); addBill(2, 5); }},
        {"a stored bill renumbered before the others", [&] { changeBill(2, "Num", 9); }},
        {"a stored bill moved out of the filter", [&] { changeBill(1, "BType", 2); }},
        {"a stored bill deleted and a new one added",
         [&] {
             ASSERT_TRUE(bills.locate(s("SerNo"), 1));
             bills.deleteRecord();
             addBill(1, 10);
         }},
    };
    auto shownBills = [this] {
        QString shown;
        for (int row = 0; row < bills.recordCount(); ++row)
            shown += bills.valueAt(row, bills.field(s("SerNo")).index()).toString() + u':'
                + bills.valueAt(row, bills.field(s("Num")).index()).toString() + u' ';
        return shown;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        exec(s("DELETE FROM Lines; DELETE FROM Bills; DELETE FROM sqlite_sequence;"
               "INSERT INTO Bills (BType, Num, Name) VALUES (1, 10, 'Ali'), (1, 11, 'Sara'), "
               "(2, 10, 'Omar')"));
        bills.setParam(s("type"), 1);
        bills.setFilter(s("BType = :type"));
        bills.requery();
        c.edits();
        applyAndCommit();
        const QString applied = shownBills();
        EXPECT_FALSE(Dataset::isProvisionalKey(bills.currentKey()));
        bills.requery();
        EXPECT_EQ(applied, shownBills());
    }
}

// A row another user changed or deleted after it was read is never written over: the write
// is refused with StaleRowError and nothing of the save is written. Only the columns written
// are compared for a change, the whole row for a delete.
TEST_F(HeldEditsTest, ARowAnotherUserChangedIsNotWrittenOver)
{
    const struct
    {
        const char *name;
        std::function<void(Dataset &, Dataset &)> edit;   // what this user does, held
        const char *otherUser;                       // what the other user writes meanwhile
        bool refused;
        bool deleted;
    } cases[] = {
        {"the same column changed",
         [](Dataset &b, Dataset &) { b.edit(); b.field(s("Name")).setValue(s("Mine")); },
         "UPDATE Bills SET Name = 'Theirs' WHERE SerNo = 1", true, false},
        {"another column changed",
         [](Dataset &b, Dataset &) { b.edit(); b.field(s("Name")).setValue(s("Mine")); },
         "UPDATE Bills SET Num = 99 WHERE SerNo = 1", false, false},
        {"the same value written by both",
         [](Dataset &b, Dataset &) { b.edit(); b.field(s("Name")).setValue(s("Same")); },
         "UPDATE Bills SET Name = 'Same' WHERE SerNo = 1", false, false},
        {"the row deleted",
         [](Dataset &b, Dataset &) { b.edit(); b.field(s("Name")).setValue(s("Mine")); },
         "DELETE FROM Bills WHERE SerNo = 1", true, true},
        {"a line deleted here that was changed there",
         [](Dataset &, Dataset &l) { l.first(); l.deleteRecord(); },
         "UPDATE Lines SET Qnt = 9 WHERE LSerNo = 1", true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        exec(s("DELETE FROM Bills; DELETE FROM Lines;"
               "INSERT INTO Bills (SerNo, BType, Num, Name) VALUES (1, 1, 10, 'Ali');"
               "INSERT INTO Lines (LSerNo, BlSerNo, Item, Qnt) VALUES (1, 1, 100, 2);"));
        bills.dropHeldEdits();
        ASSERT_TRUE(bills.locate(s("SerNo"), 1));
        c.edit(bills, lines);
        bills.checkBrowseMode();
        other.execute(s(c.otherUser));
        const QString theirs = fileState();
        TransactionGuard tx(*m_connection);
        if (!c.refused) {
            EXPECT_NO_THROW(bills.applyHeldEdits());
            continue;
        }
        try {
            bills.applyHeldEdits();
            ADD_FAILURE() << "written over";
        } catch (const StaleRowError &error) {
            EXPECT_EQ(error.userMessage().contains(s("حذف مستخدم آخر")), c.deleted)
                << error.userMessage().toStdString();
            EXPECT_TRUE(error.userMessage().contains(s("مستخدم آخر")));
        }
        EXPECT_EQ(fileState(), theirs);
    }

    // A dataset that writes at once compares in its post too, and the row stays in edit.
    Dataset plain(m_connection.get());
    plain.setTableName(s("Bills"));
    plain.open();
    plain.describeStaleRow = [](Dataset &, const Dataset::StaleRow &row) -> QString {
        return s("الفاتورة غيرها ") + row.stored.value(3).toString();
    };
    exec(s("UPDATE Bills SET Name = 'Ali' WHERE SerNo = 1"));
    plain.requery();
    plain.edit();
    plain.field(s("Name")).setValue(s("Mine"));
    other.execute(s("UPDATE Bills SET Name = 'Theirs' WHERE SerNo = 1"));
    try {
        plain.post();
        ADD_FAILURE() << "written over";
    } catch (const StaleRowError &error) {
        EXPECT_EQ(error.userMessage(), s("الفاتورة غيرها Theirs"));
    }
    EXPECT_EQ(plain.state(), DatasetState::Edit);
    EXPECT_EQ(stored("SELECT Name FROM Bills WHERE SerNo = 1").toString(), s("Theirs"));
}

// While another program holds the file's write lock, a write waits up to the busy timeout:
// it goes through when the lock is given up in time, else it is refused with the message
// that another user is saving, and nothing is written.
TEST_F(HeldEditsTest, ALockedFileIsWaitedForWithinABoundThenRefusedInArabic)
{
    m_connection->setBusyTimeout(150);
    other.execute(s("BEGIN IMMEDIATE"));
    try {
        TransactionGuard tx(*m_connection);
        m_connection->execute(s("UPDATE Bills SET Name = 'x'"));
        tx.commit();
        ADD_FAILURE() << "written under another program's lock";
    } catch (const BusyError &error) {
        EXPECT_EQ(error.userMessage(), Connection::busyMessage());
        EXPECT_TRUE(error.userMessage().contains(s("أعد المحاولة")));
    }
    EXPECT_EQ(m_connection->transactionDepth(), 0);

    m_connection->setBusyTimeout(5000);
    QThread *release = QThread::create([this] {
        QThread::msleep(200);
        other.execute(s("COMMIT"));
    });
    release->start();
    {
        TransactionGuard tx(*m_connection);
        m_connection->execute(s("UPDATE Bills SET Name = 'y' WHERE SerNo = 1"));
        tx.commit();
    }
    release->wait();
    delete release;
    EXPECT_EQ(stored("SELECT Name FROM Bills WHERE SerNo = 1").toString(), s("y"));
}
