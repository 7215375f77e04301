// The report engine on a grid of 10,000 rows × 12 columns printed as rptPublic prints
// it, one run each. Goals: the layout within 3× the grid's own tab-text save; the
// first page within 5 % of the layout; the PDF within 1.5× painting the same pages
// to images (150 dpi); the report's workbook within 1.5× the export window's workbook
// of the grid; saving and loading the ".rdf" each within the layout.
#include "grids/GridExport.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/GridPrintout.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportFile.h"
#include "printing/rptPublic/rptPublic.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace platform::grid;
using namespace platform::report;

// Ten thousand data rows below header row 0, which holds the column captions.
constexpr int kRows = 10000;
constexpr int kCols = 12;

FlexGrid& grid()
{
    // Built once on first call. Columns 0 to 2 hold texts, and 3 to 11 hold doubles with format
    // "#,#".
    static FlexGrid* g = [] {
        auto* g = new FlexGrid;
        g->SetCols(kCols);
        g->SetRows(kRows + 1);
        g->SetFixedCols(0);
        for (int c = 3; c < kCols; ++c) {
            g->SetColDataType(c, kTypeDouble);
            g->SetColFormat(c, QStringLiteral("#,#"));
        }
        g->BeginUpdate();
        for (int c = 0; c < kCols; ++c)
            g->SetTextMatrix(0, c, QStringLiteral("ستون %1").arg(c));
        for (int r = 1; r <= kRows; ++r) {
            g->SetTextMatrix(r, 0, QStringLiteral("شعبه %1").arg(r / 500));
            g->SetTextMatrix(r, 1, QStringLiteral("فروشنده %1").arg(r / 50));
            g->SetTextMatrix(r, 2, QStringLiteral("كالاي شماره %1").arg(r % 700));
            for (int c = 3; c < kCols; ++c)
                g->SetNumber(r, c, double((r * 13 + c * 7) % 900000));
        }
        g->EndUpdate();
        // Sizes columns 0 to kCols-1 before any printout reads their widths.
        g->AutoSize(0, kCols - 1);
        return g;
    }();
    return *g;
}

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// rptPublic over the grid, as its controller feeds it.
struct Printout {
    GridPrintout rows{&grid()};
    printing::rptPublic report;
    Printout()
    {
        report.DataInitialize = [this] {
            rows.SetColumns({});
            // Called by the report when its data starts. The column list is reset to empty, then
            // the rows are prepared for group header 0, the detail section and the print width.
            rows.Prepare(report.GroupHeader(0), report.Detail(), report.PrintWidth);
        };
        // Each fetch fills the detail section from the grid and sets eof through the reference
        // when the rows run out.
        report.FetchData = [this](bool& eof) { rows.FetchData(report.Detail(), eof); };
    }
};

const Document& laidOut()
{
    // One full run, laid out once. Its pages are kept in this static Document after the Printout
    // is gone, and the PDF, image, workbook and .rdf benchmarks all reuse it.
    static Document document = [] {
        Printout printout;
        printout.report.Run(false);
        return printout.report.Pages();
    }();
    return document;
}

void BM_GridTabText(benchmark::State& state)
{
    const QString path = folder().filePath(QStringLiteral("grid.txt"));
    // The save result is not checked here, unlike in the export benchmarks.
    for (auto _ : state)
        grid().SaveGrid(path, kSaveTabText, true);
}
BENCHMARK(BM_GridTabText)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Layout(benchmark::State& state)
{
    for (auto _ : state) {
        Printout printout;
        printout.report.Run(false);
        state.counters["pages"] = double(printout.report.Pages().pages.size());
    }
}
BENCHMARK(BM_Layout)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FirstPage(benchmark::State& state)
{
    for (auto _ : state) {
        Printout printout;
        printout.report.Run(true);  // returns once page 1 is complete
        // Stopping the unfinished run is excluded from the timing, so only the time to page 1 is
        // measured.
        state.PauseTiming();
        printout.report.Stop();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstPage)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Pdf(benchmark::State& state)
{
    const Document& document = laidOut();
    const QString path = folder().filePath(QStringLiteral("report.pdf"));
    for (auto _ : state)
        ExportPdf(document, path, QStringLiteral("bench"));
}
BENCHMARK(BM_Pdf)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PagesToImages(benchmark::State& state)
{
    const Document& document = laidOut();
    for (auto _ : state)
        for (const Page& page : document.pages)
            benchmark::DoNotOptimize(RenderPage(page, 150));
}
BENCHMARK(BM_PagesToImages)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ReportXlsx(benchmark::State& state)
{
    const Document& document = laidOut();
    const QString path = folder().filePath(QStringLiteral("report.xlsx"));
    for (auto _ : state)
        ExportXlsx(document, path);
}
BENCHMARK(BM_ReportXlsx)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ExportWindowXlsx(benchmark::State& state)
{
    const QString path = folder().filePath(QStringLiteral("grid.xlsx"));
    for (auto _ : state)
        grids::SaveGridAsXlsx(grid(), path, grid().Rows(), grid().Cols(), 1, QString());
}
BENCHMARK(BM_ExportWindowXlsx)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RdfSave(benchmark::State& state)
{
    const Document& document = laidOut();
    const QString path = folder().filePath(QStringLiteral("report.rdf"));
    for (auto _ : state)
        SaveDocument(document, path);
}
BENCHMARK(BM_RdfSave)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RdfLoad(benchmark::State& state)
{
    const QString path = folder().filePath(QStringLiteral("report.rdf"));
    // Writes the file here, so this benchmark does not depend on BM_RdfSave having run.
    SaveDocument(laidOut(), path);
    for (auto _ : state) {
        // Each load goes into a new Document, so one load's pages are never added to another's.
        Document document;
        LoadDocument(document, path);
        benchmark::DoNotOptimize(document);
    }
}
BENCHMARK(BM_RdfLoad)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
