#include "shell/ReportMenu.h"

#include "reports/tree/ReportTreeRun.h"
#include "reports/tree/frmReportTree.h"

namespace shell {

namespace {

// The comparison tree opens already filled: its confirm button runs once before the
// log row, which then names the caption with the build time.
grids::OpenOptions reportTreeOptions()
{
    grids::OpenOptions options;
    options.kind = grids::OpenKind::A;
    options.beforeLog = [](QWidget* window) {
        if (auto* tree = dynamic_cast<reports::frmReportTree*>(window))
            tree->cmdOk_Click();
    };
    return options;
}

}  // namespace

const std::vector<ReportMenuEntry>& ReportMenu()
{
    // One row per report window, in the order of the menus. Each report issue adds its
    // row: {menu item, window name, factory, open options, its Run for the runner}.
    static const std::vector<ReportMenuEntry> table{
        {QStringLiteral("mnuStartReportTree"), QStringLiteral("frmReportTree"),
         [] { return new reports::frmReportTree; }, reportTreeOptions(), reports::ReportTreeRun::Runner()},
    };
    return table;
}

}  // namespace shell
