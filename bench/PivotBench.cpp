// The pivot table widget: from a CellSet of 100,000 row members to a painted first
// screen, and a scroll to the middle; an expand-all on the sales star, its query and
// its layout (the grid, autofit and the first paint) timed apart. Layout and paint
// should cost less than the query.
#include "platform/pivot/CubeEngine.h"
#include "platform/pivot/table/PivotParts.h"
#include "platform/pivot/table/PivotTable.h"
#include "support/PivotTestWindow.h"

#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace platform::pivot;
using namespace platform::pivot::table;

namespace {

constexpr int kRows = 100'000;

std::shared_ptr<const CellSet> wideRows()
{
    auto cells = std::make_shared<CellSet>();
    AxisLevel level{QStringLiteral("D_Customer"), QStringLiteral("مشتري"), 1, {}};
    for (int i = 0; i < kRows; ++i)
        level.members.push_back({QString::number(i), QStringLiteral("مشتري شماره %1").arg(i)});
    cells->rowLevels.push_back(level);
    for (int i = 0; i < kRows; ++i)
        cells->rows.push_back({{i}, 1, kRows, false, level.members[size_t(i)].caption});
    cells->rows.push_back({{-1}, 0, -1, true, grandTotalCaption()});
    cells->columns.push_back({{}, 0, -1, true, grandTotalCaption()});
    cells->totals = QStringList{QStringLiteral("تعداد"), QStringLiteral("مبلغ"), QStringLiteral("درصد")};
    cells->numberFormats = QStringList{QStringLiteral("#,#"), QStringLiteral("#,#"), QStringLiteral("#,#.#")};
    for (int r = 0; r <= kRows; ++r) {
        cells->values.push_back(CellValue::exact(r % 97, 0));
        cells->values.push_back(CellValue::exact(__int128(r) * 1234567 - 5000000, 0));
        cells->values.push_back(CellValue::real(r % 1000 / 7.0));
    }
    return cells;
}

void paint(PivotTable& pivot)
{
    QImage image(pivot.body()->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    pivot.body()->viewport()->render(&image);
    benchmark::DoNotOptimize(image.bits());
}

void BM_PivotFirstScreen(benchmark::State& state)
{
    const auto cells = wideRows();
    CubeServer server(64u << 20);
    PivotTable pivot(server);
    pivot.resize(1280, 760);
    pivot.show();
    for (auto _ : state) {
        pivot.showCells(cells);  // the grid, autofit and the scroll range
        paint(pivot);
    }
}
BENCHMARK(BM_PivotFirstScreen)->Unit(benchmark::kMillisecond);

void BM_PivotScrollToMiddle(benchmark::State& state)
{
    CubeServer server(64u << 20);
    PivotTable pivot(server);
    pivot.resize(1280, 760);
    pivot.show();
    pivot.showCells(wideRows());
    int row = kRows / 2;
    for (auto _ : state) {
        pivot.body()->scrollToRow(row);
        paint(pivot);
        row = row == kRows / 2 ? kRows / 2 + 37 : kRows / 2;
    }
}
BENCHMARK(BM_PivotScrollToMiddle)->Unit(benchmark::kMillisecond);

// The expand-all's pivot: on the demo sales cube when REPORTS_DEMO_SERVERS names a
// directory of demo servers (demo-generate --out DIR --scale default), branches and
// customer categories on the rows and the days on the columns, every member opened
// (products under them would pass the cell limit); otherwise on the
// test window's star of a few thousand facts.
struct StarPivot {
    StarPivot()
    {
        const QString servers = qEnvironmentVariable("REPORTS_DEMO_SERVERS");
        pivot.resize(1280, 760);
        pivot.show();
        if (!servers.isEmpty()) {
            demo = std::make_shared<db::embedded::EmbeddedServer>(servers);
            db::embedded::EmbeddedServer::install(demo);
            connectionText = QStringLiteral("Provider=MSOLAP.2;Data Source=embedded;Initial Catalog=Sale");
            pivot.open(connectionText, QStringLiteral("Sale"));
            pivot.addFieldSet(Axis::Rows, QStringLiteral("D_Shop"));
            pivot.addFieldSet(Axis::Rows, QStringLiteral("D_CustCategories"));
            pivot.addFieldSet(Axis::Columns, QStringLiteral("Sal"));
            pivot.addTotal(QStringLiteral("ريال قطعي"));
            pivot.addTotal(QStringLiteral("كارتن قطعي"));
        } else {
            star = testing_support::makePivotStar(dir.path(), testing_support::PivotStarSize::Large);
            connectionText = testing_support::pivotStarConnectionText();
            pivot.open(connectionText, QStringLiteral("Sales"));
            testing_support::placeDefaultPivotLayout(pivot);
            pivot.addFieldSet(Axis::Rows, QStringLiteral("D_Product"));
        }
        pivot.expandAll();
        pivot.waitForIdle(600000);
    }
    QTemporaryDir dir;
    std::shared_ptr<db::embedded::EmbeddedServer> star;
    std::shared_ptr<db::embedded::EmbeddedServer> demo;
    QString connectionText;
    CubeServer server{1024u << 20};
    PivotTable pivot{server};
};

void BM_PivotExpandAllQuery(benchmark::State& state)
{
    StarPivot s;
    const CubeQuery query = s.pivot.layout().query();
    const auto connection = CubeConnection::parse(s.connectionText, {});
    for (auto _ : state) {
        CellSet cells = s.server.run(*connection, *s.pivot.cube(), query);
        benchmark::DoNotOptimize(cells.values.data());
    }
    state.counters["rows"] = double(s.pivot.grid().rows());
    state.counters["columns"] = double(s.pivot.grid().dataColumns());
}
BENCHMARK(BM_PivotExpandAllQuery)->Unit(benchmark::kMillisecond);

void BM_PivotExpandAllLayout(benchmark::State& state)
{
    StarPivot s;
    const auto cells = s.pivot.cells();
    for (auto _ : state) {
        s.pivot.showCells(cells);
        paint(s.pivot);
    }
}
BENCHMARK(BM_PivotExpandAllLayout)->Unit(benchmark::kMillisecond);

}  // namespace
