#pragma once

#include <QString>
#include <QVariant>

namespace Platform {

// The kinds of value a column or field holds, read from the declared type of the schema:
// INTEGER, REAL, TEXT(n) (n = the width the layer enforces), TEXT, DATETIME, BOOLEAN, BLOB.
enum class FieldType { Variant, Integer, Float, Text, DateTime, Boolean, Blob };

// One column of a table as the schema declares it.
struct ColumnInfo
{
    QString name;
    QString declaredType;
    FieldType type = FieldType::Variant;
    int width = 0;              // 0: no limit
    bool notNull = false;
    bool primaryKey = false;
    bool rowIdAlias = false;    // INTEGER PRIMARY KEY: the database numbers new rows
    QVariant defaultValue;      // literal default of new rows, invalid when none
};

// Maps a declared column type ("TEXT(50) COLLATE NOCASE", "REAL", "BOOLEAN") to its field type
// and width.
FieldType fieldTypeOf(const QString &declaredType, int *width = nullptr);

// Parses the literal default of a column as the schema writes it ('x', 0, 1.5, NULL).
QVariant parseDefaultLiteral(const QString &literal, FieldType type);

// Quotes a table or column name for SQL text.
QString quoteName(const QString &name);

} // namespace Platform
