// The ODBC session through the real unixODBC driver manager: against the SQLite3
// ODBC driver for everything a local driver can show, and against FreeTDS on
// loopback sockets of the test's own for the SQL Server side.
#include "platform/db/OdbcSession.h"

#include "FakeTdsServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>

using db::ConnectionInfo;
using db::Decimal;
using db::OdbcSession;
using db::Recordset;
using db::Type;
using db::Value;

namespace {

// Builds the ODBC connection text for the SQLite3 driver. The path goes through
// db::odbcConnectionValue, so a path holding separators still reads as one Database value, and the
// trailing semicolon closes that attribute.
QString sqliteConnection(const QString& file)
{
    return QStringLiteral("DRIVER=SQLite3;Database=") + db::odbcConnectionValue(file) + QLatin1Char(';');
}

// The session asks its function for the connection text on each open. This one ignores the
// ConnectionInfo and always names the same file, so open(info) with any info reaches that
// database, including after a close.
std::unique_ptr<OdbcSession> sqliteSession(const QString& file)
{
    return std::make_unique<OdbcSession>([file](const ConnectionInfo&) { return sqliteConnection(file); });
}

// Builds a local QDateTime from its parts, with milliseconds defaulting to 0. For example,
// at(2024, 3, 20, 23, 59, 58, 125) gives 2024-03-20 23:59:58.125, and at(1900, 1, 1, 13, 14, 15)
// is the form a time-only column comes back in.
QDateTime at(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

// A session on a fresh SQLite database file.
class SqliteOdbc : public ::testing::Test {
protected:
    // Each test gets a new temporary directory and so a new database file. The ASSERT stops the
    // test before the session is made if the directory could not be created. Opening here means
    // every test body starts with an open session.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        session = sqliteSession(file());
        session->open(info);
    }
    // Returns the same path on each call within one test, so a second session made from it opens
    // the very database the fixture session uses.
    QString file() const { return dir.filePath(QStringLiteral("test.db")); }
    // The single value of a one-row, one-column query.
    Value scalar(const QString& sql)
    {
        // Runs the text as a batch and expects exactly one set with one row and one column. In any
        // other shape it records a failure and returns a null Value. That way the caller's
        // comparison fails instead of indexing past the end of an empty row list.
        const auto sets = session->executeBatch(sql);
        EXPECT_EQ(sets.size(), 1u);
        if (sets.size() != 1 || sets[0].rows().size() != 1 || sets[0].fieldCount() != 1) {
            ADD_FAILURE() << "not one value: " << sql.toStdString();
            return Value();
        }
        return sets[0].rows()[0][0];
    }

    // Members are destroyed in reverse order, so the session is destroyed before this directory
    // and its database file are removed.
    QTemporaryDir dir;
    // Holds server "local", an empty database, user and password, a connect timeout of 5 and a
    // command timeout of 30, in the order the loopback helper below names them. The SQLite
    // connection text ignores all of them.
    ConnectionInfo info{QStringLiteral("local"), QString(), QString(), QString(), 5, 30};
    std::unique_ptr<OdbcSession> session;
};

// Joins the type name and the text as "type:text", for example "int:42". Comparing these strings
// checks the type and the value together, and a failing EXPECT prints both.
std::string show(const Value& v)
{
    return (db::typeName(v.type()) + QLatin1Char(':') + v.toString()).toStdString();
}

// Seven rows are read three at a time, so fetch yields 3, 3 and 1, then 0, and the 0 ends the
// loop. All three cursor forms must give the same batches: unbound, bound, and the table whose
// texts have a bounded width. Afterwards the session must still run statements.
TEST_F(SqliteOdbc, ACursorHandsOutTheFirstSetInBatchesAndTheSessionGoesOnAfterIt)
{
    // t's texts are of no bounded width (read row by row); u's are (read in row arrays).
    session->executeBatch(QStringLiteral("CREATE TABLE t (id INTEGER, name TEXT)"));
    session->executeBatch(QStringLiteral("CREATE TABLE u (id INTEGER, name VARCHAR(20))"));
    // Inserts rows 1 to 7 into both tables through bound parameters, so t and u hold the same ids
    // and Persian names.
    for (int i = 1; i <= 7; ++i)
        for (const QString table : {QStringLiteral("t"), QStringLiteral("u")})
            session->executeBound(QStringLiteral("INSERT INTO %1 VALUES (?, ?)").arg(table),
                                  {Value::integer(i), Value::text(QStringLiteral("ردیف %1").arg(i))});
    // Form 0 is plain SQL on t. Form 1 reads t through a bound marker, where id > 0 matches all
    // seven rows. Form 2 reads u, whose VARCHAR(20) names take the row-array path.
    for (const int form : {0, 1, 2}) {
        auto cursor = form == 0   ? session->openCursor(QStringLiteral("SELECT id, name FROM t ORDER BY id"))
                      : form == 1 ? session->openCursor(QStringLiteral("SELECT id, name FROM t WHERE id > ? ORDER BY id"),
                                                        {Value::integer(0)})
                                  : session->openCursor(QStringLiteral("SELECT id, name FROM u ORDER BY id"));
        ASSERT_EQ(cursor->fields().size(), 2);
        EXPECT_EQ(cursor->fields()[0].name, QStringLiteral("id"));
        QList<int> sizes;
        QStringList names;
        std::vector<db::Row> rows;
        // fetch leaves only the current batch in rows, not a running total, so rows.size() is this
        // batch's count. The empty batch after the last row is recorded too, which is why the
        // expected list ends in 0.
        do {
            cursor->fetch(rows, 3);
            sizes << int(rows.size());
            for (const db::Row& row : rows)
                names << row[1].toString();
        } while (!rows.empty());
        EXPECT_EQ(sizes, (QList<int>{3, 3, 1, 0}));
        EXPECT_EQ(names.front(), QStringLiteral("ردیف 1"));
        EXPECT_EQ(names.back(), QStringLiteral("ردیف 7"));
        EXPECT_EQ(names.size(), 7);
    }
    // Every cursor has gone out of scope by now. The count shows the session still runs a
    // statement and that reading changed nothing.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt64(), 7);
}

// Each case gets its own table t1, t2 and so on, with the case's column type. The value is bound
// into an insert and read back through a plain batch. The test then checks the field's type,
// show() text and operator==, so a value with the right text but the wrong type still fails.
TEST_F(SqliteOdbc, BoundValuesArriveAsTheyWereAndComeBackTyped)
{
    const QString persian = QStringLiteral("گزارش فروش ۱۴۰۲ – شرکت «پارس» ی ک");
    struct Case {
        const char* name;
        const char* column;
        Value bound;
        Value expected;
        Type fieldType;
    };
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so it shows whether integers are
    // carried exactly. A decimal bound into a varchar comes back as text that keeps its scale:
    // Decimal(123400, 4) becomes "12.3400" and Decimal(-5, 2) becomes "-0.05".
    const Case cases[] = {
        {"integer beyond a double's digits", "bigint", Value::integer(9007199254740993LL),
         Value::integer(9007199254740993LL), Type::Integer},
        {"smallest integer", "bigint", Value::integer(LLONG_MIN), Value::integer(LLONG_MIN), Type::Integer},
        {"largest integer", "bigint", Value::integer(LLONG_MAX), Value::integer(LLONG_MAX), Type::Integer},
        {"small integer", "integer", Value::integer(-7), Value::integer(-7), Type::Integer},
        {"Persian text", "varchar(60)", Value::text(persian), Value::text(persian), Type::Text},
        {"empty text is not null", "varchar(10)", Value::text(QString()), Value::text(QString()), Type::Text},
        {"a quote stays data", "varchar(60)", Value::text(QStringLiteral("x'); drop table t1; --")),
         Value::text(QStringLiteral("x'); drop table t1; --")), Type::Text},
        {"null", "varchar(10)", Value(), Value(), Type::Text},
        {"null integer", "bigint", Value(), Value(), Type::Integer},
        {"decimal keeps every digit of its scale", "varchar(20)", Value::decimal(Decimal(123400, 4)),
         Value::text(QStringLiteral("12.3400")), Type::Text},
        {"negative decimal", "varchar(20)", Value::decimal(Decimal(-5, 2)), Value::text(QStringLiteral("-0.05")),
         Type::Text},
        {"double", "double", Value::real(2.5), Value::real(2.5), Type::Double},
        {"bit", "bit", Value::bit(true), Value::bit(true), Type::Bit},
        {"bit false", "bit", Value::bit(false), Value::bit(false), Type::Bit},
        {"date and time", "datetime", Value::dateTime(at(2024, 3, 20, 23, 59, 58, 125)),
         Value::dateTime(at(2024, 3, 20, 23, 59, 58, 125)), Type::DateTime},
        {"binary with a zero byte", "blob", Value::binary(QByteArray("\x00\xff\x10", 3)),
         Value::binary(QByteArray("\x00\xff\x10", 3)), Type::Binary},
    };
    // Counts the tables created, so the final sqlite_master count must equal it. Here that is one
    // table per case.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString table = QStringLiteral("t%1").arg(++n);
        session->executeBatch(QStringLiteral("create table %1 (v %2)").arg(table, QLatin1String(c.column)));
        const QString insert = QStringLiteral("insert into %1 (v) values (?)").arg(table);
        // An insert produces no result set, so executeBound returns an empty vector.
        EXPECT_TRUE(session->executeBound(insert, {c.bound}).empty());
        const auto sets = session->executeBatch(QStringLiteral("select v from %1").arg(table));
        ASSERT_EQ(sets.size(), 1u);
        ASSERT_EQ(sets[0].rows().size(), 1u);
        EXPECT_EQ(sets[0].fields()[0].type, c.fieldType);
        EXPECT_EQ(show(sets[0].rows()[0][0]), show(c.expected));
        EXPECT_TRUE(sets[0].rows()[0][0] == c.expected);
    }
    // The quoted text above was data: every table is still there.
    EXPECT_EQ(show(scalar(QStringLiteral("select count(*) from sqlite_master where type = 'table'"))),
              show(Value::integer(n)));
}

// The parameter is declared Integer but holds text. callProcedure throws before anything is sent,
// so this works even on SQLite, which has no such procedure. The message names the parameter and
// the SQL type, not the value.
TEST_F(SqliteOdbc, AValueThatCannotTakeItsTypeIsRefusedBeforeSending)
{
    // The three trailing numbers are size, precision and scale, the same order in which the
    // describe test below prints them.
    std::vector<db::Parameter> parameters{
        {QStringLiteral("@UserID"), Type::Integer, db::Direction::In, Value::text(QStringLiteral("s3cret")), 0, 0, 0}};
    try {
        session->callProcedure(QStringLiteral("dbo.sp_Login"), parameters);
        FAIL() << "sent";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message().toStdString(), "The value of @UserID cannot be sent as int.");
    }
}

// The five markers bind strictly by position. The third is null and comes back null, and the
// fourth and fifth are joined by ||, so any mix-up in order shows in column d.
TEST_F(SqliteOdbc, SeveralParametersBindInOrder)
{
    const auto sets =
        session->executeBound(QStringLiteral("select ? as a, ? as b, ? as c, ? || ? as d"),
                              {Value::integer(1), Value::text(QStringLiteral("دو")), Value(),
                               Value::text(QStringLiteral("سه")), Value::text(QStringLiteral("چهار"))});
    ASSERT_EQ(sets.size(), 1u);
    ASSERT_EQ(sets[0].rows().size(), 1u);
    const db::Row& row = sets[0].rows()[0];
    EXPECT_EQ(row[0].toInt64(), 1);
    EXPECT_EQ(row[1].toString(), QStringLiteral("دو"));
    EXPECT_TRUE(row[2].isNull());
    EXPECT_EQ(row[3].toString(), QStringLiteral("سهچهار"));
}

// The Field type and size come from the driver's description of each column. Both integer and
// bigint map to Integer. varchar(12) has size 12, text has 65536 and blob has 255. date, datetime
// and time all map to DateTime.
TEST_F(SqliteOdbc, ColumnsAreTypedFromTheDriversDescription)
{
    session->executeBatch(QStringLiteral(
        "create table typed (i integer, b bigint, f bit, d double, v varchar(12), t text, "
        "dt datetime, da date, ti time, bl blob)"));
    session->executeBatch(QStringLiteral(
        "insert into typed values (42, -9000000000, 1, 0.25, 'abc', 'long text', "
        "'2023-12-31 08:09:10.500', '2024-02-29', '13:14:15', x'CAFE')"));
    // Inserts a second row in which every column, i included, is null.
    session->executeBatch(QStringLiteral("insert into typed (i) values (null)"));

    // In SQLite, descending order puts the null i after 42, so rows()[0] is the full row and
    // rows()[1] the all-null one.
    const auto sets = session->executeBatch(QStringLiteral("select * from typed order by i desc"));
    ASSERT_EQ(sets.size(), 1u);
    const Recordset& rs = sets[0];
    struct Expected {
        const char* name;
        Type type;
        int size;
        Value value;
    };
    // A date-only value comes back at midnight, and a time-only value comes back on 1900-01-01.
    const Expected expected[] = {
        {"i", Type::Integer, 0, Value::integer(42)},
        {"b", Type::Integer, 0, Value::integer(-9000000000LL)},
        {"f", Type::Bit, 0, Value::bit(true)},
        {"d", Type::Double, 0, Value::real(0.25)},
        {"v", Type::Text, 12, Value::text(QStringLiteral("abc"))},
        {"t", Type::Text, 65536, Value::text(QStringLiteral("long text"))},
        {"dt", Type::DateTime, 0, Value::dateTime(at(2023, 12, 31, 8, 9, 10, 500))},
        {"da", Type::DateTime, 0, Value::dateTime(at(2024, 2, 29, 0, 0, 0))},
        {"ti", Type::DateTime, 0, Value::dateTime(at(1900, 1, 1, 13, 14, 15))},
        {"bl", Type::Binary, 255, Value::binary(QByteArray::fromHex("CAFE"))},
    };
    ASSERT_EQ(rs.fieldCount(), int(std::size(expected)));
    ASSERT_EQ(rs.rows().size(), 2u);
    for (int c = 0; c < rs.fieldCount(); ++c) {
        const Expected& e = expected[c];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(rs.fields()[c].name.toStdString(), e.name);
        EXPECT_EQ(rs.fields()[c].type, e.type);
        EXPECT_EQ(rs.fields()[c].size, e.size);
        EXPECT_EQ(show(rs.rows()[0][c]), show(e.value));
        EXPECT_TRUE(rs.rows()[1][c].isNull()) << show(rs.rows()[1][c]);
    }
}

// A statement without a result set adds nothing to the returned vector, even an update that
// matches no row. A select that returns no rows still yields one set with its fields, positioned
// at both BOF and EOF.
TEST_F(SqliteOdbc, ResultSetsComeOnePerQueryAndCursorsAsAsked)
{
    EXPECT_TRUE(session->executeBatch(QStringLiteral("create table r (a integer)")).empty());
    EXPECT_TRUE(session->executeBatch(QStringLiteral("insert into r values (1)")).empty());
    EXPECT_TRUE(session->executeBatch(QStringLiteral("update r set a = 2 where a = 99")).empty());
    session->executeBatch(QStringLiteral("insert into r values (3)"));

    // The same alias twice is kept as two fields, not merged into one.
    const auto empty = session->executeBatch(QStringLiteral("select a as first, a as first from r where a < 0"));
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].fieldCount(), 2);
    EXPECT_TRUE(empty[0].rows().empty());
    EXPECT_TRUE(empty[0].atBOF() && empty[0].atEOF());

    // With ForwardOnly the set still holds both rows, but RecordCount reports -1. value(0) reads
    // the current row and MoveNext steps to the next one.
    auto forward = session->executeBatch(QStringLiteral("select a from r order by a"), Recordset::Cursor::ForwardOnly);
    ASSERT_EQ(forward.size(), 1u);
    EXPECT_EQ(forward[0].cursor(), Recordset::Cursor::ForwardOnly);
    EXPECT_EQ(forward[0].RecordCount(), -1);
    ASSERT_EQ(forward[0].rows().size(), 2u);
    EXPECT_EQ(forward[0].value(0).toInt64(), 1);
    forward[0].MoveNext();
    EXPECT_EQ(forward[0].value(0).toInt64(), 3);

    // This driver takes one statement per call, and says so.
    try {
        // The SQLite driver refuses a second statement in one call, and its own message is what
        // the error carries.
        session->executeBatch(QStringLiteral("select 1; select 2"));
        FAIL() << "two statements were accepted";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message().toStdString(), "only one SQL statement allowed");
    }
}

// The message is the driver's text, which ends in the native code in parentheses; the state is
// HY000 and the native code 1 for both cases. After each failure a plain statement must still run,
// and the bound path must throw and recover the same way.
TEST_F(SqliteOdbc, ErrorsCarryTheDriversMessageAndState)
{
    struct Case {
        const char* sql;
        const char* message;
        const char* state;
        int native;
    };
    const Case cases[] = {
        {"selec 1", "near \"selec\": syntax error (1)", "HY000", 1},
        {"select * from nowhere", "no such table: nowhere (1)", "HY000", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            session->executeBatch(QLatin1String(c.sql));
            ADD_FAILURE() << "no error";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.message().toStdString(), c.message);
            EXPECT_EQ(e.sqlState().toStdString(), c.state);
            EXPECT_EQ(e.nativeCode(), c.native);
            EXPECT_FALSE(e.isTimeout());
        }
        // The session goes on.
        EXPECT_EQ(scalar(QStringLiteral("select 7")).toInt64(), 7);
    }
    EXPECT_THROW(session->executeBound(QStringLiteral("select * from nowhere where a = ?"), {Value::integer(1)}),
                 db::Error);
    EXPECT_EQ(scalar(QStringLiteral("select 8")).toInt64(), 8);
}

// A default-constructed session is closed, and any statement on it throws the fixed closed-object
// message.
TEST(OdbcSession, FailsClearlyWhenNotOpenOrTheDriverIsUnknown)
{
    OdbcSession closed;
    EXPECT_FALSE(closed.isOpen());
    try {
        closed.executeBatch(QStringLiteral("select 1"));
        FAIL() << "ran on a closed session";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message().toStdString(), "Operation is not allowed when the object is closed.");
    }

    // The connection text carries a PWD, but the error checked below holds only the driver
    // manager's message, with its prefix removed.
    OdbcSession unknown([](const ConnectionInfo&) { return QStringLiteral("DRIVER={No Such Driver};PWD=hunter2;"); });
    try {
        unknown.open(ConnectionInfo{});
        FAIL() << "opened with a driver that does not exist";
    } catch (const db::Error& e) {
        // The driver manager's own words, without its "[unixODBC][Driver Manager]".
        EXPECT_EQ(e.message().toStdString(), "Can't open lib 'No Such Driver' : file not found");
        // After the failed open the session stays closed.
        EXPECT_EQ(e.sqlState().toStdString(), "01000");
    }
    EXPECT_FALSE(unknown.isOpen());
}

// The temporary table is seen by both batch and bound statements, so both run on the session's one
// connection. A second session on the same file cannot see it.
TEST_F(SqliteOdbc, TemporaryTablesLiveForTheSession)
{
    session->executeBatch(QStringLiteral("create temp table work_rows (id integer, name varchar(20))"));
    session->executeBound(QStringLiteral("insert into work_rows values (?, ?)"),
                          {Value::integer(1), Value::text(QStringLiteral("الف"))});
    session->executeBatch(QStringLiteral("insert into work_rows values (2, 'b')"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from work_rows")).toInt64(), 2);
    const auto bound =
        session->executeBound(QStringLiteral("select name from work_rows where id = ?"), {Value::integer(1)});
    ASSERT_EQ(bound.size(), 1u);
    ASSERT_EQ(bound[0].rows().size(), 1u);
    EXPECT_EQ(bound[0].rows()[0][0].toString(), QStringLiteral("الف"));

    // Another session on the same database does not see it.
    auto other = sqliteSession(file());
    other->open(info);
    EXPECT_THROW(other->executeBatch(QStringLiteral("select count(*) from work_rows")), db::Error);
}

// begin ends autocommit until commit or rollback. count() runs on the same connection, so it sees
// the uncommitted row before the rollback.
TEST_F(SqliteOdbc, TransactionsCommitRollBackAndEndWithTheSession)
{
    session->executeBatch(QStringLiteral("create table money (amount integer)"));
    // Goes through scalar() on the fixture session, so each count runs inside the current
    // transaction.
    auto count = [this] { return scalar(QStringLiteral("select count(*) from money")).toInt64(); };

    session->begin();
    EXPECT_TRUE(session->inTransaction());
    session->executeBound(QStringLiteral("insert into money values (?)"), {Value::integer(10)});
    EXPECT_EQ(count(), 1);
    session->rollback();
    EXPECT_FALSE(session->inTransaction());
    EXPECT_EQ(count(), 0);

    session->begin();
    session->executeBatch(QStringLiteral("insert into money values (20)"));
    session->commit();
    EXPECT_EQ(count(), 1);

    // Back in autocommit: this row stays without a commit.
    session->executeBatch(QStringLiteral("insert into money values (30)"));

    // Without an open transaction, commit and rollback throw, and a second begin inside one throws
    // too.
    EXPECT_THROW(session->commit(), db::Error);
    EXPECT_THROW(session->rollback(), db::Error);
    session->begin();
    EXPECT_THROW(session->begin(), db::Error);
    session->executeBatch(QStringLiteral("insert into money values (40)"));
    // Closing does not keep what was not committed.
    session->close();
    EXPECT_FALSE(session->inTransaction());

    session->open(info);
    EXPECT_EQ(count(), 2);
}

// The timeout is 1 second against a recursive count to 100 million. The error must be a timeout
// with state HYT00 and arrive within 15 seconds.
TEST_F(SqliteOdbc, CommandTimeoutStopsALongStatement)
{
    // This driver ignores SQL_ATTR_QUERY_TIMEOUT (it reads back 0), so the session
    // cancels the statement itself.
    const QString slow = QStringLiteral(
        "with recursive c(x) as (select 1 union all select x + 1 from c where x < 100000000) select count(*) from c");
    session->setCommandTimeout(1);
    QElapsedTimer timer;
    timer.start();
    try {
        session->executeBatch(slow);
        FAIL() << "the statement ran to its end";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.isTimeout()) << e.message().toStdString();
        EXPECT_EQ(e.sqlState().toStdString(), "HYT00");
    }
    EXPECT_LT(timer.elapsed(), 15000);

    // The session is still usable, and a quick statement is not cut short.
    EXPECT_EQ(scalar(QStringLiteral("select 5")).toInt64(), 5);
    // Repeats the slow query with its limit as a bound parameter, so the timeout is checked on the
    // bound path as well as the batch path.
    QString bound = slow;
    bound.replace(QLatin1String("100000000"), QLatin1String("?"));
    try {
        session->executeBound(bound, {Value::integer(100000000)});
        ADD_FAILURE() << "the bound statement ran to its end";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.isTimeout()) << e.message().toStdString();
    }
    // With the timeout set to 0, a 1000-step recursive query runs to its end and returns 1000.
    session->setCommandTimeout(0);
    EXPECT_EQ(scalar(QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c where x < 1000) "
                                     "select count(*) from c"))
                  .toInt64(),
              1000);
}

TEST_F(SqliteOdbc, LongTextsAndBinariesArriveWhole)
{
    // Several pieces of the reader (4096 UTF-16 units each), with a surrogate pair
    // across the first piece's end and, at the starts of the third and fourth, the
    // characters that a byte order mark reader would eat or turn around.
    auto fill = [](QString& text, qsizetype size, const QString& with) {
        while (text.size() < size)
            text += with;
        text.truncate(size);
    };
    // The layout runs as follows. Persian text fills 0 to 4094, and the emoji takes 4095 and 4096.
    // U+FEFF sits at 8192 and U+FFFE at 12288, which are the starts of the third and fourth
    // 4096-unit pieces. The total is exactly 20000 units.
    QString text;
    fill(text, 4095, QStringLiteral("سلام دنیا، "));
    text += QStringLiteral("😀");  // units 4095 and 4096
    fill(text, 8192, QStringLiteral("abc "));
    text += QChar(0xFEFF);
    fill(text, 12288, QStringLiteral("گزارش "));
    text += QChar(0xFFFE);
    fill(text, 20000, QStringLiteral("x"));
    ASSERT_EQ(text.size(), 20000);

    // Byte i is i * 7 truncated to a char. Because 7 is odd, the values cycle through all 256 byte
    // values, zero included, starting with a zero at index 0.
    QByteArray bytes(20000, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);

    session->executeBatch(QStringLiteral("create table doc (body text, data blob)"));
    session->executeBound(QStringLiteral("insert into doc values (?, ?)"), {Value::text(text), Value::binary(bytes)});
    const auto sets = session->executeBatch(QStringLiteral("select body, data, length(body) from doc"));
    ASSERT_EQ(sets.size(), 1u);
    ASSERT_EQ(sets[0].rows().size(), 1u);
    const QString back = sets[0].rows()[0][0].toString();
    EXPECT_EQ(back.size(), text.size());
    // On a mismatch, std::mismatch finds the first differing position, and the message reports
    // that index.
    EXPECT_TRUE(back == text) << "first difference at "
                              << std::distance(back.begin(), std::mismatch(back.begin(), back.end(), text.begin(),
                                                                           text.end())
                                                                 .first);
    EXPECT_TRUE(sets[0].rows()[0][1].toBinary() == bytes);
    // 20000 UTF-16 units are 19999 characters: the emoji is one.
    EXPECT_EQ(sets[0].rows()[0][2].toInt64(), 19999);
}

// open on an open session throws, and a second close is no error. Between close and reopen,
// statements throw; after reopen they run again.
TEST_F(SqliteOdbc, CloseIsSafeTwiceAndTheSessionOpensAgain)
{
    EXPECT_TRUE(session->isOpen());
    EXPECT_THROW(session->open(info), db::Error);
    session->close();
    EXPECT_FALSE(session->isOpen());
    session->close();
    EXPECT_THROW(session->executeBatch(QStringLiteral("select 1")), db::Error);
    session->open(info);
    EXPECT_EQ(scalar(QStringLiteral("select 3")).toInt64(), 3);
}

// ---------------------------------------------------------------------------
// SQL Server: texts

TEST(SqlServerConnectionString, IsBuiltFromTheConnectionsParts)
{
    struct Case {
        const char* name;
        ConnectionInfo info;
        const char* expected;
    };
    // Connect timeout 15 and command timeout 30. Only the server, database, user and password show
    // up in the expected text.
    auto info = [](const char* server, const char* database, const char* user, const QString& password) {
        return ConnectionInfo{QString::fromUtf8(server), QString::fromUtf8(database), QString::fromUtf8(user), password,
                              15, 30};
    };
    // The server is trimmed, and a port after a comma or a colon becomes PORT. Without an instance
    // the port defaults to 1433; a named instance gets a PORT only when one is given. "(local)"
    // and "." become localhost. A value holding ';' or braces, or blanks at its ends, is braced
    // with each '}' doubled, so "x}}UID=sa" becomes {x}}}}UID=sa}.
    const Case cases[] = {
        {"plain", info("10.1.1.5", "Sales", "rep", QStringLiteral("secret")),
         "DRIVER={FreeTDS};SERVER=10.1.1.5;PORT=1433;DATABASE=Sales;UID=rep;PWD=secret;TDS_Version=7.4;ClientCharset=UTF-8;"},
        {"port after a comma", info(" db.example , 1500 ", "Sales", "rep", QStringLiteral("s")),
         "DRIVER={FreeTDS};SERVER=db.example;PORT=1500;DATABASE=Sales;UID=rep;PWD=s;TDS_Version=7.4;ClientCharset=UTF-8;"},
        {"port after a colon", info("db.example:1501", "Sales", "rep", QStringLiteral("s")),
         "DRIVER={FreeTDS};SERVER=db.example;PORT=1501;DATABASE=Sales;UID=rep;PWD=s;TDS_Version=7.4;ClientCharset=UTF-8;"},
        {"named instance", info("HQ\\SQLEXPRESS", "Sales", "rep", QStringLiteral("s")),
         "DRIVER={FreeTDS};SERVER=HQ\\SQLEXPRESS;DATABASE=Sales;UID=rep;PWD=s;TDS_Version=7.4;ClientCharset=UTF-8;"},
        {"instance and port", info("HQ\\SQLEXPRESS,1600", "Sales", "rep", QStringLiteral("s")),
         "DRIVER={FreeTDS};SERVER=HQ\\SQLEXPRESS;PORT=1600;DATABASE=Sales;UID=rep;PWD=s;TDS_Version=7.4;ClientCharset=UTF-8;"},
        {"this machine", info("(local)", "Sales", "rep", QStringLiteral("s")),
         "DRIVER={FreeTDS};SERVER=localhost;PORT=1433;DATABASE=Sales;UID=rep;PWD=s;TDS_Version=7.4;ClientCharset=UTF-8;"},
        {"this machine's instance", info(".\\SQLEXPRESS", "Sales", "rep", QStringLiteral("s")),
         "DRIVER={FreeTDS};SERVER=localhost\\SQLEXPRESS;DATABASE=Sales;UID=rep;PWD=s;TDS_Version=7.4;ClientCharset=UTF-8;"},
        {"a password cannot add a driver", info("h", "d", "u", QStringLiteral("x;DRIVER={SQLite3}")),
         "DRIVER={FreeTDS};SERVER=h;PORT=1433;DATABASE=d;UID=u;PWD={x;DRIVER={SQLite3}}};"
         "TDS_Version=7.4;ClientCharset=UTF-8;"},
        {"a password cannot close its braces", info("h", "d", "u", QStringLiteral("x}}UID=sa")),
         "DRIVER={FreeTDS};SERVER=h;PORT=1433;DATABASE=d;UID=u;PWD={x}}}}UID=sa};TDS_Version=7.4;ClientCharset=UTF-8;"},
        {"a password in braces", info("h", "d", "u", QStringLiteral("{abc}")),
         "DRIVER={FreeTDS};SERVER=h;PORT=1433;DATABASE=d;UID=u;PWD={{abc}}};TDS_Version=7.4;ClientCharset=UTF-8;"},
        {"blanks at the ends are kept", info("h", "d", "u", QStringLiteral(" pass ")),
         "DRIVER={FreeTDS};SERVER=h;PORT=1433;DATABASE=d;UID=u;PWD={ pass };TDS_Version=7.4;ClientCharset=UTF-8;"},
        {"equals signs and Persian need nothing", info("h", "d", "u", QStringLiteral("a=b رمز")),
         "DRIVER={FreeTDS};SERVER=h;PORT=1433;DATABASE=d;UID=u;PWD=a=b رمز;TDS_Version=7.4;ClientCharset=UTF-8;"},
        {"empty login", info("h", "", "", QString()),
         "DRIVER={FreeTDS};SERVER=h;PORT=1433;DATABASE=;UID=;PWD=;TDS_Version=7.4;ClientCharset=UTF-8;"},
        {"database and user are escaped too", info("h", "Sales;x", "{u}", QStringLiteral("p")),
         "DRIVER={FreeTDS};SERVER=h;PORT=1433;DATABASE={Sales;x};UID={{u}}};PWD=p;TDS_Version=7.4;ClientCharset=UTF-8;"},
        {"server is escaped too", info("h;DRIVER=SQLite3", "d", "u", QStringLiteral("p")),
         "DRIVER={FreeTDS};SERVER={h;DRIVER=SQLite3};PORT=1433;DATABASE=d;UID=u;PWD=p;TDS_Version=7.4;ClientCharset=UTF-8;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(db::sqlServerConnectionString(c.info).toStdString(), std::string(c.expected));
    }
}

// Refused are an empty or blank server, a missing host, and a port that is empty, not a number, 0,
// 70000 or negative. So is any value in any part that contains "};". The check is only that
// something throws and that the message never repeats the password.
TEST(SqlServerConnectionString, RefusesWhatItCannotPassSafely)
{
    struct Case {
        const char* server;
        const char* database;
        const char* user;
        const char* password;
    };
    const Case cases[] = {
        {"", "d", "u", "hunter2"},
        {"   ", "d", "u", "hunter2"},
        {"host,", "d", "u", "hunter2"},
        {"host,abc", "d", "u", "hunter2"},
        {"host,0", "d", "u", "hunter2"},
        {"host,70000", "d", "u", "hunter2"},
        {"host:-1", "d", "u", "hunter2"},
        {",1433", "d", "u", "hunter2"},
        // FreeTDS 1.3 ends a braced value at "};", whatever the escaping.
        {"host", "d", "u", "hunter2};DumpFile=/tmp/trace"},
        {"host", "d", "u", "hunter2}};PORT=1"},
        {"host", "Sales};Encryption=off", "u", "hunter2"},
        {"host", "d", "sa};APP=x", "hunter2"},
        {"h};PORT=1", "d", "u", "hunter2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.server) + " / " + c.database + " / " + c.user);
        const ConnectionInfo info{QString::fromUtf8(c.server), QString::fromUtf8(c.database), QString::fromUtf8(c.user),
                                  QString::fromUtf8(c.password), 15, 30};
        try {
            db::sqlServerConnectionString(info);
            ADD_FAILURE() << "accepted";
        } catch (const db::Error& e) {
            EXPECT_FALSE(e.message().contains(QLatin1String("hunter2"))) << e.message().toStdString();
        }
    }
}

// Produces the ODBC call escape. A leading '? =' takes the return status, followed by one '?' per
// parameter, joined by commas without spaces. The parentheses are left out when the count is 0.
// Names of up to four parts, an empty middle part, brackets with ']]' inside and non-Latin letters
// pass through; blanks around the name are trimmed.
TEST(ProcedureCallText, MarksTheReturnStatusAndEachParameter)
{
    struct Case {
        const char* name;
        int count;
        const char* expected;
    };
    const Case cases[] = {
        {"_sp_GetConnectionInfo", 0, "{? = call _sp_GetConnectionInfo}"},
        {"dbo.Sp_SaleCompare", 1, "{? = call dbo.Sp_SaleCompare(?)}"},
        {"Alerts.dbo.Sp_SaleCompare", 3, "{? = call Alerts.dbo.Sp_SaleCompare(?,?,?)}"},
        {"HEADOFFICE.Alerts.dbo.Sp_SaleCompare", 2, "{? = call HEADOFFICE.Alerts.dbo.Sp_SaleCompare(?,?)}"},
        {"Sales..sp_Report", 1, "{? = call Sales..sp_Report(?)}"},
        {"[dbo].[sp Report]]x]", 1, "{? = call [dbo].[sp Report]]x](?)}"},
        {"dbo.گزارش_فروش", 1, "{? = call dbo.گزارش_فروش(?)}"},
        {"  dbo.sp_x ", 1, "{? = call dbo.sp_x(?)}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(db::procedureCallText(QString::fromUtf8(c.name), c.count).toStdString(), std::string(c.expected));
    }
}

// Each name must throw. The list covers text with parentheses, braces or semicolons, blanks
// outside brackets, a comment, empty parts, an unclosed or empty bracket, five parts, and text
// after a closing bracket.
TEST(ProcedureCallText, RefusesWhatIsNotAProcedureName)
{
    for (const char* name : {"", "sp_x(?)}; drop table t; {call sp_y", "sp_x}", "sp x", "dbo.", ".",
                             "[unclosed", "[]", "a.b.c.d.e", "sp_x;1", "sp_x -- comment", "dbo.[x]y"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(db::procedureCallText(QString::fromUtf8(name), 1), db::Error);
    }
}

// ---------------------------------------------------------------------------
// SQL Server: connecting through FreeTDS to loopback sockets of the test's own

// A listening loopback socket that never accepts or answers: the kernel completes
// the connection and the login waits for a reply that never comes.
class SilentListener {
public:
    // Binding port 0 lets the kernel pick a free port, which getsockname then reads. listen with
    // backlog 8 lets the kernel complete connections that are never accepted. If socket, bind or
    // listen fails, port_ stays 0, and the test asserts against that.
    SilentListener()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd_, 8) != 0)
            return;
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    // Closing the listening socket ends any connection still waiting in its queue.
    ~SilentListener()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int port() const { return port_; }

private:
    // -1 marks that no socket was created.
    int fd_ = -1;
    int port_ = 0;
};

// A loopback port with nothing listening: bound, then let go.
int closedPort()
{
    // Binds port 0 to learn a free loopback port, then closes the socket. A connection to that
    // port then finds nothing listening.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// Uses the "host,port" form that the connection string builder splits into SERVER and PORT. The
// default password holds ';' and '}', so it always goes braced. The command timeout is 30.
ConnectionInfo loopback(int port, int connectTimeout, const QString& password = QStringLiteral("Pa55;word}"))
{
    return ConnectionInfo{QStringLiteral("127.0.0.1,%1").arg(port), QStringLiteral("Sales"), QStringLiteral("rep"),
                          password, connectTimeout, 30};
}

// The connect timeout is 2 seconds. The kernel completes the connection, but the login never gets
// a reply. open must throw a timeout within 20 seconds, its message must not hold the password,
// and close on the unopened session must not throw.
TEST(SqlServerConnect, APeerThatNeverAnswersTimesOutInsteadOfHanging)
{
    SilentListener silent;
    ASSERT_NE(silent.port(), 0);
    OdbcSession session;
    QElapsedTimer timer;
    timer.start();
    try {
        session.open(loopback(silent.port(), 2));
        FAIL() << "connected to a peer that never answered";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.isTimeout()) << e.sqlState().toStdString() << " " << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QLatin1String("Pa55")));
    }
    EXPECT_LT(timer.elapsed(), 20000);
    EXPECT_FALSE(session.isOpen());
    session.close();
}

// FreeTDS reports the refused connection as state 08S01 with native code 20009. Its two diagnostic
// texts are joined by a newline into one message, and it is not a timeout.
TEST(SqlServerConnect, AClosedPortFailsWithTheDriversMessage)
{
    OdbcSession session;
    try {
        session.open(loopback(closedPort(), 15));
        FAIL() << "connected to a closed port";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.sqlState().toStdString(), "08S01");
        EXPECT_EQ(e.nativeCode(), 20009);
        EXPECT_EQ(e.message().toStdString(), "Unable to connect: Adaptive Server is unavailable or does not exist\n"
                                             "Unable to connect to data source");
        EXPECT_FALSE(e.isTimeout());
    }
    EXPECT_FALSE(session.isOpen());
}

TEST(SqlServerConnect, APasswordCannotSwitchTheDriver)
{
    // Were the password spliced in as it is, the driver manager would take the last
    // DRIVER it reads and open (creating) this SQLite file.
    // The SQLite driver would take the first Database, so it names a file in here too.
    QTemporaryDir dir;
    // If either path were ever opened by the SQLite driver it would create a file here. The checks
    // below therefore require the directory to stay empty.
    const QString bait = dir.filePath(QStringLiteral("injected.db"));
    for (const QString& password : {QStringLiteral("x;DRIVER=SQLite3;Database=") + bait,
                                    QStringLiteral("x}DRIVER={SQLite3}"),
                                    QStringLiteral("{x;DRIVER=SQLite3;"),
                                    QStringLiteral("x}};DRIVER={SQLite3}};Database={") + bait + QStringLiteral("}")}) {
        SCOPED_TRACE(password.toStdString());
        OdbcSession session;
        ConnectionInfo info = loopback(closedPort(), 5, password);
        // Points the database at a file inside the directory, so a loaded SQLite driver would
        // leave a trace even if it took this value.
        info.database = dir.filePath(QStringLiteral("database.db"));
        try {
            session.open(info);
            ADD_FAILURE() << "opened";
        } catch (const db::Error& e) {
            // FreeTDS's own failure (or the refusal of a "};"): no other driver was loaded.
            if (!password.contains(QLatin1String("};"))) {
                EXPECT_EQ(e.sqlState().toStdString(), "08S01") << e.message().toStdString();
            }
        }
        // Whether FreeTDS failed or the builder refused the "};" password, the session stays
        // closed, and neither file may exist.
        EXPECT_FALSE(session.isOpen());
        EXPECT_FALSE(QFile::exists(bait));
        const QStringList files = QDir(dir.path()).entryList(QDir::Files);
        EXPECT_TRUE(files.isEmpty()) << files.join(QLatin1Char(' ')).toStdString();
    }
}

// ---------------------------------------------------------------------------
// SQL Server: FreeTDS against a scripted peer

// A session on FreeTDS and a scripted server that answers each request as the test
// says (by default: done, nothing more).
class ScriptedSqlServer : public ::testing::Test {
protected:
    using Script = std::function<std::optional<QByteArray>(const tds::Request&)>;

    // The handler answers the "SET NOCOUNT ON" batch with a bare done; the test below shows each
    // login sends it. Every other request goes to script, read at call time so a test can set it
    // after construction, or gets a bare done when script is empty.
    ScriptedSqlServer()
        : server([this](const tds::Request& q) -> std::optional<QByteArray> {
              if (q.kind == tds::Request::Kind::Batch && q.sql == QLatin1String("SET NOCOUNT ON"))
                  return tds::Reply().done().bytes();
              return script ? script(q) : tds::Reply().done().bytes();
          })
    {
    }
    // The server records protocol problems it met while serving. Any recorded problem fails the
    // test.
    void TearDown() override { EXPECT_TRUE(server.problems().isEmpty()) << server.problems().toStdString(); }

    // Connect timeout 5. The command timeout is a parameter so that tests can make it short.
    ConnectionInfo info(const QString& password = QStringLiteral("secret"), int commandTimeout = 30) const
    {
        return ConnectionInfo{QStringLiteral("127.0.0.1,%1").arg(server.port()), QStringLiteral("Sales"),
                              QStringLiteral("rep"), password, 5, commandTimeout};
    }

    // Returning std::nullopt sends no reply, which the timeout tests use to simulate a statement
    // that runs on or a peer that has gone silent.
    Script script;
    tds::Server server;
    OdbcSession session;
};

// Flattens a request into its kind as a number, the SQL text and procedure name, then one bracket
// per parameter. Each bracket holds the name, an "out" mark, the type code, the size, precision
// and scale, and show() of the value. A login's batch reads "0 SET NOCOUNT ON".
std::string describe(const tds::Request& q)
{
    std::string s = std::to_string(int(q.kind)) + " " + q.sql.toStdString() + q.procedure.toStdString();
    for (const auto& p : q.parameters)
        s += " [" + p.name.toStdString() + (p.output ? " out" : "") + " type " + std::to_string(p.type) + " size "
             + std::to_string(p.size) + " " + std::to_string(p.precision) + "," + std::to_string(p.scale) + " = "
             + show(p.value) + "]";
    return s;
}

using tds::Column;
using tds::ColumnType;
using Kind = tds::Request::Kind;

// Each case opens a new session. server.login() gives the server's record of the latest login, and
// the password must arrive exactly as given: separators, braces, blanks at the ends, Persian text,
// empty, or text that looks like attributes.
TEST_F(ScriptedSqlServer, LogsInWithTheGivenPartsAndTurnsRowCountsOff)
{
    struct Case {
        const char* name;
        QString password;
    };
    const Case cases[] = {
        {"plain", QStringLiteral("secret")},
        {"separators and braces", QStringLiteral("Pa55;w{o=rd")},
        {"blanks at the ends", QStringLiteral("  spaced  ")},
        {"Persian", QStringLiteral("رمز عبور؛۱۲۳")},
        {"empty", QString()},
        {"attribute text", QStringLiteral("x;DATABASE=master;UID=sa")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OdbcSession s;
        s.open(info(c.password));
        EXPECT_TRUE(s.isOpen());
        const tds::Login login = server.login();
        EXPECT_EQ(login.password.toStdString(), c.password.toStdString());
        EXPECT_EQ(login.user.toStdString(), "rep");
        EXPECT_EQ(login.database.toStdString(), "Sales");
        s.close();
        EXPECT_FALSE(s.isOpen());
    }
    // Each login sent exactly this, and nothing else.
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), std::size(cases));
    for (const tds::Request& q : requests)
        EXPECT_EQ(describe(q), "0 SET NOCOUNT ON");
}

// A password holding '}' may reach the server as given or with each '}' doubled. Either way the
// user and database stay as set.
TEST_F(ScriptedSqlServer, APasswordWithAClosingBraceStaysAPassword)
{
    // FreeTDS 1.3 keeps "}}" in braces as two characters, so such a password does
    // not log in there; what matters is that nothing after it becomes an attribute.
    for (const QString& password : {QStringLiteral("a}b"), QStringLiteral("x}DATABASE=master"),
                                    QStringLiteral("x}}UID=sa"), QStringLiteral("ends}")}) {
        SCOPED_TRACE(password.toStdString());
        OdbcSession s;
        s.open(info(password));
        const tds::Login login = server.login();
        QString doubled = password;
        doubled.replace(QLatin1String("}"), QLatin1String("}}"));
        EXPECT_TRUE(login.password == password || login.password == doubled) << login.password.toStdString();
        EXPECT_EQ(login.user.toStdString(), "rep");
        EXPECT_EQ(login.database.toStdString(), "Sales");
    }
}

TEST_F(ScriptedSqlServer, ReadsEveryResultSetOfABatchTyped)
{
    QString note;
    // Builds a text longer than 10000 units, so the second set's max-length column must be read
    // whole.
    while (note.size() < 10000)
        note += QStringLiteral("یادداشت بلند ");
    // Answers only "exec dbo.Report"; any other request gets no reply. The reply holds a
    // nine-column set with a full row and an all-null row, a row count on its own, then a second
    // set.
    script = [&note](const tds::Request& q) -> std::optional<QByteArray> {
        if (q.sql != QLatin1String("exec dbo.Report"))
            return std::nullopt;
        tds::Reply r;
        r.columns({{QStringLiteral("id"), ColumnType::Int},
                   {QStringLiteral("amount"), ColumnType::Decimal, 0, 12, 4},
                   {QStringLiteral("price"), ColumnType::Money},
                   {QStringLiteral("name"), ColumnType::NVarChar, 50},
                   {QStringLiteral("ratio"), ColumnType::Float},
                   {QStringLiteral("active"), ColumnType::Bit},
                   {QStringLiteral("at"), ColumnType::DateTime},
                   {QStringLiteral("serial"), ColumnType::BigInt},
                   {QStringLiteral("stamp"), ColumnType::VarBinary, 10}});
        r.row({Value::integer(1), Value::decimal(Decimal(123400, 4)), Value::decimal(Decimal(-12345600, 4)),
               Value::text(QStringLiteral("فروش روزانه")), Value::real(0.5), Value::bit(true),
               Value::dateTime(at(2024, 3, 20, 10, 11, 12, 123)), Value::integer(9007199254740993LL),
               Value::binary(QByteArray::fromHex("CAFE00"))});
        r.row({});  // every column null
        r.done(0x11, 2);
        r.done(0x11, 5);  // a row count between the sets
        r.columns({{QStringLiteral("note"), ColumnType::NVarCharMax}, {QStringLiteral("id"), ColumnType::Int}});
        r.row({Value::text(note), Value::integer(2)});
        r.done(0x10, 1);
        return r.bytes();
    };
    session.open(info());
    const auto sets = session.executeBatch(QStringLiteral("exec dbo.Report"), Recordset::Cursor::ForwardOnly);
    // The row count on its own between the two sets does not become a set, so there are two.
    ASSERT_EQ(sets.size(), 2u);

    const Recordset& first = sets[0];
    struct Expected {
        const char* name;
        Type type;
        int size, precision, scale;
        Value value;
    };
    // Money comes back as Decimal with precision 19 and scale 4, and the declared decimal keeps
    // 12,4. NVarChar keeps its size of 50, and BigInt 2^53 + 1 stays exact.
    const Expected expected[] = {
        {"id", Type::Integer, 0, 0, 0, Value::integer(1)},
        {"amount", Type::Decimal, 0, 12, 4, Value::decimal(Decimal(123400, 4))},
        {"price", Type::Decimal, 0, 19, 4, Value::decimal(Decimal(-12345600, 4))},
        {"name", Type::Text, 50, 0, 0, Value::text(QStringLiteral("فروش روزانه"))},
        {"ratio", Type::Double, 0, 0, 0, Value::real(0.5)},
        {"active", Type::Bit, 0, 0, 0, Value::bit(true)},
        {"at", Type::DateTime, 0, 0, 0, Value::dateTime(at(2024, 3, 20, 10, 11, 12, 123))},
        {"serial", Type::Integer, 0, 0, 0, Value::integer(9007199254740993LL)},
        {"stamp", Type::Binary, 10, 0, 0, Value::binary(QByteArray::fromHex("CAFE00"))},
    };
    ASSERT_EQ(first.fieldCount(), int(std::size(expected)));
    ASSERT_EQ(first.rows().size(), 2u);
    EXPECT_EQ(first.cursor(), Recordset::Cursor::ForwardOnly);
    for (int c = 0; c < first.fieldCount(); ++c) {
        const Expected& e = expected[c];
        SCOPED_TRACE(e.name);
        const db::Field& f = first.fields()[c];
        EXPECT_EQ(f.name.toStdString(), e.name);
        EXPECT_EQ(f.type, e.type);
        EXPECT_EQ(f.size, e.size);
        EXPECT_EQ(f.precision, e.precision);
        EXPECT_EQ(f.scale, e.scale);
        EXPECT_EQ(show(first.rows()[0][c]), show(e.value));
        EXPECT_TRUE(first.rows()[1][c].isNull()) << show(first.rows()[1][c]);
    }
    // The decimal text keeps every scale digit. 123400 at scale 4 reads "12.3400", and -12345600
    // at scale 4 reads "-1234.5600".
    EXPECT_EQ(first.rows()[0][1].toString(), QStringLiteral("12.3400"));
    EXPECT_EQ(first.rows()[0][2].toString(), QStringLiteral("-1234.5600"));

    ASSERT_EQ(sets[1].rows().size(), 1u);
    EXPECT_EQ(sets[1].fields()[0].type, Type::Text);
    EXPECT_TRUE(sets[1].rows()[0][0].toString() == note);
    EXPECT_EQ(sets[1].rows()[0][1].toInt64(), 2);
}

// The script answers both failing batches with error 208. In the second, a good first set precedes
// the error. Both must throw with the server's text, native code 208 and state 42S02, so the error
// is not hidden behind the first set. The session must then serve the default reply.
TEST_F(ScriptedSqlServer, ServerErrorsAreThrownWithTheServersWords)
{
    script = [](const tds::Request& q) -> std::optional<QByteArray> {
        tds::Reply r;
        if (q.sql == QLatin1String("select * from nowhere"))
            return r.error(208, 16, QStringLiteral("Invalid object name 'nowhere'.")).done(0x02).bytes();
        if (q.sql == QLatin1String("select 1; select * from nowhere")) {
            r.columns({{QStringLiteral("x"), ColumnType::Int}}).row({Value::integer(1)}).done(0x11, 1);
            return r.error(208, 16, QStringLiteral("Invalid object name 'nowhere'.")).done(0x02).bytes();
        }
        return r.columns({{QStringLiteral("ok"), ColumnType::Int}}).row({Value::integer(1)}).done(0x10, 1).bytes();
    };
    session.open(info());
    for (const char* sql : {"select * from nowhere", "select 1; select * from nowhere"}) {
        SCOPED_TRACE(sql);
        try {
            session.executeBatch(QLatin1String(sql));
            ADD_FAILURE() << "the failing batch was reported as a success";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.message().toStdString(), "Invalid object name 'nowhere'.");
            EXPECT_EQ(e.nativeCode(), 208);
            EXPECT_EQ(e.sqlState().toStdString(), "42S02");
        }
        const auto after = session.executeBatch(QStringLiteral("select 1 as ok"));
        ASSERT_EQ(after.size(), 1u);
        EXPECT_EQ(after[0].rows().size(), 1u);
    }
}

// WAITFOR batches get no reply, and the cancel request is answered with a done. The command
// timeout is 1 second.
TEST_F(ScriptedSqlServer, CommandTimeoutCancelsAndTheSessionGoesOn)
{
    script = [](const tds::Request& q) -> std::optional<QByteArray> {
        if (q.kind == Kind::Batch && q.sql.startsWith(QLatin1String("WAITFOR")))
            return std::nullopt;  // a statement that runs on
        if (q.kind == Kind::Attention)
            return tds::Reply().done(0x20).bytes();
        tds::Reply r;
        return r.columns({{QStringLiteral("x"), ColumnType::Int}}).row({Value::integer(5)}).done(0x10, 1).bytes();
    };
    // The 1 here is the command timeout, the last argument of info().
    session.open(info(QStringLiteral("secret"), 1));
    QElapsedTimer timer;
    timer.start();
    try {
        session.executeBatch(QStringLiteral("WAITFOR DELAY '01:00:00'"));
        FAIL() << "the statement was not cut short";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.isTimeout()) << e.sqlState().toStdString() << " " << e.message().toStdString();
    }
    EXPECT_LT(timer.elapsed(), 15000);
    // The driver cancelled the statement on the server.
    const auto requests = server.requests();
    EXPECT_TRUE(std::any_of(requests.begin(), requests.end(),
                            [](const tds::Request& q) { return q.kind == Kind::Attention; }));

    // After the cancel was answered, the next batch gets its own reply and not leftovers of the
    // cancelled one.
    const auto sets = session.executeBatch(QStringLiteral("select 5 as x"));
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].rows()[0][0].toInt64(), 5);
}

// The login still completes, because the fixture answers SET NOCOUNT ON itself; only later
// requests go unanswered. The error must be a timeout within 30 seconds, and close must then leave
// the session closed.
TEST_F(ScriptedSqlServer, APeerThatStopsAnsweringDoesNotHang)
{
    // Logged in, then silent: neither the batch nor the cancel gets an answer.
    script = [](const tds::Request&) -> std::optional<QByteArray> { return std::nullopt; };
    session.open(info(QStringLiteral("secret"), 2));
    QElapsedTimer timer;
    timer.start();
    try {
        session.executeBatch(QStringLiteral("select 1"));
        FAIL() << "a batch without an answer succeeded";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.isTimeout()) << e.sqlState().toStdString() << " " << e.message().toStdString();
    }
    EXPECT_LT(timer.elapsed(), 30000);
    session.close();
    EXPECT_FALSE(session.isOpen());
}

TEST_F(ScriptedSqlServer, ProceduresGetTheirParametersInOrderAndGiveBackOutputs)
{
    // Every RPC gets a one-row set, return status 7 and three returned values for @Count, @Title
    // and @Total.
    script = [](const tds::Request& q) -> std::optional<QByteArray> {
        if (q.kind != Kind::Rpc)
            return tds::Reply().done().bytes();
        tds::Reply r;
        r.columns({{QStringLiteral("n"), ColumnType::Int}}).row({Value::integer(1)}).doneInProc(0x11, 1);
        r.returnStatus(7);
        r.returnValue(3, QStringLiteral("@Count"), {QString(), ColumnType::Int}, Value::integer(42));
        r.returnValue(4, QStringLiteral("@Title"), {QString(), ColumnType::NVarChar, 100},
                      Value::text(QStringLiteral("عنوان گزارش")));
        r.returnValue(5, QStringLiteral("@Total"), {QString(), ColumnType::Decimal, 0, 18, 2},
                      Value::decimal(Decimal(9995, 2)));
        return r.doneProc().bytes();
    };
    session.open(info());
    using db::Direction;
    std::vector<db::Parameter> parameters{
        {QStringLiteral("@From"), Type::DateTime, Direction::In, Value::dateTime(at(2024, 3, 20, 10, 11, 12, 123)), 0, 0,
         0},
        {QStringLiteral("@Name"), Type::Text, Direction::In, Value::text(QStringLiteral("نام")), 0, 0, 0},
        {QStringLiteral("@Amount"), Type::Decimal, Direction::In, Value::decimal(Decimal(1234, 2)), 0, 18, 4},
        {QStringLiteral("@Count"), Type::Integer, Direction::Out, Value(), 0, 0, 0},
        {QStringLiteral("@Title"), Type::Text, Direction::Out, Value(), 100, 0, 0},
        {QStringLiteral("@Total"), Type::Decimal, Direction::InOut, Value::decimal(Decimal(550, 2)), 0, 18, 2},
        {QStringLiteral("@Flag"), Type::Bit, Direction::In, Value(), 0, 0, 0},
        {QStringLiteral("@Serial"), Type::Integer, Direction::In, Value::integer(9007199254740993LL), 0, 0, 0},
        {QStringLiteral("@Ratio"), Type::Double, Direction::In, Value::real(0.5), 0, 0, 0},
        {QStringLiteral("@Stamp"), Type::Binary, Direction::In, Value::binary("ab"), 0, 0, 0},
    };
    // callProcedure writes output values back into the parameters vector, and its result holds the
    // return status and the sets.
    const db::ProcedureResult result = session.callProcedure(QStringLiteral("dbo.sp_Report"), parameters);

    EXPECT_EQ(result.returnStatus, 7);
    ASSERT_EQ(result.resultSets.size(), 1u);
    EXPECT_EQ(result.resultSets[0].rows()[0][0].toInt64(), 1);
    EXPECT_EQ(show(parameters[3].value), "int:42");
    EXPECT_EQ(show(parameters[4].value), "varchar:عنوان گزارش");
    EXPECT_EQ(show(parameters[5].value), "decimal:99.95");
    // The input parameters stay as they were.
    EXPECT_EQ(show(parameters[0].value), "datetime:2024-03-20 10:11:12.123");  // inputs stay

    // What went over the wire: by position, each with its type, outputs marked.
    const auto requests = server.requests();
    // The login's SET NOCOUNT ON, then the one RPC. The parameters go unnamed, by position, with
    // outputs marked. The declared 18,4 carries 12.34 as 12.3400, @Title's 100 characters go as
    // size 200, and unsized inputs go with size 8000.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(describe(requests[1]),
              "1 dbo.sp_Report"
              " [ type 42 size 0 0,7 = datetime:2024-03-20 10:11:12.123]"
              " [ type 231 size 8000 0,0 = varchar:نام]"
              " [ type 106 size 9 18,4 = decimal:12.3400]"
              " [ out type 38 size 4 0,0 = null:]"
              " [ out type 231 size 200 0,0 = null:]"
              " [ out type 106 size 9 18,2 = decimal:5.50]"
              " [ type 104 size 1 0,0 = null:]"
              " [ type 38 size 8 0,0 = int:9007199254740993]"
              " [ type 109 size 8 0,0 = float:0.5]"
              " [ type 165 size 8000 0,0 = varbinary:6162]");
}

TEST_F(ScriptedSqlServer, BoundValuesTravelAsParametersNotAsSqlText)
{
    script = [](const tds::Request& q) -> std::optional<QByteArray> {
        if (q.kind != Kind::Rpc)
            return tds::Reply().done().bytes();
        tds::Reply r;
        r.columns({{QStringLiteral("name"), ColumnType::NVarChar, 50}})
            .row({Value::text(QStringLiteral("ردیف"))})
            .doneInProc(0x11, 1);
        r.returnStatus(0).returnValue(0, QString(), {QString(), ColumnType::Int}, Value::integer(1));
        return r.doneProc().bytes();
    };
    // executeBound sends one RPC. Its first parameter is an output, followed by the declaration
    // text, then the statement with each '?' renumbered as @P1, @P2, then the values. The hostile
    // text travels only as the value of @P1.
    session.open(info());
    const QString hostile = QStringLiteral("x'; drop table Orders; --");
    const auto sets = session.executeBound(QStringLiteral("select name from Orders where Customer = ? and Total > ?"),
                                           {Value::text(hostile), Value::decimal(Decimal(123400, 4))});
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].rows()[0][0].toString(), QStringLiteral("ردیف"));

    // sp_prepexec, then (when the statement is freed) sp_unprepare.
    const auto requests = server.requests();
    ASSERT_GE(requests.size(), 2u);
    // DECIMAL(6,4) fits 12.3400, which has six digits at scale 4. The declaration's 35 characters
    // go as size 70, and the statement's 60 characters as size 120.
    EXPECT_EQ(describe(requests[1]),
              "1 #13 [ out type 38 size 4 0,0 = null:]"
              " [ type 99 size 70 0,0 = varchar:@P1 NVARCHAR(4000),@P2 DECIMAL(6,4)]"
              " [ type 99 size 120 0,0 = varchar:select name from Orders where Customer = @P1 and Total > @P2]"
              " [ type 231 size 8000 0,0 = varchar:x'; drop table Orders; --]"
              " [ type 106 size 4 6,4 = decimal:12.3400]");
}

// Only one of the in-proc done tokens carries the count, and rowsAffected must report it both for
// 1 and for 0. The request must wrap the write in SET NOCOUNT OFF and SET NOCOUNT ON, so the count
// appears for this statement while the session otherwise keeps counting off.
TEST_F(ScriptedSqlServer, AWriteIsCountedEvenThoughTheSessionCountsNothing)
{
    int found = 1;
    script = [&found](const tds::Request& q) -> std::optional<QByteArray> {
        if (q.kind != Kind::Rpc)
            return tds::Reply().done().bytes();
        // DONE_COUNT only where counting is on, as SQL Server does.
        return tds::Reply().doneInProc(0x1, 0).doneInProc(0x11, std::uint64_t(found)).doneInProc(0x1, 0).doneProc().bytes();
    };
    session.open(info());
    for (const int rows : {1, 0}) {
        found = rows;
        session.executeBound(QStringLiteral("UPDATE Orders SET Total = ? WHERE OrderId = ?"),
                             {Value::integer(5), Value::integer(9007199254740993)});
        EXPECT_EQ(session.rowsAffected(), rows);
    }
    const auto requests = server.requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_NE(describe(requests[1]).find("SET NOCOUNT OFF; UPDATE Orders SET Total = @P1 WHERE OrderId = @P2; SET NOCOUNT ON"),
              std::string::npos)
        << describe(requests[1]);
}

TEST_F(ScriptedSqlServer, DescribesAProceduresParametersInOrder)
{
    // Answers the RPC with a procedure-columns style set: the return value, five parameters of
    // dbo._sp_Report, and a namesake in schema hr.
    script = [](const tds::Request& q) -> std::optional<QByteArray> {
        if (q.kind != Kind::Rpc)
            return tds::Reply().done().bytes();
        tds::Reply r;
        const ColumnType text = ColumnType::NVarChar;
        const ColumnType number = ColumnType::Int;
        r.columns({{"PROCEDURE_CAT", text, 128}, {"PROCEDURE_SCHEM", text, 128}, {"PROCEDURE_NAME", text, 134},
                   {"COLUMN_NAME", text, 128}, {"COLUMN_TYPE", number}, {"DATA_TYPE", number}, {"TYPE_NAME", text, 128},
                   {"COLUMN_SIZE", number}, {"BUFFER_LENGTH", number}, {"DECIMAL_DIGITS", number},
                   {"NUM_PREC_RADIX", number}});
        // Fills all eleven columns of one row. BUFFER_LENGTH repeats the size, the radix is 10,
        // and the schema defaults to dbo.
        auto row = [&r](const char* name, int columnType, int dataType, const char* typeName, int size, Value digits,
                        const char* schema = "dbo") {
            r.row({Value::text(QStringLiteral("Sales")), Value::text(QString::fromUtf8(schema)),
                   Value::text(QStringLiteral("_sp_Report;1")), Value::text(QString::fromUtf8(name)),
                   Value::integer(columnType), Value::integer(dataType), Value::text(QString::fromUtf8(typeName)),
                   Value::integer(size), Value::integer(size), digits, Value::integer(10)});
        };
        row("@RETURN_VALUE", 5, 4, "int", 10, Value::integer(0));
        row("@From", 1, 93, "datetime", 23, Value::integer(3));
        row("@UserID", 1, 4, "int", 10, Value::integer(0));
        row("@Total", 2, 3, "decimal", 18, Value::integer(2));
        row("@Title", 2, -9, "nvarchar", 100, Value());
        row("@Other", 1, 4, "int", 10, Value::integer(0), "hr");  // a namesake in another schema
        return r.done(0x10, 6).bytes();
    };
    session.open(info());
    // The return value row and the hr row are dropped. COLUMN_TYPE 1 becomes direction 0 and 2
    // becomes 2. The int gets precision 10, datetime reports no size or precision, the decimal
    // keeps 18,2, and nvarchar becomes varchar with size 100.
    const auto parameters = session.describeProcedure(QStringLiteral("dbo._sp_Report"));
    std::string got;
    for (const db::Parameter& p : parameters)
        got += p.name.toStdString() + " " + std::to_string(int(p.direction)) + " " + db::typeName(p.type).toStdString()
               + " " + std::to_string(p.size) + " " + std::to_string(p.precision) + "," + std::to_string(p.scale)
               + "; ";
    EXPECT_EQ(got, "@From 0 datetime 0 0,0; @UserID 0 int 0 10,0; @Total 2 decimal 0 18,2; @Title 2 varchar 100 0,0; ");

    // The name's "_" went as a literal, not as a pattern that matches any character.
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    // Owner "dbo" goes as size 6. Each '_' is wrapped in brackets, so "[_]sp[_]Report" is 14
    // characters and goes as size 28. ODBCVer is 3.
    EXPECT_EQ(describe(requests[1]),
              "1 sp_sproc_columns [@procedure_owner type 231 size 6 0,0 = varchar:dbo]"
              " [@procedure_name type 231 size 28 0,0 = varchar:[_]sp[_]Report]"
              " [@ODBCVer type 38 size 4 0,0 = int:3]");
}

}  // namespace
