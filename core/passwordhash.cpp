/*
 * Turns typed passwords into libsodium hash strings and checks typed text against them. `make`
 * converts the digits and hashes once; `verify` builds up to four spellings of the typed text and
 * stops at the first that matches. Both initialise the library before calling it.
 */
#include "passwordhash.h"

#include "platform/typeddigits.h"

#include <QStringList>

#include <sodium.h>

#include <stdexcept>

namespace Core::PasswordHash {

namespace {

void initialise()
{
    // sodium_init returns 1 when the library was already set up, so 0 and 1 both count as ready;
    // the static runs it once.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}

// `latin` with its Latin digits written from `zero` on (U+0660 Arabic-Indic, U+06F0 Persian).
QString withDigits(const QString &latin, char16_t zero)
{
    QString written = latin;
    for (QChar &character : written)
        if (character >= QLatin1Char('0') && character <= QLatin1Char('9'))
            character = QChar(char16_t(zero + (character.unicode() - u'0')));
    return written;
}

bool matches(const QByteArray &hash, const QString &password)
{
    const QByteArray bytes = password.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), bytes.constData(),
                                    static_cast<unsigned long long>(bytes.size())) == 0;
}

} // namespace

QString make(const QString &password)
{
    initialise();
    const QByteArray bytes = Platform::latinDigits(password).toUtf8();
    char hashed[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hashed, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("password hashing ran out of memory");
    return QString::fromLatin1(hashed);
}

bool verify(const QString &stored, const QString &password)
{
    initialise();
    if (!stored.startsWith(QLatin1String("$argon2")))
        return false;
    const QByteArray hash = stored.toLatin1();
    const QString latin = Platform::latinDigits(password);
    QStringList forms{password};
    // Spellings that come out equal are dropped, because a match attempt repeats the slow hash:
    // "abc" is tried once, "a1" at most three times.
    for (const QString &form : {latin, withDigits(latin, 0x0660), withDigits(latin, 0x06F0)})
        if (!forms.contains(form))
            forms << form;
    for (const QString &form : std::as_const(forms))
        if (matches(hash, form))
            return true;
    return false;
}

} // namespace Core::PasswordHash
