// Cubes on a ClickHouse fact server: the statements as text, answers read back, and
// a clickhouse-server of the test's own for the members that need escapes, the
// server's errors and a server gone. The star's cells on ClickHouse are in EngineTest
// with the other executors'.

#include "ClickHouseTestServer.h"
#include "StarFixture.h"

#include "platform/db/Session.h"
#include "platform/pivot/ClickHouseExecutor.h"
#include "platform/pivot/CubeEngine.h"
#include "platform/pivot/CubeQueryRunner.h"
#include "platform/pivot/CubeServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

using namespace platform::pivot;
using namespace pivot_test;

namespace {

using ClickHouseSqlTest = StarFixture;

TEST_F(ClickHouseSqlTest, GroupsAtTheFinestGrainJoiningOneTableAtATime)
{
    const CubeDef cube = *loadCube(*session(), QStringLiteral("Sales")).cube;
    CubeQuery q;
    q.rows = {{QStringLiteral("D_Shop"), 2, {}}};
    q.totals = {QStringLiteral("درصد حاشيه سود"), QStringLiteral("تعداد رديف")};
    q.filters = {{QStringLiteral("D_Product"), 1, {QStringLiteral("2"), QStringLiteral("1")}, false},
                 {QStringLiteral("D_Date"), 1, {QStringLiteral("00")}, true}};
    const ClickHouseStatement s = clickHouseStatement(planQuery(cube, q));
    // The facts summed per key combination first, then the tables joined on, then the
    // sums summed at the grain.
    EXPECT_EQ(s.sql,
              QStringLiteral(
                  "SELECT if(_cube_h0 = 1, _cube_k0, NULL) AS k0, if(_cube_h0 = 1, _cube_c0, NULL) AS c0, "
                  "if(_cube_h0 = 1, _cube_k1, NULL) AS k1, if(_cube_h0 = 1, _cube_c1, NULL) AS c1, "
                  "if(_cube_h0 = 1, _cube_o1, NULL) AS o1, sum(_cube_v0) AS v0, sum(_cube_n0) AS n0, "
                  "sum(_cube_v1) AS v1, sum(_cube_n1) AS n1, sum(_cube_n2) AS n2 "
                  "FROM (SELECT _cube_j1, _cube_n0, _cube_v0, _cube_n1, _cube_v1, _cube_n2, _cube_h0, _cube_k0, _cube_c0, "
                  "_cube_k1, _cube_c1, _cube_o1, _cube_h2, _cube_m0 "
                  "FROM (SELECT _cube_j2, _cube_j1, _cube_n0, _cube_v0, _cube_n1, _cube_v1, _cube_n2, _cube_h0, _cube_k0, "
                  "_cube_c0, _cube_k1, _cube_c1, _cube_o1 "
                  "FROM (SELECT f.`BranchID` AS _cube_j0, f.`ProductID` AS _cube_j2, f.`DateKey` AS _cube_j1, "
                  "count(f.`Amount`) AS _cube_n0, sum(f.`Amount`) AS _cube_v0, count(f.`Cost`) AS _cube_n1, "
                  "sum(f.`Cost`) AS _cube_v1, count() AS _cube_n2 FROM `FactSale` AS f GROUP BY _cube_j0, _cube_j2, _cube_j1) "
                  "ALL LEFT JOIN (SELECT d.`BranchID` AS _cube_j0, 1 AS _cube_h0, d.`Region` AS _cube_k0, "
                  "d.`Region` AS _cube_c0, d.`BranchID` AS _cube_k1, d.`BranchName` AS _cube_c1, d.`BranchID` AS _cube_o1 "
                  "FROM `DimBranch` AS d) USING _cube_j0) "
                  "ALL LEFT JOIN (SELECT d.`ProductID` AS _cube_j2, 1 AS _cube_h2, toString(d.`ProductID`) AS _cube_m0 "
                  "FROM `DimProduct` AS d) USING _cube_j2) "
                  "ALL LEFT JOIN (SELECT d.`DateKey` AS _cube_j1, 1 AS _cube_h1, toString(d.`YearText`) AS _cube_m1 "
                  "FROM `DimDate` AS d) USING _cube_j1 "
                  "WHERE if(_cube_h2 = 1, _cube_m0, NULL) IN ('1', '2') AND (isNull(if(_cube_h1 = 1, _cube_m1, NULL)) OR "
                  "if(_cube_h1 = 1, _cube_m1, NULL) NOT IN ('00')) "
                  "GROUP BY k0, c0, k1, c1, o1"));
    EXPECT_TRUE(s.distinctSql.isEmpty());
}

TEST_F(ClickHouseSqlTest, CountsDistinctValuesWithAPartPerSetAndMembersThroughTheLiteralWriter)
{
    const CubeDef cube = *loadCube(*session(), QStringLiteral("Sales")).cube;
    CubeQuery q;
    q.rows = {{QStringLiteral("D_Shop"), 1, {}}};
    q.totals = {QStringLiteral("تعداد مشتري")};
    // A quote after a backslash, a trailing backslash, a NUL, a line break: none may
    // end the literal or change the statement. Distinct values are counted on the
    // facts themselves, not on sums.
    q.filters = {{QStringLiteral("D_Product"), 1,
                  {QStringLiteral("a\\'b"), QStringLiteral("tail\\"), QStringLiteral("n") + QChar(0) + QStringLiteral("ul"),
                   QStringLiteral("x\ny")},
                  false}};
    const ClickHouseStatement s = clickHouseStatement(planQuery(cube, q));
    const QString from = QStringLiteral(
        "FROM (SELECT _cube_j2, _cube_t0, _cube_h0, _cube_k0, _cube_c0 FROM (SELECT f.`BranchID` AS _cube_j0, "
        "f.`ProductID` AS _cube_j2, f.`CustomerID` AS _cube_t0 FROM `FactSale` AS f) ALL LEFT JOIN "
        "(SELECT d.`BranchID` AS _cube_j0, 1 AS _cube_h0, d.`Region` AS _cube_k0, d.`Region` AS _cube_c0 "
        "FROM `DimBranch` AS d) USING _cube_j0) ALL LEFT JOIN (SELECT d.`ProductID` AS _cube_j2, 1 AS _cube_h2, "
        "toString(d.`ProductID`) AS _cube_m0 FROM `DimProduct` AS d) USING _cube_j2 "
        "WHERE if(_cube_h2 = 1, _cube_m0, NULL) IN ('a\\\\\\'b', 'n\\0ul', 'tail\\\\', 'x\\ny')");
    EXPECT_EQ(s.distinctSql, QStringLiteral("SELECT NULL AS k0, uniqExact(_cube_t0) AS v0, toUInt64(1) AS g ") + from
                                 + QStringLiteral(" UNION ALL SELECT if(_cube_h0 = 1, _cube_k0, NULL) AS k0, "
                                                  "uniqExact(_cube_t0) AS v0, toUInt64(0) AS g ")
                                 + from + QStringLiteral(" GROUP BY k0"));
}

TEST_F(ClickHouseSqlTest, RefusesAFactServerItCannotReachWithoutRepeatingItsAddress)
{
    CubeServer server(64u << 20);
    CubeDef cube = *server.open(connection(), QStringLiteral("Sales")).cube;
    CubeQuery q;
    q.totals = {QStringLiteral("تعداد فروش")};
    for (const char* text : {"clickhouse://cube:secret@127.0.0.1:8123/star", "mysql://127.0.0.1/star", "clickhouse://"}) {
        cube.factServer = QString::fromLatin1(text);
        try {
            server.run(connection(), cube, q);
            ADD_FAILURE() << text;
        } catch (const CubeError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("مكعب Sales قابل استفاده نيست\nنشاني سرور حقايق نادرست است يا پشتيباني نمي شود"));
        }
    }
}

TEST(ClickHouseAnswerTest, ReadsTabSeparatedWithNamesAndTypesExactly)
{
    const QByteArray text = "k\tc\tv\tn\tr\n"
                            "Nullable(Int32)\tNullable(String)\tNullable(Decimal(38, 2))\tUInt64\tFloat64\n"
                            "1\ta\\\\\\'b\\tc\\nd\\0e\\\\\t9300000000000003.25\t3\t0.5\n"
                            "\\N\t\\N\t\\N\t0\tnan\n";
    const ClickHouseResult r = parseTabSeparatedWithNamesAndTypes(text);
    QStringList fields;
    for (const db::Field& f : r.fields)
        fields << QStringLiteral("%1 %2 %3").arg(f.name, db::typeName(f.type)).arg(f.scale);
    EXPECT_EQ(fields.join(u','), QStringLiteral("k int 0,c varchar 0,v decimal 2,n int 0,r float 0"));
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[0][0], db::Value::integer(1));
    EXPECT_EQ(r.rows[0][1], db::Value::text(QStringLiteral("a\\'b\tc\nd") + QChar(0) + QStringLiteral("e\\")));
    EXPECT_EQ(r.rows[0][2], db::Value::decimal(db::Decimal(930000000000000325, 2)));
    EXPECT_EQ(r.rows[0][4], db::Value::real(0.5));
    for (int c : {0, 1, 2, 4})
        EXPECT_TRUE(r.rows[1][size_t(c)].isNull()) << c;

    for (const auto& [bad, why] : std::initializer_list<std::pair<QByteArray, QString>>{
             {"a\tb\nInt32\n", QStringLiteral("2 names, 1 types")},
             {"a\nInt32\n1\t2\n", QStringLiteral("a row of 2 values, 1 columns")},
             {"a\nInt32\nx\n", QStringLiteral("value 'x' of column a")},
             {"Code: 60, e.displayText() = DB::Exception: oops", QStringLiteral("no types")}}) {
        try {
            parseTabSeparatedWithNamesAndTypes(bad);
            ADD_FAILURE() << bad.constData();
        } catch (const CubeError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("پاسخ سرور ClickHouse خوانده نمي شود: ") + why);
        }
    }
}

// The star on a ClickHouse server of the test's own; the catalog names it.
class ClickHouseServerTest : public StarFixture {
protected:
    ClickHouseServerTest()
    {
        copyTables(*session(), {QStringLiteral("DimBranch"), QStringLiteral("FactSale")}, clickHouse_, QStringLiteral("star"));
        session()->executeBound(QStringLiteral("UPDATE CubeDef SET FactServer = ?"),
                                {db::Value::text(clickHouse_.factServer(QStringLiteral("star")))});
    }
    CubeConnection connection(const QString& password = QString()) const
    {
        return StarFixture::connection(
            {QString(), QString(), ClickHouseTestServer::user(), password.isEmpty() ? clickHouse_.password() : password});
    }
    QString answer(const CubeQuery& q, const CubeConnection& c, const QString& cubeName = QStringLiteral("Sales"))
    {
        try {
            const CubeLoad load = server_.open(c, cubeName);
            if (!load.cube)
                return QStringLiteral("error: ") + load.error;
            return table(server_.run(c, *load.cube, q));
        } catch (const CubeError& e) {
            return QStringLiteral("error: ") + e.message();
        }
    }

    ClickHouseTestServer clickHouse_;
    CubeServer server_{64u << 20};
};

TEST_F(ClickHouseServerTest, FindsMembersThatNeedEscapesAndReadsThemBackExactly)
{
    const QString nul = QStringLiteral("n") + QChar(0) + QStringLiteral("ul");
    const QStringList names{QStringLiteral("a\\'b"), QStringLiteral("a'b"), QStringLiteral("tail\\"), QStringLiteral("tail"),
                            nul, QStringLiteral("x\ty"), QStringLiteral("x\ny")};
    // The catalog's copy of the table holds no rows: the facts are on ClickHouse.
    session()->executeBatch(QStringLiteral(
        "CREATE TABLE FactOdd (Name nvarchar(20), Qty int);"
        "INSERT INTO CubeDef VALUES (N'Odd', N'FactOdd', N'PushDown', N'%1', 1, NULL);"
        "INSERT INTO CubeFieldSet VALUES (N'Odd', N'D_Name', N'نام', NULL, N'Name', NULL, 1);"
        "INSERT INTO CubeField VALUES (N'Odd', N'D_Name', N'Name', 1, N'Name', NULL, NULL);"
        "INSERT INTO CubeTotal VALUES (N'Odd', N'تعداد', N'Sum', N'Qty', N'#,#', 1);")
                                .arg(clickHouse_.factServer(QStringLiteral("star"))));
    const ClickHouseClient client = clickHouse_.client(QStringLiteral("star"));
    client.execute("CREATE TABLE star.FactOdd (Name String, Qty Int32) ENGINE = Memory");
    QByteArray rows = "INSERT INTO star.FactOdd FORMAT TabSeparated\n";
    for (qsizetype i = 0; i < names.size(); ++i)
        rows += tabSeparated(db::Value::text(names[i])) + '\t' + QByteArray::number(1 << i) + '\n';
    client.execute(rows);

    CubeQuery q;
    q.rows = {{QStringLiteral("D_Name"), 1, {}}};
    q.totals = {QStringLiteral("تعداد")};
    q.filters = {{QStringLiteral("D_Name"), 1, {QStringLiteral("a\\'b"), QStringLiteral("tail\\"), nul, QStringLiteral("x\ty")}, false}};
    const CellSet cells = server_.run(connection(), *server_.open(connection(), QStringLiteral("Odd")).cube, q);
    QStringList got;
    for (size_t r = 0; r < cells.rows.size(); ++r)
        got << cells.rows[r].caption + QStringLiteral(" = ") + cells.value(r, 0, 0).toString();
    // Captions in Persian collation order; each member alone, never its look-alike.
    EXPECT_EQ(got, (QStringList{QStringLiteral("a\\'b = 1"), nul + QStringLiteral(" = 16"), QStringLiteral("tail\\ = 4"),
                                QStringLiteral("x\ty = 32"), QStringLiteral("جمع كل = 53")}));
}

TEST_F(ClickHouseServerTest, TakesMemberListsLongerThanTheServersDefaultQuerySize)
{
    // 40,000 members make a statement of some 400 KB, past the server's 256 KiB.
    CubeQuery q;
    q.totals = {QStringLiteral("ريال خالص فروش")};
    MemberFilter many{QStringLiteral("D_Shop"), 2, {}, false};
    for (int i = 2; i <= 40000; ++i)
        many.members << QString::number(i * 100);
    many.members << QStringLiteral("2");
    q.filters = {many};
    EXPECT_EQ(answer(q, connection()), QStringLiteral("| جمع كل\nجمع كل: 4000"));
}

TEST_F(ClickHouseServerTest, GivesTheServersErrorsAndKeepsTheLastAnswerWhenTheServerIsGone)
{
    CubeQuery q;
    q.rows = {{QStringLiteral("D_Shop"), 1, {}}};
    q.totals = {QStringLiteral("ريال خالص فروش")};
    EXPECT_EQ(answer(q, connection(QStringLiteral("wrong"))),
              QStringLiteral("error: Wrong password for user cube_reader"));
    // The cube's other field sets' tables are not on the server.
    q.rows = {{QStringLiteral("D_Date"), 1, {}}};
    EXPECT_EQ(answer(q, connection()), QStringLiteral("error: Table star.DimDate doesn't exist."));

    q.rows = {{QStringLiteral("D_Shop"), 1, {}}};
    CubeQueryRunner runner(server_);
    QList<quint64> finished;
    QStringList failures;
    QObject::connect(&runner, &CubeQueryRunner::finished, [&](quint64 id) { finished << id; });
    QObject::connect(&runner, &CubeQueryRunner::failed, [&](quint64, const QString& m) { failures << m; });
    auto waitFor = [](auto done) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    const CubeDef cube = *server_.open(connection(), QStringLiteral("Sales")).cube;
    runner.start(connection(), cube, q);
    waitFor([&] { return !finished.isEmpty() || !failures.isEmpty(); });
    ASSERT_EQ(failures, QStringList{});
    const QString first = QStringLiteral("| جمع كل\nشمال غرب: 100\nمركز: 9300000000005203\n(نامشخص): 500\nجمع كل: 9300000000005803");
    EXPECT_EQ(table(*runner.lastResult()), first);

    clickHouse_.stop();
    runner.start(connection(), cube, q);
    waitFor([&] { return !failures.isEmpty(); });
    EXPECT_EQ(failures, QStringList{QStringLiteral("سرور ClickHouse 127.0.0.1:%1 پاسخ نمي دهد: Connection refused")
                                        .arg(clickHouse_.port())});
    EXPECT_EQ(table(*runner.lastResult()), first);
}

}  // namespace
