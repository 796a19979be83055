#pragma once

#include <QString>

namespace Platform {
class Connection;
}

namespace Core {

// The company's account with its text-message gateway (GroupOptions: SmsUserName, SmsUserPW,
// SmsSendName), read and written for every caller (the company options, the gateway, the
// messages page) by these routines alone. The password is kept sealed with the installation's
// key (InstallationSecret) and handed out opened: the gateway needs it in clear, the file never
// holds it so.
namespace SmsAccount {

struct Details
{
    QString user;
    QString password;   // opened
    QString sender;
};

// The company's details, the password opened (openPassword). Empty details when the options
// row is missing. Throws DatabaseError.
Details read(Platform::Connection &company);

// The password a stored value holds: a sealed one opened with this installation's key, one
// stored in clear before sealing was used as it is; empty when there is none or when the key
// does not open it (another installation's, damaged).
QString openPassword(const QString &stored);

// Stores `password` sealed (an empty one as none). Writes in one transaction (a savepoint inside
// the caller's). Throws DatabaseError.
void writePassword(Platform::Connection &company, const QString &password);

// Seals a password an earlier version stored in clear; a sealed or empty one is left as it is,
// and a file without the column is left alone. Run when a company is opened or updated, and
// when its options are saved.
void sealClearPassword(Platform::Connection &company);

} // namespace SmsAccount
} // namespace Core
