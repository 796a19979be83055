#pragma once

// The stored books of a company as text, to check that an action left them as they were: the
// documents with their lines, serials, extra lines and cheques, the journal entries with their
// lines, and the accounts' and items' balances (with the stores').

#include "platform/connection.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace TestSupport {

// Every stored row of each table of the books, one text a row, by table.
using StoredBooks = std::map<std::string, std::string>;

inline StoredBooks storedBooks(Platform::Connection &db)
{
    StoredBooks books;
    for (const char *table : {"Fbills", "Fborder", "FBordSNo", "FbExAcNext", "Checks", "AcDaly",
                              "AcTran", "Facmast", "Finmast", "INVMAST"}) {
        QStringList rows;
        Platform::Statement statement(
            db, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(table)));
        while (statement.next()) {
            QStringList values;
            for (int column = 0; column < statement.columnCount(); ++column)
                values.append(statement.value(column).toString());
            rows.append(values.join(QLatin1Char('|')));
        }
        books[table] = rows.join(QLatin1Char('\n')).toStdString();
    }
    return books;
}

// Expects the books as `before` holds them, table by table.
inline void expectBooksUnchanged(const StoredBooks &before, Platform::Connection &db)
{
    const StoredBooks after = storedBooks(db);
    for (const auto &[table, rows] : before) {
        SCOPED_TRACE(table);
        EXPECT_EQ(after.at(table), rows);
    }
}

} // namespace TestSupport
