#include "platform/pivot/CubeConnection.h"

#include "platform/db/ConnectionString.h"
#include "platform/pivot/CubeSql.h"

#include <QRegularExpression>
#include <QUrl>

namespace platform::pivot {

std::optional<ClickHouseServer> ClickHouseServer::parse(const QString& text)
{
    // StrictMode makes a malformed address invalid instead of tolerated. A user or password, query
    // or fragment in the address also refuses it, so logins can only come from CubeCredentials.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(u"clickhouse", Qt::CaseInsensitive) != 0 || url.host().isEmpty()
        || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    ClickHouseServer server;
    server.host = url.host();
    server.port = url.port(8123);
    server.database = url.path().mid(1);
    if (server.database.isEmpty())
        server.database = QStringLiteral("default");
    // The database name must pass isPlainName and hold no space, otherwise the whole address is
    // refused.
    if (!isPlainName(server.database) || server.database.contains(u' '))
        return std::nullopt;
    return server;
}

std::optional<CubeConnection> CubeConnection::parse(const QString& connectionText, const CubeCredentials& credentials,
                                                    QString* error)
{
    const db::ConnectionString parts = db::ConnectionString::parse(connectionText);
    auto fail = [&](const QString& why) -> std::optional<CubeConnection> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (parts.server.isEmpty())
        return fail(QStringLiteral("سرور مكعب مشخص نيست"));
    if (parts.database.isEmpty())
        return fail(QStringLiteral("كاتالوگ مكعب مشخص نيست"));
    CubeConnection c;
    c.credentials_ = credentials;
    c.info_.server = parts.server;
    c.info_.database = parts.database;
    // A login written in the text wins; the program's fills what the text leaves out.
    c.info_.user = parts.user.isEmpty() ? credentials.user : parts.user;
    // The password follows the user's source, so a text that names a user but no password gets an
    // empty password, not the program's.
    c.info_.password = parts.user.isEmpty() ? credentials.password : parts.password;
    // Only a non-negative timeout from the text replaces the default that ConnectionInfo already
    // holds.
    if (parts.connectTimeout >= 0)
        c.info_.connectTimeout = parts.connectTimeout;
    c.info_.commandTimeout = 0;  // cube queries may read every fact
    return c;
}

std::unique_ptr<db::Session> CubeConnection::openSession() const
{
    // The caller owns the returned session, and every call makes a separate one from the same
    // settings.
    auto session = db::createSession(info_.server);
    session->open(info_);
    return session;
}

}  // namespace platform::pivot
