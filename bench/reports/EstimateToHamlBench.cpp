// Sales and shipping plans against actuals, query and dressing timed apart: the
// procedure's rows read into a recordset, then the fill of a bare grid and ShowPlanGrid
// on it. This month of this year, every brand, both companies. BENCH_SCALE=large for
// the large catalogue.
#include "bench/BenchServers.h"
#include "datalib/CConnection.h"
#include "datalib/FillGrid.h"
#include "grids/ReportRun.h"
#include "platform/grid/GridData.h"
#include "reports/estimate/EstimateToHamlDress.h"
#include "reports/estimate/EstimateToHamlRun.h"

#include <benchmark/benchmark.h>

namespace {

using reports::EstimateToHamlRun;

reports::EstimateInputs thisMonth()
{
    reports::EstimateInputs inputs;
    inputs.year = EstimateToHamlRun::CurrentJalaliYear();
    inputs.month = EstimateToHamlRun::CurrentJalaliMonth();
    inputs.toDate = EstimateToHamlRun::JalaliTodaySix();
    return inputs;
}

void BM_EstimateToHaml_Query(benchmark::State& state)
{
    datalib::CConnection& connection = bench::ReportingConnection();
    const reports::EstimateInputs inputs = thisMonth();
    for (auto _ : state) {
        db::Recordset rows = EstimateToHamlRun::Query(connection, inputs);
        benchmark::DoNotOptimize(rows.RecordCount());
    }
}
BENCHMARK(BM_EstimateToHaml_Query)->Unit(benchmark::kMillisecond);

// ShowPlanGrid on the grid filled from the rows: merges, frozen columns, formats.
void BM_EstimateToHaml_Dress(benchmark::State& state)
{
    datalib::CConnection& connection = bench::ReportingConnection();
    db::Recordset read = EstimateToHamlRun::Query(connection, thisMonth());
    platform::grid::GridData filled;
    filled.SetFont(grids::GridFont());
    datalib::FillGrid(filled, read);
    for (auto _ : state) {
        state.PauseTiming();
        platform::grid::GridData grid = filled;
        state.ResumeTiming();
        reports::EstimateToHamlDress::ShowPlanGrid(grid);
        benchmark::DoNotOptimize(grid.Rows());
    }
    state.counters["rows"] = filled.Rows() - 1;
}
BENCHMARK(BM_EstimateToHaml_Dress)->Unit(benchmark::kMillisecond);

}  // namespace
