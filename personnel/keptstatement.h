#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>

#include <memory>

namespace Platform {
class Connection;
class Statement;
} // namespace Platform

namespace Personnel {

// A prepared statement run row after row by one routine (a lookup or an insert per day of a
// run), with the values bound straight to SQLite instead of through a QVariant: the stored
// forms are those of Platform::SqlValue (an integer as an integer, a date as its
// "yyyy-MM-dd" text), so what is written and found is the same as with Statement::bindAt.
// Bindings stay from run to run: a value the same for every row is bound once.
//
//     KeptStatement leave(db, "INSERT INTO WHOLDAY (WH_NUM, WH_BGDT) VALUES (?1, ?2)");
//     leave.bindInteger(1, number);
//     leave.bindDate(2, date);
//     leave.execute();
class KeptStatement
{
public:
    KeptStatement(Platform::Connection &connection, const QString &sql);
    ~KeptStatement();
    KeptStatement(const KeptStatement &) = delete;
    KeptStatement &operator=(const KeptStatement &) = delete;

    // The statement itself (its bindAt for other values, value() of a row found).
    Platform::Statement &statement() { return *m_statement; }

    // Makes the statement ready for the next run (the bindings stay); the bind routines and
    // execute/next call it when the last run has not been made ready yet.
    void rewind();
    void bindInteger(int index, qint64 value);   // 1-based
    void bindDate(int index, const QDate &date);
    // A time of day as its stored "HH:mm:ss" text (SqlValue::timeText), written by hand.
    void bindTime(int index, const QTime &time);
    // The same with the text written into `kept` (12 bytes at least) and bound from there
    // without a copy: the caller keeps `kept` unchanged while the statement holds it.
    void bindDate(int index, const QDate &date, char *kept);
    void bindTime(int index, const QTime &time, char *kept);
    void bindDouble(int index, double value);
    // Any other value, as Statement::bindAt binds it.
    void bindValue(int index, const QVariant &value);
    // Steps to the next row of the run; false when it has finished. Throws DatabaseError.
    bool next();
    // Runs a statement that returns no rows; returns the number of changed rows.
    int execute();

private:
    std::unique_ptr<Platform::Statement> m_statement;
    bool m_running = false;   // stepped since it was last made ready
};

} // namespace Personnel
