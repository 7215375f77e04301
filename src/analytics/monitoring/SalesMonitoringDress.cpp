/*
 * Dresses a grid that the layout's query has already filled. Dress picks one Show function from
 * the option's layout. Each of them opens the standard dressing, adds total rows per measure
 * column and key level, then closes with frozen columns, merged key columns and key formats. Six
 * of the seven layouts then set an outline bar and level. Layout 1 also recomputes its achievement
 * percentages on the total rows once those rows exist. PercentDisplay later rewrites a dressed
 * layout-1 grid as shares of its grand total.
 */
#include "analytics/monitoring/SalesMonitoringDress.h"

#include "analytics/company/StandardDressing.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/GridCodes.h"
#include "platform/grid/GridData.h"

#include <QPainter>

namespace analytics {

using namespace platform::grid;

namespace {

// The caption prefix that marks a percentage column; isPercentColumn matches it with startsWith.
const QString kPercent = QStringLiteral("درصد");
constexpr WinColor kYellow = RGB(255, 255, 0);

// The column whose header reads exactly the caption, -1 when none does.
int columnOf(const GridData& g, const QString& caption)
{
    // Without a fixed row there is no header to search. The search starts at the first non-fixed
    // column, and the first exact match wins.
    if (g.FixedRows() == 0)
        return -1;
    for (int c = g.FixedCols(); c < g.Cols(); ++c)
        if (g.TextMatrix(0, c) == caption)
            return c;
    return -1;
}

bool isPercentColumn(const GridData& g, int col)
{
    // False when the grid has no header row, so a grid without headers has no percentage columns.
    return g.FixedRows() > 0 && g.TextMatrix(0, col).startsWith(kPercent);
}

ClosingDressing closing(int frozen, std::vector<int> merge, std::vector<std::pair<int, QString>> formats)
{
    return ClosingDressing{frozen, std::move(merge), std::move(formats)};
}

// Empty formats for key columns 1 to 3, shared by the layouts whose keys sit there.
const std::vector<std::pair<int, QString>> kClearKeyFormats{{1, QString()}, {2, QString()}, {3, QString()}};

// The standard closing, then the name column widened and the outline shown down to a
// level (-1: every total row's own level).
void closeWithOutline(GridData& g, const ClosingDressing& dressing, int outlineLevel)
{
    CloseDressing(g, dressing);
    // Widens column 2 only when the grid has that column.
    if (g.Cols() - 1 >= 2)
        g.SetColWidth(2, 2000);
    g.SetOutlineBar(kOutlineCompleteLeaf);
    g.Outline(outlineLevel);
}

}  // namespace

QString SalesMonitoringDress::GrandCaption()
{
    return QStringLiteral("سرجمع");
}

// Any layout up to 3 gets sort, move and the arrow; layouts 4 to 7 get no explorer bar.
int SalesMonitoringDress::ExplorerBar(int layout)
{
    return layout <= 3 ? kExplorerSort | kExplorerMove | kExplorerArrow : 0;
}

// A function-local static, drawn on the first call only. Each call returns a QPixmap copy, which
// is implicitly shared.
QPixmap SalesMonitoringDress::PercentPicture()
{
    static const QPixmap picture = [] {
        QPixmap p(12, 12);
        p.fill(Qt::transparent);
        QPainter painter(&p);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0, 0, 160), 1.4));
        painter.drawLine(QPointF(2.5, 10.5), QPointF(9.5, 1.5));
        painter.drawEllipse(QRectF(1, 1, 3.5, 3.5));
        painter.drawEllipse(QRectF(7.5, 7.5, 3.5, 3.5));
        return p;
    }();
    return picture;
}

void SalesMonitoringDress::Dress(GridData& g, const MonitoringInputs& inputs, const QPixmap& percent)
{
    // The default branch covers layout 7 and any other value.
    switch (SalesMonitoringQuery::Layout(inputs.option)) {
    case 1: ShowMacroSales(g, inputs, percent); break;
    case 2: ShowInvoiceStats(g); break;
    case 3: ShowStock(g, inputs.option); break;
    case 4: ShowSpecialProducts(g); break;
    case 5: ShowSpecialProductsII(g); break;
    case 6: ShowCulturalSales(g); break;
    default: ShowCulturalStats(g); break;
    }
}

// Subtotal rows are cleared first, then the rows are cut back to the fixed rows, so the header
// stays.
void SalesMonitoringDress::Empty(GridData& g)
{
    g.Subtotal(kAggClear);
    g.SetRows(g.FixedRows());
}

void SalesMonitoringDress::DressScreen(FlexGrid& g, int layout)
{
    analytics::DressScreen(g, ExplorerBar(layout));
}

void SalesMonitoringDress::MarkPercentColumns(GridData& g, const QPixmap& percent)
{
    // Returns when there are no data rows. The picture range runs from the first data row to the
    // last row.
    if (g.Rows() <= g.FixedRows())
        return;
    for (int c = g.FixedCols(); c < g.Cols(); ++c)
        if (isPercentColumn(g, c))
            g.SetCellPicture(g.FixedRows(), c, g.Rows() - 1, c, percent);
}

// Reads the actual and forecast sums of each total row. Example: forecast 200 and actual 150 give
// 150 × 100 / 200 = 75. Data rows keep the query's own values, and a set whose three captions are
// not all found is skipped.
void SalesMonitoringDress::AchievementOfTotals(GridData& g)
{
    struct Pair {
        const char* achievement;
        const char* actual;
        const char* forecast;
    };
    static const Pair pairs[] = {
        {"درصد تحقق-تعداد-ماه گذشته", "تعداد-ماه گذشته-F", "تعداد-پيش بيني ماه گذشته"},
        {"درصد تحقق-ريال-ماه گذشته", "ريال-ماه گذشته-F", "ريال-پيش بيني ماه گذشته"},
        {"درصد تحقق-تعداد-ماه جاري", "تعداد-ماه جاري-F", "تعداد-پيش بيني ماه جاري"},
        {"درصد تحقق-ريال-ماه جاري", "ريال-ماه جاري-F", "ريال-پيش بيني ماه جاري"},
    };
    for (const Pair& p : pairs) {
        const int a = columnOf(g, QString::fromUtf8(p.achievement));
        const int f = columnOf(g, QString::fromUtf8(p.actual));
        const int e = columnOf(g, QString::fromUtf8(p.forecast));
        if (a < 0 || f < 0 || e < 0)
            continue;
        for (int r = g.FixedRows(); r < g.Rows(); ++r) {
            if (!g.IsSubtotal(r))
                continue;
            // As the query: no division by a forecast that is 0, negative or missing.
            const double forecast = g.IsNumberCell(r, e) ? g.ValueMatrix(r, e) : 0.0;
            const double actual = g.IsNumberCell(r, f) ? g.ValueMatrix(r, f) : 0.0;
            g.SetNumber(r, a, forecast > 0 ? actual * 100.0 / forecast : 0.0);
        }
    }
}

void SalesMonitoringDress::ShowMacroSales(GridData& g, const MonitoringInputs& inputs, const QPixmap& percent)
{
    // The grouping count decides both the totals and the frozen columns. With 2 grouping columns,
    // each measure column gets a level-1 total and a grand total; with any other count it gets
    // only the grand total. Measures start right after the grouping columns.
    OpenDressing(g);
    if (inputs.estimate)
        MarkPercentColumns(g, percent);
    const int last = g.Cols() - 1;
    const int grouping = SalesMonitoringQuery::GroupingColumns(inputs.option);
    for (int c = grouping + 1; c <= last; ++c) {
        if (grouping == 2)
            g.Subtotal(kAggSum, 1, c, QStringLiteral("#,#"), kTotalBack, kGroupFore);
        g.Subtotal(kAggSum, -1, c, QStringLiteral("#,#"), kTotalBack, kGrandFore, true, GrandCaption());
    }
    CloseDressing(g, closing(grouping, {1}, {{-1, QStringLiteral("#,#.#")}}));
    // Must follow CloseDressing, since it only rewrites rows that are already subtotal rows.
    AchievementOfTotals(g);
    if (last >= 0)
        g.AutoSize(0, last);
}

void SalesMonitoringDress::PercentDisplay(GridData& g, const QPixmap& percent)
{
    // Expects the grand total on the first data row, right under the header; otherwise nothing is
    // changed.
    const int grand = g.FixedRows();
    if (g.Rows() <= grand || !g.IsSubtotal(grand))
        return;
    const int last = g.Cols() - 1;
    std::vector<int> measures;
    // Column 0 is the selector and column 1 a key, so measures start at 2. Example: a grand total
    // of 400 turns a cell of 100 into 100 × 100 / 400 = 25.
    for (int c = 2; c <= last; ++c) {
        // A share of a percentage means nothing; a text column has no total.
        if (isPercentColumn(g, c) || !g.IsNumberCell(grand, c))
            continue;
        measures.push_back(c);
        const double total = g.ValueMatrix(grand, c);
        for (int r = grand + 1; r < g.Rows(); ++r) {
            if (g.IsSubtotal(r))
                continue;
            if (total == 0)
                g.SetEmpty(r, c);  // no share of nothing: the amounts would pass for percentages
            else if (g.IsNumberCell(r, c))
                g.SetNumber(r, c, g.ValueMatrix(r, c) * 100.0 / total);
            g.SetCellPicture(r, c, r, c, percent);
        }
        g.SetColFormat(c, QStringLiteral("#,#.####"));
    }
    // The grand totals are rebuilt only after every cell has been rescaled, as a percent aggregate
    // over the new values.
    for (const int c : measures)
        g.Subtotal(kAggPercent, -1, c, QStringLiteral("#,#.##"), kTotalBack, kGrandFore, true, GrandCaption());
    if (last >= 2)
        g.AutoSize(2, last);
}

void SalesMonitoringDress::ShowInvoiceStats(GridData& g)
{
    OpenDressing(g);
    const int last = g.Cols() - 1;
    // Only columns 8 to 10 get totals. Column 8 is summed and columns 9 and 10 are averaged, each
    // at levels 1 to 6 and over the whole grid; every other column stays without totals.
    for (int c = 3; c <= last; ++c) {
        if (c == 8) {
            for (int on = 1; on <= 6; ++on)
                g.Subtotal(kAggSum, on, c, QStringLiteral("#,#"), kTotalBack, kGroupFore);
            g.Subtotal(kAggSum, -1, c, QStringLiteral("#,#"), kTotalBack, kGrandFore, true, GrandCaption());
            g.SetColFormat(c, QStringLiteral("#,#"));
        } else if (c == 9 || c == 10) {
            for (int on = 1; on <= 6; ++on)
                g.Subtotal(kAggAverage, on, c, QStringLiteral("#,#.###"), kTotalBack, kGroupFore);
            g.Subtotal(kAggAverage, -1, c, QStringLiteral("#,#.###"), kTotalBack, kGrandFore, true,
                       QStringLiteral("ميانگين"));
            g.SetColFormat(c, QStringLiteral("#,#.###"));
        }
    }
    std::vector<std::pair<int, QString>> clear;
    for (int c = 1; c <= 6; ++c)
        clear.emplace_back(c, QString());
    closeWithOutline(g, closing(7, {1, 2, 3, 4, 5, 6}, clear), 6);
    // After closeWithOutline has set level 6, Outline is called again for each level from 5 down
    // to 1, so level 1 is the last one applied.
    for (int level = 5; level >= 1; --level)
        g.Outline(level);
}

void SalesMonitoringDress::ShowStock(GridData& g, MonitoringOption option)
{
    OpenDressing(g);
    const int last = g.Cols() - 1;
    const bool justProduct = option == MonitoringOption::JustProduct;
    // Only JustProduct has one key column fewer. Its measures start at 3, it has no level-1 totals
    // and it freezes 2 columns; every other option starts at 4 and freezes 3.
    for (int c = justProduct ? 3 : 4; c <= last; ++c) {
        if (!justProduct)
            g.Subtotal(kAggSum, 1, c, QStringLiteral("#,#.#"), kTotalBack, kGroupFore, false, QString(), -1, true);
        g.Subtotal(kAggSum, -1, c, QStringLiteral("#,#.#"), kTotalBack, kGrandFore, true, GrandCaption());
        g.SetColFormat(c, QStringLiteral("#,#.#"));
    }
    CloseDressing(g, closing(justProduct ? 2 : 3, {1, 2}, kClearKeyFormats));
    g.SetOutlineBar(kOutlineComplete);
    g.Outline(1);
}

void SalesMonitoringDress::ShowSpecialProducts(GridData& g)
{
    OpenDressing(g);
    const int last = g.Cols() - 1;
    // Measures start at column 6. The total rows here use kAggNone and an empty grand caption.
    for (int c = 6; c <= last; ++c) {
        g.Subtotal(kAggNone, 1, c, QStringLiteral("#,#"), kTotalBack, kGroupFore);
        g.Subtotal(kAggNone, -1, c, QStringLiteral("#,#"), kTotalBack, kGrandFore, true, QString());
        g.SetColFormat(c, QStringLiteral("#,#"));
    }
    closeWithOutline(g, closing(6, {1, 2}, kClearKeyFormats), -1);
    if (last < 6)
        return;
    // The server's total rows: a company's in green, a town's "مجموع" in yellow, the
    // whole country's in pale yellow with a green company cell.
    const QString total = QStringLiteral("مجموع");
    const QString company = QStringLiteral("**********");
    const QString country = QStringLiteral("_كل كشور");
    // Starts at row 1, past the header. The town key is in column 3 and the total caption in
    // column 6. The country test runs after the other branches, so a country row's cells 2 to last
    // end with its colours.
    for (int r = 1; r < g.Rows(); ++r) {
        const QString town = g.TextMatrix(r, 3);
        if (g.TextMatrix(r, 6) != total) {
            if (last >= 7)
                g.SetCellBackColor(r, 7, r, last, RGB(255, 255, 255));
        } else if (town != company) {
            g.SetCellBackColor(r, 3, r, last, kYellow);
        } else {
            g.SetCellBackColor(r, 0, r, last, RGB(0, 255, 0));
        }
        if (town == country) {
            g.SetCellBackColor(r, 2, r, 2, RGB(0, 255, 0));
            g.SetCellBackColor(r, 3, r, last, RGB(255, 255, 192));
        }
    }
}

void SalesMonitoringDress::ShowSpecialProductsII(GridData& g)
{
    OpenDressing(g);
    const int last = g.Cols() - 1;
    // Example: with column 9 as the last, columns 5 and 6 get only yellow level-2 totals, while
    // columns 7 to 9 are totalled at both levels 1 and 2.
    for (int c = 5; c <= last; ++c) {
        if (c <= last - 3) {
            g.Subtotal(kAggSum, 2, c, QStringLiteral("#,#"), kYellow, kGroupFore);
        } else {
            g.Subtotal(kAggSum, 1, c, QStringLiteral("#,#"), kTotalBack, kGrandFore);
            g.Subtotal(kAggSum, 2, c, QStringLiteral("#,#"), kTotalBack, kGrandFore);
        }
        g.SetColFormat(c, QStringLiteral("#,#"));
    }
    closeWithOutline(g, closing(4, {1, 2, 3}, kClearKeyFormats), 2);
}

void SalesMonitoringDress::ShowCulturalSales(GridData& g)
{
    OpenDressing(g);
    const int last = g.Cols() - 1;
    // Capped at column 8: only columns 5 to 8 get totals, at levels 1 to 3, each level with its
    // own back colour.
    for (int c = 5; c <= std::min(8, last); ++c) {
        g.Subtotal(kAggSum, 1, c, QStringLiteral("#,#"), kYellow, kGroupFore);
        g.Subtotal(kAggSum, 2, c, QStringLiteral("#,#"), kTotalBack, kGroupFore);
        g.Subtotal(kAggSum, 3, c, QStringLiteral("#,#"), RGB(249, 253, 224), kGroupFore);
        g.SetColFormat(c, QStringLiteral("#,#"));
    }
    closeWithOutline(g, closing(4, {1, 2, 3}, kClearKeyFormats), 2);
}

void SalesMonitoringDress::ShowCulturalStats(GridData& g)
{
    OpenDressing(g);
    const int last = g.Cols() - 1;
    // Every column from 2 on gets a level-1 total only, with no grand total.
    for (int c = 2; c <= last; ++c) {
        g.Subtotal(kAggSum, 1, c, QStringLiteral("#,#"), kTotalBack, kGroupFore);
        g.SetColFormat(c, QStringLiteral("#,#"));
    }
    closeWithOutline(g, closing(2, {1, 2}, kClearKeyFormats), 2);
}

}  // namespace analytics
