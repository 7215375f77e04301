#include "shell/ReportMenu.h"

namespace shell {

const std::vector<ReportMenuEntry>& ReportMenu()
{
    // One row per report window, in the order of the menus. Each report issue adds its
    // row: {menu item, window name, factory, open options, its Run for the runner}.
    static const std::vector<ReportMenuEntry> table{};
    return table;
}

}  // namespace shell
