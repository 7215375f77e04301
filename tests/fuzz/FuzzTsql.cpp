// Fuzz target of the embedded server's T-SQL front end: the input is a batch. It is
// tokenized, parsed, translated and run on a session of a server over a directory of
// two small databases, restored before every input. Whatever the batch, the engine
// answers with a db::Error or results; it never crashes, never leaves its directory
// with a file more or less, and never lets SQLite's own words through.

#include "platform/db/Error.h"
#include "platform/db/embedded/EmbeddedServer.h"
#include "platform/db/embedded/EmbeddedSession.h"
#include "platform/db/embedded/Parser.h"
#include "platform/db/embedded/SqliteExtensions.h"
#include "platform/db/embedded/Tokenizer.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// The databases every input starts from: the shapes the program's texts read (codes,
// Persian names, decimals, dates, bits) in a few rows.
const char* const kMain = R"(
CREATE TABLE Goods (Code varchar(10), Dsc nvarchar(50), Price decimal(18,2), Qty decimal(18,3), Units int,
                    Kind char(4), Made datetime, Active bit, Big bigint);
INSERT INTO Goods VALUES
  ('5012', 'Reports', 10, 4, 7, 'ab', '2013-08-30 08:00:00.000', 1, 9223372036854775807),
  ('6001', 'پسته', 0.1, 0.2, -7, 'x', NULL, 1, -9223372036854775808),
  ('6002', 'بادام', 0.2, 0.1, 3, NULL, '2012-02-29 23:59:59.000', 1, 0),
  ('A7', 'Zebra', NULL, 1, 2147483647, 'z', '2013-01-01 00:00:00.000', 0, NULL);
CREATE TABLE Groups (GorooheKalaCode varchar(10) PRIMARY KEY, Dsc nvarchar(30) NOT NULL);
INSERT INTO Groups VALUES ('5001', 'پودر'), ('5002', 'مايع'), ('6001', 'شوينده');
CREATE TABLE Logs (ID INTEGER PRIMARY KEY AUTOINCREMENT, UserID int, Dsc nvarchar(100) DEFAULT 'x');
CREATE VIEW vGoods AS SELECT Code, Dsc, Price FROM Goods;
)";

const char* const kAnbar = R"(
CREATE TABLE aKala (KalaCode int, Dsc nvarchar(50), Forooshcode int);
INSERT INTO aKala VALUES (1, 'الف', 10), (2, 'ب', NULL), (3, 'پ', 30);
)";

QByteArray makeDatabase(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK
        || db::embedded::registerSqliteExtensions(db) != SQLITE_OK || sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "fuzz_tsql: cannot make %s: %s\n", qPrintable(path), sqlite3_errmsg(db));
        std::abort();
    }
    sqlite3_close(db);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        std::abort();
    return f.readAll();
}

struct World {
    QTemporaryDir dir;
    QByteArray main;
    QByteArray anbar;
    QStringList files;
    std::shared_ptr<db::embedded::EmbeddedServer> server;

    World()
    {
        if (!dir.isValid())
            std::abort();
        main = makeDatabase(dir.filePath(QStringLiteral("Reports.sqlite")), kMain);
        anbar = makeDatabase(dir.filePath(QStringLiteral("Anbar.sqlite")), kAnbar);
        files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        server = std::make_shared<db::embedded::EmbeddedServer>(dir.path());
        server->setLinkedServers({QStringLiteral("HEADOFFICE")});
    }

    void restore() const
    {
        for (const auto& [name, bytes] : {std::pair{QStringLiteral("Reports.sqlite"), &main}, std::pair{QStringLiteral("Anbar.sqlite"), &anbar}}) {
            QFile f(dir.filePath(name));
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(*bytes) != bytes->size())
                std::abort();
        }
    }
};

World& world()
{
    static World w;
    return w;
}

// FUZZ_TSQL_TRACE=1: the SQLite statements and the errors, to see what a reproducer
// makes of its batch.
bool trace()
{
    static const bool on = qEnvironmentVariableIsSet("FUZZ_TSQL_TRACE");
    return on;
}

[[noreturn]] void fault(const char* what, const db::Error& e)
{
    std::fprintf(stderr, "fuzz_tsql: %s: %d %s\n", what, e.nativeCode(), qPrintable(e.message()));
    std::abort();
}

// The engine's errors are SQL Server's: a number, a message, and never SQLite's own
// text, nor the internal error that means the translator wrote SQL SQLite refuses.
void checkError(const db::Error& e)
{
    if (trace())
        std::fprintf(stderr, "error %d at %d: %s\n", e.nativeCode(), e.position(), qPrintable(e.message()));
    if (e.message().isEmpty())
        fault("an error without a message", e);
    if (e.nativeCode() == 8624)
        fault("the translator wrote a statement SQLite refuses", e);
    if (e.nativeCode() == 50000 && !e.message().startsWith(QLatin1String("One statement refers to more databases"))
        && !e.message().contains(QLatin1String("cannot be closed to make room")))
        fault("an error of SQLite itself", e);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        db::embedded::tokenize(sql);
    } catch (const db::Error& e) {
        checkError(e);
    }
    try {
        db::embedded::parseBatch(sql);
    } catch (const db::Error& e) {
        checkError(e);
        return 0;  // running it would only parse it again
    }

    World& w = world();
    w.restore();
    {
        auto session = w.server->createSession();
        db::ConnectionInfo info;
        info.server = QStringLiteral("embedded");
        info.database = QStringLiteral("Reports");
        info.commandTimeout = 2;
        try {
            session->open(info);
        } catch (const db::Error& e) {
            fault("the fuzz database does not open", e);
        }
        auto& embedded = static_cast<db::embedded::EmbeddedSession&>(*session);
        if (trace())
            embedded.setTrace([](const QString& text) { std::fprintf(stderr, "sqlite: %s\n", qPrintable(text)); });
        try {
            embedded.translate(sql);
        } catch (const db::Error& e) {
            checkError(e);
        }
        try {
            session->executeBatch(sql);
        } catch (const db::Error& e) {
            checkError(e);
        }
    }
    // Nothing the batch says creates, removes or reaches a file (ATTACH, paths in names).
    const QStringList files = QDir(w.dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    if (files != w.files) {
        std::fprintf(stderr, "fuzz_tsql: the server's directory changed: %s\n", qPrintable(files.join(QLatin1Char(' '))));
        std::abort();
    }
    return 0;
}
