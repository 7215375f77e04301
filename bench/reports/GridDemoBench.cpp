// The example report's run, query and dressing timed apart, as every report's
// benchmark does: the statement filled into a bare grid, then the dressing on it.
#include "bench/BenchServers.h"
#include "datalib/CConnection.h"
#include "grids/ReportRun.h"
#include "platform/grid/GridData.h"
#include "support/griddemo/GridDemoDress.h"
#include "support/griddemo/GridDemoQuery.h"

#include <benchmark/benchmark.h>

namespace {

using testing_support::GridDemoDress;
using testing_support::GridDemoQuery;

void BM_GridDemo_Query(benchmark::State& state)
{
    datalib::CConnection& connection = bench::ReportingConnection();
    for (auto _ : state) {
        platform::grid::GridData grid;
        grids::FillFromStatement(connection, GridDemoQuery::OrderedStatement({}), grid);
        benchmark::DoNotOptimize(grid.Rows());
    }
}
BENCHMARK(BM_GridDemo_Query)->Unit(benchmark::kMillisecond);

void BM_GridDemo_Dress(benchmark::State& state)
{
    datalib::CConnection& connection = bench::ReportingConnection();
    platform::grid::GridData filled;
    grids::FillFromStatement(connection, GridDemoQuery::OrderedStatement({}), filled);
    for (auto _ : state) {
        state.PauseTiming();
        platform::grid::GridData grid = filled;
        state.ResumeTiming();
        GridDemoDress::Dress(grid, {});
        benchmark::DoNotOptimize(grid.Rows());
    }
    state.counters["rows"] = filled.Rows();
}
BENCHMARK(BM_GridDemo_Dress)->Unit(benchmark::kMillisecond);

}  // namespace
