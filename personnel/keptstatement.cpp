#include "keptstatement.h"

#include "platform/connection.h"
#include "platform/errors.h"

#include <sqlite3.h>

namespace Personnel {

namespace {

void putDigits(char *to, int value, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        to[i] = char('0' + value % 10);
        value /= 10;
    }
}

void check(int result, int index)
{
    if (result != SQLITE_OK)
        throw Platform::DatabaseError(QString(),
                                      QStringLiteral("bind %1: error %2").arg(index).arg(result));
}

} // namespace

KeptStatement::KeptStatement(Platform::Connection &connection, const QString &sql)
    : m_statement(std::make_unique<Platform::Statement>(connection, sql))
{
}

KeptStatement::~KeptStatement() = default;

void KeptStatement::rewind()
{
    if (!m_running)
        return;
    sqlite3_reset(m_statement->handle());
    m_running = false;
}

void KeptStatement::bindInteger(int index, qint64 value)
{
    rewind();
    check(sqlite3_bind_int64(m_statement->handle(), index, value), index);
}

void KeptStatement::bindDate(int index, const QDate &date)
{
    rewind();
    // The dates SqlValue::dateText writes by hand; the rare others (and an invalid date) go
    // through Statement::bindAt as every other bound date does.
    if (!date.isValid() || date.year() < 1 || date.year() > 9999) {
        m_statement->bindAt(index, date);
        return;
    }
    char text[10];
    putDigits(text, date.year(), 4);
    text[4] = '-';
    putDigits(text + 5, date.month(), 2);
    text[7] = '-';
    putDigits(text + 8, date.day(), 2);
    check(sqlite3_bind_text(m_statement->handle(), index, text, 10, SQLITE_TRANSIENT), index);
}

void KeptStatement::bindTime(int index, const QTime &time)
{
    rewind();
    if (!time.isValid()) {
        m_statement->bindAt(index, time);
        return;
    }
    char text[8];
    putDigits(text, time.hour(), 2);
    text[2] = ':';
    putDigits(text + 3, time.minute(), 2);
    text[5] = ':';
    putDigits(text + 6, time.second(), 2);
    check(sqlite3_bind_text(m_statement->handle(), index, text, 8, SQLITE_TRANSIENT), index);
}

void KeptStatement::bindDouble(int index, double value)
{
    rewind();
    check(sqlite3_bind_double(m_statement->handle(), index, value), index);
}

void KeptStatement::bindValue(int index, const QVariant &value)
{
    rewind();
    m_statement->bindAt(index, value);
}

bool KeptStatement::next()
{
    m_running = true;
    return m_statement->next();
}

int KeptStatement::execute()
{
    rewind();
    m_running = true;
    return m_statement->execute();
}

} // namespace Personnel
