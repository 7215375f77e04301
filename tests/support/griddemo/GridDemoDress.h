#pragma once
// The example report, part 2 of 4: its dressing. What a file and a printout keep goes
// on the GridData (captions, formats, totals above their groups, merged key columns,
// frozen columns, widths, the outline it opens with); what only the screen has goes
// on the control.

#include "support/griddemo/GridDemoQuery.h"

namespace platform::grid {
class GridData;
class FlexGrid;
}  // namespace platform::grid

namespace testing_support {

struct GridDemoDress {
    // On a grid filled from GridDemoQuery's statement.
    static void Dress(platform::grid::GridData& grid, const GridDemoInputs& inputs);
    // The explorer bar, user resizing and freezing, the frozen colour, ellipsis; ends
    // the batch of changes the window began (redraw on again).
    static void DressScreen(platform::grid::FlexGrid& grid);
};

}  // namespace testing_support
