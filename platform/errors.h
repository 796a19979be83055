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

// Stops the operation under way without a message, as a rule does after it has already
// told the user why (or when nothing needs saying). Window slots swallow it.
class Abort : public AppError
{
public:
    Abort();
};

} // namespace Platform
