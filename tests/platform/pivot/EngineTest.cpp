// Cube queries answered by the in-process engine on the small star, through the real
// wiring: the connection text, a session of the embedded server, the catalog, the
// column load, the executor and the roll-up.

#include "ClickHouseTestServer.h"
#include "StarFixture.h"

#include "platform/db/Session.h"
#include "platform/pivot/CubeEngine.h"
#include "platform/pivot/CubeQueryRunner.h"
#include "platform/pivot/CubeServer.h"
#include "platform/pivot/PushDownExecutor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

using namespace platform::pivot;
using namespace pivot_test;

namespace {

// Measure names shared by several tests, spelled exactly as the catalog spells them.
const QString kSales = QStringLiteral("ريال خالص فروش");
const QString kProfit = QStringLiteral("سود ناويژه");
const QString kMargin = QStringLiteral("درصد حاشيه سود");

// Every query is answered by every executor: in memory, pushed down to the embedded
// server, and by a ClickHouse fact server holding a copy of the star.
enum class Backend { InProcess, PushDown, ClickHouse };

// Each TEST_P runs once per Backend. The fixture makes a new object for each test, so a ClickHouse
// server lives only for the run calls of one test.
class EngineTest : public StarFixture, public ::testing::WithParamInterface<Backend> {
protected:
    CellSet run(const CubeQuery& query, const QString& cubeName = QStringLiteral("Sales"))
    {
        CubeCredentials credentials;
        // The server is started on the first ClickHouse query only, so InProcess and PushDown
        // tests never need clickhouse-server. The UPDATE changes every CubeDef row, so all cubes
        // read their facts from the copy.
        if (GetParam() == Backend::ClickHouse && !clickHouse_) {
            clickHouse_ = std::make_unique<ClickHouseTestServer>();
            copyTables(*session(),
                       {QStringLiteral("DimBranch"), QStringLiteral("DimDate"), QStringLiteral("DimProduct"),
                        QStringLiteral("FactSale"), QStringLiteral("FactEmpty")},
                       *clickHouse_, QStringLiteral("star"));
            // The catalog names the fact server, as a deployment's would.
            session()->executeBound(QStringLiteral("UPDATE CubeDef SET FactServer = ?"),
                                    {db::Value::text(clickHouse_->factServer(QStringLiteral("star")))});
        }
        // Credentials are filled only when this fixture holds a server. The other backends leave
        // them empty.
        if (clickHouse_) {
            credentials.clickHouseUser = ClickHouseTestServer::user();
            credentials.clickHousePassword = clickHouse_->password();
        }
        // A cube that cannot be opened is reported through load.error. Throwing it as a CubeError
        // lets answer print it like any other failure.
        CubeLoad load = server_.open(connection(credentials), cubeName);
        if (!load.cube)
            throw CubeError(load.error);
        // The ClickHouse backend keeps the executor loaded from the catalog. The other two
        // backends override it.
        if (GetParam() != Backend::ClickHouse)
            load.cube->executor = GetParam() == Backend::InProcess ? Executor::InProcess : Executor::PushDown;
        return server_.run(connection(credentials), *load.cube, query);
    }
    // Success and failure both become one string, so each test compares a single text. A failure
    // appears as "error: " followed by the message.
    QString answer(const CubeQuery& query, const QString& cubeName = QStringLiteral("Sales"))
    {
        try {
            return table(run(query, cubeName));
        } catch (const CubeError& e) {
            return QStringLiteral("error: ") + e.message();
        }
    }
    // levels is how many levels of the field set are shown. expanded names members whose next
    // level is also shown, as in the 99 and 00 cases below.
    static AxisFieldSet axis(const char* fieldSet, int levels = 1, QStringList expanded = {})
    {
        return {QString::fromLatin1(fieldSet), levels, std::move(expanded)};
    }

    // 64u << 20 is a cache budget of 67,108,864 bytes, enough for the small star.
    CubeServer server_{64u << 20};
    std::unique_ptr<ClickHouseTestServer> clickHouse_;
};

// Tehran's 1399 cell, 9300000000000003, plus Qom's 2500 gives the centre's 9300000000002503. The
// unknown branch shows "-" for 1399 because no fact falls there.
TEST_P(EngineTest, SumsExactlyWithSubtotalsInMemberOrderAndTheUnknownMemberLast)
{
    CubeQuery q;
    q.rows = {axis("D_Shop", 2)};
    q.columns = {axis("D_Date")};
    q.totals = {kSales};
    // 3 × 3,100,000,000,000,001 is past a double's exact range; 1399 comes before 1400
    // by the order key although its key "99" sorts after "00"; empty is not 0.
    EXPECT_EQ(answer(q), QStringLiteral("| سال 99 | سال 00 | جمع كل\n"
                                        "  شعبه تبريز: 100 | 0 | 100\n"
                                        "شمال غرب*: 100 | 0 | 100\n"
                                        "  شعبه تهران: 9300000000000003 | 1200 | 9300000000001203\n"
                                        "  شعبه قم: 2500 | 1500 | 4000\n"
                                        "مركز*: 9300000000002503 | 2700 | 9300000000005203\n"
                                        "  (نامشخص): - | 500 | 500\n"
                                        "(نامشخص)*: - | 500 | 500\n"
                                        "جمع كل: 9300000000002603 | 3200 | 9300000000005803"));
    // The cast to bigint keeps the reference sum exact as well, so it can be compared digit for
    // digit.
    const auto sum = session()->executeBatch(QStringLiteral("SELECT SUM(CAST(Amount AS bigint)) FROM FactSale"));
    EXPECT_EQ(sum.at(0).rows().at(0).at(0).toString(), QStringLiteral("9300000000005803")) << "the grand total is the SUM";
}

TEST_P(EngineTest, CalculatesTotalsPerCellAfterAggregation)
{
    CubeQuery q;
    q.rows = {axis("D_Shop", 2)};
    q.columns = {axis("D_Date")};
    // The last field, true, excludes the listed members. Branch key 1 (Tehran) is left out and no
    // longer feeds the centre's subtotal.
    q.filters = {{QStringLiteral("D_Shop"), 2, {QStringLiteral("1")}, true}};
    q.totals = {kProfit, kMargin};
    // Margins of subtotals are ratios of sums (never sums of ratios); no sales, no margin.
    EXPECT_EQ(answer(q), QStringLiteral("| سال 99 | سال 00 | جمع كل\n"
                                        "  شعبه تبريز: 20.00 / 20 | -5.00 / - | 15.00 / 15\n"
                                        "شمال غرب*: 20.00 / 20 | -5.00 / - | 15.00 / 15\n"
                                        "  شعبه قم: 500.00 / 20 | 600.00 / 40 | 1100.00 / 27.5\n"
                                        "مركز*: 500.00 / 20 | 600.00 / 40 | 1100.00 / 27.5\n"
                                        "  (نامشخص): - / - | 250.00 / 50 | 250.00 / 50\n"
                                        "(نامشخص)*: - / - | 250.00 / 50 | 250.00 / 50\n"
                                        "جمع كل: 520.00 / 20 | 845.00 / 42.25 | 1365.00 / 29.6739130434783"));
}

TEST_P(EngineTest, StockFollowsTime)
{
    CubeQuery q;
    // With two levels, months sit under years. The grand total's stock, 30.00, is the last year's
    // and its opening stock, 57.00, the first year's; neither is a sum over time.
    q.rows = {axis("D_Date", 2)};
    q.totals = {QStringLiteral("موجودي"), QStringLiteral("موجودي اول")};
    // Esfand 1399's stock is its 30th's, over both branches; its opening stock the 29th's.
    EXPECT_EQ(answer(q), QStringLiteral("| جمع كل\n"
                                        "  اسفند 1399: 49.00 / 57.00\n"
                                        "سال 99*: 49.00 / 57.00\n"
                                        "  فروردين 1400: 30.00 / 30.00\n"
                                        "سال 00*: 30.00 / 30.00\n"
                                        "جمع كل: 30.00 / 57.00"));

    q.rows = {axis("D_Shop", 2)};
    q.totals = {QStringLiteral("موجودي")};
    // Within one month, stock does add across branches: 40 + 9 = 49. The first branch has no stock
    // there and shows "-".
    q.filters = {{QStringLiteral("D_Date"), 2, {QStringLiteral("139912")}, false}};
    EXPECT_EQ(answer(q), QStringLiteral("| جمع كل\n"
                                        "  شعبه تبريز: -\n"
                                        "شمال غرب*: -\n"
                                        "  شعبه تهران: 40.00\n"
                                        "  شعبه قم: 9.00\n"
                                        "مركز*: 49.00\n"
                                        "جمع كل: 49.00"));
}

TEST_P(EngineTest, CountsAveragesAndDistinctsPerLevel)
{
    CubeQuery q;
    q.rows = {axis("D_Shop", 2)};
    q.totals = {QStringLiteral("ميانگين تعداد"), QStringLiteral("تعداد رديف"), QStringLiteral("كمترين مبلغ"),
                QStringLiteral("بيشترين مبلغ")};
    // An average of a subtotal is its sum over its count, not an average of averages.
    EXPECT_EQ(answer(q), QStringLiteral("| جمع كل\n"
                                        "  شعبه تبريز: 1.5 / 2 / 0 / 100\n"
                                        "شمال غرب*: 1.5 / 2 / 0 / 100\n"
                                        "  شعبه تهران: 2.25 / 7 / 1200 / 3100000000000001\n"
                                        "  شعبه قم: 3.66666666666667 / 5 / 500 / 2500\n"
                                        "مركز*: 2.85714285714286 / 12 / 500 / 3100000000000001\n"
                                        "  (نامشخص): 2 / 2 / 200 / 300\n"
                                        "(نامشخص)*: 2 / 2 / 200 / 300\n"
                                        "جمع كل: 2.45454545454545 / 16 / 0 / 3100000000000001"));

    q.totals = {QStringLiteral("تعداد مشتري")};
    // Customer 501 buys in Tehran and in Qom: the centre has 4 customers, not 2 + 3.
    q.columns = {axis("D_Date", 1, {QStringLiteral("00")})};
    EXPECT_EQ(answer(q), QStringLiteral("| سال 99 | فروردين 1400 | سال 00* | جمع كل\n"
                                        "  شعبه تبريز: 1 | 1 | 1 | 2\n"
                                        "شمال غرب*: 1 | 1 | 1 | 2\n"
                                        "  شعبه تهران: 2 | 1 | 1 | 2\n"
                                        "  شعبه قم: 1 | 2 | 2 | 3\n"
                                        "مركز*: 2 | 3 | 3 | 4\n"
                                        "  (نامشخص): - | 2 | 2 | 2\n"
                                        "(نامشخص)*: - | 2 | 2 | 2\n"
                                        "جمع كل: 3 | 6 | 6 | 7"));
}

TEST_P(EngineTest, OpensChosenMembersAndFiltersOnTheFilterAxis)
{
    CubeQuery q;
    // Year 99 is opened to its month while year 00 stays closed, and the grand total 27 is 9 + 18.
    q.rows = {axis("D_Date", 1, {QStringLiteral("99")})};
    q.totals = {QStringLiteral("تعداد فروش")};
    EXPECT_EQ(answer(q), QStringLiteral("| جمع كل\n"
                                        "  اسفند 1399: 9\n"
                                        "سال 99*: 9\n"
                                        "سال 00: 18\n"
                                        "جمع كل: 27"));
    // false includes only the listed members. Keeping product 1 lowers 00 from 18 to 10 while 99
    // stays at 9.
    q.filters = {{QStringLiteral("D_Product"), 1, {QStringLiteral("1")}, false}};
    EXPECT_EQ(answer(q), QStringLiteral("| جمع كل\n"
                                        "  اسفند 1399: 9\n"
                                        "سال 99*: 9\n"
                                        "سال 00: 10\n"
                                        "جمع كل: 19"));
    // Excluding no member keeps every fact; including none keeps none.
    q.filters = {{QStringLiteral("D_Product"), 1, {}, true}};
    EXPECT_EQ(answer(q), QStringLiteral("| جمع كل\n"
                                        "  اسفند 1399: 9\n"
                                        "سال 99*: 9\n"
                                        "سال 00: 18\n"
                                        "جمع كل: 27"));
    q.filters = {{QStringLiteral("D_Product"), 1, {}, false}};
    // Even with no facts at all, the answer keeps its header and a grand total row, shown as "-".
    EXPECT_EQ(answer(q), QStringLiteral("| جمع كل\nجمع كل: -"));
}

TEST_P(EngineTest, SortsSiblingsByATotal)
{
    CubeQuery q;
    q.rows = {axis("D_Shop", 2)};
    q.totals = {kSales};
    // true sorts siblings at each level by descending sales: the centre before the unknown before
    // the north-west, and Tehran before Qom inside the centre. The grand total stays last.
    q.rowSort = AxisSort{kSales, true};
    EXPECT_EQ(answer(q), QStringLiteral("| جمع كل\n"
                                        "  شعبه تهران: 9300000000001203\n"
                                        "  شعبه قم: 4000\n"
                                        "مركز*: 9300000000005203\n"
                                        "  (نامشخص): 500\n"
                                        "(نامشخص)*: 500\n"
                                        "  شعبه تبريز: 100\n"
                                        "شمال غرب*: 100\n"
                                        "جمع كل: 9300000000005803"));
}

TEST_P(EngineTest, AnswersBadQueriesAndEmptyCubesPlainly)
{
    CubeQuery q;
    q.rows = {axis("D_Shop")};
    q.totals = {QStringLiteral("تعداد")};
    // An empty cube answers with a "-" total rather than an error.
    EXPECT_EQ(answer(q, QStringLiteral("Empty")), QStringLiteral("| جمع كل\nجمع كل: -"));

    q.totals = {kSales};
    // Each bad request gives a CubeError that answer prefixes with "error: ". The unreadable fact
    // table adds the server's own message under the cube's.
    q.rows = {axis("D_Nope")};
    EXPECT_EQ(answer(q), QStringLiteral("error: مكعب Sales سرفصل D_Nope را ندارد"));
    q.rows = {axis("D_Shop"), axis("D_Shop", 2)};
    EXPECT_EQ(answer(q), QStringLiteral("error: سرفصل D_Shop دو بار در محورها آمده است"));
    q.rows = {axis("D_Shop")};
    q.totals = {QStringLiteral("مبلغ بد")};
    EXPECT_EQ(answer(q), QStringLiteral("error: مكعب Sales جمع مبلغ بد را ندارد"));
    EXPECT_EQ(answer(q, QStringLiteral("NoFacts")),
              QStringLiteral("error: مكعب NoFacts قابل استفاده نيست\nجدول حقايق Star..NoSuchTable خوانده نمي شود: "
                             "Invalid object name '[Star]..[NoSuchTable]'."));
}

// The third argument names each instance, so tests appear as
// Executors/EngineTest.<test>/InProcess, PushDown or ClickHouse.
INSTANTIATE_TEST_SUITE_P(Executors, EngineTest,
                         ::testing::Values(Backend::InProcess, Backend::PushDown, Backend::ClickHouse),
                         [](const auto& info) {
                             return info.param == Backend::InProcess  ? std::string("InProcess")
                                    : info.param == Backend::PushDown ? std::string("PushDown")
                                                                      : std::string("ClickHouse");
                         });

using InProcessTest = StarFixture;

TEST_F(InProcessTest, KeepsLoadedColumnsUntilTheDataVersionChanges)
{
    CubeServer server(64u << 20);
    CubeQuery q;
    q.totals = {QStringLiteral("تعداد فروش")};
    // The first run loads the columns into the server's cache. The second run still answers 27
    // after FactSale is dropped because it reads the cache. Raising dataVersion forces a reload,
    // which now fails with the embedded server's error.
    CubeDef cube = *server.open(connection(), QStringLiteral("Sales")).cube;
    EXPECT_EQ(table(server.run(connection(), cube, q)), QStringLiteral("| جمع كل\nجمع كل: 27"));
    session()->executeBatch(QStringLiteral("DROP TABLE FactSale"));
    EXPECT_EQ(table(server.run(connection(), cube, q)), QStringLiteral("| جمع كل\nجمع كل: 27"));
    cube.dataVersion = 2;
    try {
        server.run(connection(), cube, q);
        ADD_FAILURE() << "no error";
    } catch (const CubeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Invalid object name '[FactSale]'."));
    }
}

// A hand-made Grain with two field sets of 1500 members, one cell per member pair on the diagonal.
// A 1500 × 1500 grid alone is 2,250,000 cells, past the limit.
TEST(CellLimitTest, RefusesAnswersPastTwoMillionCells)
{
    CubeDef cube;
    cube.name = QStringLiteral("Wide");
    const auto key = *CubeExpression::parse(QStringLiteral("k"));
    cube.fieldSets = {{QStringLiteral("A"), QStringLiteral("A"), QString(), QStringLiteral("k"), QStringLiteral("k"),
                       {{QStringLiteral("A"), key, key, std::nullopt}}},
                      {QStringLiteral("B"), QStringLiteral("B"), QString(), QStringLiteral("k"), QStringLiteral("k"),
                       {{QStringLiteral("B"), key, key, std::nullopt}}}};
    cube.totals = {{QStringLiteral("t"), Aggregate::Count, std::nullopt, QString()}};
    CubeQuery q;
    q.rows = {{QStringLiteral("A"), 1, {}}};
    q.columns = {{QStringLiteral("B"), 1, {}}};
    q.totals = {QStringLiteral("t")};
    const GrainRequest plan = planQuery(cube, q);
    Grain grain;
    grain.scales = {0};
    for (int s = 0; s < 2; ++s) {
        GrainMembers m;
        for (int i = 0; i < 1500; ++i) {
            m.members.push_back({QString::number(i), QString::number(i)});
            m.orderKeys.push_back(db::Value::integer(i));
            m.unknown.push_back(false);
        }
        grain.slotList.push_back(m);
    }
    for (int i = 0; i < 1500; ++i) {
        // coords is flattened with one member index per field set for each cell, so cell i sits at
        // member i of A and member i of B.
        grain.coords.insert(grain.coords.end(), {i, i});
        grain.values.push_back({0, 0, 1, -1});
    }
    grain.cells = 1500;
    try {
        buildCellSet(cube, q, plan, grain);
        ADD_FAILURE() << "no error";
    } catch (const CubeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("نتيجه بيش از 2,000,000 خانه دارد؛ سطرها و ستونها را كمتر كنيد يا فيلتر بگذاريد"));
    }
    // Keeping the first 1000 cells (2000 coordinates, 1000 value rows) gives 1000 × 1000 cells,
    // within the limit. The result has 1000 member rows plus the grand total.
    grain.cells = 1000;
    grain.coords.resize(2000);
    grain.values.resize(1000);
    EXPECT_EQ(buildCellSet(cube, q, plan, grain).rows.size(), 1001u);
}

}  // namespace

namespace {

using PushDownSqlTest = StarFixture;

TEST_F(PushDownSqlTest, GroupsAtTheFinestGrainWithMembersBound)
{
    const CubeDef cube = *loadCube(*session(), QStringLiteral("Sales")).cube;
    CubeQuery q;
    q.rows = {{QStringLiteral("D_Shop"), 2, {}}};
    q.totals = {QStringLiteral("درصد حاشيه سود"), QStringLiteral("تعداد رديف")};
    q.filters = {{QStringLiteral("D_Product"), 1, {QStringLiteral("2"), QStringLiteral("1")}, false},
                 {QStringLiteral("D_Date"), 1, {QStringLiteral("00")}, true}};
    // The plan groups at the finest grain asked for: region, then branch key with its caption and
    // order key. Each measure behind a calculated total is fetched as SUM alongside its COUNT. A
    // short member list leaves prepare empty.
    const PushDownStatement s = pushDownStatement(planQuery(cube, q));
    EXPECT_TRUE(s.prepare.isEmpty());
    EXPECT_EQ(s.sql, QStringLiteral(
                         "SELECT d0.[Region] AS k0, d0.[Region] AS c0, d0.[BranchID] AS k1, d0.[BranchName] AS c1, "
                         "d0.[BranchID] AS o1, SUM(f.[Amount]) AS v0, COUNT(f.[Amount]) AS n0, SUM(f.[Cost]) AS v1, "
                         "COUNT(f.[Cost]) AS n1, COUNT(*) AS n2 FROM [FactSale] AS f "
                         "LEFT JOIN [DimBranch] AS d0 ON d0.[BranchID] = f.[BranchID] "
                         "LEFT JOIN [DimProduct] AS d2 ON d2.[ProductID] = f.[ProductID] "
                         "LEFT JOIN [DimDate] AS d1 ON d1.[DateKey] = f.[DateKey] "
                         "WHERE d2.[ProductID] IN (?, ?) AND (d1.[YearText] IS NULL OR d1.[YearText] NOT IN (?)) "
                         "GROUP BY d0.[Region], d0.[Region], d0.[BranchID], d0.[BranchName], d0.[BranchID]"));
    QStringList values;
    for (const db::Value& v : s.values)
        values << v.toString();
    // Members are bound as parameters, never spliced into the SQL. Product members come out as 1,2
    // although listed 2,1. The excluding date filter also keeps facts whose year is NULL.
    EXPECT_EQ(values.join(u','), QStringLiteral("1,2,00"));
}

TEST_F(PushDownSqlTest, CountsDistinctValuesPerHeaderWithGroupingSets)
{
    const CubeDef cube = *loadCube(*session(), QStringLiteral("Sales")).cube;
    CubeQuery q;
    q.rows = {{QStringLiteral("D_Shop"), 1, {}}};
    q.columns = {{QStringLiteral("D_Date"), 1, {QStringLiteral("00")}}};
    q.totals = {QStringLiteral("تعداد مشتري")};
    // Distinct counts cannot be added up from finer cells, so every header the answer shows gets
    // its own grouping set. In GROUPING_ID the first column is the highest bit: g 3 rolls up year
    // and month, g 4 region alone, g 7 everything.
    const PushDownStatement s = pushDownStatement(planQuery(cube, q));
    EXPECT_EQ(s.distinctSql,
              QStringLiteral("SELECT d0.[Region] AS k0, d1.[YearText] AS k1, d1.[MonthKey] AS k2, "
                             "COUNT(DISTINCT f.[CustomerID]) AS v0, GROUPING_ID(d0.[Region], d1.[YearText], d1.[MonthKey]) AS g "
                             "FROM [FactSale] AS f LEFT JOIN [DimBranch] AS d0 ON d0.[BranchID] = f.[BranchID] "
                             "LEFT JOIN [DimDate] AS d1 ON d1.[DateKey] = f.[DateKey] "
                             "GROUP BY GROUPING SETS ((), (d1.[YearText]), (d1.[YearText], d1.[MonthKey]), (d0.[Region]), "
                             "(d0.[Region], d1.[YearText]), (d0.[Region], d1.[YearText], d1.[MonthKey]))"));
    // The embedded server answers it; a rolled-up key is NULL, and the text key "00"
    // stays text in every part.
    const auto sets = session()->executeBatch(s.distinctSql + QStringLiteral(" ORDER BY g, k0, k1, k2"));
    QStringList lines;
    for (const db::Row& r : sets.at(0).rows()) {
        QStringList v;
        for (const db::Value& x : r)
            v << (x.isNull() ? QStringLiteral("NULL") : x.toString());
        lines << v.join(u'|');
    }
    // The rows with a NULL region and g 0 are facts without a branch. They are kept apart from the
    // all-region rows, which g 4 marks.
    EXPECT_EQ(lines.join(u'\n'), QStringLiteral("NULL|00|140001|2|0\n"
                                                "شمال غرب|00|140001|1|0\n"
                                                "شمال غرب|99|139912|1|0\n"
                                                "مركز|00|140001|3|0\n"
                                                "مركز|99|139912|2|0\n"
                                                "NULL|00|NULL|2|1\n"
                                                "شمال غرب|00|NULL|1|1\n"
                                                "شمال غرب|99|NULL|1|1\n"
                                                "مركز|00|NULL|3|1\n"
                                                "مركز|99|NULL|2|1\n"
                                                "NULL|NULL|NULL|2|3\n"
                                                "شمال غرب|NULL|NULL|2|3\n"
                                                "مركز|NULL|NULL|4|3\n"
                                                "NULL|00|140001|6|4\n"
                                                "NULL|99|139912|3|4\n"
                                                "NULL|00|NULL|6|5\n"
                                                "NULL|99|NULL|3|5\n"
                                                "NULL|NULL|NULL|7|7"));
}

TEST_F(PushDownSqlTest, LongMemberListsGoThroughATemporaryTable)
{
    const CubeDef cube = *loadCube(*session(), QStringLiteral("Sales")).cube;
    CubeQuery q;
    q.totals = {QStringLiteral("تعداد فروش")};
    MemberFilter many{QStringLiteral("D_Shop"), 2, {}, false};
    for (int i = 1; i <= 3000; ++i)
        many.members << QString::number(i);
    q.filters = {many};
    // 3000 members go into #CubeMembers0 instead of inline parameters. One statement drops and
    // creates the table, and six inserts of 500 values follow (3000 / 500 = 6), giving 7 in all.
    // The main statement then binds nothing.
    const PushDownStatement s = pushDownStatement(planQuery(cube, q));
    ASSERT_EQ(s.prepare.size(), 7);
    EXPECT_EQ(s.prepare.front(), QStringLiteral("IF OBJECT_ID('tempdb..#CubeMembers0') IS NOT NULL DROP TABLE #CubeMembers0 "
                                                "CREATE TABLE #CubeMembers0 (Member nvarchar(400))"));
    EXPECT_TRUE(s.prepare[1].startsWith(QStringLiteral("INSERT INTO #CubeMembers0 (Member) VALUES (?), (?), ")));
    EXPECT_EQ(s.prepareValues[1].size(), 500u);
    EXPECT_EQ(s.sql, QStringLiteral("SELECT SUM(f.[Qty]) AS v0, COUNT(f.[Qty]) AS n0 FROM [FactSale] AS f "
                                    "LEFT JOIN [DimBranch] AS d0 ON d0.[BranchID] = f.[BranchID] "
                                    "WHERE d0.[BranchID] IN (SELECT Member FROM #CubeMembers0)"));
    EXPECT_TRUE(s.values.empty());

    // And the server answers it: every branch is among the 3,000.
    auto facts = session();
    // The inserts and the query run through one session, since a # temporary table exists only in
    // the session that made it.
    PushDownExecutor executor(*facts);
    // The result is 23, not 27. The 4 units sold under the unknown branch fall out because a NULL
    // branch key is never IN the list.
    EXPECT_EQ(table(runQuery(cube, q, executor)), QStringLiteral("| جمع كل\nجمع كل: 23"));
}

}  // namespace

namespace {

using RunnerTest = StarFixture;

// Runs the event loop until `done` or a minute has passed.
template <typename Done>
void waitFor(Done done)
{
    // Each processEvents call runs for at most 20 ms, so queued signals from the runner reach the
    // lambdas and done is checked again soon after.
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

TEST_F(RunnerTest, AnswersOnItsThreadAndKeepsTheLastResultWhenTheServerIsGone)
{
    CubeServer server(64u << 20);
    CubeDef cube = *server.open(connection(), QStringLiteral("Sales")).cube;
    // Because PushDown reads the facts on every query, the second start meets the dropped table
    // instead of cached columns.
    cube.executor = Executor::PushDown;  // reads the facts on every query
    CubeQuery q;
    q.totals = {QStringLiteral("تعداد فروش")};

    CubeQueryRunner runner(server);
    QList<quint64> finished;
    QStringList failures;
    QObject::connect(&runner, &CubeQueryRunner::finished, [&](quint64 id) {
        // The check inside the slot shows that finished is delivered on the application's thread,
        // where the test's lists live.
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        finished << id;
    });
    QObject::connect(&runner, &CubeQueryRunner::failed, [&](quint64, const QString& m) { failures << m; });

    const quint64 first = runner.start(connection(), cube, q);
    waitFor([&] { return !finished.isEmpty(); });
    // start returns an id, and finished reports that same id back. Exactly one finish is expected.
    ASSERT_EQ(finished, QList<quint64>{first});
    EXPECT_EQ(table(*runner.lastResult()), QStringLiteral("| جمع كل\nجمع كل: 27"));

    session()->executeBatch(QStringLiteral("DROP TABLE FactSale"));
    runner.start(connection(), cube, q);
    waitFor([&] { return !failures.isEmpty(); });
    EXPECT_EQ(failures, QStringList{QStringLiteral("Invalid object name '[FactSale]'.")});
    // After the failure, lastResult still holds the first answer rather than being cleared.
    EXPECT_EQ(table(*runner.lastResult()), QStringLiteral("| جمع كل\nجمع كل: 27"));
}

}  // namespace

namespace {

TEST_F(RunnerTest, AutoPushesDownWhatWouldNotFitTheBudget)
{
    CubeQuery q;
    q.totals = {QStringLiteral("تعداد فروش")};
    // With the 64 MiB budget, Auto loads the columns and the cache holds bytes. With 100 bytes
    // they cannot fit, so the same answer comes from pushing down and nothing is cached.
    for (const auto& [budget, cached] : {std::pair<size_t, bool>{64u << 20, true}, std::pair<size_t, bool>{100, false}}) {
        CubeServer server(budget);
        CubeDef cube = *server.open(connection(), QStringLiteral("Sales")).cube;
        cube.executor = Executor::Auto;
        EXPECT_EQ(table(server.run(connection(), cube, q)), QStringLiteral("| جمع كل\nجمع كل: 27")) << budget;
        EXPECT_EQ(server.cache().bytesHeld() > 0, cached) << budget;
    }
}

}  // namespace
