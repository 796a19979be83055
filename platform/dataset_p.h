#pragma once

// What the table dataset and DatasetRow share: the values of a new row and of a field write,
// and the text of an insert.

#include "columninfo.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

struct sqlite3_stmt;

namespace Platform {

// A stored value as a field of `type` holds it (a null boolean reads false).
QVariant fromStorage(const QVariant &stored, FieldType type);
// fromStorage(SqlValue::column(statement, column), type) without the value in between, for the
// rows read by the thousand.
QVariant fromColumn(sqlite3_stmt *statement, int column, FieldType type);

// A value written into a data field of `type` and `width` (Field::convert, a boolean never
// null); a text longer than the width is refused with RuleError naming `table`.`column`.
QVariant writtenValue(const QVariant &value, FieldType type, int width, const QString &table,
                      const QString &column);

// "INSERT INTO table (a, b) VALUES (?1, ?2)", or DEFAULT VALUES without columns.
QString insertText(const QString &table, const QStringList &columns);

// The insert text of the columns of `table` that `written` marks (a byte a column, 1 for a
// column written; `name(i)` names column i).
template <typename Name>
QString insertTextOf(const QString &table, const QByteArray &written, const Name &name)
{
    QStringList names;
    for (int i = 0; i < written.size(); ++i)
        if (written[i])
            names.append(name(i));
    return insertText(table, names);
}

// The same, made once and kept in `made` for the rows that write the same columns.
template <typename Name>
const QString &insertTextFor(QHash<QByteArray, QString> &made, const QString &table,
                             const QByteArray &written, const Name &name)
{
    auto text = made.constFind(written);
    if (text == made.cend())
        text = made.insert(written, insertTextOf(table, written, name));
    return text.value();
}

} // namespace Platform
