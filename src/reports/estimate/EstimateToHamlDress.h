#pragma once
// Sales and shipping plans against actuals, part 2 of 4: its dressing (ShowPlanGrid).
// On the grid filled from the procedure's rows: alignment, the header's colour, row
// heights, the product group merged and everything up to the product name frozen. What
// only the screen has (selection, freezing and resizing by the user, the explorer bar,
// the frozen colour, focus) is DressScreen.

namespace platform::grid {
class GridData;
class FlexGrid;
}  // namespace platform::grid

namespace reports {

struct EstimateToHamlDress {
    static void ShowPlanGrid(platform::grid::GridData& grid);
    static void DressScreen(platform::grid::FlexGrid& grid);
};

}  // namespace reports
