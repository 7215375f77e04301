// The chart: a graph window's page and the pivot's 200 categories made into a chart,
// drawn into a page-sized image, and a large pivot view turned into chart data.
#include "platform/chart/ChartControl.h"
#include "platform/chart/PivotChartData.h"

#include <QtCharts/QChart>

#include <benchmark/benchmark.h>

#include <cmath>

using namespace platform::chart;

namespace {

ChartData data(int categories, int series)
{
    std::vector<std::vector<QVariant>> fields(size_t(series) + 1);
    for (int c = 0; c < categories; ++c) {
        fields[0].push_back(QStringLiteral("كالا %1").arg(c));
        for (int s = 1; s <= series; ++s)
            fields[size_t(s)].push_back(1000.0 * std::sin(c * 0.1 + s) + 500 * s);
    }
    return ChartData::fromFields(fields);
}

// Setting the data and a type, up to the chart the screen shows.
void BM_ChartBuild(benchmark::State& state)
{
    const int type = int(state.range(0));
    const ChartData page = data(int(state.range(1)), 3);
    ChartControl control;
    control.resize(1000, 600);
    for (auto _ : state) {
        control.SetChartData(page);
        control.SetChartType(type);
        benchmark::DoNotOptimize(control.chart());
    }
}
BENCHMARK(BM_ChartBuild)
    ->Args({kChart2DBar, 10})
    ->Args({kChart2DBar, 200})
    ->Args({kChart3DLine, 200})
    ->Args({kChart2DPie, 10})
    ->Unit(benchmark::kMillisecond);

// A printout's chart: laid out and drawn into an image of an A4 width at 150 dpi.
void BM_ChartRender(benchmark::State& state)
{
    ChartControl control;
    control.SetChartData(data(int(state.range(1)), 3));
    control.SetChartType(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(control.ToImage(QSize(1240, 800)));
}
BENCHMARK(BM_ChartRender)->Args({kChart2DBar, 10})->Args({kChart3DBar, 200})->Unit(benchmark::kMillisecond);

// The pivot's view of 100,000 row members by 10 column members and 2 totals into the
// chart's 200 categories.
void BM_PivotChartData(benchmark::State& state)
{
    using namespace platform::pivot;
    CellSet set;
    const int rows = 100000, columns = 10;
    set.rowLevels = {{"D_Kala", "Kala", 1, {}}};
    for (int r = 0; r < rows; ++r)
        set.rows.push_back({{r}, 1, rows, false, QStringLiteral("كالا %1").arg(r)});
    set.rows.push_back({{-1}, 0, -1, true, grandTotalCaption()});
    set.columnLevels = {{"D_Shop", "Shop", 1, {}}};
    for (int c = 0; c < columns; ++c)
        set.columns.push_back({{c}, 1, columns, false, QStringLiteral("فروشگاه %1").arg(c)});
    set.columns.push_back({{-1}, 0, -1, true, grandTotalCaption()});
    set.totals = {"مبلغ فروش", "تعداد فروش"};
    set.numberFormats = {"#,#", "#,#"};
    set.values.assign(set.rows.size() * set.columns.size() * 2, CellValue::exact(12345, 0));
    for (auto _ : state)
        benchmark::DoNotOptimize(chartDataFromCellSet(set));
}
BENCHMARK(BM_PivotChartData)->Unit(benchmark::kMillisecond);

}  // namespace
