/*
 * Applies the plan grid's look in two steps. ShowPlanGrid works on the grid data alone, so
 * headless runs and the window share it. DressScreen sets only what an on-screen grid has, and the
 * window calls both, in that order.
 */
#include "reports/estimate/EstimateToHamlDress.h"

#include "platform/grid/FlexGrid.h"
#include "platform/grid/GridCodes.h"
#include "platform/grid/GridData.h"
#include "reports/estimate/EstimateToHamlQuery.h"

namespace reports {

using namespace platform::grid;

void EstimateToHamlDress::ShowPlanGrid(GridData& g)
{
    g.SetFormatString(QString());
    g.SetColAlignment(-1, kAlignRightCenter);
    // On a grid with no fixed rows or no columns the header colour is skipped, since FixedRows() -
    // 1 or Cols() - 1 would be -1.
    if (g.FixedRows() > 0 && g.Cols() > 0)
        g.SetCellBackColor(g.FixedRows() - 1, 0, g.FixedRows() - 1, g.Cols() - 1, RGB(255, 255, 192));
    g.SetRowHeight(-1, 300);
    // The keys are the bare column names; a missing one merges and freezes nothing.
    if (const auto group = g.FindCol(EstimateToHamlQuery::GroupColumn()))
        g.SetMergeCol(*group, true);
    g.SetMergeCells(kMergeFree);
    if (const auto product = g.FindCol(EstimateToHamlQuery::ProductColumn()))
        g.SetFrozenCols(*product);
}

void EstimateToHamlDress::DressScreen(FlexGrid& g)
{
    g.SetAllowSelection(false);
    g.SetAllowUserFreezing(1);
    g.SetAllowUserResizing(kAllowColumns);
    g.SetSelectionMode(kSelectByRow);
    g.SetBackColorFrozen(RGB(255, 224, 192));
    g.SetFocusRect(kFocusLight);
    g.SetExplorerBar(kExplorerSort | kExplorerMove | kExplorerArrow);
}

}  // namespace reports
