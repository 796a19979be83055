#include "platform/connection.h"
#include "platform/errors.h"
#include "tests/support/testdatabase.h"

using namespace Platform;

class ConnectionTest : public TestSupport::DatabaseTest
{
protected:
    void SetUp() override
    {
        exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                            "name TEXT(10) COLLATE NOCASE, amount REAL)"));
    }
    int count() { return m_connection->scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(); }
};

TEST_F(ConnectionTest, ANameRepeatedInOneTextTakesOneValue)
{
    m_connection->execute(QStringLiteral("INSERT INTO t (name, amount) VALUES (:p0, :p1)"),
                          {{QStringLiteral("p0"), QStringLiteral("a")}, {QStringLiteral("p1"), 5}});
    m_connection->execute(QStringLiteral("INSERT INTO t (name, amount) VALUES (:p0, :p1)"),
                          {{QStringLiteral("p0"), QStringLiteral("b")}, {QStringLiteral("p1"), 9}});
    const QString sql = QStringLiteral(
        "SELECT count(*) FROM t WHERE (amount = :p0 OR :p0 = 9) AND ((name = :n1) OR (:n9 = 9))");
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
    const QString hostile = QStringLiteral("x'); DROP TABLE t; --");
    m_connection->execute(QStringLiteral("INSERT INTO t (name) VALUES (:p0)"),
                          {{QStringLiteral("p0"), hostile}});
    EXPECT_EQ(m_connection->scalar(QStringLiteral("SELECT name FROM t")).toString(), hostile);
}

TEST_F(ConnectionTest, NestedGuardsCommitAllOrNothing)
{
    {
        TransactionGuard outer(*m_connection);
        m_connection->execute(QStringLiteral("INSERT INTO t (name) VALUES ('outer')"));
        {
            TransactionGuard inner(*m_connection);
            m_connection->execute(QStringLiteral("INSERT INTO t (name) VALUES ('inner')"));
            // no commit: the savepoint is rolled back
        }
        EXPECT_EQ(count(), 1);
        {
            TransactionGuard inner(*m_connection);
            m_connection->execute(QStringLiteral("INSERT INTO t (name) VALUES ('kept')"));
            inner.commit();
        }
        outer.commit();
    }
    EXPECT_EQ(count(), 2);
    {
        TransactionGuard outer(*m_connection);
        m_connection->execute(QStringLiteral("INSERT INTO t (name) VALUES ('lost')"));
        TransactionGuard inner(*m_connection);
        inner.commit();
    }
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(m_connection->transactionDepth(), 0);
}

TEST_F(ConnectionTest, RoundToIsAvailableInSql)
{
    EXPECT_DOUBLE_EQ(m_connection->scalar(QStringLiteral("SELECT RoundTo(0.375, 2)")).toDouble(), 0.37);
    EXPECT_DOUBLE_EQ(m_connection->scalar(QStringLiteral("SELECT RoundTo(2.5, 0)")).toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(m_connection->scalar(QStringLiteral("SELECT RoundTo(3.5, 0)")).toDouble(), 4.0);
}

TEST_F(ConnectionTest, DescribesTablesAndColumnsAndAttaches)
{
    const QList<ColumnInfo> &columns = m_connection->columns(QStringLiteral("T"));
    ASSERT_EQ(columns.size(), 3);
    EXPECT_TRUE(columns[0].rowIdAlias);
    EXPECT_EQ(columns[1].type, FieldType::Text);
    EXPECT_EQ(columns[1].width, 10);
    EXPECT_EQ(columns[2].type, FieldType::Float);
    EXPECT_TRUE(m_connection->hasTable(QStringLiteral("t")));

    Connection other(QStringLiteral("other"));
    other.open(pathOf(QStringLiteral("other.db")), true);
    other.executeScript(QStringLiteral("CREATE TABLE o (v INTEGER); INSERT INTO o VALUES (7);"));
    other.close();
    m_connection->attach(pathOf(QStringLiteral("other.db")), QStringLiteral("second"));
    EXPECT_EQ(m_connection->scalar(QStringLiteral("SELECT v FROM second.o")).toInt(), 7);
    m_connection->detach(QStringLiteral("second"));
    EXPECT_THROW(m_connection->attach(pathOf(QStringLiteral("other.db")), QStringLiteral("x; DROP")),
                 DatabaseError);
}

TEST_F(ConnectionTest, AFollowerOpensAndClosesWithItsLeader)
{
    Connection leader(QStringLiteral("leader"));
    Connection follower(QStringLiteral("follower"));
    follower.follow(&leader);
    EXPECT_FALSE(follower.isOpen());
    leader.open(pathOf(QStringLiteral("test.db")));
    EXPECT_EQ(follower.path(), leader.path());
    EXPECT_EQ(follower.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 0);
    Connection another(QStringLiteral("another"));
    another.open(pathOf(QStringLiteral("b.db")), true);
    leader.open(pathOf(QStringLiteral("b.db")));
    EXPECT_EQ(follower.path(), pathOf(QStringLiteral("b.db")));
    leader.close();
    EXPECT_FALSE(follower.isOpen());
    EXPECT_THROW(leader.open(pathOf(QStringLiteral("missing.db"))), DatabaseError);
    EXPECT_FALSE(leader.isOpen());
}
