/*
 * Runs a database connection against real SQLite files and checks what callers may rely on: named
 * parameters, nested transactions, the RoundTo function, table descriptions, attached files, one
 * connection following another, and change stamps. The connection tests share a fixture that makes
 * a small table t before each test, so expected counts start from an empty table. Statement
 * objects are driven by hand in the copying test, while the pool test sends many texts through
 * execute. The last test stands apart from the fixture, as it measures the memory of the whole
 * process around one connection's life.
 */
#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/tablechanges.h"
#include "tests/support/testdatabase.h"

#include <QFile>

#include <functional>
#include <memory>
#include <vector>

using namespace Platform;

// GoogleTest builds a new fixture object for each test, so rows written by one test do not reach
// another through t. The connection itself comes from the base class; its file is the test.db that
// later tests open a second time by path.
class ConnectionTest : public TestSupport::DatabaseTest
{
protected:
    void SetUp() override
    {
        // Several tests depend on this exact shape. The NOCASE collation lets 'A' find 'a', and
        // the columns test reads back the order of the columns, the width 10 and the declared
        // types, so a change here changes expected values there.
        exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                            "name TEXT(10) COLLATE NOCASE, amount REAL)"));
    }
    // Counts through the same connection, so rows of a transaction still open on it are included;
    // the guard tests need that to see the state between two inner guards.
    int count() { return m_connection->scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(); }
};

TEST_F(ConnectionTest, ANameRepeatedInOneTextTakesOneValue)
{
    m_connection->execute(QStringLiteral("INSERT INTO t (name, amount) VALUES (:p0, :p1)"),
                          {{QStringLiteral("p0"), QStringLiteral("a")}, {QStringLiteral("p1"), 5}});
    m_connection->execute(QStringLiteral("INSERT INTO t (name, amount) VALUES (:p0, :p1)"),
                          {{QStringLiteral("p0"), QStringLiteral("b")}, {QStringLiteral("p1"), 9}});
    // The text uses :p0 twice but each call supplies it once, so the one value has to reach both
    // places. In each half the second comparison works as a switch: the value 9 makes it true and
    // the column no longer matters.
    const QString sql = QStringLiteral(
        "SELECT count(*) FROM t WHERE (amount = :p0 OR :p0 = 9) AND ((name = :n1) OR (:n9 = 9))");
    // With p0 = 5 the switch is off and just the row with amount 5 passes. With n9 = 0 the name is
    // compared too, and 'A' equals the stored 'a' under NOCASE, so the count is 1.
    EXPECT_EQ(m_connection->scalar(sql, {{QStringLiteral("p0"), 5}, {QStringLiteral("n1"), QStringLiteral("A")},
                                         {QStringLiteral("n9"), 0}}).toInt(), 1);
    // The switch parameter 9 turns the name filter off.
    EXPECT_EQ(m_connection->scalar(sql, {{QStringLiteral("p0"), 9}, {QStringLiteral("n1"), QString()},
                                         {QStringLiteral("n9"), 9}}).toInt(), 2);
    // A parameter without a value is refused rather than run as NULL.
    EXPECT_THROW(m_connection->scalar(sql, {{QStringLiteral("p0"), 9}}), DatabaseError);
}

TEST_F(ConnectionTest, ValuesAreBoundNeverPasted)
{
    // Pasted into the statement, the quote would end the literal and the rest would run as SQL. It
    // is also longer than the declared ten characters, which SQLite does not enforce on storing.
    const QString hostile = QStringLiteral("x'); DROP TABLE t; --");
    m_connection->execute(QStringLiteral("INSERT INTO t (name) VALUES (:p0)"),
                          {{QStringLiteral("p0"), hostile}});
    // Reading the same text back proves two things at once: table t still exists, and the value
    // was stored character for character.
    EXPECT_EQ(m_connection->scalar(QStringLiteral("SELECT name FROM t")).toString(), hostile);
}

TEST_F(ConnectionTest, NestedGuardsCommitAllOrNothing)
{
    {
        TransactionGuard outer(*m_connection);
        m_connection->execute(QStringLiteral("INSERT INTO t (name) VALUES ('outer')"));
        {
            // A guard made while another is open nests inside it, so leaving this block without
            // commit takes back the 'inner' row and leaves the 'outer' row, still uncommitted, in
            // place.
            TransactionGuard inner(*m_connection);
            m_connection->execute(QStringLiteral("INSERT INTO t (name) VALUES ('inner')"));
            // no commit: the savepoint is rolled back
        }
        EXPECT_EQ(count(), 1);
        {
            TransactionGuard inner(*m_connection);
            m_connection->execute(QStringLiteral("INSERT INTO t (name) VALUES ('kept')"));
            // Committing an inner guard just hands its row to the outer transaction; whether
            // 'kept' reaches the file is still decided by the outer commit below.
            inner.commit();
        }
        outer.commit();
    }
    EXPECT_EQ(count(), 2);
    {
        TransactionGuard outer(*m_connection);
        m_connection->execute(QStringLiteral("INSERT INTO t (name) VALUES ('lost')"));
        // Declared after outer, so it is destroyed first and the guards unwind from the inside
        // out. Its commit cannot save anything: outer ends without one and 'lost' goes, leaving
        // the two rows counted before.
        TransactionGuard inner(*m_connection);
        inner.commit();
    }
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(m_connection->transactionDepth(), 0);
}

TEST_F(ConnectionTest, RoundToIsAvailableInSql)
{
    EXPECT_DOUBLE_EQ(m_connection->scalar(QStringLiteral("SELECT RoundTo(0.375, 2)")).toDouble(), 0.37);
    // A half at zero places goes to the even neighbour: 2.5 becomes 2, while 3.5 in the next check
    // becomes 4.
    EXPECT_DOUBLE_EQ(m_connection->scalar(QStringLiteral("SELECT RoundTo(2.5, 0)")).toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(m_connection->scalar(QStringLiteral("SELECT RoundTo(3.5, 0)")).toDouble(), 4.0);
}

TEST_F(ConnectionTest, DescribesTablesAndColumnsAndAttaches)
{
    // The table was created as t and is asked for as T, so the name is matched without regard to
    // case.
    const QList<ColumnInfo> &columns = m_connection->columns(QStringLiteral("T"));
    ASSERT_EQ(columns.size(), 3);
    // In SQLite an INTEGER PRIMARY KEY column is another name for the rowid, which is what this
    // flag reports.
    EXPECT_TRUE(columns[0].rowIdAlias);
    EXPECT_EQ(columns[1].type, FieldType::Text);
    EXPECT_EQ(columns[1].width, 10);
    EXPECT_EQ(columns[2].type, FieldType::Float);
    EXPECT_TRUE(m_connection->hasTable(QStringLiteral("t")));

    Connection other(QStringLiteral("other"));
    // The second argument lets open create the file. Without it a file that does not exist is
    // refused, as the follower test shows with missing.db.
    other.open(pathOf(QStringLiteral("other.db")), true);
    other.executeScript(QStringLiteral("CREATE TABLE o (v INTEGER); INSERT INTO o VALUES (7);"));
    other.close();
    m_connection->attach(pathOf(QStringLiteral("other.db")), QStringLiteral("second"));
    EXPECT_EQ(m_connection->scalar(QStringLiteral("SELECT v FROM second.o")).toInt(), 7);
    m_connection->detach(QStringLiteral("second"));
    // The schema name cannot be bound as a value, so a name that is not a plain identifier has to
    // be refused before it gets into the statement.
    EXPECT_THROW(m_connection->attach(pathOf(QStringLiteral("other.db")), QStringLiteral("x; DROP")),
                 DatabaseError);
}

TEST_F(ConnectionTest, AFollowerOpensAndClosesWithItsLeader)
{
    Connection leader(QStringLiteral("leader"));
    Connection follower(QStringLiteral("follower"));
    // Following a leader that is still closed opens nothing; the follower waits for the leader's
    // open and then takes the same path.
    follower.follow(&leader);
    EXPECT_FALSE(follower.isOpen());
    leader.open(pathOf(QStringLiteral("test.db")));
    EXPECT_EQ(follower.path(), leader.path());
    EXPECT_EQ(follower.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 0);
    Connection another(QStringLiteral("another"));
    // Creates b.db first, because the leader opens it without the create argument. The leader then
    // changes files without a close between, and the follower has to move with it.
    another.open(pathOf(QStringLiteral("b.db")), true);
    leader.open(pathOf(QStringLiteral("b.db")));
    EXPECT_EQ(follower.path(), pathOf(QStringLiteral("b.db")));
    leader.close();
    EXPECT_FALSE(follower.isOpen());
    // The follower case ends with an open that fails: it throws and leaves the leader closed
    // rather than half open.
    EXPECT_THROW(leader.open(pathOf(QStringLiteral("missing.db"))), DatabaseError);
    EXPECT_FALSE(leader.isOpen());
}

// A reader of one table's rows is told of writes to that table and of what may have changed
// any table (a rollback, another connection's commit, rows SQLite writes without naming their
// table), not of writes to other tables nor of its own connection's commits.
TEST_F(ConnectionTest, ATablesChangeStampFollowsWritesToThatTable)
{
    // Each object serves a case below: the trigger makes a write to Other reach fed as well, keyed
    // has no rowid, and a_view is a name that is not a table. Table a starts with ids 1 and 2, so
    // the first insert in the list gets id 3, the row deleted later.
    exec(QStringLiteral(
        "CREATE TABLE a (id INTEGER PRIMARY KEY, v INTEGER);"
        "CREATE TABLE Other (id INTEGER PRIMARY KEY, v INTEGER);"
        "CREATE TABLE fed (id INTEGER PRIMARY KEY, v INTEGER);"
        "CREATE TABLE keyed (k TEXT PRIMARY KEY, v INTEGER) WITHOUT ROWID;"
        "CREATE TRIGGER other_feeds AFTER INSERT ON Other BEGIN "
        "INSERT INTO fed (v) VALUES (new.v); END;"
        "CREATE VIEW a_view AS SELECT * FROM a;"
        "INSERT INTO a (v) VALUES (1), (2);"));
    Connection another(QStringLiteral("another"));
    another.open(pathOf(QStringLiteral("test.db")));
    // One write and whether the stamps of a and of fed are expected to move because of it.
    struct Case
    {
        const char *what;
        std::function<void()> write;
        bool aMoves;
        bool fedMoves;
    };
    // Returns a closure and runs nothing yet, so the list can be built first and each write made
    // between two readings of the stamps. It keeps the bare pointer, which is fine for string
    // literals as they live as long as the program.
    auto run = [this](const char *sql) {
        return [this, sql] { m_connection->execute(QString::fromUtf8(sql)); };
    };
    // The order matters, as every case works on what the earlier ones left. A DELETE without WHERE
    // lets SQLite empty a table without visiting its rows, so it counts as a possible change of
    // any table and both stamps move, as they do for the table without rowid.
    const Case cases[] = {
        {"insert into a", run("INSERT INTO a (v) VALUES (3)"), true, false},
        {"update of a", run("UPDATE a SET v = v + 1 WHERE id = 1"), true, false},
        {"delete from a", run("DELETE FROM a WHERE id = 3"), true, false},
        {"update of no row of a", run("UPDATE a SET v = 0 WHERE id = 99"), false, false},
        {"insert into another table", run("INSERT INTO Other (v) VALUES (1)"), false, true},
        {"write by a trigger", run("INSERT INTO Other (v) VALUES (2)"), false, true},
        {"whole-table delete of another table", run("DELETE FROM Other"), true, true},
        {"WITHOUT ROWID table", run("INSERT INTO keyed VALUES ('x', 1)"), true, true},
        {"own transaction committed",
         [this] {
             TransactionGuard tx(*m_connection);
             m_connection->execute(QStringLiteral("UPDATE Other SET v = 5"));
             tx.commit();
         },
         false, false},
        {"own transaction rolled back",
         [this] {
             // No commit follows, so the guard rolls back when the closure returns, and that
             // counts as a possible change of every table.
             TransactionGuard tx(*m_connection);
             m_connection->execute(QStringLiteral("UPDATE Other SET v = 6"));
         },
         true, true},
        {"another connection's commit",
         [&another] { another.execute(QStringLiteral("UPDATE Other SET v = 7")); }, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The stamps are read by 'A' for table a and by 'main.fed' for fed, so case and a schema
        // prefix must not lead to another table's stamp.
        const auto a = tableChangeStamp(*m_connection, QStringLiteral("A"));
        const auto fed = tableChangeStamp(*m_connection, QStringLiteral("main.fed"));
        const auto view = tableChangeStamp(*m_connection, QStringLiteral("a_view"));
        const auto all = m_connection->changeStamp();
        c.write();
        EXPECT_EQ(tableChangeStamp(*m_connection, QStringLiteral("A")) != a, c.aMoves);
        EXPECT_EQ(tableChangeStamp(*m_connection, QStringLiteral("main.fed")) != fed, c.fedMoves);
        // A view follows the connection's stamp, as every write to any table moves.
        EXPECT_EQ(tableChangeStamp(*m_connection, QStringLiteral("a_view")) != view,
                  m_connection->changeStamp() != all);
    }
}

// Rows copied from one statement into another keep each value as stored (no text turned into
// a number or the reverse), and a statement run again after reset keeps the values bound once.
TEST_F(ConnectionTest, RowsCopiedBetweenStatementsKeepTheirStoredValues)
{
    // Column v has no declared type in either table, so SQLite applies no affinity to it and
    // cannot convert values itself. The row '0012' would show a detour through a number, since it
    // would come back as 12.
    exec(QStringLiteral("CREATE TABLE source (k INTEGER, v); CREATE TABLE copy (k, v, tag);"
                        "INSERT INTO source VALUES (1, 7), (2, 2.5), (3, 'نص 12'), (4, NULL),"
                        " (5, x'00ff'), (6, '0012');"));
    Statement rows(*m_connection, QStringLiteral("SELECT k, v FROM source ORDER BY k"));
    Statement insert(*m_connection, QStringLiteral("INSERT INTO copy (k, v, tag) VALUES (?1, ?2, ?3)"));
    // Bound once, before the loop; the check on tag below fails if reset were to clear it.
    insert.bindAt(3, QStringLiteral("نسخة"));
    int copied = 0;
    while (rows.next()) {
        // Parameters are numbered from 1, as in ?1, while the columns of the row being read are
        // numbered from 0.
        insert.bindFrom(1, rows, 0);
        insert.bindFrom(2, rows, 1);
        copied += insert.execute();
        // SQLite refuses new bindings on a statement that has been stepped and not reset, so this
        // has to come before the next row is bound.
        insert.reset();
    }
    EXPECT_EQ(copied, 6);
    // Compares with IS because row 4 holds NULL: NULL = NULL is not true and would drop that row,
    // giving 5 instead of 6.
    const QString same = QStringLiteral(
        "SELECT count(*) FROM source s JOIN copy c ON c.k = s.k "
        "WHERE typeof(c.v) = typeof(s.v) AND c.v IS s.v AND c.tag = 'نسخة'");
    EXPECT_EQ(m_connection->scalar(same).toInt(), 6);
}

// More statement texts than the connection keeps prepared: each still runs as written, a
// text run again after others took its place too, and a rollback undoes them all.
TEST_F(ConnectionTest, StatementsRunPastAFullPoolOfIdleOnes)
{
    constexpr int Texts = 600;
    // The number is written into the text while the name is bound, so each n makes a different
    // statement and the 600 texts cannot share one prepared statement.
    auto insert = [](int n) {
        return QStringLiteral("INSERT INTO t (name, amount) VALUES (:n, %1)").arg(n);
    };
    {
        TransactionGuard tx(*m_connection);
        // The second round repeats every text after 599 others have run, so those that lost their
        // place have to be prepared again. Two rounds make 1200 rows, two for each amount.
        for (int round = 0; round < 2; ++round)
            for (int n = 0; n < Texts; ++n)
                m_connection->execute(insert(n), {{QStringLiteral("n"), QString::number(round)}});
        EXPECT_EQ(count(), 2 * Texts);
        for (int n : {0, Texts / 2, Texts - 1})
            EXPECT_EQ(m_connection->scalar(QStringLiteral("SELECT count(*) FROM t WHERE amount = %1")
                                               .arg(n)).toInt(), 2);
    }
    EXPECT_EQ(count(), 0);
    // After the rollback this is the single row in t. The amount column is REAL, so the 7 in the
    // text is stored as a float and joins the name as 7.0.
    m_connection->execute(insert(7), {{QStringLiteral("n"), QStringLiteral("x")}});
    EXPECT_EQ(m_connection->scalar(QStringLiteral("SELECT name || amount FROM t")).toString(),
              QStringLiteral("x7.0"));
}

namespace {

// The process's anonymous resident memory in KiB (Linux), or -1 when it cannot be read.
qint64 anonymousResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The label RssAnon: is eight characters long, hence mid(8); what is left is padding, a number
    // and a unit, and the number is the first part once trimmed.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("RssAnon:"))
            return line.mid(8).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

} // namespace

// A connection that wrote a large transaction holds its pages in its page cache; closed, it
// gives them back to the system rather than leaving them to the process for good.
TEST(ConnectionMemory, AClosedConnectionGivesItsPageCacheBack)
{
    // Declared before the connection, so the folder is removed after the database in it has been
    // closed.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const qint64 before = anonymousResidentKiB();
    if (before < 0)
        GTEST_SKIP() << "no /proc/self/status";
    // Memory the program takes while the connection is open, and keeps: the pages freed below
    // it cannot simply be cut off the end of the heap.
    std::vector<std::unique_ptr<char[]>> keptAfter;
    {
        Connection db(QStringLiteral("large"));
        db.open(folder.filePath(QStringLiteral("large.db")), true);
        // Writes 16000 blobs of 4000 bytes, 64,000,000 bytes or about 61 MiB, in one transaction.
        // The check below wants more than 48 MiB of them resident; otherwise there would be
        // nothing to give back and the last check would pass for no reason.
        db.executeScript(QStringLiteral(
            "CREATE TABLE b (x BLOB); BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
            "SELECT i + 1 FROM n WHERE i < 16000) INSERT INTO b SELECT randomblob(4000) FROM n; "
            "COMMIT;"));
        EXPECT_GT(anonymousResidentKiB() - before, 48 * 1024);
        // About 1 MB in a thousand small blocks, taken while the cache is still held. They live
        // until the test ends, so they count in the final figure too, well inside its 16 MiB
        // limit.
        for (int i = 0; i < 1000; ++i)
            keptAfter.push_back(std::make_unique<char[]>(1000));
    }
    EXPECT_LT(anonymousResidentKiB() - before, 16 * 1024);
}
