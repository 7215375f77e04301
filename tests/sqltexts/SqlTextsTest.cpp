// The program's SQL texts against the embedded server: every text parses (a call's
// values read), and every row marked Runs runs on freshly generated demo servers. A
// NotYet row that runs is only reported, so that its row gets flipped.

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
#include <optional>

using sqltexts::Kind;
using sqltexts::SqlText;
using sqltexts::Status;

namespace {

const char* statusName(Status status) { return status == Status::Runs ? "Runs" : "NotYet"; }

// A value of the table written as T-SQL: NULL, a whole or decimal number, N'text' or
// 'text' with doubled quote marks. nullopt for anything else.
std::optional<db::Value> literalValue(const QString& literal)
{
    if (literal == QLatin1String("NULL"))
        return db::Value();
    bool whole = false;
    const qint64 number = literal.toLongLong(&whole);
    if (whole)
        return db::Value::integer(number);
    if (const auto decimal = db::Decimal::fromString(literal))
        return db::Value::decimal(*decimal);
    const qsizetype open = literal.startsWith(QLatin1String("N'")) ? 2 : literal.startsWith(u'\'') ? 1 : -1;
    if (open < 0 || literal.size() < open + 1 || !literal.endsWith(u'\''))
        return std::nullopt;
    const QString inner = literal.mid(open, literal.size() - open - 1);
    QString text;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        if (inner[i] == u'\'') {
            if (i + 1 == inner.size() || inner[i + 1] != u'\'')
                return std::nullopt;  // a lone quote mark would end the text early
            ++i;
        }
        text += inner[i];
    }
    return db::Value::text(text);
}

// The row's values for a bound statement or a call; throws db::Error for a value that
// does not read.
std::vector<db::Value> argumentValues(const SqlText& row)
{
    std::vector<db::Value> values;
    for (const QString& argument : row.arguments) {
        if (row.kind == Kind::Call && argument == sqltexts::kOutput) {
            values.emplace_back();
            continue;
        }
        const std::optional<db::Value> value = literalValue(argument);
        if (!value)
            throw db::Error(QStringLiteral("not a T-SQL value: ") + argument);
        values.push_back(*value);
    }
    return values;
}

// Sends the row on the session as the program sends it: a batch as written, a bound
// statement with its values, a call by name with its values in order and its outputs.
std::vector<db::Recordset> send(db::Session& session, const SqlText& row)
{
    switch (row.kind) {
    case Kind::Batch: return session.executeBatch(row.sql);
    case Kind::Bound: return session.executeBound(row.sql, argumentValues(row));
    case Kind::Call: break;
    }
    const std::vector<db::Value> values = argumentValues(row);
    std::vector<db::Parameter> declared = session.describeProcedure(row.sql);
    if (values.size() > declared.size())
        throw db::Error(QStringLiteral("%1 takes %2 parameters").arg(row.sql).arg(declared.size()));
    declared.resize(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const bool output = row.arguments[qsizetype(i)] == sqltexts::kOutput;
        if (output && declared[i].direction == db::Direction::In)
            throw db::Error(QStringLiteral("%1 of %2 is not an output").arg(declared[i].name, row.sql));
        declared[i].value = values[i];
    }
    return session.callProcedure(row.sql, declared).resultSets;
}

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
        if (row.kind == Kind::Batch) {
            EXPECT_TRUE(row.arguments.isEmpty()) << "a batch is sent as written";
        }
        if (row.kind == Kind::Bound) {
            EXPECT_EQ(row.sql.count(u'?'), row.arguments.size()) << "one value for each ?";
        }
        if (row.kind == Kind::Call) {
            EXPECT_FALSE(row.sql.contains(u' ')) << "a call names its procedure alone";
        }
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
        argumentValues(row);
        if (row.kind != Kind::Call) {
            const db::embedded::Batch batch = db::embedded::parseBatch(row.sql);
            EXPECT_FALSE(batch.statements.empty()) << row.id.toStdString();
        }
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

    // Sends the row on a new session of its database, after the texts it needs on
    // that session. Returns the first value of the first row of the last result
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
            results = send(*session, **it);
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
