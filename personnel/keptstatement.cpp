/*
 * Runs one prepared SQLite statement again and again with new values. SQLite refuses a bind on a
 * statement that was stepped and not reset, so m_running records a started run and each bind
 * routine rewinds first. A caller binds, then calls execute once or next until it returns false;
 * the bind after that begins another run.
 */
#include "keptstatement.h"

#include "platform/connection.h"
#include "platform/errors.h"

#include <sqlite3.h>

namespace Personnel {

namespace {

// Fills from the last digit back, padding with zeros and writing no terminator: 7 with count 2
// gives "07". Digits beyond count are lost, hence the year limit of 9999 in putDate.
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

// Defined here, where Platform::Statement is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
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

namespace {

// The stored text of `date` ("yyyy-MM-dd", as SqlValue::dateText writes it) written into `to`;
// false for the rare dates (invalid, or outside the years 1 to 9999) bound through
// Statement::bindAt as every other bound date is.
bool putDate(char *to, const QDate &date)
{
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return false;
    putDigits(to, date.year(), 4);
    to[4] = '-';
    putDigits(to + 5, date.month(), 2);
    to[7] = '-';
    putDigits(to + 8, date.day(), 2);
    return true;
}

// The stored text of `time` ("HH:mm:ss", SqlValue::timeText) written into `to`; false for an
// invalid time.
bool putTime(char *to, const QTime &time)
{
    if (!time.isValid())
        return false;
    putDigits(to, time.hour(), 2);
    to[2] = ':';
    putDigits(to + 3, time.minute(), 2);
    to[5] = ':';
    putDigits(to + 6, time.second(), 2);
    return true;
}

} // namespace

void KeptStatement::bindDate(int index, const QDate &date)
{
    rewind();
    // Ten characters without a terminator, so the length is passed; SQLITE_TRANSIENT makes SQLite
    // copy them before this local array is gone.
    char text[10];
    if (putDate(text, date))
        check(sqlite3_bind_text(m_statement->handle(), index, text, 10, SQLITE_TRANSIENT), index);
    else
        m_statement->bindAt(index, date);
}

void KeptStatement::bindDate(int index, const QDate &date, char *kept)
{
    rewind();
    // SQLITE_STATIC keeps only the pointer, so changing the buffer between bind and run changes
    // the value used.
    if (putDate(kept, date))
        check(sqlite3_bind_text(m_statement->handle(), index, kept, 10, SQLITE_STATIC), index);
    else
        m_statement->bindAt(index, date);
}

void KeptStatement::bindTime(int index, const QTime &time)
{
    rewind();
    char text[8];
    if (putTime(text, time))
        check(sqlite3_bind_text(m_statement->handle(), index, text, 8, SQLITE_TRANSIENT), index);
    else
        m_statement->bindAt(index, time);
}

void KeptStatement::bindTime(int index, const QTime &time, char *kept)
{
    rewind();
    if (putTime(kept, time))
        check(sqlite3_bind_text(m_statement->handle(), index, kept, 8, SQLITE_STATIC), index);
    else
        m_statement->bindAt(index, time);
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
    // Set before stepping, so that a step that throws is still reset by the next bind. Nothing is
    // rewound here: repeated calls walk the rows of one run.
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
