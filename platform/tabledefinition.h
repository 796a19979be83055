#pragma once

#include "columninfo.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace Platform {

class Connection;

// One column as the table's CREATE statement writes it: its name, its declared type
// ("TEXT(50)", "INTEGER") and the constraints after the type ("COLLATE NOCASE NOT NULL
// DEFAULT 0").
struct ColumnDefinition
{
    QString name;
    QString type;
    QString constraints;

    FieldType kind() const { return fieldTypeOf(type); }
    // The width of a text column, 0 for none (no limit) and for other kinds.
    int width() const;
    // The column as a CREATE TABLE statement writes it (the name quoted).
    QString sql() const;
    bool isPrimaryKey() const;
};

// An index or a trigger of a table, with the statement that creates it.
struct SchemaObject
{
    QString name;
    QString sql;
};

// A table's definition as the file's schema holds it: the columns, the table constraints
// ("PRIMARY KEY ("A","B")") and the indexes and triggers made on it.
struct TableDefinition
{
    QString name;
    QList<ColumnDefinition> columns;
    QStringList constraints;
    QString options;   // what follows the closing parenthesis ("WITHOUT ROWID")
    QList<SchemaObject> indexes;
    QList<SchemaObject> triggers;

    // The column of that name (any letter case); -1 / nullptr when the table has none.
    int columnIndex(const QString &columnName) const;
    const ColumnDefinition *column(const QString &columnName) const;
    // The CREATE TABLE statement of this definition under the name `tableName`.
    QString createSql(const QString &tableName) const;
    // The names of the primary key's columns, empty when the table has no declared one.
    QStringList primaryKey() const;
};

// Reading and changing table definitions of an SQLite file, for the database upgrade. Every
// change runs inside the caller's transaction guard; each opens a savepoint of its own, so a
// change that fails leaves the table as it was.
namespace TableSchema {

// Splits a CREATE TABLE statement into its columns and table constraints (the indexes and
// triggers are not part of it). Returns false for text that is no CREATE TABLE statement.
bool parseCreateTable(const QString &sql, TableDefinition *definition);

// The definition of `table` with its indexes and triggers. Throws DatabaseError when the file
// has no such table or its statement cannot be read.
TableDefinition read(Connection &connection, const QString &table);

// Creates the table of `definition` under its name, then its indexes and triggers.
void create(Connection &connection, const TableDefinition &definition);

// True when ALTER TABLE ... ADD COLUMN can add the column as defined (no key, no unique
// value, no NOT NULL without a default).
bool canAddColumn(const ColumnDefinition &column);
void addColumn(Connection &connection, const QString &table, const ColumnDefinition &column);

// Rebuilds `table` with the columns and constraints of `target`: a new table is made, the rows
// are copied in the columns both definitions share, each row with its rowid (unless either
// definition is WITHOUT ROWID), the old table is dropped and the new one takes its name; then the
// table's own indexes and triggers are made again and its autoincrement counter is kept (the
// indexes and triggers of `target` are not used). Throws DatabaseError (a value the new
// definition refuses, a duplicate key).
void rebuild(Connection &connection, const QString &table, const TableDefinition &target);

// The length in characters of the longest value of a column, 0 when it holds none.
int longestText(Connection &connection, const QString &table, const QString &column);

} // namespace TableSchema
} // namespace Platform
