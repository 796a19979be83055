#include "platform/dataset.h"
#include "platform/datasetrow.h"
#include "platform/errors.h"
#include "tests/support/testdatabase.h"

#include <QDate>
#include <QTime>

using namespace Platform;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

class DatasetRowTest : public TestSupport::DatabaseTest
{
protected:
    void SetUp() override
    {
        exec(s("CREATE TABLE Days (SerNo INTEGER PRIMARY KEY AUTOINCREMENT, Num INTEGER, "
               "Day DATETIME, Start DATETIME, Amount REAL, Name TEXT(6), "
               "Whole BOOLEAN NOT NULL DEFAULT 0, Note TEXT DEFAULT 'none', Kind INTEGER DEFAULT 3, "
               "Rate REAL DEFAULT 1)"));
    }

    // Every column of every row in key order, as stored (type and value).
    QList<QStringList> stored()
    {
        QList<QStringList> rows;
        Statement all(*m_connection, s("SELECT typeof(Num), Num, typeof(Day), Day, typeof(Start), "
                                       "Start, typeof(Amount), Amount, typeof(Name), Name, "
                                       "typeof(Whole), Whole, typeof(Note), Note, typeof(Kind), "
                                       "Kind, typeof(Rate), Rate FROM Days ORDER BY SerNo"));
        while (all.next()) {
            QStringList row;
            for (int column = 0; column < all.columnCount(); ++column)
                row.append(all.value(column).toString());
            rows.append(row);
        }
        return rows;
    }
};

// Rows written through DatasetRow are stored exactly as a table dataset posts them: the
// columns' defaults, values converted to the columns' types (texts to numbers and dates, a
// boolean never null), nulls left out, a statement kept for each set of columns written while
// the sets change from row to row.
TEST_F(DatasetRowTest, WritesTheRowsADatasetPosts)
{
    using Values = QList<std::pair<const char *, QVariant>>;
    const Values rows[] = {
        {{"Num", 7}, {"Day", QDate(2025, 3, 4)}, {"Start", QTime(8, 30)}, {"Amount", 12.5},
         {"Name", s("علي")}},
        {{"Num", 8}, {"Day", QDate(2025, 3, 4)}, {"Start", QTime(8, 30)}, {"Amount", 12.5},
         {"Name", s("علي")}},                                   // one value changed
        {{"Num", s("9")}, {"Day", s("05/03/2025")}, {"Amount", s("3")}, {"Whole", true}},
        {{"Num", 9.6}, {"Day", QDateTime(QDate(2025, 3, 6), QTime(10, 0))}, {"Note", QVariant()},
         {"Kind", QVariant()}, {"Rate", 2}},                  // defaults cleared
        {},                                                     // nothing but the defaults
        {{"Num", 7}, {"Day", QDate(2025, 3, 4)}, {"Start", QTime(8, 30)}, {"Amount", 12.5},
         {"Name", s("علي")}, {"Whole", s("true")}},
        {{"Num", 7}, {"Day", QDate(2025, 3, 4)}, {"Start", QTime(8, 30)}, {"Amount", 12.5},
         {"Name", s("علي")}},   // the second row's columns again: its Num, not the last row's
    };
    for (const Values &row : rows) {
        Dataset days(m_connection.get());
        days.setTableName(s("Days"));
        days.open();
        days.append();
        for (const auto &[column, value] : row)
            days.field(s(column)).setValue(value);
        days.post();
    }
    const QList<QStringList> posted = stored();
    exec(s("DELETE FROM Days"));

    DatasetRow day(*m_connection, s("Days"));
    QList<qint64> keys;
    for (const Values &row : rows) {
        for (const auto &[column, value] : row)
            day.setValue(s(column), value);
        keys.append(day.insert());
    }
    EXPECT_EQ(stored(), posted);
    for (int i = 1; i < keys.size(); ++i)
        EXPECT_GT(keys[i], keys[i - 1]);
    EXPECT_EQ(keys.last(), m_connection->scalar(s("SELECT max(SerNo) FROM Days")).toLongLong());
}

TEST_F(DatasetRowTest, ReadsAndRefusesAsFields)
{
    DatasetRow day(*m_connection, s("Days"));
    // A new row starts from the defaults; a boolean is false, not null.
    EXPECT_EQ(day.value(s("Note")).toString(), s("none"));
    EXPECT_EQ(day.asLongLong(s("kind")), 3);
    EXPECT_FALSE(day.isNull(s("Whole")));
    EXPECT_FALSE(day.asBool(s("Whole")));
    EXPECT_TRUE(day.isNull(s("Num")));

    day.setValue(s("Num"), 2.5);                     // an integer column rounds
    EXPECT_EQ(day.asLongLong(s("Num")), 3);
    day.setValue(s("Day"), QDateTime(QDate(2025, 1, 2), QTime(9, 15)));
    EXPECT_EQ(day.asDate(s("Day")), QDate(2025, 1, 2));
    EXPECT_EQ(day.asTime(s("Day")), QTime(9, 15));
    day.setValue(s("Start"), QDate(2025, 1, 2));
    EXPECT_EQ(day.asTime(s("Start")), QTime(0, 0));
    day.setValue(s("Amount"), s("4.25"));
    EXPECT_DOUBLE_EQ(day.asFloat(s("Amount")), 4.25);

    EXPECT_THROW(day.setValue(s("Name"), s("أطول من ستة")), RuleError);
    EXPECT_THROW(day.setValue(s("Amount"), s("abc")), RuleError);
    EXPECT_THROW(day.value(s("Missing")), DatabaseError);
    EXPECT_THROW({ DatasetRow missing(*m_connection, s("NoSuchTable")); }, DatabaseError);

    day.reset();
    EXPECT_TRUE(day.isNull(s("Num")));
    EXPECT_TRUE(day.isNull(s("Amount")));
}

// A stored row edited as values writes the columns set since it was read whose value changed,
// and only those: a column set back to its stored value is not written, nor is a column another
// user changed meanwhile that this edit did not set; after an update what was written counts
// as stored; a reset writes the defaults over every column.
TEST_F(DatasetRowTest, UpdatesOnlyTheColumnsSetSinceTheRowWasRead)
{
    exec(s("INSERT INTO Days (Num, Amount, Name, Note) VALUES (1, 10, 'أحمد', 'old')"));
    Statement read(*m_connection, s("SELECT rowid, Num, Amount, Name, Note FROM Days"));
    ASSERT_TRUE(read.next());
    DatasetRow day(*m_connection, s("Days"));
    const QVector<int> columns{day.columnIndex(s("Num")), day.columnIndex(s("Amount")),
                               day.columnIndex(s("Name")), day.columnIndex(s("Note"))};
    day.assignStored(read, 1, read.value(0).toLongLong(), columns);

    day.setValue(s("Amount"), 10.0);                  // as stored
    day.setValue(s("Name"), s("علي"));
    day.setValue(s("Name"), s("أحمد"));               // set back
    EXPECT_EQ(day.update(), 0);

    exec(s("UPDATE Days SET Note = 'another user'"));
    day.setValue(s("Amount"), 12.5);
    day.setValue(s("Num"), 1);                        // as stored
    EXPECT_EQ(day.update(), 1);
    EXPECT_EQ(day.update(), 0);                       // written: stored now
    day.setValue(s("Amount"), 10.0);                  // back to what was first read
    EXPECT_EQ(day.update(), 1);
    EXPECT_EQ(stored().value(0).mid(6, 2), (QStringList{s("real"), s("10")}));
    EXPECT_EQ(stored().value(0).mid(12, 2), (QStringList{s("text"), s("another user")}));

    // After a reset every column holds its default and is written where it differs.
    day.reset();
    EXPECT_EQ(day.update(), 4);
    const QStringList reset = stored().value(0);
    EXPECT_EQ(reset.mid(0, 2), (QStringList{s("null"), QString()}));
    EXPECT_EQ(reset.mid(12, 2), (QStringList{s("text"), s("none")}));
}

// Stored rows edited one after another, each writing its own columns: every update writes the
// values of its row into that row only, whichever columns the updates before it wrote.
TEST_F(DatasetRowTest, UpdatesRowAfterRowEachWithItsOwnColumns)
{
    exec(s("INSERT INTO Days (Num, Amount, Name) VALUES (1, 10, 'a'), (2, 20, 'b'), "
           "(3, 30, 'c')"));
    DatasetRow day(*m_connection, s("Days"));
    const QVector<int> columns{day.columnIndex(s("Num")), day.columnIndex(s("Amount")),
                               day.columnIndex(s("Name"))};
    const struct
    {
        int row;
        QList<std::pair<const char *, QVariant>> values;
        int written;
    } edits[] = {
        {1, {{"Amount", 11.5}}, 1},
        {2, {{"Name", s("بكر")}}, 1},
        {3, {{"Amount", 31.5}}, 1},                      // the first columns again
        {1, {{"Amount", 12.5}, {"Name", s("أ")}}, 2},
        {2, {{"Amount", 20.0}, {"Num", 5}}, 1},          // Amount as stored
        {3, {{"Name", QVariant()}}, 1},
    };
    for (const auto &edit : edits) {
        SCOPED_TRACE(edit.row);
        Statement read(*m_connection, s("SELECT rowid, Num, Amount, Name FROM Days "
                                        "WHERE SerNo = :s"));
        read.bind({{s("s"), edit.row}});
        ASSERT_TRUE(read.next());
        day.assignStored(read, 1, read.value(0).toLongLong(), columns);
        for (const auto &[column, value] : edit.values)
            day.setValue(s(column), value);
        EXPECT_EQ(day.update(), edit.written);
    }
    EXPECT_EQ(m_connection->scalar(s("SELECT group_concat(quote(Num) || ':' || quote(Amount) "
                                     "|| ':' || quote(Name), ' ') FROM (SELECT * FROM Days "
                                     "ORDER BY SerNo)")).toString(),
              s("1:12.5:'أ' 5:20.0:'بكر' 3:31.5:NULL"));
}
