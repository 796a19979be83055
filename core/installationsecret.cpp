/*
 * Seals short texts with libsodium's secret-key encryption under a key file kept in the data root,
 * and opens them again. Both seal and open get the key from key(), which creates the file if
 * needed, reads it and remembers it by path. A sealed value is the prefix followed by Base64 of
 * nonce, authentication tag and ciphertext. Trouble with the key throws DatabaseError, while a
 * sealed value that cannot be opened gives an empty optional.
 */
#include "installationsecret.h"

#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/privatefiles.h"
#include "platform/regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <sodium.h>

namespace Core::InstallationSecret {

namespace {

// Tells sealed values from plain ones. Changing it would make values already stored pass as plain
// text.
const QLatin1String SealedPrefix("sealed:");

// The key as the bounded reader reads it: a FIFO or a device put in its place is refused at
// once, with the reason, instead of blocking the program or reading without end.
QByteArray readKey(const QString &path)
{
    const Platform::FileContents read =
        Platform::readRegularFile(path, Platform::FileKind::InstallationKey);
    if (!read.ok())
        throw Platform::DatabaseError(QStringLiteral("تعذر قراءة مفتاح التشفير: ")
                                          + QDir::toNativeSeparators(path) + QLatin1Char('\n')
                                          + read.refusal,
                                      QStringLiteral("installation key not read: ") + path);
    // libsodium takes the key as a bare pointer and reads exactly this many bytes, so a shorter
    // file must not get through.
    if (read.bytes.size() != crypto_secretbox_KEYBYTES)
        throw Platform::DatabaseError(QStringLiteral("مفتاح التشفير تالف: ")
                                          + QDir::toNativeSeparators(path),
                                      QStringLiteral("installation key of the wrong size"));
    return read.bytes;
}

// The installation's key, made on first use. Two programs making it at once: the one that
// loses the race reads the winner's key.
QByteArray key()
{
    static QHash<QString, QByteArray> known;   // by key file: tests move the data root
    // May be called repeatedly; libsodium returns 1, not an error, once it is initialised.
    if (sodium_init() < 0)
        throw Platform::DatabaseError(QString(), QStringLiteral("libsodium could not start"));
    const QString path = keyFile();
    if (const auto found = known.constFind(path); found != known.cend())
        return found.value();

    // exists() follows links and is false for a dangling one; the second test stops a key from
    // being created there, and readKey deals with the path.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) {
        Platform::PrivateFiles::makeFolder(QFileInfo(path).absolutePath());
        QFile created(path);
        // NewOnly makes the open fail if the file has appeared since the test, so an existing key
        // is not overwritten; control then falls through to reading it.
        if (created.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                         QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            QByteArray fresh(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
            crypto_secretbox_keygen(reinterpret_cast<unsigned char *>(fresh.data()));
            // Flushed here so that an error in writing out the buffer is noticed before the key is
            // used.
            const bool written = created.write(fresh) == fresh.size() && created.flush();
            created.close();
            if (!written) {
                // A partial file left behind would be refused for its size on the next use.
                created.remove();
                throw Platform::DatabaseError(QStringLiteral("تعذر حفظ مفتاح التشفير: ") + path,
                                              created.errorString());
            }
        }
    }
    const QByteArray read = readKey(path);
    known.insert(path, read);
    return read;
}

} // namespace

QString keyFile()
{
    return QDir(Platform::Paths::dataRoot()).filePath(QStringLiteral("Installation.key"));
}

bool isSealed(const QString &stored)
{
    return stored.startsWith(SealedPrefix);
}

QString seal(const QString &plain)
{
    // Empty text stays empty and gets no prefix; open returns it unchanged.
    if (plain.isEmpty())
        return QString();
    const QByteArray secretKey = key();
    const QByteArray message = plain.toUtf8();
    // With a 24-byte nonce and a 16-byte tag, a 10-byte message takes 50 bytes, which become 68
    // Base64 characters after the prefix.
    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(),
                      Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(sealed.data());
    // A nonce must not repeat under one key, so each call draws a new one; the same text therefore
    // seals differently each time and sealed values cannot be compared for equality.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char *>(message.constData()),
                          static_cast<unsigned long long>(message.size()), nonce,
                          reinterpret_cast<const unsigned char *>(secretKey.constData()));
    return SealedPrefix + QString::fromLatin1(sealed.toBase64());
}

std::optional<QString> open(const QString &stored)
{
    // Unsealed values pass through as they are, so callers need not test first.
    if (!isSealed(stored))
        return stored;
    const QByteArray sealed = QByteArray::fromBase64(stored.mid(SealedPrefix.size()).toLatin1());
    const qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Anything shorter than nonce plus tag would give the message buffer below a negative size.
    if (sealed.size() < overhead)
        return std::nullopt;
    const QByteArray secretKey = key();
    const auto *nonce = reinterpret_cast<const unsigned char *>(sealed.constData());
    QByteArray message(sealed.size() - overhead, Qt::Uninitialized);
    // The tag is verified before decryption, so an altered value or another key ends in an empty
    // result instead of garbled text.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(message.data()),
                                   nonce + crypto_secretbox_NONCEBYTES,
                                   static_cast<unsigned long long>(sealed.size()
                                                                   - crypto_secretbox_NONCEBYTES),
                                   nonce,
                                   reinterpret_cast<const unsigned char *>(secretKey.constData()))
        != 0)
        return std::nullopt;
    return QString::fromUtf8(message);
}

} // namespace Core::InstallationSecret
