#pragma once
// Passwords of the web accounts (Argon2id through libsodium) and the random
// secrets of sessions and calendar links.
#include <QByteArray>
#include <QString>

namespace tz {

// The Argon2id string of a password (salt and parameters included), for storing.
// Throws std::runtime_error when the library cannot hash (out of memory).
QString hashPassword(const QByteArray &password);
// True when the password matches a stored Argon2id string.
bool verifyPassword(const QString &storedHash, const QByteArray &password);
// `bytes` random bytes as lower-case hexadecimal text (64 characters for 32).
QString randomToken(int bytes = 32);
// Compares two secrets in a time that does not depend on where they differ.
bool sameSecret(const QByteArray &a, const QByteArray &b);

} // namespace tz
