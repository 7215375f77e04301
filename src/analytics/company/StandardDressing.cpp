/*
 * Sets a grid's shared outline, sizing, alignment, heights, merging and formats, split so that
 * OpenDressing runs before a layout builds its totals and CloseDressing after; DressScreen sets
 * only the interactive options of a window's grid.
 */
#include "analytics/company/StandardDressing.h"

#include "platform/grid/FlexGrid.h"
#include "platform/grid/GridData.h"

namespace analytics {

using namespace platform::grid;

void OpenDressing(GridData& g)
{
    g.Subtotal(kAggClear);
    g.SetAutoResize(true);
    g.SetAutoSizeMode(kAutoSizeColWidth);
    g.SetOutlineCol(0);
    g.SetOutlineBar(kOutlineCompleteLeaf);
    g.SetSubtotalPosition(1);
}

void CloseDressing(GridData& g, const ClosingDressing& closing)
{
    const int last = g.Cols() - 1;
    g.SetColAlignment(-1, kAlignRightCenter);
    // Frozen columns are capped at the last column's index, so a grid of 5 columns asking for 9
    // freezes 4.
    g.SetFrozenCols(std::min(closing.frozenCols, std::max(0, last)));
    g.SetRowHeight(-1, 350);
    if (g.FixedRows() > 0)
        g.SetRowHeight(g.FixedRows() - 1, 500);
    g.SetWordWrap(true);
    g.SetMergeCells(kMergeFree);
    // Listed columns outside the grid are ignored rather than passed on.
    for (const int col : closing.mergeCols)
        if (col >= 0 && col <= last)
            g.SetMergeCol(col, true);
    for (const auto& [col, format] : closing.formats)
        if (col >= -1 && col <= last)
            g.SetColFormat(col, format);
    if (last >= 0)
        g.AutoSize(0, last);
}

void DressScreen(FlexGrid& g, int explorerBar)
{
    g.SetExplorerBar(explorerBar);
    g.SetEllipsis(kEllipsisEndTip);
    g.SetAllowUserResizing(kAllowBoth);
    g.SetAllowUserFreezing(kAllowBoth);
    g.SetBackColorFrozen(RGB(255, 224, 192));
    g.SetExtendLastCol(false);
}

}  // namespace analytics
