// The cube engine against SQLite's own GROUP BY over the same facts, side by side in
// one run: 30 branches in 6 regions × 300 products in 20 groups, five decimal sums,
// rows region → branch, columns product (every subtotal level). Also the first load of
// the columns and a plain one-thread sum over the same arrays (the memory-bandwidth
// limit). REPORTS_CUBE_FACTS sets the number of facts (default 10,000,000).
#include "platform/db/embedded/EmbeddedServer.h"
#include "platform/db/embedded/SqliteExtensions.h"
#include "platform/pivot/ColumnStore.h"
#include "platform/pivot/CubeCatalog.h"
#include "platform/pivot/CubeConnection.h"
#include "platform/pivot/CubeEngine.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

using namespace platform::pivot;

namespace {

// Unset gives 10,000,000; a value strtoull cannot read gives 0, which builds an empty Fact table.
size_t factCount()
{
    const char* v = std::getenv("REPORTS_CUBE_FACTS");
    return v ? std::strtoull(v, nullptr, 10) : 10'000'000;
}

// On failure the message SQLite allocated is copied, freed and thrown as runtime_error, or '?' is
// thrown when there is none.
void exec(sqlite3* db, const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : "?";
        sqlite3_free(message);
        throw std::runtime_error(text);
    }
}

// Builds the star on construction: a SQLite file with branch and product dimensions, facts and
// cube metadata for cube Bench. Over its directory it then makes an embedded server, a connection,
// the loaded cube definition and the query every benchmark runs.
struct Star {
    Star()
    {
        path = dir.filePath(QStringLiteral("Bench.sqlite")).toUtf8();
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        db::embedded::registerSqliteExtensions(db);
        // Journaling and syncing are off for this scratch file. The metadata give Shop the levels
        // Region then Branch, give Product the levels Group then Product, and define five Sum
        // totals A to E.
        exec(db, R"(
            PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;
            CREATE TABLE DimBranch (BranchID int, BranchName nvarchar(50), Region nvarchar(50));
            CREATE TABLE DimProduct (ProductID int, ProductName nvarchar(50), GroupName nvarchar(50));
            CREATE TABLE Fact (BranchID int, ProductID int, A decimal(18,2), B decimal(18,2), C decimal(18,2),
                               D decimal(18,2), E decimal(18,2));
            CREATE TABLE CubeDef (CubeName nvarchar(100), FactTable nvarchar(200), Executor nvarchar(20),
                                  FactServer nvarchar(200), DataVersion int, TimeFieldSet nvarchar(100));
            INSERT INTO CubeDef VALUES ('Bench', 'Fact', 'InProcess', '', 1, '');
            CREATE TABLE CubeFieldSet (CubeName nvarchar(100), FieldSetName nvarchar(100), Caption nvarchar(100),
                                       DimTable nvarchar(200), FactKey nvarchar(100), DimKey nvarchar(100), Ordinal int);
            INSERT INTO CubeFieldSet VALUES ('Bench', 'D_Shop', 'Shop', 'DimBranch', 'BranchID', 'BranchID', 1),
                                            ('Bench', 'D_Product', 'Product', 'DimProduct', 'ProductID', 'ProductID', 2);
            CREATE TABLE CubeField (CubeName nvarchar(100), FieldSetName nvarchar(100), FieldName nvarchar(100),
                                    LevelNo int, KeyExpr nvarchar(400), CaptionExpr nvarchar(400), OrderExpr nvarchar(400));
            INSERT INTO CubeField VALUES ('Bench', 'D_Shop', 'Region', 1, 'Region', NULL, NULL),
                                         ('Bench', 'D_Shop', 'Branch', 2, 'BranchID', 'BranchName', 'BranchID'),
                                         ('Bench', 'D_Product', 'Group', 1, 'GroupName', NULL, NULL),
                                         ('Bench', 'D_Product', 'Product', 2, 'ProductID', 'ProductName', 'ProductID');
            CREATE TABLE CubeTotal (CubeName nvarchar(100), TotalName nvarchar(100), Aggregate nvarchar(20),
                                    Expression nvarchar(400), NumberFormat nvarchar(50), Ordinal int);
            INSERT INTO CubeTotal VALUES ('Bench', 'A', 'Sum', 'A', '', 1), ('Bench', 'B', 'Sum', 'B', '', 2),
                                         ('Bench', 'C', 'Sum', 'C', '', 3), ('Bench', 'D', 'Sum', 'D', '', 4),
                                         ('Bench', 'E', 'Sum', 'E', '', 5);
        )");
        // One transaction wraps every insert, so SQLite commits once rather than once per row.
        exec(db, "BEGIN");
        // Branch b falls in region b % 6, so 30 branches make 6 regions of 5; products likewise
        // make 20 groups of 15.
        for (int b = 1; b <= 30; ++b)
            exec(db, QStringLiteral("INSERT INTO DimBranch VALUES (%1, 'Branch %1', 'Region %2')").arg(b).arg(b % 6).toUtf8());
        for (int p = 1; p <= 300; ++p)
            exec(db, QStringLiteral("INSERT INTO DimProduct VALUES (%1, 'Product %1', 'Group %2')").arg(p).arg(p % 20).toUtf8());
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO Fact VALUES (?, ?, ?, ?, ?, ?, ?)", -1, &insert, nullptr);
        // Fixed start state of a shift-xor generator, so each run gets identical facts, and so
        // does the ClickHouse benchmark, which uses the same steps.
        std::uint64_t x = 88172645463325252ull;
        for (size_t i = 0; i < facts; ++i) {
            x ^= x << 13, x ^= x >> 7, x ^= x << 17;
            // Low bits pick branch 1 to 30 and bits from 8 up pick product 1 to 300. Amount c
            // takes bits from 12 + 8c up, modulo 100000, divided by 100, which gives 0.00 to
            // 999.99.
            sqlite3_bind_int(insert, 1, int(x % 30) + 1);
            sqlite3_bind_int(insert, 2, int((x >> 8) % 300) + 1);
            for (int c = 0; c < 5; ++c)
                sqlite3_bind_double(insert, 3 + c, double((x >> (12 + 8 * c)) % 100000) / 100.0);
            sqlite3_step(insert);
            // Reset returns the single prepared statement to its start, so it can be rebound for
            // the next row without preparing it again.
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        exec(db, "COMMIT");
        // Closed before the embedded server is made over the directory, so the server opens a
        // committed, finished file.
        sqlite3_close(db);
        server = std::make_shared<db::embedded::EmbeddedServer>(dir.path());
        db::embedded::EmbeddedServer::install(server);
        // Initial Catalog names cube Bench, the CubeDef row inserted above.
        connection = *CubeConnection::parse(QStringLiteral("Provider=MSOLAP.2;Data Source=embedded;Initial Catalog=Bench"), {});
        cube = *loadCube(*connection->openSession(), QStringLiteral("Bench")).cube;
        query.rows = {{QStringLiteral("D_Shop"), 2, {}}};
        query.columns = {{QStringLiteral("D_Product"), 2, {}}};
        query.totals = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E")};
    }

    // Initialised before the constructor body runs, where it bounds the fact loop.
    const size_t facts = factCount();
    QTemporaryDir dir;
    QByteArray path;
    std::shared_ptr<db::embedded::EmbeddedServer> server;
    std::optional<CubeConnection> connection;
    CubeDef cube;
    CubeQuery query;
    // Filled by BM_CubeFirstLoad, or by the query or sum benchmark when it is still empty, and
    // shared by all of them.
    std::shared_ptr<const ColumnStore> store;
};

Star& star()
{
    // Built once, by the first of the four benchmarks that asks, then reused.
    static Star s;
    return s;
}

// Times preparing, stepping and finalising the grain-level GROUP BY on a separate read-only
// handle. At most 30 × 300 = 9,000 rows come back, and only their count is kept.
void BM_SqliteGroupBy(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(star().path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT BranchID, ProductID, SUM(A), SUM(B), SUM(C), SUM(D), SUM(E) FROM Fact "
                           "GROUP BY BranchID, ProductID",
                           -1, &s, nullptr);
        int rows = 0;
        while (sqlite3_step(s) == SQLITE_ROW)
            ++rows;
        sqlite3_finalize(s);
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_close(db);
    state.counters["facts"] = double(star().facts);
}

void BM_CubeFirstLoad(benchmark::State& state)
{
    for (auto _ : state) {
        // Each iteration opens a new session and replaces the shared store, which the later
        // benchmarks then reuse.
        auto session = star().connection->openSession();
        star().store = loadColumns(*session, star().cube);
    }
}

void BM_CubeQuery(benchmark::State& state)
{
    // Loads here only when BM_CubeFirstLoad was filtered out, so the timed loop never includes a
    // load.
    if (!star().store)
        star().store = loadColumns(*star().connection->openSession(), star().cube);
    // The benchmark's Arg goes to the executor as its second argument; the benchmark is registered
    // with 1 and with 0.
    InProcessExecutor executor(star().store, int(state.range(0)));
    size_t rows = 0;
    for (auto _ : state)
        rows = runQuery(star().cube, star().query, executor).rows.size();
    state.counters["rows"] = double(rows);
}

void BM_StreamingSum(benchmark::State& state)
{
    if (!star().store)
        star().store = loadColumns(*star().connection->openSession(), star().cube);
    const ColumnStore& s = *star().store;
    for (auto _ : state) {
        // A 128-bit accumulator sums the 64-bit unit values of every total without wrapping.
        __int128 total = 0;
        for (const LoadedTotal& t : s.totals)
            for (std::int64_t v : t.units)
                total += v;
        benchmark::DoNotOptimize(total);
    }
}

// Fixed iteration counts limit the slow SQLite query to two runs and the load to one; the query
// and sum benchmarks run for at least one second each.
BENCHMARK(BM_SqliteGroupBy)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CubeFirstLoad)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CubeQuery)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_StreamingSum)->Unit(benchmark::kMillisecond)->MinTime(1);

}  // namespace

BENCHMARK_MAIN();
