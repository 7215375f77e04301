// The program's SQL texts against the embedded server: every text parses, and every
// text marked Runs runs on freshly generated demo servers. A NotYet text that runs
// is only reported, so that its row gets flipped.

#include "SqlTexts.h"

#include "demo/generator/Generator.h"
#include "demo/procedures/Procedures.h"
#include "platform/db/embedded/EmbeddedServer.h"
#include "platform/db/embedded/Parser.h"
#include "platform/os/Clock.h"
#include "support/Doubles.h"

#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>

using sqltexts::SqlText;
using sqltexts::Status;

namespace {

const char* statusName(Status status) { return status == Status::Runs ? "Runs" : "NotYet"; }

// The error as the engine gives it, with the text around the position it names.
std::string describe(const db::Error& e, const QString& sql)
{
    QString text = QStringLiteral("%1 (%2)").arg(e.message()).arg(e.nativeCode());
    if (e.position() > 0) {
        const int from = std::max(0, e.position() - 1 - 30);
        text += QStringLiteral(" at %1: …%2…").arg(e.position()).arg(sql.mid(from, 60));
    }
    if (!e.statement().isEmpty() && e.statement() != sql)
        text += QStringLiteral("\n  in statement: ") + e.statement();
    return text.toStdString();
}

TEST(SqlTextsTable, RowsAreWellFormed)
{
    const QStringList demoDatabases = demo::databaseNames();
    QSet<QString> seen;
    for (const SqlText& row : sqltexts::sqlTexts()) {
        SCOPED_TRACE(row.id.toStdString());
        EXPECT_FALSE(row.id.isEmpty());
        EXPECT_FALSE(seen.contains(row.id)) << "two rows share the id";
        EXPECT_FALSE(row.sql.trimmed().isEmpty());
        EXPECT_FALSE(row.database.isEmpty());
        if (row.status == Status::Runs) {
            EXPECT_TRUE(demoDatabases.contains(row.database, Qt::CaseInsensitive))
                << "a Runs text on a database the demo does not write: " << row.database.toStdString();
        }
        // The text run first belongs to the same window's session, so it comes earlier
        // in the table and runs on the same database.
        if (!row.after.isEmpty()) {
            EXPECT_TRUE(seen.contains(row.after)) << "after names no earlier row: " << row.after.toStdString();
            if (const SqlText* first = sqltexts::findText(row.after)) {
                EXPECT_EQ(first->database, row.database);
            }
        }
        seen.insert(row.id);
    }
}

class SqlTextParses : public ::testing::TestWithParam<std::size_t> {};

TEST_P(SqlTextParses, WithTheEnginesParser)
{
    const SqlText& row = sqltexts::sqlTexts()[GetParam()];
    try {
        const db::embedded::Batch batch = db::embedded::parseBatch(row.sql);
        EXPECT_FALSE(batch.statements.empty()) << row.id.toStdString();
    } catch (const db::Error& e) {
        ADD_FAILURE() << row.id.toStdString() << " [" << statusName(row.status) << "] does not parse: " << describe(e, row.sql);
    }
}

std::vector<std::size_t> allRows()
{
    std::vector<std::size_t> indexes(sqltexts::sqlTexts().size());
    for (std::size_t i = 0; i < indexes.size(); ++i)
        indexes[i] = i;
    return indexes;
}

std::string rowName(const ::testing::TestParamInfo<std::size_t>& info)
{
    QString name = QStringLiteral("%1_").arg(info.param, 3, 10, QLatin1Char('0')) + sqltexts::sqlTexts()[info.param].id;
    for (QChar& c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128))
            c = QLatin1Char('_');
    return name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(AllTexts, SqlTextParses, ::testing::ValuesIn(allRows()), rowName);

// The demo servers, generated once for the run (the generation is the slow part).
class DemoServers : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new QTemporaryDir;
        ASSERT_TRUE(dir_->isValid());
        demo::GeneratorOptions options;
        options.outputDirectory = dir_->filePath(QStringLiteral("servers"));
        options.seed = sqltexts::kDemoSeed;
        options.scale = demo::Scale::Small;
        options.today = QDate(sqltexts::kDemoYear, sqltexts::kDemoMonth, sqltexts::kDemoDay);
        demo::generate(options);
        server_ = new std::shared_ptr<db::embedded::EmbeddedServer>(
            std::make_shared<db::embedded::EmbeddedServer>(options.outputDirectory));
        demo::registerProcedures(**server_);
        // The head office's linked server, as the distributors' comparison names it.
        (*server_)->setLinkedServers({QStringLiteral("HEADOFFICE")});
    }
    static void TearDownTestSuite()
    {
        delete server_;
        server_ = nullptr;
        delete dir_;
        dir_ = nullptr;
    }

    // Runs the row's text on a new session of its database, after the texts it needs
    // on that session. Returns the first value of the first row of the last result
    // set that has columns; throws db::Error.
    static QString run(const SqlText& row)
    {
        std::vector<const SqlText*> chain{&row};
        while (!chain.back()->after.isEmpty()) {
            const SqlText* first = sqltexts::findText(chain.back()->after);
            if (!first)
                throw db::Error(QStringLiteral("no row ") + chain.back()->after);
            chain.push_back(first);
        }
        auto session = (*server_)->createSession();
        db::ConnectionInfo info;
        info.server = QStringLiteral("embedded");
        info.database = row.database;
        info.user = QStringLiteral("Tarvenix");
        session->open(info);
        std::vector<db::Recordset> results;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            results = session->executeBatch((*it)->sql);
        for (db::Recordset& set : results) {
            if (set.fieldCount() == 0)
                continue;
            return set.atEOF() ? QStringLiteral("<no row>") : set.value(0).toString();
        }
        return QStringLiteral("<no result>");
    }

    // GETDATE() of the server: the generation's "today", at a time with seconds.
    testing_support::FakeClock clock_{
        QDateTime(QDate(sqltexts::kDemoYear, sqltexts::kDemoMonth, sqltexts::kDemoDay), QTime(8, 3, 27))};
    platform::ScopedService<platform::Clock> useClock_{clock_};

    static QTemporaryDir* dir_;
    static std::shared_ptr<db::embedded::EmbeddedServer>* server_;
};

QTemporaryDir* DemoServers::dir_ = nullptr;
std::shared_ptr<db::embedded::EmbeddedServer>* DemoServers::server_ = nullptr;

// One test over the whole table, so that ctest generates the servers once.
TEST_F(DemoServers, RunsTextsRunAndNotYetTextsThatRunAreReported)
{
    int runs = 0, notYet = 0, runsFailing = 0;
    QStringList nowRunning;
    for (const SqlText& row : sqltexts::sqlTexts()) {
        const bool mustRun = row.status == Status::Runs;
        (mustRun ? runs : notYet)++;
        QString value;
        try {
            value = run(row);
        } catch (const db::Error& e) {
            if (mustRun) {
                ++runsFailing;
                ADD_FAILURE() << row.id.toStdString() << " on " << row.database.toStdString() << ": " << describe(e, row.sql);
            }
            continue;
        } catch (const std::exception& e) {
            if (mustRun) {
                ++runsFailing;
                ADD_FAILURE() << row.id.toStdString() << " on " << row.database.toStdString() << ": " << e.what();
            }
            continue;
        }
        const bool answered = row.answer.isEmpty() || value == row.answer;
        if (mustRun) {
            if (!answered) {
                ++runsFailing;
                ADD_FAILURE() << row.id.toStdString() << " gives " << value.toStdString() << ", the demo data says "
                              << row.answer.toStdString();
            }
        } else if (answered) {
            nowRunning << row.id;
        }
    }

    for (const QString& id : nowRunning)
        std::cout << "[ NOW RUNS ] " << id.toStdString() << " (NotYet): flip it to Runs\n";
    std::cout << "[ SQL TEXTS] " << runs + notYet << " texts: " << runs << " Runs (" << runs - runsFailing << " ran), "
              << notYet << " NotYet (" << nowRunning.size() << " of them run now)\n";
}

}  // namespace
