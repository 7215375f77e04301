/*
 * Gives each test a temporary directory with an embedded server on it, and databases written there
 * directly through the sqlite3 API. Sessions are then opened on those databases by name. open
 * names a database that makeDatabase wrote as <name>.sqlite in the server's directory, so
 * makeDatabase comes first. rows and fields flatten results into comparable strings, only picks
 * the single set of a batch, and errorOf returns the db::Error a batch is expected to throw.
 */
#include "Fixture.h"

#include "platform/db/embedded/SqliteExtensions.h"

#include <sqlite3.h>

namespace embedded_test {

EmbeddedFixture::EmbeddedFixture()
{
    // dir_ is declared before server_, so the directory already exists when its path is handed to
    // the server.
    server_ = std::make_shared<db::embedded::EmbeddedServer>(dir_.path());
}

void EmbeddedFixture::makeDatabase(const QString& name, const QString& sqliteSql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path(name + QStringLiteral(".sqlite")).toUtf8().constData(), &db,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
              SQLITE_OK);
    // The server's SQLite extensions are registered before the setup SQL runs, so that SQL may use
    // what they add.
    ASSERT_EQ(db::embedded::registerSqliteExtensions(db), SQLITE_OK);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sqliteSql.toUtf8().constData(), nullptr, nullptr, &message);
    // The message is copied before sqlite3_free. A null message, as on success, becomes empty
    // text.
    const QString text = QString::fromUtf8(message ? message : "");
    sqlite3_free(message);
    // Closing before the check keeps the handle from staying open when ASSERT_EQ returns early.
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << text.toStdString();
}

std::unique_ptr<db::Session> EmbeddedFixture::open(const QString& database)
{
    auto session = server_->createSession();
    db::ConnectionInfo info;
    info.server = QStringLiteral("embedded");
    info.database = database;
    // The database name is the file's base name, as makeDatabase wrote it.
    session->open(info);
    return session;
}

QString EmbeddedFixture::rows(const db::Recordset& rs)
{
    QStringList lines;
    for (const db::Row& row : rs.rows()) {
        QStringList cells;
        for (const db::Value& v : row)
            cells << (v.isNull() ? QStringLiteral("NULL") : v.toString());
        lines << cells.join(QLatin1Char('|'));
    }
    return lines.join(QLatin1Char('\n'));
}

QString EmbeddedFixture::fields(const db::Recordset& rs)
{
    QStringList out;
    for (const db::Field& f : rs.fields()) {
        QString type = db::typeName(f.type);
        // Decimals show precision and scale, and texts show their size. Other types show only
        // typeName.
        if (f.type == db::Type::Decimal)
            type = QStringLiteral("decimal(%1,%2)").arg(f.precision).arg(f.scale);
        else if (f.type == db::Type::Text)
            type = QStringLiteral("text(%1)").arg(f.size);
        out << f.name + QLatin1Char(':') + type;
    }
    return out.join(QStringLiteral(", "));
}

db::Recordset EmbeddedFixture::only(const std::vector<db::Recordset>& sets)
{
    // EXPECT rather than ASSERT lets the test go on. When there are no sets, an empty Recordset is
    // returned.
    EXPECT_EQ(sets.size(), 1u);
    return sets.empty() ? db::Recordset() : sets.front();
}

db::Error errorOf(db::Session& session, const QString& sql)
{
    try {
        session.executeBatch(sql);
    } catch (const db::Error& e) {
        return e;
    }
    ADD_FAILURE() << "no error for: " << sql.toStdString();
    // After the recorded failure, an Error with empty text comes back, so the caller's checks on
    // it fail as well.
    return db::Error(QString());
}

}  // namespace embedded_test
