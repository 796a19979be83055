#pragma once

#include <QString>

#include <optional>

namespace Core {

// Secrets the program must send in clear to someone else (the SMS gateway's password), kept
// encrypted in the company file with a key of the installation, so that a copy of the company
// file alone (a backup, a file sent away) does not give them away. Passwords of the program's
// own users are hashed instead (PasswordHash): they only need checking.
//
// The key is 32 random bytes in the file "Installation.key" of the data root, readable by its
// owner only, made at the first seal. Every workstation that shares the data root shares the
// key. Sealing uses libsodium's secret box (XSalsa20-Poly1305) with a fresh nonce each time;
// the stored text is "sealed:" followed by the nonce and the box in Base64.
namespace InstallationSecret {

// The sealed form of `plain`; an empty text stays empty. Throws DatabaseError when the key
// file cannot be made or read.
QString seal(const QString &plain);

// The text that `stored` seals. A value that is not sealed (stored before sealing was used) is
// returned as it is; a sealed value that this installation's key does not open (another
// installation's, or damaged) gives nullopt. Throws DatabaseError as seal() does.
std::optional<QString> open(const QString &stored);

// Whether `stored` is in the sealed form.
bool isSealed(const QString &stored);

// Where the key lives: <data root>/Installation.key.
QString keyFile();

} // namespace InstallationSecret
} // namespace Core
