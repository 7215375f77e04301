#pragma once
// The production and sales comparison tree, part 2 of 4: its dressing (FormatTree).
// On the grid filled from vw_Production: heights, merged product cells, a growth row
// ("رشد") under each product with the percentage change of every figure from last
// year to this one, the stock colour of each product row's selector cell and the count
// of each colour, formats and frozen columns. What only the screen has (explorer bar,
// frozen colour, focus) is DressScreen. Also the yearly totals' dressing
// (FormatSumGrid) of frmReportTree_Sum.

#include "reports/tree/ReportTreeQuery.h"

#include "platform/grid/GridCodes.h"

#include <QString>
#include <QStringList>

namespace platform::grid {
class GridData;
class FlexGrid;
}  // namespace platform::grid

namespace reports {

// The colour classes of a product row by its StockPercent (an empty cell is -1).
enum class StockClass { None, Red, Yellow, Normal, Blue };

struct TreeCounts {
    int red = 0;
    int yellow = 0;
    int blue = 0;
};

struct ReportTreeDress {
    // The twelve figures that get a growth, in this order.
    static const QStringList& GrowthColumns();
    // The growth text of a figure from last year's x to this year's y, computed in single
    // precision: |g| rounded half away from zero to two places, then "-%" for a fall and
    // "%" otherwise; empty when x is 0 (no base).
    static QString GrowthPercent(double x, double y);
    // Red below 40, yellow below 60, normal below 130, blue from 130; none below 0.
    static StockClass ClassOf(double stockPercent);
    static platform::grid::WinColor ColorOf(StockClass stockClass);

    // Dresses the tree and returns the colour counts of the product rows.
    static TreeCounts FormatTree(platform::grid::GridData& grid, const ReportTreeInputs& inputs);
    static void DressScreen(platform::grid::FlexGrid& grid);

    // The yearly totals: alignment, widths, heights and, with grouping on, a growth row
    // and a total row "مجموع" below the years.
    static void FormatSumGrid(platform::grid::GridData& grid, const ReportTreeInputs& inputs);
    static void DressSumScreen(platform::grid::FlexGrid& grid);
};

}  // namespace reports
