#include "security/Credential.h"

#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Session.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <sodium.h>

namespace security {
namespace {

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

}  // namespace

QString MakeCredential(const QString& codeAndPassword)
{
    // A fixed prefix keeps these digests apart from any other use of SHA-256.
    QByteArray input = QByteArrayLiteral("management-reports credential\n") + codeAndPassword.toUtf8();
    const QByteArray digest = QCryptographicHash::hash(input, QCryptographicHash::Sha256);
    input.fill('\0');
    return QString::fromLatin1(digest.toHex().toUpper());
}

QString HashCredential(const QString& credential)
{
    if (!sodiumReady())
        return QString();
    QByteArray secret = credential.toUtf8();
    char hash[crypto_pwhash_STRBYTES] = {};
    const int rc = crypto_pwhash_str(hash, secret.constData(), static_cast<unsigned long long>(secret.size()),
                                     crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
    sodium_memzero(secret.data(), static_cast<size_t>(secret.size()));
    return rc == 0 ? QString::fromLatin1(hash) : QString();
}

bool CredentialMatches(const QString& credential, const QString& storedHash)
{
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

bool VerifyUser(const QString& server, const QString& login, const QString& password, const QString& userCode,
                const QString& credential)
{
    bool numeric = false;
    const qint64 code = userCode.trimmed().toLongLong(&numeric);
    if (!numeric || credential.isEmpty())
        return false;
    try {
        db::Connection connection;
        connection.Open(server, QStringLiteral("VeslanSecurity"), login, password);
        db::Session* session = connection.session();
        if (!session)
            return false;
        const std::vector<db::Recordset> sets = session->executeBound(
            QStringLiteral("SELECT PasswordHash FROM AppUser WHERE UserID = ?"), {db::Value::integer(code)});
        if (sets.empty() || sets.front().rows().size() != 1)
            return false;
        const QString stored = sets.front().rows().front()[0].toString();
        return CredentialMatches(credential, stored);
    } catch (const db::Error&) {
        return false;
    }
}

}  // namespace security
