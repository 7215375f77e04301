// Exports of a report grid of 100,000 rows × 20 columns (a header row, four text key
// columns, sixteen figures with formats, a grand total): tab text, the HTML table and
// the .xlsx spreadsheet. Goals: tab text and HTML within a second; the .xlsx within a
// quarter of what LibreOffice, started from nothing, takes to make the same workbook
// from a CSV of the grid (5.8 s on the build machine, so 1.45 s; docs/export.md).
#include "grids/GridExport.h"
#include "platform/grid/FlexGrid.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace platform::grid;

constexpr int kRows = 100000;
constexpr int kCols = 20;

FlexGrid& reportGrid()
{
    static FlexGrid* grid = [] {
        auto* g = new FlexGrid;
        g->SetCols(kCols);
        g->SetRows(kRows + 1);
        g->SetFixedCols(0);
        QStringList products;
        for (int i = 0; i < 500; ++i)
            products << QStringLiteral("كالاي شماره %1").arg(i);
        for (int c = 4; c < kCols; ++c) {
            g->SetColDataType(c, c % 2 ? kTypeDouble : kTypeLong);
            g->SetColFormat(c, c % 2 ? QStringLiteral("#,#.##") : QStringLiteral("#,#"));
        }
        g->BeginUpdate();
        for (int c = 0; c < kCols; ++c)
            g->SetTextMatrix(0, c, QStringLiteral("ستون %1").arg(c));
        for (int r = 1; r <= kRows; ++r) {
            g->SetTextMatrix(r, 0, QStringLiteral("شركت %1").arg(r / 20000));
            g->SetTextMatrix(r, 1, QStringLiteral("شعبه %1").arg(r / 2000));
            g->SetTextMatrix(r, 2, QStringLiteral("فروشنده %1").arg(r / 50));
            g->SetTextMatrix(r, 3, products[r % 500]);
            for (int c = 4; c < kCols; ++c)
                g->SetNumber(r, c, c % 2 ? ((r * 7 + c) % 100000) / 100.0 : double((r * 13 + c) % 5000));
        }
        g->EndUpdate();
        for (int c = 4; c < kCols; ++c)
            g->Subtotal(kAggSum, -1, c, g->ColFormat(c), RGB(255, 255, 192), kNoColor, true, QStringLiteral("جمع"));
        return g;
    }();
    return *grid;
}

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

void report(benchmark::State& state, const QString& path)
{
    state.counters["MB"] = double(QFileInfo(path).size()) / 1e6;
}

void BM_TabText(benchmark::State& state)
{
    const FlexGrid& grid = reportGrid();
    const QString path = folder().filePath(QStringLiteral("grid.xls"));
    for (auto _ : state)
        if (!grid.SaveGrid(path, kSaveTabText, true))
            state.SkipWithError("save failed");
    report(state, path);
}
BENCHMARK(BM_TabText)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Html(benchmark::State& state)
{
    const FlexGrid& grid = reportGrid();
    const QString path = folder().filePath(QStringLiteral("grid.html.xls"));
    for (auto _ : state)
        if (!grids::SaveGridAsHtml(grid, path))
            state.SkipWithError("save failed");
    report(state, path);
}
BENCHMARK(BM_Html)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Xlsx(benchmark::State& state)
{
    const FlexGrid& grid = reportGrid();
    const QString path = folder().filePath(QStringLiteral("grid.xlsx"));
    for (auto _ : state)
        if (!grids::SaveGridAsXlsx(grid, path, grid.Rows(), grid.Cols(), 1, QStringLiteral("فروش")))
            state.SkipWithError("save failed");
    report(state, path);
}
BENCHMARK(BM_Xlsx)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
