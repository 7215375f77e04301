// The demo sales cube on the demo servers of BENCH_SCALE (so its catalogs are made at
// every scale): the first load of its columns, and a query of branches by months with
// every subtotal, in process and pushed down to the embedded server.
#include "bench/BenchServers.h"
#include "platform/pivot/CubeServer.h"

#include <benchmark/benchmark.h>

namespace {

using namespace platform::pivot;

CubeConnection sale()
{
    bench::ReportingConnection();  // the servers, generated and installed once
    return *CubeConnection::parse(QStringLiteral("Provider=MSOLAP.2;Data Source=embedded;Initial Catalog=Sale"), {});
}

CubeQuery branchesByMonth()
{
    CubeQuery q;
    q.rows = {{QStringLiteral("D_Shop"), 2, {}}};
    q.columns = {{QStringLiteral("Sal"), 2, {}}};
    q.totals = {QStringLiteral("ريال قطعي"), QStringLiteral("كارتن قطعي"), QStringLiteral("ريال مرجوعي")};
    return q;
}

void BM_SalesCube_FirstLoad(benchmark::State& state)
{
    const CubeConnection connection = sale();
    for (auto _ : state) {
        CubeServer server(size_t(4) << 30);  // an empty cache: the columns are read again
        CubeLoad load = server.open(connection, QStringLiteral("Sale"));
        if (!load.cube) {
            state.SkipWithError(load.error.toStdString().c_str());
            return;
        }
        load.cube->executor = Executor::InProcess;
        const CellSet cells = server.run(connection, *load.cube, branchesByMonth());
        benchmark::DoNotOptimize(cells.values.data());
    }
}
BENCHMARK(BM_SalesCube_FirstLoad)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SalesCube_Query(benchmark::State& state)
{
    const CubeConnection connection = sale();
    CubeServer server(size_t(4) << 30);
    CubeLoad load = server.open(connection, QStringLiteral("Sale"));
    if (!load.cube) {
        state.SkipWithError(load.error.toStdString().c_str());
        return;
    }
    load.cube->executor = state.range(0) == 0 ? Executor::InProcess : Executor::PushDown;
    const CubeQuery query = branchesByMonth();
    server.run(connection, *load.cube, query);  // the columns loaded before timing
    size_t rows = 0, columns = 0;
    for (auto _ : state) {
        const CellSet cells = server.run(connection, *load.cube, query);
        rows = cells.rows.size();
        columns = cells.columns.size();
        benchmark::DoNotOptimize(cells.values.data());
    }
    state.counters["rows"] = double(rows);
    state.counters["columns"] = double(columns);
}
BENCHMARK(BM_SalesCube_Query)->Arg(0)->Arg(1)->ArgName("pushdown")->Unit(benchmark::kMillisecond);

}  // namespace
