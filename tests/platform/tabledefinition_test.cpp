/*
 * Checks how CREATE TABLE text is taken apart into columns, constraints and keys, and how a table
 * is rebuilt to a changed definition. The parse test works on text alone, while the fixture's
 * tests run against a database through m_connection. Those follow one path: create the table with
 * exec, read its definition, change that copy in memory, rebuild inside a TransactionGuard, then
 * read definition and rows back.
 */
#include "platform/tabledefinition.h"

#include "platform/errors.h"
#include "tests/support/testdatabase.h"

#include <gtest/gtest.h>

using namespace Platform;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

class TableSchemaTest : public TestSupport::DatabaseTest
{
};

TEST(TableDefinitionParse, ColumnsTypesConstraintsAndTableKeys)
{
    // One object serves all three parses. The second expects only its own two key columns, so a
    // successful parse must leave nothing of the earlier table's key behind.
    TableDefinition table;
    // Commas stand here in a line comment, a block comment, a quoted default and the UNIQUE
    // parentheses. Splitting the body at each comma would turn these into extra columns.
    ASSERT_TRUE(TableSchema::parseCreateTable(s(
        "CREATE TABLE \"Cars\" (\n"
        "  \"SerNo\" INTEGER NOT NULL PRIMARY KEY, -- the serial, with, commas\n"
        "  \"CarNum \" TEXT(10) COLLATE NOCASE,\n"
        "  [Price] REAL DEFAULT (0.5),\n"
        "  Note /* a, comment */ MEMO,\n"
        "  \"Kind\" DOUBLE PRECISION NOT NULL DEFAULT 'a,b',\n"
        "  Untyped,\n"
        "  UNIQUE (\"CarNum \", Price)\n"
        ")"), &table));
    EXPECT_EQ(table.name, s("Cars"));
    struct Expected { const char *name; const char *type; const char *constraints; };
    // A quoted name keeps its trailing space, a type may be two words and ends where the
    // constraints begin, and a column without a type gives an empty string instead of a failed
    // parse.
    const Expected expected[] = {
        {"SerNo", "INTEGER", "NOT NULL PRIMARY KEY"},
        {"CarNum ", "TEXT(10)", "COLLATE NOCASE"},
        {"Price", "REAL", "DEFAULT (0.5)"},
        {"Note", "MEMO", ""},
        {"Kind", "DOUBLE PRECISION", "NOT NULL DEFAULT 'a,b'"},
        {"Untyped", "", ""},
    };
    // Stops the test on a wrong count, because the loop below indexes the parsed columns by the
    // expected number.
    ASSERT_EQ(table.columns.size(), qsizetype(std::size(expected)));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(table.columns[int(i)].name, s(expected[i].name));
        EXPECT_EQ(table.columns[int(i)].type, s(expected[i].type));
        EXPECT_EQ(table.columns[int(i)].constraints, s(expected[i].constraints));
    }
    // The width is the number in the type's parentheses: TEXT(10) gives 10.
    EXPECT_EQ(table.columns[1].width(), 10);
    EXPECT_EQ(table.constraints, QStringList{s("UNIQUE (\"CarNum \", Price)")});
    EXPECT_EQ(table.primaryKey(), QStringList{s("SerNo")});
    // The lookup ignores case, but the space at the end is part of the name.
    EXPECT_EQ(table.columnIndex(s("carnum ")), 1);

    ASSERT_TRUE(TableSchema::parseCreateTable(
        s("CREATE TABLE GroupsUsers (\"GCode\" TEXT(20), \"UCode\" TEXT(10), "
          "PRIMARY KEY (\"GCode\", \"UCode\"))"), &table));
    EXPECT_EQ(table.primaryKey(), (QStringList{s("GCode"), s("UCode")}));
    EXPECT_FALSE(TableSchema::parseCreateTable(s("CREATE INDEX x ON y (z)"), &table));
}

TEST_F(TableSchemaTest, ARebuildKeepsRowsIndexesTriggersAndTheAutoincrementCounter)
{
    // 'gone' takes Id 3 and is deleted, so the counter stands at 3 while the highest row left is
    // 2. The trigger has already written three rows to Log.
    exec(s("CREATE TABLE \"Notes\" (\"Id\" INTEGER PRIMARY KEY AUTOINCREMENT, "
           "\"Title\" TEXT(10) COLLATE NOCASE, \"Amount\" INTEGER);"
           "CREATE INDEX \"Notes_Title\" ON \"Notes\" (\"Title\");"
           "CREATE TABLE Log (What TEXT);"
           "CREATE TRIGGER \"Notes_Log\" AFTER INSERT ON \"Notes\" "
           "BEGIN INSERT INTO Log VALUES (new.Title); END;"
           "INSERT INTO Notes (Title, Amount) VALUES ('alpha', 1), ('beta', 2), ('gone', 3);"
           "DELETE FROM Notes WHERE Title = 'gone';"));
    Connection &db = *m_connection;

    TableDefinition wider = TableSchema::read(db, s("notes"));
    EXPECT_EQ(wider.indexes.size(), 1);
    EXPECT_EQ(wider.triggers.size(), 1);
    wider.columns[1].type = s("TEXT(40)");
    wider.columns[2].type = s("REAL");
    // The rows already there have no value for this NOT NULL column; the default gives them the 0
    // expected at the end of each figure below.
    wider.columns.append({s("Added"), s("BOOLEAN"), s("NOT NULL DEFAULT 0")});
    {
        TransactionGuard tx(db);
        TableSchema::rebuild(db, s("Notes"), wider);
        tx.commit();
    }

    const TableDefinition after = TableSchema::read(db, s("Notes"));
    EXPECT_EQ(after.name, s("Notes"));
    EXPECT_EQ(after.columns[1].type, s("TEXT(40)"));
    EXPECT_EQ(after.columns[1].constraints, s("COLLATE NOCASE"));
    EXPECT_EQ(after.columns[3].name, s("Added"));
    EXPECT_EQ(after.indexes.size(), 1);
    EXPECT_EQ(after.triggers.size(), 1);
    // Amount went in as 1 and comes out as 1.0 because its column is now REAL.
    EXPECT_EQ(db.scalar(s("SELECT group_concat(Title || ':' || Amount || ':' || Added) "
                          "FROM Notes")).toString(), s("alpha:1.0:0,beta:2.0:0"));
    // The next row does not take the number of the deleted one, and the trigger still runs.
    db.execute(s("INSERT INTO Notes (Title) VALUES ('ALPHA2')"));
    // The row is stored as 'ALPHA2', so this finds it only if NOCASE outlived the rebuild.
    EXPECT_EQ(db.scalar(s("SELECT Id FROM Notes WHERE Title = 'alpha2'")).toInt(), 4);
    // Three inserts before the rebuild and one after make 4. Had copying the two rows fired the
    // trigger, there would be 6.
    EXPECT_EQ(db.scalar(s("SELECT count(*) FROM Log")).toInt(), 4);
    EXPECT_EQ(db.scalar(s("PRAGMA integrity_check")).toString(), s("ok"));
    EXPECT_EQ(TableSchema::longestText(db, s("Notes"), s("Title")), 6);
}

// Each row keeps its rowid through a rebuild, also in a table without an INTEGER PRIMARY KEY
// (rows found by their rowid: rates, items, VAT rows); a key that is the rowid keeps its values.
TEST_F(TableSchemaTest, ARebuildKeepsEveryRowsRowid)
{
    // Deleting A = 20 leaves rowids 1, 3 and 4; a copy that let SQLite number the rows afresh
    // would give 1, 2, 3. A single INTEGER PRIMARY KEY column is the rowid itself, so in the last
    // case the added key moves the rowids to 10, 30 and 40.
    const struct
    {
        const char *table;
        const char *key;   // the new definition's table constraint, if any
        const char *rows;
    } cases[] = {
        {"CREATE TABLE T (A INTEGER, B TEXT(5))", nullptr, "1:10:a 3:30:c 4:40:d"},
        {"CREATE TABLE T (A INTEGER, B TEXT(5))", "PRIMARY KEY (\"A\", \"B\")",
         "1:10:a 3:30:c 4:40:d"},
        {"CREATE TABLE T (A INTEGER PRIMARY KEY, B TEXT(5))", nullptr, "10:10:a 30:30:c 40:40:d"},
        {"CREATE TABLE T (A INTEGER, B TEXT(5))", "PRIMARY KEY (\"A\")", "10:10:a 30:30:c 40:40:d"},
    };
    Connection &db = *m_connection;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key ? c.key : c.table);
        // The cases share one database, so each starts by dropping the T of the one before.
        exec(s("DROP TABLE IF EXISTS T;") + s(c.table) + s(";"
               "INSERT INTO T (A, B) VALUES (10, 'a'), (20, 'b'), (30, 'c'), (40, 'd');"
               "DELETE FROM T WHERE A = 20;"));
        TableDefinition wider = TableSchema::read(db, s("T"));
        wider.columns[1].type = s("TEXT(40)");
        if (c.key)
            wider.constraints.append(s(c.key));
        TransactionGuard tx(db);
        TableSchema::rebuild(db, s("T"), wider);
        tx.commit();
        EXPECT_EQ(db.scalar(s("SELECT group_concat(rowid || ':' || A || ':' || B, ' ') FROM "
                              "(SELECT rowid, A, B FROM T ORDER BY rowid)")).toString(),
                  s(c.rows));
        EXPECT_EQ(TableSchema::read(db, s("T")).column(s("B"))->type, s("TEXT(40)"));
    }
}

TEST_F(TableSchemaTest, ARebuildTheRowsRefuseLeavesTheTableAsItWas)
{
    // Both rows hold A = 1, so a primary key on A cannot take the second.
    exec(s("CREATE TABLE T (A INTEGER, B TEXT);"
           "INSERT INTO T VALUES (1, 'x'), (1, 'y');"));
    Connection &db = *m_connection;
    TableDefinition keyed = TableSchema::read(db, s("T"));
    keyed.constraints.append(s("PRIMARY KEY (\"A\")"));
    TransactionGuard tx(db);
    EXPECT_THROW(TableSchema::rebuild(db, s("T"), keyed), DatabaseError);
    // Commits in spite of the exception: a rollback would hide half-done steps, whereas now the
    // rebuild itself must have undone them.
    tx.commit();
    EXPECT_TRUE(TableSchema::read(db, s("T")).primaryKey().isEmpty());
    EXPECT_EQ(db.scalar(s("SELECT count(*) FROM T")).toInt(), 2);
    EXPECT_FALSE(db.hasTable(s("_rebuild_T")));
}
