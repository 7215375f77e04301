/*
 * Lets the demo tests read generated server directories directly through SQLite. It holds a fixed
 * list of demo user codes with their passwords, a wrapper that runs the generator into a chosen
 * directory, and accessors for the shared generated servers. Its read-only queries turn every
 * result value into text. Each query opens its own read-only connection, runs the statement, and
 * closes the connection when the owning pointer goes out of scope.
 */
#include "DemoFiles.h"

#include "demo/generator/SqliteFile.h"
#include "support/DemoServers.h"

#include <QDir>

#include <sqlite3.h>

#include <memory>
#include <stdexcept>

namespace demo_test {

const std::vector<UserPassword>& publishedPasswords()
{
    // Built once on first call, so the returned reference stays valid for the whole test run.
    static const std::vector<UserPassword> list = {
        {42, "modir42"},      {69, "fanavari69"}, {101, "foroosh101"},  {102, "bazargani102"},
        {103, "mali103"},     {104, "barname104"}, {105, "hesabres105"}, {106, "gheirfaal106"},
        {107, "pakhsh107"},   {108, "gozaresh108"},
    };
    return list;
}

QString generateInto(const QString& dir, const QString& name, std::uint64_t seed, const QDate& today, demo::Scale scale)
{
    demo::GeneratorOptions options;
    // The output lands in dir/name, and that same path is returned so callers can read the files.
    options.outputDirectory = QDir(dir).filePath(name);
    options.seed = seed;
    options.scale = scale;
    options.today = today;
    demo::generate(options);
    return options.outputDirectory;
}

const QString& smallServer() { return testing_support::GeneratedDemoServers(testing_support::DemoToday::Fixed); }

const QString& newYearServer() { return testing_support::GeneratedDemoServers(testing_support::DemoToday::NewYear); }

namespace {

struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};

std::unique_ptr<sqlite3, Closer> openFile(const QString& file)
{
    sqlite3* db = nullptr;
    // sqlite3_open_v2 can hand back a handle even when it fails, so it is closed before throwing;
    // sqlite3_close accepts a null handle.
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + file.toStdString());
    }
    demo::prepareConnection(db);
    return std::unique_ptr<sqlite3, Closer>(db);
}

std::vector<QStringList> run(sqlite3* db, const QString& sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string(sqlite3_errmsg(db)) + " in " + sql.toStdString());
    std::vector<QStringList> rows;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        QStringList row;
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            // NULL becomes the literal "<null>" so a test can tell it apart from an empty text.
            if (sqlite3_column_type(statement, i) == SQLITE_NULL)
                row << QStringLiteral("<null>");
            else
                row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, i)));
        }
        rows.push_back(row);
    }
    sqlite3_finalize(statement);
    return rows;
}

}  // namespace

std::vector<QStringList> query(const QString& serverDir, const QString& database, const QString& sql)
{
    // The database name maps to a file inside serverDir, e.g. "Common" opens
    // serverDir/Common.sqlite.
    const auto db = openFile(QDir(serverDir).filePath(database + QStringLiteral(".sqlite")));
    return run(db.get(), sql);
}

std::vector<TextCell> textCells(const QString& file)
{
    const auto db = openFile(file);
    std::vector<TextCell> cells;
    for (const auto& table : run(db.get(), QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))) {
        for (const auto& column : run(db.get(), QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table[0]))) {
            // The typeof filter keeps only cells stored as text, so numbers and NULLs are not
            // collected.
            const QString sql = QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE typeof(\"%1\") = 'text'").arg(column[0], table[0]);
            for (const auto& value : run(db.get(), sql))
                cells.push_back({table[0], column[0], value[0]});
        }
    }
    return cells;
}

}  // namespace demo_test
