#pragma once

#include <QString>

namespace Core {

// Users' passwords are kept as salted hashes (Argon2id through libsodium), never as typed.
// Comparison is exact: "Abc" and "abc" are different passwords.
namespace PasswordHash {

// A new salted hash of `password`, safe to store in Users.PassW. Throws std::runtime_error
// when the hashing library cannot work (out of memory).
QString make(const QString &password);

// True when `password` is the one `stored` was made from. A stored value that is not a hash
// never matches.
bool verify(const QString &stored, const QString &password);

} // namespace PasswordHash
} // namespace Core
