// Reading the rows of a table dataset ahead in blocks while a routine walks them or a view shows
// them: the rows and their order are those of one plain query, and a row written meanwhile (by
// SQL, by another connection, by the walk itself) is read as it now stands.

#include "platform/connection.h"
#include "platform/dataset.h"
#include "tests/support/testdatabase.h"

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
