#pragma once

#include <QString>

#include <stdexcept>

namespace Platform {

// Base of every error the program raises itself. It carries the sentence to show the user
// (Arabic, may be empty) and technical detail for the developer (SQL, driver text).
class AppError : public std::runtime_error
{
public:
    AppError(const QString &userMessage, const QString &detail = {});

    const QString &userMessage() const { return m_userMessage; }
    const QString &detail() const { return m_detail; }

private:
    QString m_userMessage;
    QString m_detail;
};

// The database refused a statement or a file could not be opened.
class DatabaseError : public AppError
{
public:
    using AppError::AppError;
};

// A business rule refused an input; userMessage() is the sentence to show.
class RuleError : public AppError
{
public:
    using AppError::AppError;
};

// A write refused because the stored row is no longer the one that was read: another user
// changed or deleted it meanwhile. userMessage() says so (and, where the row records it, who and
// when); the caller reads the row again rather than writing over the other user's change.
class StaleRowError : public RuleError
{
public:
    using RuleError::RuleError;
};

// The file stayed locked by another program's write for longer than the connection waits;
// userMessage() asks the user to try again. Nothing of the refused routine was written.
class BusyError : public DatabaseError
{
public:
    using DatabaseError::DatabaseError;
};

// Stops the operation under way without a message, as a rule does after it has already
// told the user why (or when nothing needs saying). Window slots swallow it.
class Abort : public AppError
{
public:
    Abort();
};

// The text the user is shown for `error`: its Arabic message, else a general Arabic sentence
// that nothing was done. The technical detail is written to the program's log (the standard
// error), never into the message.
QString messageToShow(const AppError &error);

} // namespace Platform
