// The flex grid at the size the report windows may reach: 1,000,000 rows × 20 columns.
// Fill from a recordset through the data view, three levels of totals, a merge pass,
// saving as tab text, and painting one screen after a jump into the middle.
#include "datalib/CDataView.h"
#include "datalib/FillGrid.h"
#include "platform/db/Recordset.h"
#include "platform/grid/FlexGrid.h"

#include <QDir>
#include <QFileInfo>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

using namespace platform::grid;

// One million data rows: bigRow, BigCursor and bigRecordset all make rows 0 to kRows-1, and every
// one of them is made on demand from r alone.
constexpr int kRows = 1000000;

// The fields and the r-th row of the big result: company, branch, seller and product
// (texts) and sixteen figures, sorted by the keys.
QList<db::Field> bigFields()
{
    // Four text key fields come first, then sixteen figures M0 to M15. Even i gives Integer and
    // odd i gives Decimal, so the types alternate Integer, Decimal, and so on.
    QList<db::Field> fields;
    for (const char* name : {"Company", "Branch", "Seller", "Product"})
        fields.append({QString::fromLatin1(name), db::Type::Text});
    for (int i = 0; i < 16; ++i)
        fields.append({QStringLiteral("M%1").arg(i), i % 2 ? db::Type::Decimal : db::Type::Integer});
    return fields;
}

// Each key is derived from r, so consecutive rows stay sorted by company, branch and seller. The
// company changes every 200,000 rows, the branch every 20,000, the seller every 500, and the
// product cycles through 500 names. For example, r = 450,123 gives company 2, branch 22, seller
// 900 and product 123.
db::Row bigRow(int r)
{
    db::Row row;
    row.reserve(20);
    row.push_back(db::Value::text(QStringLiteral("شركت %1").arg(r / 200000)));
    row.push_back(db::Value::text(QStringLiteral("شعبه %1").arg(r / 20000)));
    row.push_back(db::Value::text(QStringLiteral("فروشنده %1").arg(r / 500)));
    row.push_back(db::Value::text(QStringLiteral("كالاي شماره %1").arg(r % 500)));
    for (int i = 0; i < 16; ++i)
        row.push_back(i % 2 ? db::Value::decimal(db::Decimal((r * 7 + i) % 100000, 2)) : db::Value::integer((r * 13 + i) % 5000));
    return row;
}

// The same rows made as a server's cursor hands them out, batch by batch: nothing of
// the result is held but the batch.
class BigCursor : public db::RowCursor {
public:
    const QList<db::Field>& fields() const override { return fields_; }
    // Each call clears the caller's batch and appends up to maxRows rows, starting at next_. Once
    // next_ reaches kRows, every later call leaves the batch empty. With maxRows = 1000, the first
    // 1000 calls fill whole batches.
    void fetch(std::vector<db::Row>& rows, int maxRows) override
    {
        rows.clear();
        for (; next_ < kRows && int(rows.size()) < maxRows; ++next_)
            rows.push_back(bigRow(next_));
    }

private:
    // next_ is the only state between fetches. A cursor can be read through once, so
    // BM_FillFromCursor makes a new one for each iteration.
    QList<db::Field> fields_ = bigFields();
    int next_ = 0;
};

long peakResidentMegabytes()
{
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives megabytes. It is the peak so
    // far and never falls.
    return usage.ru_maxrss / 1024;
}

// First of all, while nothing else is held: the process's peak is the fill's own.
void BM_FillFromCursor(benchmark::State& state)
{
    // Read before the grid exists. This benchmark is registered first, so the later peak minus
    // this value bounds what the fill itself added.
    const long before = peakResidentMegabytes();
    // The grid lives outside the loop so the counters can read it afterwards. Iterations(1) means
    // it is filled only once.
    GridData grid;
    for (auto _ : state) {
        BigCursor cursor;
        datalib::FillGrid(grid, cursor);
    }
    state.counters["rows"] = grid.Rows() - 1;
    state.counters["peak_MB"] = double(peakResidentMegabytes());
    state.counters["peak_before_MB"] = double(before);
}
BENCHMARK(BM_FillFromCursor)->Unit(benchmark::kMillisecond)->Iterations(1);

// Company, branch, seller and product (texts) and sixteen figures, sorted by the keys.
db::Recordset& bigRecordset()
{
    // Built once on first call and kept for the process. Unlike BigCursor, it holds all million
    // rows in memory at once, and every benchmark using the shared view reads it.
    static db::Recordset rs = [] {
        QList<db::Field> fields;
        for (const char* name : {"Company", "Branch", "Seller", "Product"})
            fields.append({QString::fromLatin1(name), db::Type::Text});
        for (int i = 0; i < 16; ++i)
            fields.append({QStringLiteral("M%1").arg(i), i % 2 ? db::Type::Decimal : db::Type::Integer});
        QStringList products;
        for (int i = 0; i < 500; ++i)
            products << QStringLiteral("كالاي شماره %1").arg(i);
        std::vector<db::Row> rows;
        rows.reserve(kRows);
        for (int r = 0; r < kRows; ++r) {
            db::Row row;
            row.reserve(20);
            row.push_back(db::Value::text(QStringLiteral("شركت %1").arg(r / 200000)));
            row.push_back(db::Value::text(QStringLiteral("شعبه %1").arg(r / 20000)));
            row.push_back(db::Value::text(QStringLiteral("فروشنده %1").arg(r / 500)));
            // The 500 product names are formatted once above and reused here, rather than
            // formatted again for each row.
            row.push_back(db::Value::text(products[r % 500]));
            for (int i = 0; i < 16; ++i)
                row.push_back(i % 2 ? db::Value::decimal(db::Decimal((r * 7 + i) % 100000, 2))
                                    : db::Value::integer((r * 13 + i) % 5000));
            rows.push_back(std::move(row));
        }
        return db::Recordset(fields, std::move(rows));
    }();
    return rs;
}

// A 1000×700 box hosting a data view filled from bigRecordset. It is shared by the subtotal,
// merge, paint and save benchmarks.
struct FilledView {
    QWidget box;
    datalib::CDataView view;
    FilledView()
    {
        box.resize(1000, 700);
        view.Init(&box, nullptr, nullptr, nullptr, 127);
        // Rewinds the shared recordset, which BM_FillFromRecordset also moves through, before the
        // view reads it.
        bigRecordset().MoveFirst();
        view.SetDataSource(bigRecordset());
    }
    FlexGrid& grid() { return *view.Grid(); }
};

FilledView& filled()
{
    // Made on first use and kept for the rest of the run. Settings one benchmark leaves on the
    // grid are still there for the next: subtotal position, merge columns, frozen columns and
    // outline bar.
    static FilledView* view = new FilledView;
    return *view;
}

void BM_FillFromRecordset(benchmark::State& state)
{
    QWidget box;
    box.resize(1000, 700);
    datalib::CDataView view;
    view.Init(&box, nullptr, nullptr, nullptr, 127);
    db::Recordset& rs = bigRecordset();
    for (auto _ : state) {
        // Each iteration rewinds and refills the same view, so every fill reads the full million
        // rows.
        rs.MoveFirst();
        view.SetDataSource(rs);
    }
    state.counters["rows"] = view.DataRows();
}
BENCHMARK(BM_FillFromRecordset)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SubtotalThreeLevels(benchmark::State& state)
{
    FlexGrid& g = filled().grid();
    g.SetSubtotalPosition(kSubtotalAbove);
    for (auto _ : state) {
        // Clears the previous iteration's totals first, so every pass starts from the same rows
        // and the totals do not pile up.
        g.Subtotal(kAggClear);
        // Figure columns 5 to Cols-1 each get a grand total (level -1, with caption) and totals at
        // levels 1, 2 and 3.
        for (int c = 5; c < g.Cols(); ++c) {
            g.Subtotal(kAggSum, -1, c, QStringLiteral("#,#"), RGB(254, 253, 224), RGB(255, 0, 0), true,
                       QStringLiteral("سرجمع"));
            g.Subtotal(kAggSum, 1, c, QStringLiteral("#,#"), RGB(254, 253, 224), RGB(0, 0, 255));
            g.Subtotal(kAggSum, 2, c, QStringLiteral("#,#"), RGB(254, 253, 224), RGB(0, 0, 255));
            g.Subtotal(kAggSum, 3, c, QStringLiteral("#,#"), RGB(254, 253, 224), RGB(0, 0, 255));
        }
        g.Refresh();
    }
    // Counts the grid's rows after the pass, so the added total rows are included.
    state.counters["rows"] = g.Rows();
}
BENCHMARK(BM_SubtotalThreeLevels)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MergePass(benchmark::State& state)
{
    FlexGrid& g = filled().grid();
    g.SetMergeCells(kMergeRestrictAll);
    g.SetMergeCompare(kCompareTrimNoCase);
    for (int c = 1; c <= 4; ++c)
        g.SetMergeCol(c, true);
    for (auto _ : state) {
        const std::vector<int>& rows = g.VisibleRows();
        int runs = 0;
        for (int c = 1; c <= 4; ++c)
            for (size_t i = 1; i < rows.size(); ++i)
                runs += !g.MergesWithRow(rows[i], rows[i - 1], c);
        benchmark::DoNotOptimize(runs);
    }
}
BENCHMARK(BM_MergePass)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PaintAfterJump(benchmark::State& state)
{
    FlexGrid& g = filled().grid();
    g.SetFrozenCols(2);
    g.SetOutlineBar(kOutlineComplete);
    g.Refresh();
    QWidget& box = filled().box;
    box.show();
    int jump = 0;
    for (auto _ : state) {
        // Cycles through 1/8 to 7/8 of the scroll range and never lands on either end. With a
        // maximum of 800,000 the positions are 100,000, 200,000 … 700,000, then the cycle repeats.
        g.view()->verticalScrollBar()->setValue((jump++ % 7 + 1) * g.view()->verticalScrollBar()->maximum() / 8);
        // grab renders the whole box, forcing the grid to paint the screen it jumped to.
        benchmark::DoNotOptimize(box.grab());
    }
}
BENCHMARK(BM_PaintAfterJump)->Unit(benchmark::kMillisecond);

void BM_SaveGridTabText(benchmark::State& state)
{
    FlexGrid& g = filled().grid();
    // The directory is removed when the function returns, so the file size below is read before
    // that.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grid.xls"));
    for (auto _ : state) {
        if (!g.SaveGrid(path, kSaveTabText, true))
            state.SkipWithError("save failed");
    }
    state.counters["MB"] = double(QFileInfo(path).size()) / 1e6;
}
BENCHMARK(BM_SaveGridTabText)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
