#pragma once

#include <QString>

namespace Core {

// Users' passwords are kept as salted hashes (Argon2id through libsodium), never as typed.
// Comparison is exact ("Abc" and "abc" are different passwords) except for the digits: the
// Arabic keyboard types Arabic-Indic digits on its number row and the password box shows only
// bullets, so a password is the same whether its digits were typed Latin, Arabic-Indic or
// Persian. New hashes are made of the password with Latin digits.
namespace PasswordHash {

// A new salted hash of `password` with its digits read as Latin ones, safe to store in
// Users.PassW. Throws std::runtime_error when the hashing library cannot work (out of memory).
QString make(const QString &password);

// True when `password` is the one `stored` was made from, whichever of the three kinds of
// digits either was typed in: the typed text is tried as it is, with Latin digits (every hash
// `make` writes) and with Arabic-Indic or Persian ones (hashes kept from before, made of the
// text as typed; one made of two kinds of digits mixed opens only when typed the same way).
// A stored value that is not a hash never matches.
bool verify(const QString &stored, const QString &password);

} // namespace PasswordHash
} // namespace Core
