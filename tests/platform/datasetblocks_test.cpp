// Reading the rows of a table dataset ahead in blocks while a routine walks them or a view shows
// them: the rows and their order are those of one plain query, and a row written meanwhile (by
// SQL, by another connection, by the walk itself) is read as it now stands.

#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "tests/support/testdatabase.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

using namespace Platform;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

constexpr int Rows = 1500;

} // namespace

class DatasetBlocksTest : public TestSupport::DatabaseTest
{
protected:
    void SetUp() override
    {
        exec(s("CREATE TABLE Lines (SerNo INTEGER PRIMARY KEY AUTOINCREMENT, Account REAL, "
               "Amount REAL, Name TEXT(20), LDate DATETIME)"));
        TransactionGuard tx(*m_connection);
        for (int i = 1; i <= Rows; ++i)
            m_connection->execute(s("INSERT INTO Lines (Account, Amount, Name, LDate) "
                                    "VALUES (:a, :m, :n, :d)"),
                                  {{s("a"), double(i % 7)},
                                   {s("m"), double((i * 37) % 1000) / 4},
                                   {s("n"), s("سطر %1").arg(i)},
                                   {s("d"), s("2026-%1-01").arg(1 + i % 12, 2, 10, QLatin1Char('0'))}});
        tx.commit();
        lines.setTableName(s("Lines"));
        lines.addCalculatedField(s("Twice"), FieldType::Float);
        lines.onCalcFields = [](Dataset &d) {
            d.field(s("Twice")).setValue(d.field(s("Amount")).asFloat() * 2);
        };
    }

    // The rows of one plain query: key, amount, name, date as the dataset shows them.
    QStringList plain(const QString &where, const QString &order)
    {
        QStringList rows;
        Statement statement(*m_connection, s("SELECT SerNo, Amount, Name, LDate FROM Lines WHERE ")
                                               + where + s(" ORDER BY ") + order);
        while (statement.next())
            rows.append(s("%1|%2|%3|%4").arg(statement.value(0).toLongLong())
                            .arg(statement.value(1).toDouble())
                            .arg(statement.value(2).toString(), statement.value(3).toString().left(10)));
        return rows;
    }

    QString current()
    {
        EXPECT_DOUBLE_EQ(lines.field(s("Twice")).asFloat(), lines.field(s("Amount")).asFloat() * 2);
        return s("%1|%2|%3|%4").arg(lines.field(s("SerNo")).asLongLong())
            .arg(lines.field(s("Amount")).asFloat())
            .arg(lines.field(s("Name")).asString(),
                 lines.field(s("LDate")).asDate().toString(Qt::ISODate));
    }

    Dataset lines{m_connection.get()};
};

TEST_F(DatasetBlocksTest, WalkingForwardBackwardAndByViewGivesThePlainQueryRows)
{
    struct Case
    {
        const char *filter;
        const char *sort;
        const char *where;
        const char *order;
    };
    const Case cases[] = {
        {"", "", "1", "SerNo"},
        {"Account = 3", "Amount DESC;Name", "Account = 3", "Amount DESC, Name, SerNo"},
        {"Amount > 100", "LDate;Amount", "Amount > 100", "LDate, Amount, SerNo"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sort);
        lines.close();
        lines.setFilter(s(c.filter));
        lines.setIndexFieldNames(s(c.sort));
        lines.open();
        const QStringList expected = plain(s(c.where), s(c.order));
        ASSERT_EQ(lines.recordCount(), expected.size());

        QStringList forward;
        for (lines.first(); !lines.eof(); lines.next())
            forward.append(current());
        EXPECT_EQ(forward, expected);

        QStringList backward;
        for (lines.last(); !lines.bof(); lines.prior())
            backward.prepend(current());
        EXPECT_EQ(backward, expected);

        // A view reading rows it is not on, from the bottom up.
        const int amount = lines.field(s("Amount")).index();
        const int twice = lines.field(s("Twice")).index();
        for (int row = lines.recordCount() - 1; row >= 0; row -= 3) {
            EXPECT_EQ(lines.valueAt(row, amount).toDouble(),
                      expected[row].section(QLatin1Char('|'), 1, 1).toDouble());
            EXPECT_EQ(lines.valueAt(row, twice).toDouble(), lines.valueAt(row, amount).toDouble() * 2);
        }
    }
}

// Texts, dates and blobs read a cell at a time as a walk reads them, in a table's blocks, a
// query read whole and a query read in pages: every text as Qt reads the bytes SQLite holds
// (letters of one, two, three and four bytes, bytes that are no UTF-8), a value the row before
// held in the same column (the same bytes, or the same bytes as a blob) the same again.
TEST_F(DatasetBlocksTest, TextsDatesAndBlobsWalkedAreWhatTheFileHolds)
{
    struct Case
    {
        const char *note;      // SQL of the text
        const char *day;       // SQL of the date
        const char *shown;     // the date as shown
        const char *any;       // SQL of a column of no type
    };
    const Case cases[] = {
        {"'abc'", "'2026-03-01'", "01/03/2026", "x'616263'"},
        {"'abc'", "'2026-03-01'", "01/03/2026", "'abc'"},
        {"''", "'2026-03-01 10:20:30'", "01/03/2026 10:20:30", "'abc'"},
        {"'سطر ١٢'", "'2026-03-01 10:20:30'", "01/03/2026 10:20:30", "x'616263'"},
        {"'سطر ١٢'", "'2026-03-02'", "02/03/2026", "x'616263'"},
        {"'سطر ١٢ '", "NULL", "", "NULL"},
        {"'€ 5'", "'2026-03-02'", "02/03/2026", "'€ 5'"},
        {"'a😀b'", "'2026-03-01'", "01/03/2026", "3"},
        {"CAST(x'C0AF41' AS TEXT)", "'2026-03-01'", "01/03/2026", "'سطر'"},
        {"CAST(x'41D8' AS TEXT)", "'2026-03-01'", "01/03/2026", "'سطر'"},
        {"CAST(x'D841D8' AS TEXT)", "'2026-03-01'", "01/03/2026", "'سطر'"},
        {"CAST(x'EDA080' AS TEXT)", "'2026-03-01'", "01/03/2026", "'سطر'"},
        {"CAST(x'80' AS TEXT)", "'2026-03-01'", "01/03/2026", "2.5"},
        {"'ملاحظة طويلة تزيد على أربعين بايتا بكثير'", "'2026-03-01'", "01/03/2026", "''"},
        {"'ملاحظة طويلة تزيد على أربعين بايتا بكثير'", "'2026-03-01'", "01/03/2026", "''"},
        {"'ملاحظة طويلة تزيد على أربعين بايتا بكثيرة'", "'2026-03-01'", "01/03/2026", "''"},
        {"NULL", "'2026-03-01'", "01/03/2026", "NULL"},
    };
    constexpr int Repeats = 260;   // past the rows a query reads whole
    exec(s("CREATE TABLE Texts (SerNo INTEGER PRIMARY KEY, Note TEXT, Day DATETIME, Any)"));
    TransactionGuard tx(*m_connection);
    for (int r = 0; r < Repeats; ++r)
        for (const Case &c : cases)
            exec(s("INSERT INTO Texts (Note, Day, Any) VALUES (%1, %2, %3)")
                     .arg(s(c.note), s(c.day), s(c.any)));
    tx.commit();
    // What SQLite holds, read as Qt reads it: a text's bytes made a string, a blob's kept.
    std::vector<QVariantList> expected;
    {
        Statement statement(*m_connection, s("SELECT Note, Any FROM Texts ORDER BY SerNo"));
        sqlite3_stmt *raw = statement.handle();
        auto held = [raw](int column) -> QVariant {
            const char *bytes = static_cast<const char *>(sqlite3_column_blob(raw, column));
            const int size = sqlite3_column_bytes(raw, column);
            switch (sqlite3_column_type(raw, column)) {
            case SQLITE_TEXT:
                return QString::fromUtf8(bytes, size);
            case SQLITE_BLOB:
                return QByteArray(bytes, size);
            case SQLITE_INTEGER:
                return qlonglong(sqlite3_column_int64(raw, column));
            case SQLITE_FLOAT:
                return sqlite3_column_double(raw, column);
            default:
                return QVariant();
            }
        };
        for (int row = 0; statement.next(); ++row)
            expected.push_back({held(0), s(cases[row % std::size(cases)].shown), held(1)});
    }
    ASSERT_EQ(expected.size(), size_t(Repeats * std::size(cases)));
    struct Way
    {
        const char *name;
        bool query;
        bool paged;
    };
    for (const Way way : {Way{"table", false, false}, Way{"query whole", true, false},
                          Way{"query in pages", true, true}}) {
        SCOPED_TRACE(way.name);
        Dataset texts(m_connection.get());
        if (way.query)
            texts.setSql(s("SELECT SerNo, Note, Day, Any FROM Texts ORDER BY SerNo"));
        else
            texts.setTableName(s("Texts"));
        texts.setPageLongResults(way.paged);
        texts.open();
        auto row = [&texts] {
            return QVariantList{texts.field(s("Note")).value(), texts.field(s("Day")).displayText(),
                                texts.field(s("Any")).value()};
        };
        std::vector<QVariantList> forward;
        for (texts.first(); !texts.eof(); texts.next())
            forward.push_back(row());
        ASSERT_EQ(forward.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(forward[i], expected[i]) << "row " << i;
            ASSERT_EQ(forward[i][0].typeId(), expected[i][0].typeId()) << "row " << i;
            ASSERT_EQ(forward[i][2].typeId(), expected[i][2].typeId()) << "row " << i;
        }
        std::vector<QVariantList> backward;
        for (texts.last(); !texts.bof(); texts.prior())
            backward.insert(backward.begin(), row());
        EXPECT_EQ(backward, expected);
    }
}

TEST_F(DatasetBlocksTest, RowsWrittenDuringAWalkAreReadAsTheyNowStand)
{
    Connection other(s("other"));
    other.open(m_connection->path());
    lines.open();
    // Deep into the walk, so that the rows ahead have been read already.
    for (int i = 0; i < 200; ++i)
        lines.next();
    const qint64 here = lines.field(s("SerNo")).asLongLong();

    m_connection->execute(s("UPDATE Lines SET Name = 'by sql' WHERE SerNo = :k"), {{s("k"), here + 1}});
    lines.next();
    EXPECT_EQ(lines.field(s("Name")).asString(), s("by sql"));

    other.execute(s("UPDATE Lines SET Amount = -5 WHERE SerNo = :k"), {{s("k"), here + 2}});
    lines.next();
    EXPECT_EQ(lines.field(s("Amount")).asFloat(), -5.0);
    EXPECT_EQ(lines.field(s("Twice")).asFloat(), -10.0);

    {
        TransactionGuard tx(*m_connection);
        m_connection->execute(s("UPDATE Lines SET Name = 'undone' WHERE SerNo > :k"), {{s("k"), here}});
        lines.next();
        EXPECT_EQ(lines.field(s("Name")).asString(), s("undone"));
    }   // rolled back
    lines.next();
    EXPECT_EQ(lines.field(s("Name")).asString(), s("سطر %1").arg(here + 4));
}

TEST_F(DatasetBlocksTest, AWalkThatEditsEachRowWritesEveryRow)
{
    lines.setIndexFieldNames(s("Name"));
    lines.open();
    int walked = 0;
    TransactionGuard tx(*m_connection);   // one routine; each post still writes its row
    for (lines.first(); !lines.eof(); lines.next()) {
        lines.edit();
        lines.field(s("Amount")).setValue(lines.field(s("Amount")).asFloat() + 1000);
        lines.post();
        ++walked;
    }
    tx.commit();
    EXPECT_EQ(walked, Rows);
    EXPECT_EQ(m_connection->scalar(s("SELECT count(*) FROM Lines WHERE Amount < 1000")).toInt(), 0);
    QStringList seen;
    for (lines.first(); !lines.eof(); lines.next())
        seen.append(current());
    EXPECT_EQ(seen, plain(s("1"), s("Name, SerNo")));
}

// A dataset opened again and again on a few rows (a month of a grid) reads them with their keys
// in one statement; whatever the result, its rows are those of one plain query.
TEST_F(DatasetBlocksTest, OpenedAgainOnFewOrManyRowsItGivesThePlainQueryRows)
{
    lines.setFilter(s("SerNo <= :last AND Account <> :skip"));
    lines.setIndexFieldNames(s("Name DESC"));
    lines.setParam(s("skip"), 3);
    for (const int last : {10, 40, 64, 70, 500, 5, 0, 66, 1}) {
        SCOPED_TRACE(last);
        lines.close();
        lines.setParam(s("last"), last);
        lines.open();
        const QStringList expected = plain(s("SerNo <= %1 AND Account <> 3").arg(last),
                                           s("Name DESC, SerNo"));
        ASSERT_EQ(lines.recordCount(), expected.size());
        const int amount = lines.field(s("Amount")).index();
        for (int row = 0; row < lines.recordCount(); ++row)
            EXPECT_EQ(lines.valueAt(row, amount).toDouble(),
                      expected[row].section(QLatin1Char('|'), 1, 1).toDouble());
        QStringList walked;
        for (lines.first(); !lines.eof(); lines.next())
            walked.append(current());
        EXPECT_EQ(walked, expected);
    }
    // The fields stay across opens; a column added by this connection shows at the next open.
    Field *amountField = &lines.field(s("Amount"));
    lines.close();
    lines.open();
    EXPECT_EQ(&lines.field(s("Amount")), amountField);
    EXPECT_EQ(lines.findField(s("Extra")), nullptr);
    lines.close();
    m_connection->execute(s("ALTER TABLE Lines ADD COLUMN Extra INTEGER DEFAULT 7"));
    lines.open();
    ASSERT_NE(lines.findField(s("Extra")), nullptr);
    EXPECT_EQ(lines.field(s("extra")).asInt(), 7);
    EXPECT_DOUBLE_EQ(lines.field(s("Twice")).asFloat(), lines.field(s("Amount")).asFloat() * 2);
}

// A view that reads a few columns of a table is read, once it has read them, in blocks of those
// columns alone: the calculated fields still see the columns they read, a column the view shows
// later is read from then on, and the current row, a walk and a locate keep every column. Few
// rows (read with their keys at open) and many rows alike.
TEST_F(DatasetBlocksTest, AViewReadingSomeColumnsShowsThePlainQueryValues)
{
    for (const char *where : {"Account = 3 AND SerNo < 300", "Account = 3"}) {
        SCOPED_TRACE(where);
        lines.close();
        lines.setFilter(s(where));
        lines.setIndexFieldNames(s("Name"));
        const QStringList expected = plain(s(where), s("Name, SerNo"));
        auto part = [&expected](int row, int part) {
            return expected[row].section(QLatin1Char('|'), part, part);
        };
        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE(round);
            lines.close();
            lines.open();
            ASSERT_EQ(lines.recordCount(), expected.size());
            const int name = lines.field(s("Name")).index();
            const int twice = lines.field(s("Twice")).index();
            const int date = lines.field(s("LDate")).index();
            for (int row = lines.recordCount() - 1; row >= 0; --row) {
                EXPECT_EQ(lines.valueAt(row, name).toString(), part(row, 2));
                EXPECT_EQ(lines.valueAt(row, twice).toDouble(), part(row, 1).toDouble() * 2);
                if (round >= 2) {   // shown from the third open on
                    EXPECT_EQ(lines.valueAt(row, date).toDate().toString(Qt::ISODate),
                              part(row, 3));
                }
            }
            EXPECT_EQ(current(), expected[0]);
            if (round == 1) {
                ASSERT_TRUE(lines.locate(s("SerNo"), part(expected.size() / 2, 0).toLongLong()));
                EXPECT_EQ(current(), expected[expected.size() / 2]);
            }
            if (round == 3) {
                QStringList walked;
                for (lines.first(); !lines.eof(); lines.next())
                    walked.append(current());
                EXPECT_EQ(walked, expected);
            }
        }
    }
}

// A table opened on few rows that a view shows reads its current row when it is first used;
// until then views show it from the rows the open read. When the row changed meanwhile, the
// values the open read of the shown columns are what a write of them is compared with: another
// user's change is never overwritten unseen. A row nobody changed reads and edits as stored.
TEST_F(DatasetBlocksTest, TheCurrentRowOfAnOpenIsComparedWithWhatTheOpenRead)
{
    Connection other(s("other"));
    other.open(m_connection->path());
    lines.setFilter(s("SerNo <= :last"));
    lines.setParam(s("last"), 20);
    const int name = lines.field(s("Name")).index();
    auto reopen = [&] {
        lines.close();
        lines.open();
        for (int row = 0; row < lines.recordCount(); ++row)
            EXPECT_EQ(lines.valueAt(row, name).toString(), s("سطر %1").arg(row + 1));
    };
    reopen();
    reopen();   // the views' columns are known: the open reads those alone

    reopen();
    other.execute(s("UPDATE Lines SET Name = 'other' WHERE SerNo = 1"));
    lines.edit();
    EXPECT_EQ(lines.field(s("Name")).asString(), s("سطر 1"));
    lines.field(s("Name")).setValue(s("mine"));
    EXPECT_THROW(lines.post(), StaleRowError);
    lines.cancel();
    EXPECT_EQ(other.scalar(s("SELECT Name FROM Lines WHERE SerNo = 1")).toString(), s("other"));

    other.execute(s("UPDATE Lines SET Name = 'سطر 1' WHERE SerNo = 1"));
    reopen();
    EXPECT_EQ(current(), plain(s("SerNo = 1"), s("SerNo")).value(0));
    lines.edit();
    lines.field(s("Name")).setValue(s("mine"));
    lines.post();
    EXPECT_EQ(m_connection->scalar(s("SELECT Name FROM Lines WHERE SerNo = 1")).toString(),
              s("mine"));
    EXPECT_EQ(lines.valueAt(0, name).toString(), s("mine"));
}

// A small result a view showed only the top of keeps, when read again, the values of about
// as many rows; the rows below are read when a view first shows them. Read in any order, with
// their calculated fields, and walked, they are the rows of one plain query.
TEST_F(DatasetBlocksTest, RowsBelowWhatAViewShowedAreReadWhenShown)
{
    lines.setFilter(s("SerNo <= 40"));
    lines.setIndexFieldNames(s("Name"));
    const QStringList expected = plain(s("SerNo <= 40"), s("Name, SerNo"));
    ASSERT_EQ(expected.size(), 40);
    const int name = lines.field(s("Name")).index();
    const int twice = lines.field(s("Twice")).index();
    auto check = [&](int row) {
        EXPECT_EQ(lines.valueAt(row, name).toString(), expected[row].section(QLatin1Char('|'), 2, 2));
        EXPECT_EQ(lines.valueAt(row, twice).toDouble(),
                  expected[row].section(QLatin1Char('|'), 1, 1).toDouble() * 2);
    };
    struct Shown
    {
        int top;                   // rows shown from the top after the open
        std::vector<int> then;     // rows shown next, in this order
    };
    const Shown cases[] = {
        {40, {}}, {5, {}}, {3, {39, 0, 20, 6, 7, 8, 2, 38}}, {1, {}}, {12, {30, 11, 12, 13}},
        {0, {25, 1}}, {40, {}},
    };
    for (const Shown &c : cases) {
        SCOPED_TRACE(c.top);
        lines.close();
        lines.open();
        ASSERT_EQ(lines.recordCount(), 40);
        for (int row = 0; row < c.top; ++row)
            check(row);
        for (const int row : c.then)
            check(row);
    }
    EXPECT_EQ(current(), expected[0]);
    QStringList walked;
    for (lines.first(); !lines.eof(); lines.next())
        walked.append(current());
    EXPECT_EQ(walked, expected);
}

// A lookup field shows what lookup() gives, however the looked-up rows are kept: after the
// looked-up rows change (by SQL, by the looked-up dataset, by its parameters) it shows them as
// they now stand; keys of text compare as SQLite compares them.
TEST_F(DatasetBlocksTest, LookupFieldsShowTheLookedUpRowsAsTheyNowStand)
{
    exec(s("CREATE TABLE Accounts (Num INTEGER, Title TEXT COLLATE NOCASE, Kind INTEGER);"
           "INSERT INTO Accounts VALUES (0, 'zero', 1), (1, 'one', 1), (2, 'two', 2), "
           "(2, 'second two', 1), (3, 'three', 1), (4, 'four', 2), (5, 'five', 1);"
           "CREATE TABLE Titles (Title TEXT COLLATE NOCASE, Code INTEGER);"
           "INSERT INTO Titles VALUES ('ONE', 10), ('one', 11), ('Two', 20);"));
    Dataset accounts(m_connection.get());
    accounts.setTableName(s("Accounts"));
    accounts.setFilter(s("Kind <= :kind"));
    accounts.setParam(s("kind"), 2);
    accounts.open();
    Dataset titles(m_connection.get());
    titles.setTableName(s("Titles"));
    titles.open();
    Dataset query(m_connection.get());
    query.setSql(s("SELECT Num, Title FROM Accounts ORDER BY Num DESC"));
    query.open();
    lines.addLookupField(s("AccountTitle"), s("Account"), &accounts, s("Num"), s("Title"));
    lines.addLookupField(s("FromQuery"), s("Account"), &query, s("Num"), s("Title"));
    lines.addLookupField(s("TitleCode"), s("AccountTitle"), &titles, s("Title"), s("Code"));
    lines.setFilter(s("SerNo <= 30"));
    const int title = lines.field(s("AccountTitle")).index();
    const int fromQuery = lines.field(s("FromQuery")).index();
    const int code = lines.field(s("TitleCode")).index();
    auto check = [&](const char *stage) {
        SCOPED_TRACE(stage);
        lines.close();
        lines.open();
        for (int row = 0; row < lines.recordCount(); ++row) {
            const QVariant account = lines.valueAt(row, lines.field(s("Account")).index());
            const QVariant expectedTitle = accounts.lookup(s("Num"), {account}, s("Title"));
            EXPECT_EQ(lines.valueAt(row, title), expectedTitle);
            EXPECT_EQ(lines.valueAt(row, fromQuery), query.lookup(s("Num"), {account}, s("Title")));
            EXPECT_EQ(lines.valueAt(row, code),
                      expectedTitle.isNull() ? QVariant()
                                             : titles.lookup(s("Title"), {expectedTitle}, s("Code")));
        }
        QStringList walked;
        for (lines.first(); !lines.eof(); lines.next())
            walked.append(lines.field(s("AccountTitle")).asString() + QLatin1Char('/')
                          + lines.field(s("TitleCode")).asString());
        return walked;
    };
    const QStringList before = check("as generated");
    EXPECT_TRUE(before.contains(s("one/10")));
    EXPECT_TRUE(before.contains(s("two/20")));   // the first Num 2 in the table's order
    m_connection->execute(s("UPDATE Accounts SET Title = 'ONE!' WHERE Num = 1"));
    EXPECT_TRUE(check("changed by SQL").contains(s("ONE!/")));
    accounts.setParam(s("kind"), 1);   // the Num 2 of kind 2 no longer passes
    EXPECT_TRUE(check("parameter changed").contains(s("second two/")));
    accounts.locate(s("Num"), 3);
    accounts.edit();
    accounts.field(s("Title")).setValue(s("Three"));
    accounts.post();
    EXPECT_TRUE(check("posted by the looked-up dataset").contains(s("Three/")));
    accounts.close();
    for (const QString &row : check("looked-up dataset closed"))
        EXPECT_EQ(row, s("/"));
}

// A query shown by a view whose result is too long to hold whole is read a page at a time, in
// the order SQLite gives it; walked either way or read by a view it gives the rows of one plain
// query.
class LongQueryTest : public TestSupport::DatabaseTest
{
protected:
    void SetUp() override
    {
        exec(s("CREATE TABLE Q (SerNo INTEGER PRIMARY KEY, Account INTEGER, Amount REAL, "
               "Name TEXT COLLATE NOCASE, Note TEXT);"
               "CREATE INDEX Q_Amount ON Q (Amount);"
               "INSERT INTO Q (Account, Amount, Name, Note) "
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 9000) "
               "SELECT i % 13, (i * 37) % 500 / 4.0, "
               "CASE WHEN i % 11 = 0 THEN NULL ELSE 'n' || (i % 50) END, "
               "CASE i % 3 WHEN 0 THEN 'Abc' WHEN 1 THEN 'abc' ELSE NULL END FROM n;"));
        query.setSql(s("SELECT Account, Amount, Name, Note FROM Q WHERE Account <> :skip;"));
        query.setPageLongResults(true);   // as a grid's model sets it
        query.setParam(s("skip"), 5);
        query.addCalculatedField(s("Twice"), FieldType::Float);
        query.onCalcFields = [](Dataset &d) {
            d.field(s("Twice")).setValue(d.field(s("Amount")).asFloat() * 2);
        };
    }

    static QString line(const QVariantList &values)
    {
        QStringList parts;
        for (const QVariant &value : values)
            parts.append(value.isNull() ? s("<null>") : value.toString());
        return parts.join(QLatin1Char('|'));
    }

    QStringList plain(const QString &order)
    {
        QStringList rows;
        Statement statement(*m_connection,
                            s("SELECT * FROM (SELECT Account, Amount, Name, Note FROM Q WHERE Account <> 5)")
                                + (order.isEmpty() ? QString() : s(" ORDER BY ") + order));
        while (statement.next())
            rows.append(line({statement.value(0), statement.value(1).toDouble(), statement.value(2),
                              statement.value(3)}));
        return rows;
    }

    QString current()
    {
        EXPECT_DOUBLE_EQ(query.field(s("Twice")).asFloat(), query.field(s("Amount")).asFloat() * 2);
        return line({query.field(s("Account")).value(), query.field(s("Amount")).asFloat(),
                     query.field(s("Name")).value(), query.field(s("Note")).value()});
    }

    Dataset query{m_connection.get()};
};

TEST_F(LongQueryTest, SortedAndWalkedInPagesItGivesTheRowsOfOnePlainQuery)
{
    const struct
    {
        const char *sort;
        const char *order;
    } cases[] = {
        {"", ""},
        {"Amount", "Amount, 1, 2, 3, 4"},
        {"Name DESC;Amount", "Name DESC, Amount, 1, 2, 3, 4"},
        {"Note;Account DESC", "Note, Account DESC, 1, 2, 3, 4"},
    };
    query.open();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sort);
        query.setIndexFieldNames(s(c.sort));
        const QStringList expected = plain(s(c.order));
        ASSERT_GT(expected.size(), 8000);
        ASSERT_EQ(query.recordCount(), expected.size());

        QStringList forward;
        for (query.first(); !query.eof(); query.next())
            forward.append(current());
        EXPECT_EQ(forward, expected);

        QStringList backward;
        for (query.last(); !query.bof(); query.prior())
            backward.prepend(current());
        EXPECT_EQ(backward, expected);

        // A view jumping about.
        const int amount = query.field(s("Amount")).index();
        for (const int row : {7000, 12, 4100, 8000, 0, 2047, 2048, int(expected.size()) - 1}) {
            SCOPED_TRACE(row);
            EXPECT_EQ(query.valueAt(row, amount).toDouble(),
                      expected[row].section(QLatin1Char('|'), 1, 1).toDouble());
        }
        query.setRecNo(6000);
        EXPECT_EQ(current(), expected[5999]);
    }
    // Locate and lookup find the first matching row in the order shown.
    query.setIndexFieldNames(s("Amount"));
    ASSERT_TRUE(query.locate(s("Name;Note"), {s("n7"), s("abc")}));
    const QStringList expected = plain(s("Amount, 1, 2, 3, 4"));
    EXPECT_EQ(current(), expected[query.recNo() - 1]);
    int first = 0;
    while (!(expected[first].section(QLatin1Char('|'), 2, 2) == s("n7")
             && expected[first].section(QLatin1Char('|'), 3, 3) == s("abc")))
        ++first;
    EXPECT_EQ(query.recNo(), first + 1);
    int firstN7 = 0;
    while (expected[firstN7].section(QLatin1Char('|'), 2, 2) != s("n7"))
        ++firstN7;
    EXPECT_EQ(query.lookup(s("Name"), {s("n7")}, s("Amount")).toDouble(),
              expected[firstN7].section(QLatin1Char('|'), 1, 1).toDouble());
}

// A long query told the fields that tell its rows apart reads the pages beside a page it holds
// from that page's first or last row (no rows skipped), and jumps from the nearer end. Sorted
// on columns with ties and NULLs, either way, it gives the rows of one plain query, walked
// forward and backward, jumped about, set to a row and located.
TEST_F(LongQueryTest, InAUniqueOrderPagesFollowFromTheRowsBesideThem)
{
    const QString sql = s("SELECT SerNo, Account, Amount, Name, Note FROM Q WHERE Account <> :skip");
    query.setSql(sql);
    // The same query without calculated fields: its current row is made values a cell at a
    // time, and its pages hold their rows as read until a row is used whole.
    Dataset uncalculated(m_connection.get());
    uncalculated.setSql(sql);
    uncalculated.setPageLongResults(true);
    uncalculated.setParam(s("skip"), 5);
    // The same query reading its pages by a text of its own, the condition on the keys in its
    // WHERE: a page that skips no rows is read without a LIMIT.
    Dataset ownText(m_connection.get());
    ownText.setSql(sql);
    ownText.setPageLongResults(true);
    ownText.setParam(s("skip"), 5);
    int ownTextReads = 0;
    ownText.setPageText([&ownTextReads](const QString &condition) -> QString {
        ++ownTextReads;
        return s("SELECT SerNo, Account, Amount, Name, Note FROM Q WHERE (") + condition
            + s(") AND Account <> :skip");
    });
    const struct
    {
        const char *sort;
        const char *unique;
        const char *order;
    } cases[] = {
        {"Amount", "SerNo", "Amount, SerNo"},
        {"Note", "SerNo", "Note, SerNo"},
        {"Name DESC;Amount", "SerNo", "Name DESC, Amount, SerNo"},
        {"Note;Account DESC", "SerNo", "Note, Account DESC, SerNo"},
        {"Account DESC", "Note;SerNo", "Account DESC, Note, SerNo"},
        {"Note DESC;SerNo DESC", "SerNo", "Note DESC, SerNo DESC"},
    };
    // The page statements run, with their values: a walk skips no rows.
    QStringList pageReads;
    sqlite3_trace_v2(
        m_connection->handle(), SQLITE_TRACE_STMT,
        [](unsigned, void *context, void *statement, void *) {
            char *text = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(statement));
            if (text && std::strstr(text, "OFFSET"))
                static_cast<QStringList *>(context)->append(QString::fromUtf8(text));
            sqlite3_free(text);
            return 0;
        },
        &pageReads);
    Dataset *walkedNow = nullptr;
    auto skipsNothing = [&]() {
        if (walkedNow == &ownText) {
            const bool read = ownTextReads > 0;
            ownTextReads = 0;
            return read && pageReads.isEmpty();
        }
        for (const QString &read : std::as_const(pageReads))
            if (!read.endsWith(s("OFFSET 0")))
                return false;
        return !pageReads.isEmpty();
    };
    for (Dataset *dataset : {&query, &uncalculated, &ownText}) {
        Dataset &walked = *dataset;
        walkedNow = dataset;
        SCOPED_TRACE(dataset == &query          ? "with a calculated field"
                     : dataset == &uncalculated ? "without"
                                                : "by its own page text");
        for (const auto &c : cases) {
            SCOPED_TRACE(c.sort);
            walked.close();
            walked.setIndexFieldNames(s(c.sort));
            walked.setUniqueKeyFields(s(c.unique));
            walked.open();
            QStringList expected;
            Statement statement(*m_connection, s("SELECT * FROM (%1) ORDER BY %2")
                                                   .arg(QString(sql).replace(s(":skip"), s("5")),
                                                        s(c.order)));
            while (statement.next())
                expected.append(line({statement.value(0), statement.value(1),
                                      statement.value(2).toDouble(), statement.value(3),
                                      statement.value(4)}));
            ASSERT_GT(expected.size(), 8000);
            ASSERT_EQ(walked.recordCount(), expected.size());
            auto current = [&walked]() {
                return line({walked.field(s("SerNo")).value(), walked.field(s("Account")).value(),
                             walked.field(s("Amount")).asFloat(), walked.field(s("Name")).value(),
                             walked.field(s("Note")).value()});
            };

            pageReads.clear();
            ownTextReads = 0;
            QStringList forward;
            for (walked.first(); !walked.eof(); walked.next())
                forward.append(current());
            EXPECT_EQ(forward, expected);
            EXPECT_TRUE(skipsNothing()) << pageReads.join(QLatin1Char('\n')).toStdString();

            pageReads.clear();
            QStringList backward;
            for (walked.last(); !walked.bof(); walked.prior())
                backward.prepend(current());
            EXPECT_EQ(backward, expected);
            EXPECT_TRUE(skipsNothing()) << pageReads.join(QLatin1Char('\n')).toStdString();

            // A view jumping about, then scrolling up and down from there.
            const int serNo = walked.field(s("SerNo")).index();
            auto serNoOf = [&expected](int row) {
                return expected[row].section(QLatin1Char('|'), 0, 0).toLongLong();
            };
            for (const int row : {7000, 12, 4100, int(expected.size()) - 3, 8000, 0, 2047, 2048,
                                  int(expected.size()) / 2}) {
                SCOPED_TRACE(row);
                for (int step = -700; step <= 700; step += 100) {
                    const int at = std::clamp(row + step, 0, int(expected.size()) - 1);
                    EXPECT_EQ(walked.valueAt(at, serNo).toLongLong(), serNoOf(at));
                }
            }
            walked.setRecNo(6000);
            EXPECT_EQ(current(), expected[5999]);
            ASSERT_TRUE(walked.locate(s("Name;Note"), {s("n7"), s("abc")}));
            int first = 0;
            while (!(expected[first].section(QLatin1Char('|'), 3, 3) == s("n7")
                     && expected[first].section(QLatin1Char('|'), 4, 4) == s("abc")))
                ++first;
            EXPECT_EQ(walked.recNo(), first + 1);
            EXPECT_EQ(current(), expected[first]);
        }
    }
    sqlite3_trace_v2(m_connection->handle(), 0, nullptr, nullptr);
}

// A long query whose own text orders its rows, told that order and the fields that tell its
// rows apart, reads each page after (before) the last (first) row of the page beside it while
// no sort is set; a title click's sort then takes its place. Ties, NULLs and a column going
// down give the rows of the plain query walked either way, and no walk skips rows.
TEST_F(LongQueryTest, AQueryInTheOrderOfItsOwnTextIsPagedByKey)
{
    const QString select = s("SELECT SerNo, Account, Amount, Name, Note FROM Q WHERE ");
    const QString where = s("Account <> :skip");
    const struct
    {
        const char *textOrder;     // the text's ORDER BY, as the dataset is told it
        const char *orderBy;
        const char *sort;          // a sort set on top ("": none)
        const char *expected;
    } cases[] = {
        {"Note;Amount DESC;SerNo", "Note, Amount DESC, SerNo", "", "Note, Amount DESC, SerNo"},
        {"Name DESC;SerNo", "Name DESC, SerNo", "", "Name DESC, SerNo"},
        {"Note;Amount DESC;SerNo", "Note, Amount DESC, SerNo", "Account DESC",
         "Account DESC, SerNo"},
    };
    QStringList offsets;
    sqlite3_trace_v2(
        m_connection->handle(), SQLITE_TRACE_STMT,
        [](unsigned, void *context, void *statement, void *) {
            char *text = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(statement));
            if (text && std::strstr(text, " OFFSET ") && !std::strstr(text, " OFFSET 0"))
                static_cast<QStringList *>(context)->append(QString::fromUtf8(text));
            sqlite3_free(text);
            return 0;
        },
        &offsets);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.orderBy);
        SCOPED_TRACE(c.sort);
        Dataset rows(m_connection.get());
        rows.setSql(select + where + s(" ORDER BY ") + s(c.orderBy));
        rows.setPageLongResults(true);
        rows.setParam(s("skip"), 5);
        rows.setUniqueKeyFields(s("SerNo"));
        rows.setTextOrder(s(c.textOrder));
        rows.setPageText([&](const QString &condition) -> QString {
            return select + s("(") + condition + s(") AND ") + where;
        }, true);
        rows.setIndexFieldNames(s(c.sort));
        rows.open();
        QList<qint64> expected;
        for (Statement plain(*m_connection, select + s("Account <> 5 ORDER BY ") + s(c.expected));
             plain.next();)
            expected.append(plain.value(0).toLongLong());
        ASSERT_GT(expected.size(), 8000);
        ASSERT_EQ(rows.recordCount(), expected.size());
        offsets.clear();
        QList<qint64> forward;
        for (rows.first(); !rows.eof(); rows.next())
            forward.append(rows.field(s("SerNo")).asLongLong());
        EXPECT_EQ(forward, expected);
        QList<qint64> backward;
        for (rows.last(); !rows.bof(); rows.prior())
            backward.prepend(rows.field(s("SerNo")).asLongLong());
        EXPECT_EQ(backward, expected);
        EXPECT_TRUE(offsets.isEmpty()) << qPrintable(offsets.join(QLatin1Char('\n')));
    }
    sqlite3_trace_v2(m_connection->handle(), 0, nullptr, nullptr);
}

// A query given a text that counts it is counted before any row is read and, when long, read a
// page at a time from the start; when short it is read whole. Either way it gives the rows of
// one plain query.
TEST_F(LongQueryTest, CountedFirstItGivesTheRowsOfOnePlainQuery)
{
    query.setCountSql(s("SELECT count(*) FROM Q WHERE Account <> :skip"));
    for (const int skip : {5, 5, -1}) {
        SCOPED_TRACE(skip);
        query.close();
        query.setParam(s("skip"), skip);
        query.open();
        QStringList expected;
        Statement statement(*m_connection,
                            s("SELECT Account, Amount, Name, Note FROM Q WHERE Account <> %1").arg(skip));
        while (statement.next())
            expected.append(line({statement.value(0), statement.value(1).toDouble(),
                                  statement.value(2), statement.value(3)}));
        ASSERT_EQ(query.recordCount(), expected.size());
        QStringList forward;
        for (query.first(); !query.eof(); query.next())
            forward.append(current());
        EXPECT_EQ(forward, expected);
    }
    query.close();
    query.setSql(s("SELECT Account, Amount, Name, Note FROM Q WHERE Account = :skip"));
    query.setCountSql(s("SELECT count(*) FROM Q WHERE Account = :skip"));
    query.setParam(s("skip"), 5);
    query.open();
    EXPECT_EQ(query.recordCount(),
              m_connection->scalar(s("SELECT count(*) FROM Q WHERE Account = 5")).toInt());
    EXPECT_EQ(query.field(s("Account")).asInt(), 5);
}

// A query given its own long measure is paged from that many rows (a list of sums, read in its
// order through an index, then sums only the lines of the page), and read whole up to it; the
// rows are those of one plain query either way.
TEST_F(LongQueryTest, AQueryPagedFromItsOwnMeasureGivesTheRowsOfOnePlainQuery)
{
    const QString sums = s("SELECT Amount, count(*) AS Cnt, sum(Account) AS Total FROM Q "
                           "GROUP BY Amount ORDER BY Amount");
    QStringList expected;
    for (Statement statement(*m_connection, sums); statement.next();)
        expected.append(line({statement.value(0).toDouble(), statement.value(1),
                              statement.value(2)}));
    ASSERT_GT(expected.size(), 64);
    ASSERT_LT(expected.size(), 1000);
    const struct { int measure; bool paged; } cases[] = {{0, false}, {64, true}, {1000, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.measure);
        QStringList statements;
        sqlite3_trace_v2(
            m_connection->handle(), SQLITE_TRACE_STMT,
            [](unsigned, void *context, void *statement, void *) {
                static_cast<QStringList *>(context)->append(
                    QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(statement))));
                return 0;
            },
            &statements);
        Dataset lines(m_connection.get());
        lines.setSql(sums);
        lines.setPageLongResults(true);
        lines.setCountSql(s("SELECT count(DISTINCT Amount) FROM Q"));
        lines.setLongResultRows(c.measure);
        lines.open();
        EXPECT_EQ(lines.recordCount(), expected.size());
        QStringList forward;
        for (lines.first(); !lines.eof(); lines.next())
            forward.append(line({lines.field(s("Amount")).asFloat(), lines.field(s("Cnt")).value(),
                                 lines.field(s("Total")).value()}));
        sqlite3_trace_v2(m_connection->handle(), 0, nullptr, nullptr);
        EXPECT_EQ(forward, expected);
        EXPECT_EQ(statements.filter(s(" LIMIT ")).isEmpty(), !c.paged) << qPrintable(
            statements.join(QLatin1Char('\n')));
    }
}

// Another dataset of a text already found long on the connection (a list opened again from
// its menu) counts the rows before reading any and reads only its first screen; once the result
// has become short it is read whole again, and the next dataset of the text reads it at once.
TEST_F(LongQueryTest, ANewDatasetOfATextFoundLongCountsFirstAndReadsItsFirstScreen)
{
    query.open();
    ASSERT_GT(query.recordCount(), 8000);
    const QStringList expected = plain(QString());
    QStringList statements;
    sqlite3_trace_v2(
        m_connection->handle(), SQLITE_TRACE_STMT,
        [](unsigned, void *context, void *statement, void *) {
            char *text = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(statement));
            if (text)
                static_cast<QStringList *>(context)->append(QString::fromUtf8(text));
            sqlite3_free(text);
            return 0;
        },
        &statements);
    auto openAnother = [&]() {
        auto other = std::make_unique<Dataset>(m_connection.get());
        other->setSql(query.sql());
        other->setPageLongResults(true);
        other->setParam(s("skip"), 5);
        statements.clear();
        other->open();
        return other;
    };
    {
        const std::unique_ptr<Dataset> other = openAnother();
        QStringList firstScreen;
        for (int row = 0; row < 40; ++row)
            firstScreen.append(line({other->valueAt(row, 0), other->valueAt(row, 1).toDouble(),
                                     other->valueAt(row, 2), other->valueAt(row, 3)}));
        EXPECT_EQ(firstScreen, expected.mid(0, 40));
        EXPECT_EQ(other->recordCount(), expected.size());
        ASSERT_FALSE(statements.isEmpty());
        EXPECT_TRUE(statements.front().startsWith(s("SELECT count(*)"))) << statements.front().toStdString();
        EXPECT_EQ(statements.filter(s("LIMIT")).join(QLatin1Char('\n')),
                  statements.filter(s("LIMIT 64 OFFSET 0")).join(QLatin1Char('\n')));
    }
    exec(s("DELETE FROM Q WHERE SerNo > 100"));
    for (const char *open : {"counted, found short", "read at once"}) {
        SCOPED_TRACE(open);
        const std::unique_ptr<Dataset> other = openAnother();
        EXPECT_EQ(statements.front().startsWith(s("SELECT count(*)")),
                  std::string(open) == "counted, found short");
        QStringList rows;
        for (other->first(); !other->eof(); other->next())
            rows.append(line({other->field(s("Account")).value(),
                              other->field(s("Amount")).asFloat(), other->field(s("Name")).value(),
                              other->field(s("Note")).value()}));
        EXPECT_EQ(rows, plain(QString()));
    }
    sqlite3_trace_v2(m_connection->handle(), 0, nullptr, nullptr);
}

// A routine that walks rows and writes to another table after each (a batch writer) keeps the
// looked-up rows it read; a write to the looked-up table is shown from the next row on.
TEST_F(DatasetBlocksTest, WritesToOtherTablesKeepTheLookedUpRows)
{
    exec(s("CREATE TABLE Accounts (Num INTEGER, Title TEXT);"
           "INSERT INTO Accounts VALUES (0, 'zero'), (1, 'one'), (2, 'two'), (3, 'three'), "
           "(4, 'four'), (5, 'five'), (6, 'six');"
           "CREATE TABLE Posted (Line INTEGER, Title TEXT);"));
    Dataset accounts(m_connection.get());
    accounts.setTableName(s("Accounts"));
    accounts.open();
    lines.addLookupField(s("AccountTitle"), s("Account"), &accounts, s("Num"), s("Title"));
    lines.setFilter(s("SerNo <= 200"));
    lines.open();
    int accountReads = 0;
    sqlite3_trace_v2(
        m_connection->handle(), SQLITE_TRACE_STMT,
        [](unsigned, void *counter, void *statement, void *) {
            const char *sql = sqlite3_sql(static_cast<sqlite3_stmt *>(statement));
            if (sql && std::strstr(sql, "Accounts"))
                ++*static_cast<int *>(counter);
            return 0;
        },
        &accountReads);
    const char *titles[] = {"zero", "one", "two", "three", "four", "five", "six"};
    TransactionGuard tx(*m_connection);
    int rows = 0;
    for (lines.first(); !lines.eof(); lines.next(), ++rows) {
        const QString expected = s(titles[lines.field(s("Account")).asInt()])
                                 + (rows > 100 ? s("!") : QString());
        EXPECT_EQ(lines.field(s("AccountTitle")).asString(), expected) << "row " << rows;
        m_connection->execute(s("INSERT INTO Posted VALUES (:l, :t)"),
                              {{s("l"), lines.field(s("SerNo")).value()},
                               {s("t"), lines.field(s("AccountTitle")).value()}});
        if (rows == 100)
            m_connection->execute(s("UPDATE Accounts SET Title = Title || '!'"));
    }
    tx.commit();
    sqlite3_trace_v2(m_connection->handle(), 0, nullptr, nullptr);
    EXPECT_EQ(rows, 200);
    // Read whole once, and again after its own write (the third statement).
    EXPECT_EQ(accountReads, 3);
    EXPECT_EQ(m_connection->scalar(s("SELECT count(*) FROM Posted WHERE Title LIKE '%!'")).toInt(),
              99);
}
