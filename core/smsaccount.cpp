/*
 * Reads and writes the text-message account in GroupOptions, with the password sealed on the way
 * in and opened on the way out. read passes the stored text through openPassword, while
 * writePassword seals before it updates. sealClearPassword joins the two sides by sending a
 * password still in clear back through writePassword.
 */
#include "smsaccount.h"

#include "installationsecret.h"

#include "platform/connection.h"

#include <QVariant>

namespace Core::SmsAccount {

namespace {

QString storedPassword(Platform::Connection &company)
{
    const QVariant stored = company.scalar(QStringLiteral("SELECT SmsUserPW FROM GroupOptions"));
    return stored.isNull() ? QString() : stored.toString();
}

} // namespace

Details read(Platform::Connection &company)
{
    Details details;
    Platform::Statement options(company,
                                QStringLiteral("SELECT SmsUserName, SmsUserPW, SmsSendName "
                                               "FROM GroupOptions LIMIT 1"));
    if (options.next()) {
        details.user = options.value(0).toString();
        details.password = openPassword(options.value(1).toString());
        details.sender = options.value(2).toString();
    }
    return details;
}

QString openPassword(const QString &stored)
{
    if (stored.isEmpty())
        return QString();
    // A value the key does not open becomes an empty string, so callers cannot tell it from a
    // missing password.
    return InstallationSecret::open(stored).value_or(QString());
}

void writePassword(Platform::Connection &company, const QString &password)
{
    const QString sealed = InstallationSecret::seal(password);
    Platform::TransactionGuard tx(company);
    // An empty sealed text goes in as NULL, which storedPassword reads back as empty. Without a
    // WHERE, the update reaches every row of GroupOptions.
    company.execute(QStringLiteral("UPDATE GroupOptions SET SmsUserPW = :password"),
                    {{QStringLiteral("password"),
                      sealed.isEmpty() ? QVariant() : QVariant(sealed)}});
    tx.commit();
}

void sealClearPassword(Platform::Connection &company)
{
    // A file older than the text-message account has no password to seal.
    if (!company.hasTable(QStringLiteral("GroupOptions"))
        || !company.columnNames(QStringLiteral("main"), QStringLiteral("GroupOptions"))
                .contains(QStringLiteral("SmsUserPW"), Qt::CaseInsensitive))
        return;
    const QString stored = storedPassword(company);
    // The isSealed test makes repeated runs harmless: a password sealed once is not sealed again.
    if (!stored.isEmpty() && !InstallationSecret::isSealed(stored))
        writePassword(company, stored);
}

} // namespace Core::SmsAccount
