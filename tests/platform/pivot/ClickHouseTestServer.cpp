/*
 * Runs a private clickhouse-server for tests and copies tables of a db::Session into it. The
 * constructor finds the program and calls start up to four times. Each attempt picks a loopback
 * port, writes users.xml and config.xml into the temporary directory, launches the process, and
 * sends SELECT 1 through client() until the server answers, exits, or a minute passes. The
 * destructor calls stop, which kills the process. copyTables reads each table through the session,
 * creates a Memory table whose columns come from clickHouseType, and loads all rows in one
 * TabSeparated INSERT built by tabSeparated.
 */
#include "ClickHouseTestServer.h"

#include "platform/pivot/Grain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>

#include <stdexcept>

#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pivot_test {

namespace {

// A loopback port free at this moment. Another program may take it before the server
// does; the start then tries another.
int freePort()
{
    // Binding to port 0 lets the kernel choose an unused port, and getsockname reads back which
    // one. The socket is closed at once, so the port is not reserved. If bind or getsockname
    // fails, the result stays 0.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t length = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

QString serverProgram()
{
    // These directories are searched only after the PATH lookup fails, so a server binary in an
    // sbin directory that is not on PATH is still found.
    const QStringList where{QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"), QStringLiteral("/usr/local/sbin"),
                            QStringLiteral("/usr/local/bin")};
    QString found = QStandardPaths::findExecutable(QStringLiteral("clickhouse-server"));
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(QStringLiteral("clickhouse-server"), where);
    return found;
}

void write(const QString& path, const QString& text)
{
    QFile file(path);
    // A failed open and a write error both throw, so start never launches the server on a
    // configuration file that could not be written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0)
        throw std::runtime_error("cannot write " + path.toStdString());
}

// Every column is Nullable so that the \N written by tabSeparated loads as NULL. Bit shares Int64
// with Integer, and any type not listed (text, dates) becomes String.
QString clickHouseType(const db::Field& f)
{
    switch (f.type) {
    case db::Type::Bit:
    case db::Type::Integer:
        return QStringLiteral("Nullable(Int64)");
    case db::Type::Decimal:
        // A precision of 0 or less falls back to 18, and the scale is kept. For example, precision
        // 0 with scale 2 gives Nullable(Decimal(18, 2)), and precision 10 with scale 4 gives
        // Nullable(Decimal(10, 4)).
        return QStringLiteral("Nullable(Decimal(%1, %2))").arg(f.precision > 0 ? f.precision : 18).arg(f.scale);
    case db::Type::Double:
        return QStringLiteral("Nullable(Float64)");
    default:
        return QStringLiteral("Nullable(String)");
    }
}

}  // namespace

// Id128 renders the new UUID as 32 hex digits without braces or dashes, so each server object gets
// a password of its own.
ClickHouseTestServer::ClickHouseTestServer()
    : password_(QUuid::createUuid().toString(QUuid::Id128))
{
    const QString program = serverProgram();
    if (program.isEmpty())
        throw std::runtime_error("clickhouse-server is not installed: the package clickhouse-server (tools/packages.txt) "
                                 "is missing; tools/install-deps installs it");
    if (!dir_.isValid())
        throw std::runtime_error("no temporary directory for clickhouse-server");
    QString why;
    // Each attempt asks freePort for a new port, because another program may take a port between
    // its choice and the server's bind. why keeps only the reason from the last failed attempt.
    for (int attempt = 0; attempt < 4; ++attempt)
        if (start(program, why))
            return;
    throw std::runtime_error("clickhouse-server did not start: " + why.toStdString());
}

// Returns true once the server answers a query. It returns false, with a reason in why, when the
// launch fails, the process exits, or nothing answers within 60 seconds. Each attempt rewrites
// both files in the same directory.
bool ClickHouseTestServer::start(const QString& program, QString& why)
{
    port_ = freePort();
    const QString root = dir_.path();
    write(dir_.filePath(QStringLiteral("users.xml")),
          QStringLiteral("<?xml version=\"1.0\"?>\n<yandex>\n"
                         "  <profiles><default></default></profiles>\n"
                         "  <users><%1><password>%2</password><networks><ip>127.0.0.1</ip><ip>::1</ip></networks>"
                         "<profile>default</profile><quota>default</quota></%1></users>\n"
                         "  <quotas><default></default></quotas>\n</yandex>\n")
              .arg(user(), password()));
    // HTTP only: no native, interserver or MySQL port to collide with another server.
    write(dir_.filePath(QStringLiteral("config.xml")),
          QStringLiteral("<?xml version=\"1.0\"?>\n<yandex>\n"
                         "  <logger><level>warning</level><log>%1/server.log</log><errorlog>%1/error.log</errorlog>"
                         "<console>0</console></logger>\n"
                         "  <http_port>%2</http_port>\n"
                         "  <listen_host>127.0.0.1</listen_host>\n"
                         "  <path>%1/data/</path>\n  <tmp_path>%1/tmp/</tmp_path>\n"
                         "  <user_files_path>%1/user_files/</user_files_path>\n"
                         "  <format_schema_path>%1/format_schemas/</format_schema_path>\n"
                         "  <mark_cache_size>67108864</mark_cache_size>\n"
                         "  <uncompressed_cache_size>67108864</uncompressed_cache_size>\n"
                         "  <max_concurrent_queries>16</max_concurrent_queries>\n"
                         "  <default_profile>default</default_profile>\n  <default_database>default</default_database>\n"
                         "  <mlock_executable>false</mlock_executable>\n"
                         "  <users_config>%1/users.xml</users_config>\n</yandex>\n")
              .arg(root)
              .arg(port_));
    process_ = std::make_unique<QProcess>();
    // Merged channels let readAll below return everything the server printed before an early exit.
    process_->setProcessChannelMode(QProcess::MergedChannels);
    // The server goes with its parent, even when the parent crashes.
    process_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process_->start(program, {QStringLiteral("--config-file=%1/config.xml").arg(root)});
    // This only confirms the launch. Whether the server is listening is decided by the probe loop.
    if (!process_->waitForStarted(10000)) {
        why = process_->errorString();
        return false;
    }
    // The probe uses the same host, port, user and password that the tests use, so a success also
    // shows that the credentials are accepted.
    const platform::pivot::ClickHouseClient probe = client();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000) {
        // An exited server ends the attempt at once. Its output plus the last 2000 bytes of
        // error.log become the reason.
        if (process_->state() == QProcess::NotRunning) {
            QFile log(dir_.filePath(QStringLiteral("error.log")));
            why = QString::fromUtf8(process_->readAll());
            if (log.open(QIODevice::ReadOnly))
                why += QString::fromUtf8(log.readAll().right(2000));
            return false;
        }
        // A CubeError here means the server is not answering yet. Its message is kept as the
        // reason, and the loop tries again after 20 ms.
        try {
            probe.select(QStringLiteral("SELECT 1"));
            return true;
        } catch (const platform::pivot::CubeError& e) {
            why = e.message();
        }
        QThread::msleep(20);
    }
    // After a minute with no answer, the still-running process is killed so that the next attempt
    // starts clean.
    stop();
    return false;
}

ClickHouseTestServer::~ClickHouseTestServer()
{
    stop();
}

void ClickHouseTestServer::stop()
{
    // Returns without doing anything when no process exists or it has already ended, so calling
    // stop again from the destructor after a test has called it does nothing.
    if (!process_ || process_->state() == QProcess::NotRunning)
        return;
    // Killed, not asked to stop: its data is thrown away with the directory, and a
    // polite shutdown takes the server a second.
    process_->kill();
    // Waiting lets the process end before dir_ is destroyed. dir_ is declared first, so it is
    // destroyed after process_.
    process_->waitForFinished(10000);
}

QString ClickHouseTestServer::factServer(const QString& database) const
{
    return QStringLiteral("clickhouse://127.0.0.1:%1/%2").arg(port_).arg(database);
}

QString ClickHouseTestServer::user()
{
    return QStringLiteral("cube_reader");
}

// The client is built from port_ on each call, so after a retry it uses the port of the attempt
// that succeeded.
platform::pivot::ClickHouseClient ClickHouseTestServer::client(const QString& database) const
{
    platform::pivot::ClickHouseServer server;
    server.host = QStringLiteral("127.0.0.1");
    server.port = port_;
    server.database = database;
    return platform::pivot::ClickHouseClient(server, user(), password());
}

// Escapes are applied byte by byte to the UTF-8 text. Bytes of multi-byte characters never equal
// the escaped ASCII bytes, so those characters pass through unchanged. A tab inside a value
// becomes backslash followed by t and is not read as a column separator.
QByteArray tabSeparated(const db::Value& value)
{
    if (value.isNull())
        return "\\N";
    const QByteArray text = value.toString().toUtf8();
    QByteArray out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\0': out += "\\0"; break;
        default: out += c;
        }
    }
    return out;
}

// Each table is read with SELECT * and created with one column per field, in the same order, so
// the TabSeparated values line up by position. Only the database creation uses IF NOT EXISTS.
void copyTables(db::Session& from, const QStringList& tables, const ClickHouseTestServer& server, const QString& database)
{
    const platform::pivot::ClickHouseClient to = server.client();
    to.execute(QStringLiteral("CREATE DATABASE IF NOT EXISTS `%1`").arg(database).toUtf8());
    for (const QString& table : tables) {
        const auto result = from.executeBatch(QStringLiteral("SELECT * FROM [%1]").arg(table));
        // Only the first result set of the batch is copied.
        const auto& set = result.at(0);
        QStringList columns;
        for (const db::Field& f : set.fields())
            columns << QStringLiteral("`%1` %2").arg(f.name, clickHouseType(f));
        to.execute(QStringLiteral("CREATE TABLE `%1`.`%2` (%3) ENGINE = Memory")
                       .arg(database, table, columns.join(QStringLiteral(", ")))
                       .toUtf8());
        QByteArray insert = QStringLiteral("INSERT INTO `%1`.`%2` FORMAT TabSeparated\n").arg(database, table).toUtf8();
        for (const db::Row& row : set.rows()) {
            for (size_t i = 0; i < row.size(); ++i)
                insert += (i ? "\t" : "") + tabSeparated(row[i]);
            insert += '\n';
        }
        to.execute(insert);
    }
}

}  // namespace pivot_test
