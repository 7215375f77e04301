#include "shell/ReportMenu.h"

#include "analytics/monitoring/Frm_SalesMonitoring.h"
#include "analytics/monitoring/SalesMonitoringRun.h"
#include "reports/estimate/EstimateToHamlRun.h"
#include "reports/estimate/Frm_Rpt_EstimateuntilHaml.h"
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

// Plans against actuals: kind A, left where the window host puts it.
grids::OpenOptions estimateOptions()
{
    grids::OpenOptions options;
    options.kind = grids::OpenKind::A;
    options.centre = false;
    return options;
}

// Real-time sales monitoring: kind C, shown without the focus, then the menu item's
// caption.
grids::OpenOptions salesMonitoringOptions()
{
    grids::OpenOptions options;
    options.kind = grids::OpenKind::C;
    options.focusAndState = false;
    options.caption = QStringLiteral("گزارش به لحظه و آماري فروش");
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
        {QStringLiteral("Mnu_RptEstimateToHaml"), QStringLiteral("Frm_Rpt_EstimateuntilHaml"),
         [] { return new reports::Frm_Rpt_EstimateuntilHaml; }, estimateOptions(), reports::EstimateToHamlRun::Runner()},
        {QStringLiteral("mnu_SalesMonitoring"), QStringLiteral("Frm_SalesMonitoring"),
         [] { return new analytics::Frm_SalesMonitoring; }, salesMonitoringOptions(), analytics::SalesMonitoringRun::Runner()},
    };
    return table;
}

}  // namespace shell
