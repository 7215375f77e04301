// Real-time sales monitoring on ميرتاش پخش's summaries, every option, query and
// dressing timed apart: the layout's statement read on the company connection, then the
// fill of a bare grid, then the layout's dressing (with the forecast and the percentage
// display for layout 1). BENCH_SCALE=large for the large business.
#include "analytics/monitoring/SalesMonitoringDress.h"
#include "analytics/monitoring/SalesMonitoringQuery.h"
#include "analytics/monitoring/SalesMonitoringRun.h"
#include "bench/BenchServers.h"
#include "datalib/FillGrid.h"
#include "grids/ReportRun.h"
#include "platform/db/Connection.h"
#include "platform/grid/GridData.h"

#include <benchmark/benchmark.h>

namespace {

using analytics::MonitoringInputs;
using analytics::MonitoringOption;
using analytics::SalesMonitoringDress;
using analytics::SalesMonitoringQuery;
using analytics::SalesMonitoringRun;

db::Connection& company()
{
    bench::ReportingConnection();  // the servers
    static db::Connection connection;
    if (connection.State() != db::Connection::adStateOpen)
        connection.Open(QStringLiteral("embedded"), QStringLiteral("MirtashPakhsh"), QString(), QString());
    return connection;
}

// Arg 0: the option's index; arg 1: 0 plain, 1 with the forecast, 2 percentage display.
MonitoringInputs inputsOf(const benchmark::State& state)
{
    return MonitoringInputs{SalesMonitoringQuery::Options()[static_cast<std::size_t>(state.range(0))], state.range(1) == 1};
}

void everyOption(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"option", "variant"});
    for (int option = 0; option < static_cast<int>(SalesMonitoringQuery::Options().size()); ++option) {
        b->Args({option, 0});
        if (option < 5) {
            b->Args({option, 1});
            if (SalesMonitoringQuery::PercentEnabled(SalesMonitoringQuery::Options()[static_cast<std::size_t>(option)]))
                b->Args({option, 2});
        }
    }
}

void BM_SalesMonitoring_Query(benchmark::State& state)
{
    company();  // the servers made before the timing
    const MonitoringInputs inputs = inputsOf(state);
    for (auto _ : state) {
        db::Recordset rows = SalesMonitoringRun::Query(company(), inputs);
        benchmark::DoNotOptimize(rows.RecordCount());
    }
}
BENCHMARK(BM_SalesMonitoring_Query)->Apply(everyOption)->Unit(benchmark::kMillisecond);

void BM_SalesMonitoring_Fill(benchmark::State& state)
{
    const db::Recordset read = company().Execute(SalesMonitoringQuery::Statement(inputsOf(state)));
    for (auto _ : state) {
        state.PauseTiming();
        db::Recordset copy = read;
        platform::grid::GridData grid;
        grid.SetFont(grids::GridFont());
        state.ResumeTiming();
        datalib::FillGrid(grid, copy);
        benchmark::DoNotOptimize(grid.Rows());
    }
}
BENCHMARK(BM_SalesMonitoring_Fill)->Apply(everyOption)->Unit(benchmark::kMillisecond);

void BM_SalesMonitoring_Dress(benchmark::State& state)
{
    const MonitoringInputs inputs = inputsOf(state);
    db::Recordset read = company().Execute(SalesMonitoringQuery::Statement(inputs));
    platform::grid::GridData filled;
    filled.SetFont(grids::GridFont());
    datalib::FillGrid(filled, read);
    const QPixmap percent = SalesMonitoringDress::PercentPicture();
    for (auto _ : state) {
        state.PauseTiming();
        platform::grid::GridData grid = filled;
        state.ResumeTiming();
        SalesMonitoringDress::Dress(grid, inputs, percent);
        if (state.range(1) == 2)
            SalesMonitoringDress::PercentDisplay(grid, percent);
        benchmark::DoNotOptimize(grid.Rows());
    }
    state.counters["rows"] = filled.Rows() - 1;
}
BENCHMARK(BM_SalesMonitoring_Dress)->Apply(everyOption)->Unit(benchmark::kMillisecond);

}  // namespace
