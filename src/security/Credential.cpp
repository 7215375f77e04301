/*
 * Turns a user code and password into a fixed-length credential text, hashes that text for
 * storage, and checks a credential against a stored hash, all with libsodium's Argon2id functions.
 * VerifyUser ties these to the security database: it reads the user's stored hash and hands it to
 * CredentialMatches. Every entry point first goes through sodiumReady, so libsodium is initialised
 * once per process before any call into it. Each returns an empty string or false when that fails.
 * Plain inputs are copied into byte arrays that sodium_memzero wipes once they are used.
 */
#include "security/Credential.h"

#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Session.h"

#include <QByteArray>

#include <sodium.h>

namespace security {
namespace {

bool sodiumReady()
{
    // A function-local static, so sodium_init runs once, on first use. sodium_init returns 0 on
    // success and 1 when libsodium is already initialised; both count as ready, and only a
    // negative result does not.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

}  // namespace

QString MakeCredential(const QString& userCode, const QString& password)
{
    if (!sodiumReady())
        return QString();
    const QString code = userCode.trimmed();
    // Each part is trimmed, then they are joined with no separator and trimmed again: code " 12 "
    // with password " ab " gives the input "12ab".
    QByteArray input = (code + password.trimmed()).trimmed().toUtf8();
    // The salt: the program's own text and the user code, so that one user's
    // credentials cannot be attacked with another's work.
    const QByteArray saltSource = QByteArrayLiteral("management-reports credential salt\n") + code.toUtf8();
    unsigned char salt[crypto_pwhash_SALTBYTES];
    // The salt is the unkeyed BLAKE2b digest of the salt text, cut to crypto_pwhash_SALTBYTES
    // bytes, so the same code always gives the same salt and the derivation can be repeated.
    crypto_generichash(salt, sizeof salt, reinterpret_cast<const unsigned char*>(saltSource.constData()),
                       static_cast<unsigned long long>(saltSource.size()), nullptr, 0);
    unsigned char key[32];
    // Derives 32 bytes at the interactive limits. A non-zero result, for example when memory runs
    // short, gives an empty credential.
    const int rc = crypto_pwhash(key, sizeof key, input.constData(), static_cast<unsigned long long>(input.size()), salt,
                                 crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                                 crypto_pwhash_ALG_ARGON2ID13);
    sodium_memzero(input.data(), static_cast<size_t>(input.size()));
    if (rc != 0)
        return QString();
    // The 32 bytes become 64 upper-case hex characters: bytes 0x0a 0xff begin "0AFF".
    const QString text =
        QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(key), sizeof key).toHex().toUpper());
    sodium_memzero(key, sizeof key);
    return text;
}

QString HashCredential(const QString& credential)
{
    if (!sodiumReady())
        return QString();
    QByteArray secret = credential.toUtf8();
    // The string form carries the algorithm, the limits and a random salt with the hash. Hashing
    // the same credential twice therefore gives different strings, and the check reads its
    // parameters back from the stored text.
    char hash[crypto_pwhash_STRBYTES] = {};
    const int rc = crypto_pwhash_str(hash, secret.constData(), static_cast<unsigned long long>(secret.size()),
                                     crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
    sodium_memzero(secret.data(), static_cast<size_t>(secret.size()));
    return rc == 0 ? QString::fromLatin1(hash) : QString();
}

bool CredentialMatches(const QString& credential, const QString& storedHash)
{
    // An empty stored hash fails at once, so a user row with no hash never matches.
    if (!sodiumReady() || storedHash.isEmpty())
        return false;
    const QByteArray hash = storedHash.toLatin1();
    QByteArray secret = credential.toUtf8();
    const bool ok = crypto_pwhash_str_verify(hash.constData(), secret.constData(),
                                             static_cast<unsigned long long>(secret.size())) == 0;
    sodium_memzero(secret.data(), static_cast<size_t>(secret.size()));
    return ok;
}

}  // namespace security

namespace security {

// Opens its own connection to the VeslanSecurity database with the given login, so the check does
// not rest on any connection the program already holds.
bool VerifyUser(const QString& server, const QString& login, const QString& password, const QString& userCode,
                const QString& credential)
{
    bool numeric = false;
    const qint64 code = userCode.trimmed().toLongLong(&numeric);
    // A code such as "12a", or an empty credential, fails before any connection is made.
    if (!numeric || credential.isEmpty())
        return false;
    try {
        db::Connection connection;
        connection.Open(server, QStringLiteral("VeslanSecurity"), login, password);
        db::Session* session = connection.session();
        if (!session)
            return false;
        // The code is bound as a parameter, not joined into the statement text.
        const std::vector<db::Recordset> sets = session->executeBound(
            QStringLiteral("SELECT PasswordHash FROM AppUser WHERE UserID = ?"), {db::Value::integer(code)});
        // Exactly one row must come back. No row (an unknown user) and several rows both fail.
        if (sets.empty() || sets.front().rows().size() != 1)
            return false;
        const QString stored = sets.front().rows().front()[0].toString();
        return CredentialMatches(credential, stored);
    } catch (const db::Error&) {
        return false;
    }
}

}  // namespace security
