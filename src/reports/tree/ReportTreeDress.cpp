#include "reports/tree/ReportTreeDress.h"

#include "platform/grid/FlexGrid.h"

#include <cmath>
#include <cstdlib>
#include <optional>

namespace reports {

using namespace platform::grid;

namespace {

const WinColor kGrowthBack = RGB(220, 250, 250);
const WinColor kGrowthFore = RGB(10, 50, 250);
const WinColor kFrozenBack = RGB(255, 224, 192);

QString growthCaption()
{
    return QStringLiteral("رشد");
}

// The growth of y over x in hundredths of a percent, computed in single precision and
// rounded half away from zero; nothing when x is 0 (no base).
std::optional<long long> growthHundredths(double x, double y)
{
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    if (fx == 0.0f)
        return std::nullopt;
    const float g = (fy - fx) / fx * 100.0f;
    return std::llround(static_cast<double>(g) * 100.0);
}

void setMerge(GridData& g, const char* key)
{
    // A key the grid lacks is skipped: a -1 column would merge every column.
    if (const auto col = g.FindCol(QString::fromLatin1(key)))
        g.SetMergeCol(*col, true);
}

// Writes the growth texts of one product or year pair into a growth row. A year
// without a row leaves the cells empty.
void writeGrowth(GridData& g, int row, const std::vector<int>& cols, const std::vector<std::optional<double>>& x,
                 const std::vector<std::optional<double>>& y)
{
    static const QString riseFormat = QStringLiteral("0.00%");
    static const QString fallFormat = QStringLiteral("0.00-%");
    for (std::size_t i = 0; i < cols.size(); ++i) {
        if (cols[i] < 0)
            continue;
        const std::optional<long long> hundredths = x[i] && y[i] ? growthHundredths(*x[i], *y[i]) : std::nullopt;
        if (!hundredths) {
            g.SetEmpty(row, cols[i]);
            continue;
        }
        // The cell keeps the size of the change as a number and shows it through its own
        // format, whose literal "-%" or "%" marks a fall or a rise ("20.00-%"); its
        // column's format would show the number alone.
        g.SetNumber(row, cols[i], static_cast<double>(std::llabs(*hundredths)) / 100.0);
        g.SetCellFormat(row, cols[i], row, cols[i], *hundredths < 0 ? fallFormat : riseFormat);
    }
}

std::vector<int> growthColumnsOf(const GridData& g)
{
    std::vector<int> cols;
    for (const QString& key : ReportTreeDress::GrowthColumns())
        cols.push_back(g.ColIndex(key));
    return cols;
}

}  // namespace

const QStringList& ReportTreeDress::GrowthColumns()
{
    static const QStringList columns{QStringLiteral("S0"),        QStringLiteral("P1"),      QStringLiteral("P2"),
                                     QStringLiteral("P3"),        QStringLiteral("P4"),      QStringLiteral("S1"),
                                     QStringLiteral("SaleStock"), QStringLiteral("Desired"), QStringLiteral("F1"),
                                     QStringLiteral("F2"),        QStringLiteral("F3"),      QStringLiteral("F4")};
    return columns;
}

QString ReportTreeDress::GrowthPercent(double x, double y)
{
    const std::optional<long long> hundredths = growthHundredths(x, y);
    if (!hundredths)
        return QString();
    // A fall that rounds to nothing is no fall.
    const long long magnitude = std::llabs(*hundredths);
    return QStringLiteral("%1.%2").arg(magnitude / 100).arg(magnitude % 100, 2, 10, QLatin1Char('0')) +
           (*hundredths < 0 ? QStringLiteral("-%") : QStringLiteral("%"));
}

StockClass ReportTreeDress::ClassOf(double stockPercent)
{
    if (stockPercent < 0)
        return StockClass::None;
    if (stockPercent < 40)
        return StockClass::Red;
    if (stockPercent < 60)
        return StockClass::Yellow;
    if (stockPercent < 130)
        return StockClass::Normal;
    return StockClass::Blue;
}

WinColor ReportTreeDress::ColorOf(StockClass stockClass)
{
    switch (stockClass) {
    case StockClass::Red:
        return RGB(255, 0, 0);
    case StockClass::Yellow:
        return RGB(255, 255, 0);
    case StockClass::Normal:
        return RGB(255, 255, 255);
    case StockClass::Blue:
        return RGB(0, 0, 255);
    case StockClass::None:
        break;
    }
    return kNoColor;
}

TreeCounts ReportTreeDress::FormatTree(GridData& g, const ReportTreeInputs& inputs)
{
    g.SetRowHeight(-1, 485);
    g.SetRowHeight(0, 1000);
    g.SetWordWrap(true);
    // Figures as whole cartons, the percentage with two places; codes and years as they are.
    for (const QString& key : GrowthColumns())
        if (const auto col = g.FindCol(key))
            g.SetColFormat(*col, QStringLiteral("#,#0"));
    if (const auto col = g.FindCol(QStringLiteral("StockPercent")))
        g.SetColFormat(*col, QStringLiteral("0.00"));
    for (const char* key : {"ProductID", "JYear"})
        if (const auto col = g.FindCol(QString::fromLatin1(key)))
            g.SetColFormat(*col, QString());

    // Merged product cells (the window's merge option is always on).
    setMerge(g, "ProductID");
    setMerge(g, "ProductName");
    setMerge(g, "Brand");
    g.SetMergeCells(kMergeRestrictAll);
    g.SetMergeCompare(kCompareTrimNoCase);

    const int brandCol = g.ColIndex(QStringLiteral("Brand"));
    const int yearCol = g.ColIndex(QStringLiteral("JYear"));
    const int percentCol = g.ColIndex(QStringLiteral("StockPercent"));
    if (inputs.group && brandCol >= 0 && yearCol >= 0) {
        // One growth row follows the rows of each product.
        g.SetSubtotalPosition(kSubtotalBelow);
        g.Subtotal(kAggNone, brandCol, yearCol, QString(), kGrowthBack, kGrowthFore, true);
        g.SetOutlineBar(kOutlineComplete);
        g.SetOutlineCol(0);
    }

    TreeCounts counts;
    const std::vector<int> cols = growthColumnsOf(g);
    const QString previous = QString::number(inputs.previousYear);
    const QString current = QString::number(inputs.currentYear);
    // Each product's own years: cleared at every growth row, so that a product with one
    // year never shows another's growth.
    std::vector<std::optional<double>> x(cols.size()), y(cols.size());
    for (int r = g.FixedRows(); r < g.Rows(); ++r) {
        if (g.IsSubtotal(r)) {
            if (!inputs.group)
                continue;
            if (yearCol >= 0)
                g.SetTextMatrix(r, yearCol, growthCaption());
            writeGrowth(g, r, cols, x, y);
            std::fill(x.begin(), x.end(), std::nullopt);
            std::fill(y.begin(), y.end(), std::nullopt);
            continue;
        }
        if (inputs.group && yearCol >= 0) {
            const QString year = g.TextMatrix(r, yearCol).trimmed();
            auto* remember = year == previous ? &x : year == current ? &y : nullptr;
            if (remember)
                for (std::size_t i = 0; i < cols.size(); ++i)
                    (*remember)[i] = cols[i] >= 0 ? g.ValueMatrix(r, cols[i]) : 0.0;
        }
        const double percent = percentCol >= 0 && !g.IsEmptyCell(r, percentCol) ? g.ValueMatrix(r, percentCol) : -1;
        const StockClass stockClass = ClassOf(percent);
        if (stockClass == StockClass::None)
            continue;
        g.SetCellBackColor(r, 0, r, 0, ColorOf(stockClass));
        counts.red += stockClass == StockClass::Red;
        counts.yellow += stockClass == StockClass::Yellow;
        counts.blue += stockClass == StockClass::Blue;
    }
    if (yearCol >= 0)
        g.SetFrozenCols(yearCol);
    return counts;
}

void ReportTreeDress::DressScreen(FlexGrid& g)
{
    g.SetExplorerBar(kExplorerSort | kExplorerMove | kExplorerArrow);
    g.SetBackColorFrozen(kFrozenBack);
    g.SetFocusRect(kFocusLight);
}

void ReportTreeDress::FormatSumGrid(GridData& g, const ReportTreeInputs& inputs)
{
    g.SetColAlignment(-1, kAlignRightCenter);
    g.SetColWidth(1, 850);
    for (int c = 2; c <= 14 && c < g.Cols(); ++c)
        g.SetColWidth(c, 1134);
    g.SetRowHeight(-1, 485);
    g.SetWordWrap(true);
    g.SetRowHeight(0, 1134);
    for (const QString& key : GrowthColumns())
        if (const auto col = g.FindCol(key))
            g.SetColFormat(*col, QStringLiteral("#,#0"));
    if (const auto col = g.FindCol(QStringLiteral("StockPercent")))
        g.SetColFormat(*col, QStringLiteral("0.00"));
    const int yearCol = g.ColIndex(QStringLiteral("JYear"));
    if (yearCol >= 0)
        g.SetColFormat(yearCol, QString());
    if (inputs.group && yearCol >= 0) {
        // A growth row for the whole grid, then the years added up: two rows of their own.
        g.SetSubtotalPosition(kSubtotalBelow);
        g.Subtotal(kAggNone, -1, yearCol, QString(), kGrowthBack, kGrowthFore, true);
        g.SetOutlineBar(kOutlineComplete);
        g.SetOutlineCol(0);
        const std::vector<int> cols = growthColumnsOf(g);
        for (const int col : cols)
            if (col >= 0)
                g.Subtotal(kAggSum, -1, col, QStringLiteral("#"), RGB(250, 120, 110), RGB(200, 250, 250), true,
                           QStringLiteral("مجموع"));
        const QString previous = QString::number(inputs.previousYear);
        const QString current = QString::number(inputs.currentYear);
        std::vector<std::optional<double>> x(cols.size()), y(cols.size());
        int growthRow = -1;
        for (int r = g.FixedRows(); r < g.Rows(); ++r) {
            if (g.IsSubtotal(r)) {
                // The growth row is the first total row; the "مجموع" row keeps its sums.
                if (growthRow < 0)
                    growthRow = r;
                continue;
            }
            const QString year = g.TextMatrix(r, yearCol).trimmed();
            auto* remember = year == previous ? &x : year == current ? &y : nullptr;
            if (remember)
                for (std::size_t i = 0; i < cols.size(); ++i)
                    (*remember)[i] = cols[i] >= 0 ? g.ValueMatrix(r, cols[i]) : 0.0;
        }
        if (growthRow >= 0) {
            g.SetTextMatrix(growthRow, yearCol, growthCaption());
            writeGrowth(g, growthRow, cols, x, y);
        }
    }
    if (yearCol >= 0)
        g.SetFrozenCols(yearCol);
}

void ReportTreeDress::DressSumScreen(FlexGrid& g)
{
    g.SetAllowSelection(false);
    g.SetAllowUserFreezing(1);
    g.SetAllowUserResizing(kAllowColumns);
    g.SetSelectionMode(kSelectByRow);
    g.SetExplorerBar(kExplorerSort | kExplorerMove | kExplorerArrow);
    g.SetBackColorFrozen(kFrozenBack);
    g.SetFocusRect(kFocusLight);
}

}  // namespace reports
