// The production and sales comparison tree and its yearly totals, query and dressing
// timed apart: the statement read into a recordset, then the fill of a bare grid and
// FormatTree (or FormatSumGrid) on it. BENCH_SCALE=large for the large catalogue.
#include "bench/BenchServers.h"
#include "datalib/CConnection.h"
#include "datalib/FillGrid.h"
#include "grids/ReportRun.h"
#include "platform/db/Connection.h"
#include "platform/grid/GridData.h"
#include "reports/tree/ReportTreeDress.h"
#include "reports/tree/ReportTreeQuery.h"
#include "reports/tree/ReportTreeRun.h"

#include <benchmark/benchmark.h>

namespace {

using reports::ReportTreeDress;
using reports::ReportTreeInputs;
using reports::ReportTreeQuery;

// The inputs are for the current Jalali year. Benchmark argument 0 selects Subject columns, and
// any other value Period, so Arg(1) times the period layout.
ReportTreeInputs inputsOf(const benchmark::State& state)
{
    ReportTreeInputs inputs = ReportTreeInputs::ForYear(reports::ReportTreeRun::CurrentJalaliYear());
    inputs.columns = state.range(0) == 0 ? reports::TreeColumns::Subject : reports::TreeColumns::Period;
    return inputs;
}

// Only the execution is timed: the statement is built once, before the loop, and RecordCount goes
// through DoNotOptimize so the result counts as used.
void BM_ReportTree_Query(benchmark::State& state)
{
    datalib::CConnection& connection = bench::ReportingConnection();
    const QString sql = ReportTreeQuery::Statement(inputsOf(state));
    for (auto _ : state) {
        db::Recordset rows = connection.Connection().Execute(sql);
        benchmark::DoNotOptimize(rows.RecordCount());
    }
}
BENCHMARK(BM_ReportTree_Query)->Arg(0)->Arg(1)->ArgName("period")->Unit(benchmark::kMillisecond);

// The rows read into a bare grid, as the data view fills its own.
void BM_ReportTree_Fill(benchmark::State& state)
{
    datalib::CConnection& connection = bench::ReportingConnection();
    // The statement runs once, untimed. Each iteration hands FillGrid its own copy of this
    // recordset, made while the timer is paused, so every fill starts from the recordset as first
    // read.
    db::Recordset read = connection.Connection().Execute(ReportTreeQuery::Statement(inputsOf(state)));
    for (auto _ : state) {
        state.PauseTiming();
        db::Recordset copy = read;
        platform::grid::GridData grid;
        // The font is set inside the paused section, so only FillGrid is measured.
        grid.SetFont(grids::GridFont());
        state.ResumeTiming();
        datalib::FillGrid(grid, copy);
        benchmark::DoNotOptimize(grid.Rows());
    }
}
// Only argument 0 is registered, so the period layout's fill is not timed.
BENCHMARK(BM_ReportTree_Fill)->Arg(0)->ArgName("period")->Unit(benchmark::kMillisecond);

// FormatTree on the filled grid: heights, merges, growth rows, colours and counts.
void BM_ReportTree_Dress(benchmark::State& state)
{
    datalib::CConnection& connection = bench::ReportingConnection();
    const ReportTreeInputs inputs = inputsOf(state);
    platform::grid::GridData filled;
    // Filled once, untimed. Each iteration dresses a fresh copy of this grid, so FormatTree never
    // runs on a grid it has already dressed.
    grids::FillFromStatement(connection, ReportTreeQuery::Statement(inputs), filled);
    for (auto _ : state) {
        state.PauseTiming();
        platform::grid::GridData grid = filled;
        state.ResumeTiming();
        ReportTreeDress::FormatTree(grid, inputs);
        benchmark::DoNotOptimize(grid.Rows());
    }
    // Read from the undressed grid and set to one less than its Rows(), so no row the dressing
    // adds is counted.
    state.counters["rows"] = filled.Rows() - 1;
}
BENCHMARK(BM_ReportTree_Dress)->Arg(0)->Arg(1)->ArgName("period")->Unit(benchmark::kMillisecond);

void BM_ReportTreeSum_Query(benchmark::State& state)
{
    datalib::CConnection& connection = bench::ReportingConnection();
    const ReportTreeInputs inputs = inputsOf(state);
    // The sum statement takes the chosen columns and the inputs' filter, and is built once,
    // outside the timing.
    const QString sql = ReportTreeQuery::SumStatement(inputs.columns, ReportTreeQuery::Filter(inputs));
    for (auto _ : state) {
        db::Recordset rows = connection.Connection().Execute(sql);
        benchmark::DoNotOptimize(rows.RecordCount());
    }
}
BENCHMARK(BM_ReportTreeSum_Query)->Arg(0)->ArgName("period")->Unit(benchmark::kMillisecond);

void BM_ReportTreeSum_Dress(benchmark::State& state)
{
    datalib::CConnection& connection = bench::ReportingConnection();
    const ReportTreeInputs inputs = inputsOf(state);
    // Read once, untimed. Unlike BM_ReportTree_Dress, this timing includes the fill as well as the
    // dressing.
    db::Recordset read =
        connection.Connection().Execute(ReportTreeQuery::SumStatement(inputs.columns, ReportTreeQuery::Filter(inputs)));
    for (auto _ : state) {
        state.PauseTiming();
        db::Recordset copy = read;
        platform::grid::GridData grid;
        grid.SetFont(grids::GridFont());
        state.ResumeTiming();
        datalib::FillGrid(grid, copy);
        // The header is set after the fill and before FormatSumGrid, with each '|' turned into a
        // tab: "a|b" becomes "a\tb".
        grid.SetFormatString(ReportTreeQuery::SumHeader(inputs.columns).replace(u'|', u'\t'));
        ReportTreeDress::FormatSumGrid(grid, inputs);
        benchmark::DoNotOptimize(grid.Rows());
    }
}
// Only argument 0 is registered, so the sum grid is dressed only for the subject layout.
BENCHMARK(BM_ReportTreeSum_Dress)->Arg(0)->ArgName("period")->Unit(benchmark::kMillisecond);

}  // namespace
