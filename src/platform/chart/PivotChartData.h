#pragma once
// The pivot's chart: the view the pivot shows (a CellSet) as chart data. Categories are
// the innermost row members as shown (no subtotals), series the shown column members
// times the data area's totals; an empty cell is no point.

#include "platform/chart/ChartData.h"
#include "platform/pivot/CellSet.h"

namespace platform::chart {

constexpr int kMaxPivotCategories = 200;

struct PivotChartData {
    ChartData data;             // series in rows: one row per series, one column per category
    int categoriesLeftOut = 0;  // innermost row members past the limit
};

// Without row fields the one category is the grand total; without column fields each
// total is a series of its own. A series' name is its column member's caption, with
// the enclosing members' before it, and the total's name after it when there are
// several totals.
PivotChartData chartDataFromCellSet(const pivot::CellSet& cells, int maxCategories = kMaxPivotCategories);

}  // namespace platform::chart
