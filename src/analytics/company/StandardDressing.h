#pragma once
// The standard dressing of the company windows' grids, in two halves around each
// layout's own totals: the opening half clears the totals and sets the outline and
// sizing, the closing half the alignment, frozen and merged key columns, heights,
// formats and widths. What only a window's grid has (explorer bar, ellipsis, user
// resizing and freezing, the frozen colour, buffered drawing) is DressScreen.

#include "platform/grid/GridCodes.h"

#include <QString>

#include <utility>
#include <vector>

namespace platform::grid {
class FlexGrid;
class GridData;
}  // namespace platform::grid

namespace analytics {

// The colours of the layouts' total rows.
inline constexpr platform::grid::WinColor kTotalBack = platform::grid::RGB(254, 253, 224);
inline constexpr platform::grid::WinColor kGroupFore = platform::grid::RGB(0, 0, 255);
inline constexpr platform::grid::WinColor kGrandFore = platform::grid::RGB(255, 0, 0);

struct ClosingDressing {
    int frozenCols = 0;
    std::vector<int> mergeCols;                        // MergeCol True
    std::vector<std::pair<int, QString>> formats;      // column (-1 every column), format; "" clears
};

// Totals removed, AutoResize on, AutoSizeMode 0, outline on column 0 with bar 4, totals
// above their group (a grand total is the first row under the header).
void OpenDressing(platform::grid::GridData& grid);
// Alignment 7 everywhere, frozen columns, rows 350 twips and the header 500, word wrap,
// free merging on the key columns, the formats, every column fitted. Columns beyond the
// last are skipped.
void CloseDressing(platform::grid::GridData& grid, const ClosingDressing& closing);
// The screen's half: explorer bar (7, or 0 for the layouts without header sorting),
// ellipsis, user resizing and freezing of rows and columns, the frozen colour.
void DressScreen(platform::grid::FlexGrid& grid, int explorerBar);

}  // namespace analytics
