/*
 * Builds the texts of the program's errors. what() joins message and detail in one line, while
 * messageToShow parts them again, detail to the log and message to the user.
 */
#include "errors.h"

#include <QtGlobal>

namespace Platform {

namespace {

std::string whatText(const QString &userMessage, const QString &detail)
{
    if (detail.isEmpty())
        return userMessage.toStdString();
    if (userMessage.isEmpty())
        return detail.toStdString();
    return QString(userMessage + QStringLiteral(" (") + detail + QLatin1Char(')')).toStdString();
}

} // namespace

AppError::AppError(const QString &userMessage, const QString &detail)
    : std::runtime_error(whatText(userMessage, detail))
    , m_userMessage(userMessage)
    , m_detail(detail)
{
}

QString messageToShow(const AppError &error)
{
    if (!error.detail().isEmpty())
        qWarning("%s", qUtf8Printable(error.detail()));
    if (!error.userMessage().isEmpty())
        return error.userMessage();
    return QStringLiteral("تعذر إتمام العملية بسبب خطأ في البرنامج، ولم يحفظ شيء. أعد المحاولة، "
                          "وإن تكرر الخطأ فأخبر مسؤول النظام.");
}

// With no user message, messageToShow would answer with its general failure sentence, so a handler
// must catch Abort before AppError.
Abort::Abort()
    : AppError(QString(), QStringLiteral("operation aborted"))
{
}

} // namespace Platform
