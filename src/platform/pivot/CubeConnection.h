#pragma once
// Where a cube lives: the windows' own connection texts
// ("Provider=MSOLAP.2;…;Data Source=…;Initial Catalog=…") read into the catalog
// database's server and name. "embedded" is the embedded server, anything else SQL
// Server. Credentials the text leaves out come from the program, which reads them
// from its settings; this layer reads no settings and logs no connection text.

#include "platform/db/Session.h"

#include <QString>

#include <memory>
#include <optional>

namespace platform::pivot {

// Logins the program hands over, already decoded: the cube server's
// (Deployment.ini [OlapCube]) and the ClickHouse fact server's ([ClickHouse]).
struct CubeCredentials {
    QString user;
    QString password;
    QString clickHouseUser;
    QString clickHousePassword;
};

// A cube's fact server "clickhouse://host:port/db".
struct ClickHouseServer {
    QString host;
    int port = 8123;
    QString database;

    static std::optional<ClickHouseServer> parse(const QString& text);
};

class CubeConnection {
public:
    // nullopt with a reason when the text names no server or no catalog.
    static std::optional<CubeConnection> parse(const QString& connectionText, const CubeCredentials& credentials,
                                               QString* error = nullptr);

    const db::ConnectionInfo& catalog() const { return info_; }
    const CubeCredentials& credentials() const { return credentials_; }
    bool isEmbedded() const { return db::isEmbeddedServer(info_.server); }
    // A new, open session on the catalog database; each query takes one of its own.
    std::unique_ptr<db::Session> openSession() const;

private:
    db::ConnectionInfo info_;
    CubeCredentials credentials_;
};

}  // namespace platform::pivot
