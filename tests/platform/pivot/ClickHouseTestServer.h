#pragma once
// A clickhouse-server of the caller's own, for the tests and bench_cube: a temporary
// configuration and data directory, the HTTP interface alone on a free loopback port
// (several test programs run at once), one user with a password of its own; stopped when the
// object goes, and killed with its parent if the parent dies first. The package's own
// service is never used.

#include "platform/db/Session.h"
#include "platform/pivot/ClickHouseClient.h"

#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace pivot_test {

class ClickHouseTestServer {
public:
    // Throws std::runtime_error saying what is wrong when the server is not installed
    // or does not start.
    ClickHouseTestServer();
    ~ClickHouseTestServer();

    int port() const { return port_; }
    // "clickhouse://127.0.0.1:port/database", a cube's fact server.
    QString factServer(const QString& database) const;
    static QString user();
    // A password of this server's own: a test that reaches another test's server on a
    // port taken in between is refused, not answered.
    const QString& password() const { return password_; }
    platform::pivot::ClickHouseClient client(const QString& database = QStringLiteral("default")) const;
    // Ends the server now (the tests of a server gone).
    void stop();

private:
    bool start(const QString& program, QString& why);

    QTemporaryDir dir_;
    std::unique_ptr<QProcess> process_;
    int port_ = 0;
    QString password_;
};

// Tables of a session's database copied into a database of the server (made when
// missing), each column nullable of its type: integers Int64, decimals at their
// precision and scale, doubles Float64, the rest String.
void copyTables(db::Session& from, const QStringList& tables, const ClickHouseTestServer& to, const QString& database);

// A text in TabSeparated's escapes (\\, \t, \n, \r, \0); null is \N.
QByteArray tabSeparated(const db::Value& value);

}  // namespace pivot_test
