// bench_cube's ClickHouse column: the star of CubeBench.cpp (the same facts from the
// same generator: REPORTS_CUBE_FACTS, default 10,000,000; 30 branches in 6 regions ×
// 300 products in 20 groups, five decimal sums) loaded once into a clickhouse-server
// of the benchmark's own (MergeTree, all cores), and the same query — rows region →
// branch, columns group → product, every subtotal — answered by the ClickHouse
// executor: one GROUP BY at the grain on the server over HTTP, the roll-up here.
#include "ClickHouseTestServer.h"

#include "platform/pivot/ClickHouseExecutor.h"
#include "platform/pivot/CubeEngine.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

using namespace platform::pivot;

namespace {

// Same rule as the SQLite benchmark: REPORTS_CUBE_FACTS, or 10,000,000 when unset, so both
// benchmarks load equal fact counts from one environment.
size_t clickHouseFactCount()
{
    const char* v = std::getenv("REPORTS_CUBE_FACTS");
    return v ? std::strtoull(v, nullptr, 10) : 10'000'000;
}

// Parses an expression text and dereferences the result; the cube definition uses it for key,
// caption and order expressions.
CubeExpression expression(const char* text)
{
    return *CubeExpression::parse(QString::fromLatin1(text));
}

// Creates database bench and three MergeTree tables, sends the dimension rows and the generated
// facts as TabSeparated inserts, and times the fact load. It then builds the cube definition and
// query in code rather than from metadata tables.
struct ClickHouseStar {
    ClickHouseStar()
    {
        const ClickHouseClient setup = server.client();
        setup.execute("CREATE DATABASE bench");
        setup.execute("CREATE TABLE bench.DimBranch (BranchID Int32, BranchName String, Region String) "
                      "ENGINE = MergeTree ORDER BY BranchID");
        setup.execute("CREATE TABLE bench.DimProduct (ProductID Int32, ProductName String, GroupName String) "
                      "ENGINE = MergeTree ORDER BY ProductID");
        setup.execute("CREATE TABLE bench.Fact (BranchID Int32, ProductID Int32, A Decimal(18, 2), B Decimal(18, 2), "
                      "C Decimal(18, 2), D Decimal(18, 2), E Decimal(18, 2)) ENGINE = MergeTree ORDER BY tuple()");
        // Each insert is one request: the first line is the INSERT statement and the remaining
        // lines are tab-separated rows.
        QByteArray rows = "INSERT INTO bench.DimBranch FORMAT TabSeparated\n";
        for (int b = 1; b <= 30; ++b)
            rows += QStringLiteral("%1\tBranch %1\tRegion %2\n").arg(b).arg(b % 6).toUtf8();
        setup.execute(rows);
        rows = "INSERT INTO bench.DimProduct FORMAT TabSeparated\n";
        for (int p = 1; p <= 300; ++p)
            rows += QStringLiteral("%1\tProduct %1\tGroup %2\n").arg(p).arg(p % 20).toUtf8();
        setup.execute(rows);

        // The facts of CubeBench.cpp's generator, a million rows a request.
        QElapsedTimer clock;
        clock.start();
        std::uint64_t x = 88172645463325252ull;
        const QByteArray head = "INSERT INTO bench.Fact FORMAT TabSeparated\n";
        // Facts go in batches of 1,000,000 rows, so 10,000,000 facts take ten requests; the min
        // cuts the last batch short when the count is not a multiple.
        for (size_t from = 0; from < facts; from += 1'000'000) {
            rows = head;
            // Reserves 40 bytes per row so the buffer does not regrow while a batch is appended.
            rows.reserve(40'000'000);
            char line[128];
            for (size_t i = from; i < std::min(facts, from + 1'000'000); ++i) {
                // x lives outside the batch loop, so the sequence continues across batches and the
                // nth fact equals the nth fact in the SQLite benchmark.
                x ^= x << 13, x ^= x >> 7, x ^= x << 17;
                int n = std::snprintf(line, sizeof line, "%d\t%d", int(x % 30) + 1, int((x >> 8) % 300) + 1);
                for (int c = 0; c < 5; ++c) {
                    // Amounts are printed from integer cents, so 12345 becomes 123.45, which
                    // matches the SQLite benchmark's division by 100 without printing
                    // floating-point values.
                    const unsigned cents = unsigned((x >> (12 + 8 * c)) % 100000);
                    n += std::snprintf(line + n, sizeof line - size_t(n), "\t%u.%02u", cents / 100, cents % 100);
                }
                // The longest line has 6 characters of ids plus five amounts of 7 each, 41 bytes
                // with the newline, well under the 128-byte buffer.
                line[n++] = '\n';
                rows.append(line, n);
            }
            setup.execute(rows);
        }
        // Only the fact inserts are timed; the result is reported as load_ms.
        loadMs = double(clock.elapsed());

        client = std::make_unique<ClickHouseClient>(server.client(QStringLiteral("bench")));

        cube.name = QStringLiteral("Bench");
        cube.factTable = QStringLiteral("Fact");
        cube.factServer = server.factServer(QStringLiteral("bench"));
        // Shop's levels are Region, then Branch (keyed and ordered by BranchID, captioned by
        // BranchName). Product's are Group, then Product. Region and Group have no order
        // expression.
        cube.fieldSets = {
            {QStringLiteral("D_Shop"), QStringLiteral("Shop"), QStringLiteral("DimBranch"), QStringLiteral("BranchID"),
             QStringLiteral("BranchID"),
             {{QStringLiteral("Region"), expression("Region"), expression("Region"), std::nullopt},
              {QStringLiteral("Branch"), expression("BranchID"), expression("BranchName"), expression("BranchID")}}},
            {QStringLiteral("D_Product"), QStringLiteral("Product"), QStringLiteral("DimProduct"), QStringLiteral("ProductID"),
             QStringLiteral("ProductID"),
             {{QStringLiteral("Group"), expression("GroupName"), expression("GroupName"), std::nullopt},
              {QStringLiteral("Product"), expression("ProductID"), expression("ProductName"), expression("ProductID")}}}};
        for (const char* t : {"A", "B", "C", "D", "E"})
            cube.totals.push_back({QString::fromLatin1(t), Aggregate::Sum, expression(t), QString()});
        query.rows = {{QStringLiteral("D_Shop"), 2, {}}};
        query.columns = {{QStringLiteral("D_Product"), 2, {}}};
        query.totals = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E")};
    }

    const size_t facts = clickHouseFactCount();
    pivot_test::ClickHouseTestServer server;
    std::unique_ptr<ClickHouseClient> client;
    double loadMs = 0;
    CubeDef cube;
    CubeQuery query;
};

// Built on first use, so that a run filtered to other benchmarks starts no server.
ClickHouseStar* clickHouseStar(benchmark::State& state)
{
    // Construction is tried once; a failure's text is kept, so later calls skip with the same
    // message instead of starting the server again.
    static std::unique_ptr<ClickHouseStar> star;
    static std::string failure;
    if (!star && failure.empty()) {
        try {
            star = std::make_unique<ClickHouseStar>();
        } catch (const std::exception& e) {  // CubeError too
            failure = e.what();
        }
    }
    // Null after a failed construction, and the benchmark is marked skipped with the stored
    // message.
    if (!star)
        state.SkipWithError(failure.c_str());
    return star.get();
}

void BM_ClickHouseQuery(benchmark::State& state)
{
    ClickHouseStar* star = clickHouseStar(state);
    if (!star)
        return;
    ClickHouseExecutor executor(*star->client);
    size_t rows = 0;
    for (auto _ : state)
        rows = runQuery(star->cube, star->query, executor).rows.size();
    // The counters report the last query's row count, the one-time load time and the fact count.
    state.counters["rows"] = double(rows);
    state.counters["load_ms"] = star->loadMs;
    state.counters["facts"] = double(star->facts);
}

BENCHMARK(BM_ClickHouseQuery)->Unit(benchmark::kMillisecond)->MinTime(1);

}  // namespace
