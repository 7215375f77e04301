// Sessions of the embedded server: database files, attaching, temp tables, identity,
// bound values, transactions, views and the installed session factory.

#include "Fixture.h"

#include <QDir>
#include <QFile>

using namespace embedded_test;

namespace {

// Every SQL text, database name and expected value in this file passes through this helper, so
// non-ASCII text in the literals reaches the server and the comparisons intact.
QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

class Sessions : public EmbeddedFixture {
protected:
    void SetUp() override
    {
        // Common holds one CompanyApp row and two Goods rows priced 1.25 and 10. Later tests
        // depend on these values: counts of 2 (then 3 after an insert), a price of 11.00 after one
        // UPDATE, and view results computed from 1.25.
        makeDatabase("Common", u("CREATE TABLE CompanyApp (CompanyAppID int, Active bit);"
                                 "INSERT INTO CompanyApp VALUES (102, 1);"
                                 "CREATE TABLE Goods (Code varchar(10), Price decimal(18,2));"
                                 "INSERT INTO Goods VALUES ('a', 1.25), ('b', 10);"));
        // Each further database gets a table t whose single x is the length of the database's
        // name: Anbar gives 5, ProductPlanning 15, and A, B and C give 1. The attach tests read x
        // to tell which database answered.
        for (const char* name : {"Anbar", "ProductPlanning", "A", "B", "C"})
            makeDatabase(u(name), u("CREATE TABLE t (x int); INSERT INTO t VALUES (%1);").arg(QString::fromLatin1(name).size()));
    }

    // Lists the files in the fixture's directory sorted by name, so two listings compare equal
    // only when no file was created or removed.
    QStringList files() const { return QDir(dir_.path()).entryList(QDir::Files, QDir::Name); }
    // Runs the batch, takes its single result set through the fixture's only, and renders its rows
    // as text for a one-string comparison.
    static QString value(db::Session& s, const QString& sql) { return rows(only(s.executeBatch(sql))); }
};

// Opening matches the database name in any letter case. The loop covers four names: one with no
// file, one whose file is not a database, one that climbs out of the directory, and an empty one.
// Each must fail with native code 4060, SQL state 08004 and the login message quoting the name.
// Each must also leave the session closed so that a later batch throws.
TEST_F(Sessions, OpenOnlyExistingDatabaseFilesAndCreateNothing)
{
    auto common = open(u("COMMON"));  // any letter case
    EXPECT_EQ(value(*common, u("SELECT Active FROM CompanyApp")), u("True"));

    // A text file with the database suffix makes the name Broken resolve to a file that exists but
    // is not a database.
    QFile broken(path(u("Broken.sqlite")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("this is not a database file, only text that looks like nothing at all");
    broken.close();
    const QStringList before = files();

    for (const char* name : {"Nowhere", "Broken", "../Common", ""}) {
        SCOPED_TRACE(name);
        auto session = server_->createSession();
        db::ConnectionInfo info;
        info.server = u("embedded");
        info.database = u(name);
        try {
            session->open(info);
            ADD_FAILURE() << "opened";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.nativeCode(), 4060);
            EXPECT_EQ(e.message(), u("Cannot open database \"%1\" requested by the login. The login failed.").arg(u(name)));
            EXPECT_EQ(e.sqlState(), u("08004"));
        }
        EXPECT_FALSE(session->isOpen());
        EXPECT_THROW(session->executeBatch(u("SELECT 1")), db::Error);
    }
    // The directory listing and the text file's bytes are unchanged, so a failed open neither
    // creates a database file nor overwrites the one it could not read.
    EXPECT_EQ(files(), before);
    QFile again(path(u("Broken.sqlite")));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("this is not a database file, only text that looks like nothing at all"));
}

// Another database is reached by a three-part name, written either db..t or db.dbo.t, in any
// letter case. It is attached only when a statement first names it, and the session's own database
// never shows in the attached list. The join counts one pair, because Anbar's 5 is below
// ProductPlanning's 15.
TEST_F(Sessions, AttachOtherDatabasesOnFirstReference)
{
    auto s = open(u("Common"));
    EXPECT_TRUE(embedded(*s).attachedDatabases().isEmpty());
    EXPECT_EQ(value(*s, u("SELECT x FROM anbar..t")), u("5"));
    EXPECT_EQ(value(*s, u("SELECT x FROM productplanning.dbo.t")), u("15"));
    EXPECT_EQ(value(*s, u("SELECT Active FROM Common.dbo.CompanyApp")), u("True"));  // its own database
    EXPECT_EQ(value(*s, u("SELECT count(*) FROM Anbar..t a JOIN ProductPlanning..t p ON a.x < p.x")), u("1"));
    QStringList attached = embedded(*s).attachedDatabases();
    attached.sort();
    EXPECT_EQ(attached, (QStringList{u("Anbar"), u("ProductPlanning")}));

    // A database with no file fails with 911, and the attempt does not create an empty
    // Missing.sqlite.
    const db::Error e = errorOf(*s, u("SELECT * FROM Missing..t"));
    EXPECT_EQ(e.nativeCode(), 911);
    EXPECT_FALSE(QFile::exists(path(u("Missing.sqlite"))));
}

TEST_F(Sessions, DetachTheLeastRecentlyUsedDatabaseNearTheLimit)
{
    // With a limit of two attached databases, naming a third one detaches the one used longest
    // ago.
    server_->setAttachLimit(2);
    auto s = open(u("Common"));
    // The names are sorted so the comparison does not depend on the order in which databases were
    // attached.
    auto attached = [&] {
        QStringList names = embedded(*s).attachedDatabases();
        names.sort();
        return names.join(QLatin1Char(','));
    };
    value(*s, u("SELECT x FROM A..t"));
    value(*s, u("SELECT x FROM B..t"));
    EXPECT_EQ(attached(), u("A,B"));
    EXPECT_EQ(value(*s, u("SELECT x FROM C..t")), u("1"));
    EXPECT_EQ(attached(), u("B,C"));  // A was used longest ago
    // Touching B here makes C the oldest, so attaching A next must evict C rather than B.
    value(*s, u("SELECT x FROM B..t"));
    EXPECT_EQ(value(*s, u("SELECT x FROM A..t")), u("1"));
    EXPECT_EQ(attached(), u("A,B"));  // C, not the freshly used B
    // One statement cannot need more databases than may be open at once.
    const db::Error e = errorOf(*s, u("SELECT a.x FROM A..t a, B..t b, C..t c"));
    // The message quotes the limit. The two-database statement that follows still runs, because
    // its count of 1 (1 x 1 rows) needs no more than the limit.
    EXPECT_EQ(e.message(), u("One statement refers to more databases than the embedded server can open at once (2)."));
    EXPECT_EQ(value(*s, u("SELECT count(*) FROM A..t a, B..t b")), u("1"));
}

// Two sessions on the same database each get their own #T. s2's table is empty when read through
// tempdb..#T, and dropping it leaves s1's row readable through dbo.#T. After the drop, s2 sees no
// #T and gets 208 with SQL Server's message.
TEST_F(Sessions, TempTablesArePrivateToTheirSession)
{
    auto s1 = open(u("Common"));
    auto s2 = open(u("Common"));
    s1->executeBatch(u("CREATE TABLE #T (a int) INSERT INTO #T VALUES (1)"));
    s2->executeBatch(u("CREATE TABLE #T (a int)"));  // no clash with the other session's #T
    EXPECT_EQ(value(*s1, u("SELECT count(*) FROM #T")), u("1"));
    EXPECT_EQ(value(*s2, u("SELECT count(*) FROM tempdb..#T")), u("0"));
    s2->executeBatch(u("DROP TABLE #T"));
    EXPECT_EQ(value(*s1, u("SELECT a FROM dbo.#T")), u("1"));
    const db::Error e = errorOf(*s2, u("SELECT a FROM #T"));
    EXPECT_EQ(e.nativeCode(), 208);
    EXPECT_EQ(e.message(), u("Invalid object name '#T'."));
    // A bound statement sees the batch's temp table.
    EXPECT_EQ(rows(only(s1->executeBound(u("SELECT a + ? FROM #T WHERE a = ?"), {db::Value::integer(10), db::Value::integer(1)}))),
              u("11"));
}

TEST_F(Sessions, TheDropAndCreatePatternRunsAgainAndAgain)
{
    auto s = open(u("Common"));
    // The object_id test followed by the drop lets the batch run whether or not #T exists. The
    // second form wraps object_id in a subquery, names tempdb.dbo and dbo.#X, and breaks its lines
    // with CRLF.
    const QString recreate = u("IF (object_id('Tempdb..#T')) is not null drop table #T Create Table #T (tRow INT Primary Key "
                               "Identity(1,1), n varchar(10))");
    const QString recreateDbo = u("if (select object_id('tempdb.dbo.#X')) \r\n is not null \r\ndrop table dbo.#X \r\n CREATE TABLE "
                                  "dbo.#X ( \r\n tRow INT Primary Key Identity(1,1) , v Decimal(18,0) )");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // The recreate batch produces no result sets. Because the table is made anew, its identity
        // starts at 1 each round, giving 1|a and 2|b every time.
        EXPECT_TRUE(s->executeBatch(recreate).empty());
        s->executeBatch(u("INSERT INTO #T (n) VALUES ('a'), ('b')"));
        EXPECT_EQ(value(*s, u("SELECT tRow, n FROM #T ORDER BY tRow")), u("1|a\n2|b"));
        s->executeBatch(recreateDbo);
        s->executeBatch(u("INSERT INTO dbo.#X (v) VALUES (%1)").arg(round));
        EXPECT_EQ(value(*s, u("SELECT count(*) FROM dbo.#X")), u("1"));
    }
}

TEST_F(Sessions, IfElseAndBlocks)
{
    auto s = open(u("Common"));
    // The first IF compares Code with 'A ', which differs from the stored 'a' only in case and a
    // trailing blank. The second IF raises b's price when Goods holds more than one row.
    const QString batch = u("IF EXISTS (SELECT 1 FROM Goods WHERE Code = 'A ') SELECT 'yes' ELSE BEGIN SELECT 'no'; SELECT 'two' END "
                            "IF (SELECT count(*) FROM Goods) > 1 BEGIN UPDATE Goods SET Price = Price + 1 WHERE Code = 'b' END");
    const auto sets = s->executeBatch(batch);
    // On the first run 'A ' matches 'a', so only the THEN branch's single result 'yes' comes back.
    // The second IF sees 2 rows and raises b from 10 to 11.
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(rows(sets[0]), u("yes"));
    s->executeBatch(u("DELETE FROM Goods WHERE Code = 'a'"));
    // Once 'a' is deleted, the ELSE block's two SELECTs give two result sets. The second IF now
    // counts 1, which is not above 1, so the price stays 11.00.
    const auto again = s->executeBatch(batch);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(rows(again[0]) + rows(again[1]), u("notwo"));
    EXPECT_EQ(value(*s, u("SELECT Price FROM Goods")), u("11.00"));  // the second IF held only the first time
}

TEST_F(Sessions, IdentityColumns)
{
    auto s = open(u("Common"));
    // identity(100, 5) numbers rows from 100 in steps of 5, so the two inserted rows get 100 and
    // 105.
    s->executeBatch(u("CREATE TABLE #I (id int identity(100, 5), k int primary key, v varchar(5))"
                      " INSERT INTO #I (k, v) VALUES (1, 'a'), (2, 'b')"));
    EXPECT_EQ(value(*s, u("SELECT id, k FROM #I ORDER BY k")), u("100|1\n105|2"));

    s->executeBatch(u("CREATE TABLE #J (id int identity(1,1), v varchar(5)) INSERT INTO #J VALUES ('x') INSERT INTO #J VALUES ('y')"));
    s->executeBatch(u("DELETE FROM #J WHERE v = 'y' INSERT INTO #J VALUES ('z')"));
    EXPECT_EQ(value(*s, u("SELECT id, v FROM #J ORDER BY id")), u("1|x\n3|z"));  // 2 is not given out again
    // TRUNCATE resets the identity seed, so the next row gets 1 again, whereas the earlier DELETE
    // left the counter at 3.
    s->executeBatch(u("TRUNCATE TABLE #J INSERT INTO #J VALUES ('w')"));
    EXPECT_EQ(value(*s, u("SELECT id, v FROM #J")), u("1|w"));
}

TEST_F(Sessions, BoundValuesAreNeverSpliced)
{
    auto s = open(u("Common"));
    s->executeBatch(u("CREATE TABLE #P (t nvarchar(100), d decimal(18,2))"));
    // The value carries a quote, a statement separator and a comment marker. The table surviving
    // and the exact text reading back show that bound values reach the engine as data.
    const QString hostile = u("x'); DROP TABLE #P; --");
    // Decimal(12345, 3) stands for 12.345; stored in decimal(18,2) it reads back as 12.35.
    s->executeBound(u("INSERT INTO #P (t, d) VALUES (?, ?)"), {db::Value::text(hostile), db::Value::decimal(db::Decimal(12345, 3))});
    EXPECT_EQ(rows(only(s->executeBound(u("SELECT t, d FROM #P WHERE t = ?"), {db::Value::text(hostile)}))),
              u("x'); DROP TABLE #P; --|12.35"));
    const auto rs = only(s->executeBound(u("SELECT ?, ?, ? + 1, ?"), {db::Value::decimal(db::Decimal(12345, 2)),
                                                                      db::Value::dateTime(QDateTime(QDate(2013, 9, 1), QTime(14, 5, 33))),
                                                                      db::Value::integer(5), db::Value()}));
    // Decimal(12345, 2) renders 123.45, and ? + 1 with 5 gives 6. A default-constructed Value is
    // NULL, and the date-time keeps the DateTime type rather than turning into text.
    EXPECT_EQ(rows(rs), u("123.45|2013-09-01 14:05:33.000|6|NULL"));
    EXPECT_EQ(rs.rows()[0][1].type(), db::Type::DateTime);
    // Fewer values than placeholders is an error rather than a NULL fill.
    EXPECT_THROW(s->executeBound(u("SELECT ?, ?"), {db::Value::integer(1)}), db::Error);
}

TEST_F(Sessions, TransactionsSpanBatches)
{
    auto s = open(u("Common"));
    auto other = open(u("Common"));
    // A transaction opened through the API spans batches. The insert is visible inside it (3 rows)
    // and gone after rollback (2 rows).
    s->begin();
    s->executeBatch(u("INSERT INTO Goods VALUES ('c', 3)"));
    EXPECT_EQ(value(*s, u("SELECT count(*) FROM Goods")), u("3"));
    s->rollback();
    EXPECT_EQ(value(*s, u("SELECT count(*) FROM Goods")), u("2"));
    // A BEGIN TRAN … COMMIT inside one batch commits, so the other session on the same database
    // sees 3 rows.
    s->executeBatch(u("BEGIN TRAN INSERT INTO Goods VALUES ('c', 3) COMMIT"));
    EXPECT_EQ(value(*other, u("SELECT count(*) FROM Goods")), u("3"));
    try {
        // With no transaction open, commit fails with 3902.
        s->commit();
        ADD_FAILURE() << "committed without a transaction";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.nativeCode(), 3902);
    }
}

TEST_F(Sessions, ViewsKeepTheTypesOfTheirColumns)
{
    auto s = open(u("Common"));
    // The view multiplies and divides decimal(18,2) prices. A session opened after the view was
    // created must still see decimal(29,2) for Twice and decimal(29,13) for Third. For 'a', 1.25 ×
    // 2 = 2.50 and 1.25 / 3 = 0.4166666666667.
    s->executeBatch(u("CREATE VIEW vw_Goods AS SELECT Code, Price * 2 AS Twice, CAST(0 AS bit) AS Flag, Price / 3 AS Third FROM Goods"));
    auto fresh = open(u("Common"));
    const auto rs = only(fresh->executeBatch(u("SELECT * FROM vw_Goods WHERE Code = 'a'")));
    EXPECT_EQ(fields(rs), u("Code:text(10), Twice:decimal(29,2), Flag:bit, Third:decimal(29,13)"));
    EXPECT_EQ(rows(rs), u("a|2.50|False|0.4166666666667"));
    s->executeBatch(u("CREATE TABLE #T (a int)"));
    // A view may not refer to a temp table or to another database; both are refused with 4508.
    EXPECT_EQ(errorOf(*s, u("CREATE VIEW vw_T AS SELECT a FROM #T")).nativeCode(), 4508);
    EXPECT_EQ(errorOf(*s, u("CREATE VIEW vw_A AS SELECT x FROM A..t")).nativeCode(), 4508);
    s->executeBatch(u("DROP VIEW vw_Goods"));
    // After DROP VIEW, the name is unknown again (208).
    EXPECT_EQ(errorOf(*s, u("SELECT * FROM vw_Goods")).nativeCode(), 208);
}

TEST_F(Sessions, TableStatementsReportSqlServersErrors)
{
    auto s = open(u("Common"));
    s->executeBatch(u("CREATE TABLE #T (a int)"));
    const db::Error exists = errorOf(*s, u("CREATE TABLE #T (b int)"));
    EXPECT_EQ(exists.nativeCode(), 2714);
    EXPECT_EQ(exists.message(), u("There is already an object named '#T' in the database."));
    const db::Error missing = errorOf(*s, u("DROP TABLE #Nope"));
    EXPECT_EQ(missing.nativeCode(), 3701);
    EXPECT_EQ(missing.message(), u("Cannot drop the table '#Nope', because it does not exist or you do not have permission."));
    // 12 is the one-based offset of #Nope in "DROP TABLE #Nope".
    EXPECT_EQ(missing.position(), 12);
    EXPECT_NO_THROW(s->executeBatch(u("DROP TABLE IF EXISTS #Nope")));
    s->executeBatch(u("CREATE TABLE #K (k varchar(5) PRIMARY KEY, n int NOT NULL) INSERT INTO #K VALUES ('abc', 1)"));
    // Case and trailing blanks are ignored when comparing key values, so 'ABC  ' collides with
    // 'abc' and fails with 2627.
    const db::Error duplicate = errorOf(*s, u("INSERT INTO #K VALUES ('ABC  ', 2)"));  // equal under the collation
    EXPECT_EQ(duplicate.nativeCode(), 2627);
    // n is NOT NULL and is left out of the insert, so the row would hold NULL there and fails with
    // 515.
    const db::Error null = errorOf(*s, u("INSERT INTO #K (k) VALUES ('x')"));
    EXPECT_EQ(null.nativeCode(), 515);
    EXPECT_EQ(null.message(), u("Cannot insert the value NULL into column 'n', table '#K'; column does not allow nulls."));
    s->executeBatch(u("CREATE INDEX ix ON #K (n)"));
    const db::Error twice = errorOf(*s, u("CREATE INDEX ix ON #K (k)"));
    EXPECT_EQ(twice.nativeCode(), 1913);
    EXPECT_EQ(twice.message(), u("The operation failed because an index or statistics with name 'ix' already exists on table '#K'."));
    // The message names the index as table.index.
    const db::Error noIndex = errorOf(*s, u("DROP INDEX nope ON #K"));
    EXPECT_EQ(noIndex.nativeCode(), 3701);
    EXPECT_EQ(noIndex.message(), u("Cannot drop the index '#K.nope', because it does not exist or you do not have permission."));
}

TEST_F(Sessions, InstallMakesCreateSessionServeThisServer)
{
    // After install, db::createSession serves this fixture's server for the address "embedded",
    // matched in any letter case and with surrounding blanks.
    db::embedded::EmbeddedServer::install(server_);
    for (const char* address : {"embedded", "EMBEDDED", " Embedded "}) {
        auto session = db::createSession(u(address));
        db::ConnectionInfo info;
        info.server = u(address);
        info.database = u("Common");
        session->open(info);
        EXPECT_EQ(value(*session, u("SELECT CompanyAppID FROM CompanyApp")), u("102")) << address;
    }
}


// A statement nested too deeply for the parser or for SQLite is SQL Server's error 191,
// and the session goes on.
TEST_F(Sessions, DeepNestingIsRefusedAndTheSessionGoesOn)
{
    auto s = open(u("Common"));
    // nested wraps inner in times copies of open and close after SELECT. For example, nested("(",
    // 2, "1", ")") gives "SELECT ((1))".
    auto nested = [](const char* open, int times, const char* inner, const char* close) {
        return u("SELECT ") + QString::fromLatin1(open).repeated(times) + u(inner) + QString::fromLatin1(close).repeated(times);
    };
    // Too deep for the engine's parser, then deep enough for the engine but not for SQLite.
    const QString forms[] = {nested("(", 10000, "1", ")"), nested("(SELECT ", 60, "1", ")"), nested("abs(", 120, "1", ")"),
                             nested("(SELECT CASE WHEN 1 = 1 THEN ", 30, "1", " END)"), nested("- ", 120, "1", ""),
                             nested("(1 + ", 120, "1", ")"), u("SELECT 1 WHERE ") + QStringLiteral("NOT ").repeated(120) + u("1 = 1")};
    // Every form, whatever construct it nests, must fail with the same code 191 and the same
    // message.
    for (const QString& sql : forms) {
        SCOPED_TRACE(sql.left(40).toStdString());
        const db::Error e = errorOf(*s, sql);
        EXPECT_EQ(e.nativeCode(), 191);
        EXPECT_EQ(e.message(), u("Some part of your SQL statement is nested too deeply. Rewrite the query or break it up into smaller "
                                 "queries."));
    }
    // The session still runs after the errors. Depths below the limits still succeed: 60
    // parentheses, 8 nested subqueries, and 990 additions, which sum to 1 + 990 = 991.
    EXPECT_EQ(value(*s, u("SELECT ") + QStringLiteral("(").repeated(60) + u("1") + QStringLiteral(")").repeated(60)), u("1"));
    EXPECT_EQ(value(*s, u("SELECT ") + QStringLiteral("(SELECT ").repeated(8) + u("2") + QStringLiteral(")").repeated(8)), u("2"));
    EXPECT_EQ(value(*s, u("SELECT 1") + QStringLiteral(" + 1").repeated(990)), u("991"));
}

}  // namespace
