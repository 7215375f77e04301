// The statement trace through the real wiring: a connection opened on a scripted
// session, its statements recorded in memory and written to a file, passwords
// masked, and a trace that cannot be written never failing a statement.
#include "platform/db/StatementTrace.h"
#include "platform/db/Connection.h"
#include "support/Doubles.h"
#include "support/FakeSession.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using db::TracedStatement;
using db::Value;

// Builds a Parameter from a Latin-1 name, a direction and a value.
db::Parameter parameter(const char* name, db::Direction direction, Value value)
{
    db::Parameter p;
    p.name = QString::fromLatin1(name);
    p.direction = direction;
    p.value = std::move(value);
    return p;
}

class StatementTraceTest : public ::testing::Test {
protected:
    // The clock is fixed so every trace line carries the same time. A batch starting with "bad"
    // throws a db::Error with code 102 and state 42000. Any other batch returns two result sets,
    // of three rows and of none, which the trace writes as "rows 3,0".
    StatementTraceTest()
    {
        services.clock.setNow(QDateTime(QDate(2026, 12, 13), QTime(10, 30, 5, 250)));
        script.onBatch = [](const QString& sql) -> std::vector<db::Recordset> {
            if (sql.startsWith(QLatin1String("bad")))
                throw db::Error(QStringLiteral("Incorrect syntax near 'bad'."), 102, QStringLiteral("42000"), sql, 1);
            return {db::Recordset({{QStringLiteral("A"), db::Type::Integer}},
                                  {{Value::integer(1)}, {Value::integer(2)}, {Value::integer(3)}}),
                    db::Recordset({{QStringLiteral("B"), db::Type::Integer}}, {})};
        };
        // A call overwrites @ServerName and @Password the way output parameters come back. It
        // returns status 1 and one result set of one row, which become "return 1" and "rows 1".
        script.onCall = [](const QString&, std::vector<db::Parameter>& parameters) {
            for (db::Parameter& p : parameters) {
                if (p.name == QLatin1String("@ServerName"))
                    p.value = Value::text(QStringLiteral("10.1.1.5"));
                if (p.name == QLatin1String("@Password"))
                    p.value = Value::text(QStringLiteral("returned-secret"));
            }
            db::ProcedureResult result;
            result.returnStatus = 1;
            result.resultSets.push_back(
                db::Recordset({{QStringLiteral("X"), db::Type::Integer}}, {{Value::integer(7)}}));
            return result;
        };
        // The fixture connection opens before any test sets a file or a recorder, so its open is
        // in neither. The open that tests do see comes from their own second connection.
        connection.Open(QStringLiteral("embedded"), QStringLiteral("Common"), QStringLiteral("Tarvenix"),
                        QStringLiteral("open-secret"));
    }
    // The trace file is process-wide state. Clearing it here keeps each test's file from reaching
    // the next test, and keeps the trace off by default for the first test.
    ~StatementTraceTest() override { db::SetStatementTraceFile(QString()); }

    // The line with its time taken, which no test can fix, checked and put aside.
    static QStringList fields(const QString& line)
    {
        // A trace line has eight tab-separated columns: time, session, server/database, kind, time
        // taken, rows, outcome and text.
        QStringList f = line.split(u'\t');
        EXPECT_EQ(f.size(), 8) << line.toStdString();
        // The time taken is checked and removed only when the column count is right, so a
        // malformed line still shows whole in the comparison that follows.
        if (f.size() == 8) {
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d{3} ms$")).match(f[4]).hasMatch())
                << f[4].toStdString();
            f.removeAt(4);
        }
        return f;
    }
    static QStringList fileLines(const QString& path)
    {
        QFile file(path);
        // A file that cannot be opened gives no lines, so the caller's size assertion fails
        // instead of reading garbage.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        // The final newline leaves an empty last piece, which is dropped so each line counts once.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
    db::ProcedureResult callConnectionInfo()
    {
        // Decimal(111010, 4) is written as 11.1010. @ServerName and @Password are InOut, so the
        // script's overwrites come back as returned values. @OlapPWD_Sale is input only but is
        // masked by its name.
        std::vector<db::Parameter> parameters = {
            parameter("@SystemLocationSN", db::Direction::In, Value::decimal(db::Decimal(111010, 4))),
            parameter("@ConnectionName", db::Direction::In, Value::text(QStringLiteral("Main"))),
            parameter("@ServerName", db::Direction::InOut, Value::text(QString())),
            parameter("@Password", db::Direction::InOut, Value::text(QStringLiteral("sent-secret"))),
            parameter("@OlapPWD_Sale", db::Direction::In, Value::text(QStringLiteral("olap-secret"))),
        };
        // The call goes straight through the session, with parameters as an lvalue because the
        // call may write to them.
        return connection.session()->callProcedure(QStringLiteral("_sp_GetConnectionInfo"), parameters);
    }

    testing_support::ServiceDoubles services;
    testing_support::FakeSessionScript script;
    // Declared after script because it is built from it, and before connection, which opens in the
    // constructor body.
    testing_support::InstallFakeSessions install{script};
    db::Connection connection;
};

TEST_F(StatementTraceTest, OffByDefaultAndNothingIsKept)
{
    EXPECT_FALSE(db::StatementTraceOn());
    EXPECT_TRUE(db::StatementTraceFile().isEmpty());
    // A recorder alone turns the trace on and captures statements in memory, with no file needed.
    db::StatementRecorder recorder;
    EXPECT_TRUE(db::StatementTraceOn());
    connection.Execute(QStringLiteral("SELECT 1"));
    EXPECT_EQ(recorder.statements().size(), 1u);
}

TEST_F(StatementTraceTest, EachKindIsOneLineWithItsValuesDatabaseRowsAndOutcome)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("trace.log"));
    db::SetStatementTraceFile(path);
    EXPECT_EQ(db::StatementTraceFile(), path);
    db::StatementRecorder recorder;

    db::Connection other;
    // A connection string is written back as Server, Database and User keys with the password
    // masked, and its database "Reporting" shows in the third column.
    other.Open(
        QStringLiteral("Provider=SQLOLEDB.1;Initial Catalog=Reporting;Data Source=embedded;User ID=sa;Password=xyz"));
    // Carriage return, line feed, tab and backslash are written as \r, \n, \t and \\, so each
    // statement stays on one tab-separated line.
    connection.Execute(QStringLiteral("SELECT A FROM T\r\nWHERE B = 'x\\y'\tORDER BY A"));
    // Bound values follow "-- values" as T-SQL literals, so the text's quote comes out doubled
    // inside N'...'.
    connection.session()->executeBound(QStringLiteral("SELECT PasswordHash FROM AppUser WHERE UserID = ? AND Name = ?"),
                                       {Value::integer(42), Value::text(QStringLiteral("O'Neil"))});
    // Written as an EXEC with InOut parameters marked OUTPUT, password values masked whether sent
    // or returned, and returned values after "-- returned".
    callConnectionInfo();
    // A failing statement is still written, with "rows -" and the error message as its outcome.
    EXPECT_THROW(connection.Execute(QStringLiteral("bad statement")), db::Error);

    const QStringList lines = fileLines(path);
    ASSERT_EQ(lines.size(), 5);
    const QString at = QStringLiteral("2026-12-13 10:30:05.250");
    EXPECT_EQ(fields(lines[0]),
              QStringList({at, "s" + QString::number(recorder.statements()[0].session), "embedded/Reporting", "open",
                           "rows -", "ok", "Server=embedded;Database=Reporting;User=sa;Password=****"}));
    const QString s = "s" + QString::number(recorder.statements()[1].session);
    EXPECT_EQ(fields(lines[1]),
              QStringList({at, s, "embedded/Common", "batch", "rows 3,0", "ok",
                           "SELECT A FROM T\\r\\nWHERE B = 'x\\\\y'\\tORDER BY A"}));
    EXPECT_EQ(fields(lines[2]),
              QStringList({at, s, "embedded/Common", "bound", "rows 3,0", "ok",
                           "SELECT PasswordHash FROM AppUser WHERE UserID = ? AND Name = ? -- values 42, N'O''Neil'"}));
    EXPECT_EQ(fields(lines[3]),
              QStringList({at, s, "embedded/Common", "call", "rows 1", "return 1",
                           "EXEC _sp_GetConnectionInfo @SystemLocationSN = 11.1010, @ConnectionName = N'Main', "
                           "@ServerName = N'' OUTPUT, @Password = **** OUTPUT, @OlapPWD_Sale = **** -- returned "
                           "@ServerName = N'10.1.1.5', @Password = ****"}));
    EXPECT_EQ(fields(lines[4]),
              QStringList({at, s, "embedded/Common", "batch", "rows -", "error Incorrect syntax near 'bad'.",
                           "bad statement"}));

    // The same in memory, for the tests that compare what was sent.
    ASSERT_EQ(recorder.statements().size(), 5u);
    // In memory a call keeps the bare procedure name as its text and the returned value beside
    // each parameter. Index 2 is @ServerName.
    const TracedStatement& call = recorder.statements()[3];
    EXPECT_EQ(call.kind, TracedStatement::Kind::Call);
    EXPECT_EQ(call.text, QStringLiteral("_sp_GetConnectionInfo"));
    EXPECT_EQ(call.returnStatus, 1);
    ASSERT_EQ(call.values.size(), 5u);
    EXPECT_EQ(call.values[2].returned, Value::text(QStringLiteral("10.1.1.5")));
    // Statements from the two connections carry different session numbers, as the first two lines
    // also show.
    EXPECT_NE(recorder.statements()[0].session, recorder.statements()[1].session) << "two connections, two sessions";
}

TEST_F(StatementTraceTest, ACursorIsWrittenOnceItsRowsAreReadWithTheirCount)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("trace.log"));
    db::SetStatementTraceFile(path);
    db::StatementRecorder recorder;
    {
        // A cursor opened with values is traced as "bound", and one opened without them as
        // "batch".
        auto cursor = connection.OpenCursor(QStringLiteral("SELECT A FROM T WHERE B > ?"), {Value::integer(1)});
        EXPECT_TRUE(recorder.statements().empty()) << "nothing is written before the rows are read";
        std::vector<db::Row> rows;
        // Two rows, then one, then none. The third fetch leaves rows empty, and only then is the
        // statement recorded, with a total of 3.
        cursor->fetch(rows, 2);
        cursor->fetch(rows, 2);
        cursor->fetch(rows, 2);
        EXPECT_TRUE(rows.empty());
        ASSERT_EQ(recorder.statements().size(), 1u);
    }
    // One dropped before its end is written as far as it was read.
    std::vector<db::Row> one;
    // The temporary cursor is destroyed after reading one row, and its line shows "rows 1", the
    // count read so far.
    connection.OpenCursor(QStringLiteral("SELECT A FROM T"))->fetch(one, 1);
    // A cursor whose statement fails throws at open and is written as a failed batch.
    EXPECT_THROW(connection.OpenCursor(QStringLiteral("bad statement")), db::Error);

    const QStringList lines = fileLines(path);
    ASSERT_EQ(lines.size(), 3);
    const QString at = QStringLiteral("2026-12-13 10:30:05.250");
    const QString s = "s" + QString::number(recorder.statements()[0].session);
    EXPECT_EQ(fields(lines[0]), QStringList({at, s, "embedded/Common", "bound", "rows 3", "ok",
                                             "SELECT A FROM T WHERE B > ? -- values 1"}));
    EXPECT_EQ(fields(lines[1]), QStringList({at, s, "embedded/Common", "batch", "rows 1", "ok", "SELECT A FROM T"}));
    EXPECT_EQ(fields(lines[2]), QStringList({at, s, "embedded/Common", "batch", "rows -", "error Incorrect syntax near 'bad'.",
                                             "bad statement"}));
}

TEST_F(StatementTraceTest, PasswordsNeverReachTheTrace)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("trace.log"));
    db::SetStatementTraceFile(path);
    db::StatementRecorder recorder;
    db::Connection other;
    other.Open(QStringLiteral("embedded"), QStringLiteral("Reporting"), QStringLiteral("sa"),
               QStringLiteral("open-secret"));
    callConnectionInfo();
    // A connection string inside a SQL literal has its password masked in the statement text.
    connection.Execute(
        QStringLiteral("SELECT * FROM OPENDATASOURCE('SQLOLEDB', 'Data Source=10.1.1.5;User ID=sa;Password=ds-secret')"
                       ".Sales.dbo.T"));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(file.readAll());
    // The file must hold none of the secrets: those given to open, those sent, the one returned,
    // the one in the input-only parameter, and the one embedded in SQL.
    for (const char* secret : {"open-secret", "sent-secret", "returned-secret", "olap-secret", "ds-secret"})
        EXPECT_FALSE(written.contains(QLatin1String(secret))) << secret;
    // In memory too, the text and both the sent and returned values of every parameter must be
    // masked.
    for (const TracedStatement& s : recorder.statements()) {
        EXPECT_FALSE(s.text.contains(QLatin1String("secret"))) << s.text.toStdString();
        for (const db::TracedValue& v : s.values)
            EXPECT_FALSE(v.value.toString().contains(QLatin1String("secret")) ||
                         v.returned.toString().contains(QLatin1String("secret")))
                << v.name.toStdString();
    }
}

TEST(StatementTraceMasking, OnlyThePasswordsOfConnectionTextsInStringsAreMasked)
{
    // Only Pwd/PWD/password values inside a quoted literal are masked, in any case and with spaces
    // allowed around "=". A value ends at ";" or at the literal's end, and a doubled quote belongs
    // to the value. An unclosed literal runs to the end of the text. A Password comparison outside
    // quotes is left alone.
    const struct {
        const char* sql;
        const char* shown;
    } cases[] = {
        {"SELECT 1", "SELECT 1"},
        {"SELECT * FROM OPENROWSET('SQLNCLI', 'Server=x;UID=sa;PWD=p4ss;', 'SELECT 1')",
         "SELECT * FROM OPENROWSET('SQLNCLI', 'Server=x;UID=sa;PWD=****;', 'SELECT 1')"},
        {"EXEC sp_addlinkedserver 'H', '', 'SQLOLEDB', 'Data Source=h;password = it''s;x=1'",
         "EXEC sp_addlinkedserver 'H', '', 'SQLOLEDB', 'Data Source=h;password = ****;x=1'"},
        // Columns that are named so are not connection texts.
        {"SELECT PasswordHash FROM AppUser WHERE Password = 'abc'",
         "SELECT PasswordHash FROM AppUser WHERE Password = 'abc'"},
        {"UPDATE T SET Note = 'Pwd=open' WHERE 1 = 1", "UPDATE T SET Note = 'Pwd=****' WHERE 1 = 1"},
        {"SELECT 'unclosed Password=abc", "SELECT 'unclosed Password=****"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(db::MaskConnectionPasswords(QString::fromUtf8(c.sql)), QString::fromUtf8(c.shown)) << c.sql;

    // These cases show names holding "Password" or "Pwd" in any case counting as passwords. "@Pw"
    // and the empty name do not.
    for (const char* name : {"@Password", "@password", "@OlapPWD_Sale", "@NewPwd", "@ServerPassword"})
        EXPECT_TRUE(db::IsPasswordName(QString::fromLatin1(name))) << name;
    for (const char* name : {"@UserID", "@LoginName", "@Pw", ""})
        EXPECT_FALSE(db::IsPasswordName(QString::fromLatin1(name))) << name;
}

TEST(StatementTraceValues, AreWrittenAsTSqlWritesThem)
{
    // Bits are written as 1 and 0, and decimals keep their scale. Reals take their shortest form,
    // with no trailing ".0". Text is N-quoted with doubled quotes, date-times are quoted ISO with
    // milliseconds, and binary is 0x with upper-case hex.
    const struct {
        Value value;
        const char* text;
    } cases[] = {
        {Value(), "NULL"},
        {Value::bit(true), "1"},
        {Value::bit(false), "0"},
        {Value::integer(-42), "-42"},
        {Value::decimal(db::Decimal(111010, 4)), "11.1010"},
        {Value::real(0.1), "0.1"},
        {Value::real(10), "10"},
        {Value::text(QStringLiteral("علي O'Neil")), "N'علي O''Neil'"},
        {Value::text(QString()), "N''"},
        {Value::dateTime(QDateTime(QDate(2026, 7, 6), QTime(8, 3, 27, 5))), "'2026-07-06T08:03:27.005'"},
        {Value::binary(QByteArray("\x01\xAB", 2)), "0x01AB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(db::SqlValueText(c.value), QString::fromUtf8(c.text));
    // A long binary value is shown cut, with its length.
    EXPECT_EQ(db::SqlValueText(Value::binary(QByteArray(70, 'A'))),
              QStringLiteral("0x") + QString(128, u'4').replace(QStringLiteral("44"), QStringLiteral("41")) +
                  QStringLiteral("… (70 bytes)"));
}

TEST_F(StatementTraceTest, ATraceThatCannotBeWrittenNeverFailsTheStatement)
{
    QTemporaryDir dir;
    // A directory cannot be opened for writing, so the trace file stays empty and one log line
    // names the path.
    db::SetStatementTraceFile(dir.path());  // a directory: cannot be opened as a file
    EXPECT_TRUE(db::StatementTraceFile().isEmpty());
    ASSERT_EQ(services.log.lines.size(), 1);
    EXPECT_TRUE(
        services.log.lines[0].startsWith(QStringLiteral("The statement trace cannot be written to ") + dir.path()));
    // The statement still runs and returns its first row.
    EXPECT_EQ(connection.Execute(QStringLiteral("SELECT 1")).value(0), Value::integer(1));

    // /dev/full opens but fails every write. Four statements, including a call, add just one log
    // line, since the failure is noted only once.
    if (QFile::exists(QStringLiteral("/dev/full"))) {
        // Opens, but every write fails: noted once, and the statements go on.
        db::SetStatementTraceFile(QStringLiteral("/dev/full"));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(connection.Execute(QStringLiteral("SELECT 1")).value(0), Value::integer(1));
        // callProcedure needs a non-const vector, even an empty one.
        std::vector<db::Parameter> none;
        EXPECT_EQ(connection.session()->callProcedure(QStringLiteral("P"), none).returnStatus, 1);
        EXPECT_EQ(services.log.lines.size(), 2);
    }
}

TEST(StatementTraceStart, TheEnvironmentWinsOverTheSettings)
{
    QTemporaryDir dir;
    const QString fromSettings = dir.filePath(QStringLiteral("settings.log"));
    const QString fromEnvironment = dir.filePath(QStringLiteral("environment.log"));
    // Unset first, so a variable from the environment the tests run in cannot win over the
    // argument.
    qunsetenv(db::kStatementTraceVariable);
    db::StartStatementTrace(QString());
    EXPECT_TRUE(db::StatementTraceFile().isEmpty()) << "nothing named: off";
    // Surrounding spaces are trimmed from the given path.
    db::StartStatementTrace(QStringLiteral("  ") + fromSettings + QStringLiteral(" "));
    EXPECT_EQ(db::StatementTraceFile(), fromSettings);
    // A relative path is taken against the second argument. A folder that does not exist leaves
    // the trace off without throwing.
    db::StartStatementTrace(QStringLiteral("trace/sql.log"), dir.path());
    EXPECT_EQ(db::StatementTraceFile(), QString()) << "a folder that is not there: no file, and no failure";
    QDir(dir.path()).mkdir(QStringLiteral("trace"));
    db::StartStatementTrace(QStringLiteral("trace/sql.log"), dir.path());
    EXPECT_EQ(db::StatementTraceFile(), dir.filePath(QStringLiteral("trace/sql.log"))) << "relative to the program";
    qputenv(db::kStatementTraceVariable, fromEnvironment.toLocal8Bit());
    // The environment variable overrides the path given as the argument.
    db::StartStatementTrace(fromSettings);
    EXPECT_EQ(db::StatementTraceFile(), fromEnvironment);
    qunsetenv(db::kStatementTraceVariable);
    // Turned off explicitly, because this test has no fixture destructor to reset the process-wide
    // trace.
    db::SetStatementTraceFile(QString());
    EXPECT_FALSE(db::StatementTraceOn());
}

}  // namespace
