/*
 * Wraps libsodium for password hashes, random tokens and secret comparison. Each entry point calls
 * initialise, which runs sodium_init once and throws on every call if that failed.
 */
#include "passwordhash.h"

#include <sodium.h>

#include <stdexcept>

namespace tz {

namespace {

void initialise()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium cannot be initialised");
}

} // namespace

QString hashPassword(const QByteArray &password)
{
    initialise();
    char out[crypto_pwhash_STRBYTES];
    // Argon2id with the interactive limits; the output string carries its own parameters, so
    // verification needs only the stored text.
    if (crypto_pwhash_str_alg(out, password.constData(), static_cast<unsigned long long>(password.size()),
                              crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                              crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        throw std::runtime_error("password hashing ran out of memory");
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString &storedHash, const QByteArray &password)
{
    initialise();
    const QByteArray h = storedHash.toLatin1();
    // The stored text must fit the buffer together with its terminating NUL, so a longer one fails
    // at once.
    if (h.isEmpty() || h.size() >= crypto_pwhash_STRBYTES)
        return false;
    return crypto_pwhash_str_verify(h.constData(), password.constData(), static_cast<unsigned long long>(password.size())) == 0;
}

QString randomToken(int bytes)
{
    initialise();
    QByteArray raw(bytes, Qt::Uninitialized);
    randombytes_buf(raw.data(), static_cast<size_t>(raw.size()));
    // Hex doubles the length: 16 bytes give 32 characters.
    return QString::fromLatin1(raw.toHex());
}

bool sameSecret(const QByteArray &a, const QByteArray &b)
{
    // Different lengths and empty inputs fail before the constant-time comparison.
    if (a.size() != b.size() || a.isEmpty())
        return false;
    return sodium_memcmp(a.constData(), b.constData(), static_cast<size_t>(a.size())) == 0;
}

} // namespace tz
