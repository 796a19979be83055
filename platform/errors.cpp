#include "errors.h"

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

Abort::Abort()
    : AppError(QString(), QStringLiteral("operation aborted"))
{
}

} // namespace Platform
