#pragma once
// Small databases in a temporary directory, made with the sqlite3 API as another tool
// would make them, and sessions of an embedded server on them.

#include "Printers.h"
#include "platform/db/Session.h"
#include "platform/db/embedded/EmbeddedServer.h"
#include "platform/db/embedded/EmbeddedSession.h"
#include "support/Doubles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace embedded_test {

class EmbeddedFixture : public ::testing::Test {
public:
    // The rows of a result set, one line per row, values separated by "|", NULL for null.
    static QString rows(const db::Recordset& rs);
    // "name:type" of every field, separated by ", "; decimals as decimal(p,s), texts as text(n).
    static QString fields(const db::Recordset& rs);

protected:
    EmbeddedFixture();

    // Creates <dir>/<name>.sqlite and runs SQLite SQL on it.
    void makeDatabase(const QString& name, const QString& sqliteSql);
    QString path(const QString& file) const { return dir_.filePath(file); }
    std::unique_ptr<db::Session> open(const QString& database);
    db::embedded::EmbeddedSession& embedded(db::Session& s) { return static_cast<db::embedded::EmbeddedSession&>(s); }

    // The single result set of a batch.
    static db::Recordset only(const std::vector<db::Recordset>& sets);

    QTemporaryDir dir_;
    std::shared_ptr<db::embedded::EmbeddedServer> server_;
    testing_support::FakeClock clock_{QDateTime(QDate(2013, 9, 1), QTime(14, 5, 33))};
    platform::ScopedService<platform::Clock> clockScope_{clock_};
};

// Runs a batch and expects a db::Error; returns it.
db::Error errorOf(db::Session& session, const QString& sql);

}  // namespace embedded_test
