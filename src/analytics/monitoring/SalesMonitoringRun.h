#pragma once
// Real-time sales monitoring, part 3 of 4: its run. A company connection and the inputs
// in, the layout's rows and a filled and dressed grid out (the window's headless twin,
// called by the tests, the benchmark and the runner: reports --run Frm_SalesMonitoring
// company=1.101 option=Opt_JustCity estimate=0). The runner runs only on a company that
// CompanyAccessUser grants to the user who logged in.

#include "analytics/monitoring/SalesMonitoringQuery.h"
#include "grids/ReportRun.h"

#include "platform/db/Recordset.h"

#include <QPixmap>

namespace db {
class Connection;
}
namespace platform::grid {
class GridData;
}

namespace analytics {

struct MonitoringRunInputs {
    QString company;  // CompanyAccessID, an invariant decimal ("1.101")
    MonitoringInputs inputs;
};

struct SalesMonitoringRun {
    // company (CompanyAccessID), option (an option's control name), estimate (0|1).
    static const std::vector<grids::ReportInput>& Inputs();
    // Throws grids::ReportInputError for an input that is not of its kind.
    static MonitoringRunInputs FromInputs(const grids::ReportInputs& inputs);

    // The layout's rows on the company connection, forward only. Throws db::Error.
    static db::Recordset Query(db::Connection& company, const MonitoringInputs& inputs);
    // Query, then the grid filled and dressed (percent: layout 1's achievement picture).
    // Throws db::Error.
    static void Run(db::Connection& company, const MonitoringInputs& inputs, platform::grid::GridData& grid,
                    const QPixmap& percent = QPixmap());
    // "تاريخ و ساعت آخرين بروزرساني : " + CalcDate + " - " + CalcTime of the summaries'
    // build, empty when the table has no row. Throws db::Error.
    static QString RunInfo(db::Connection& company, int layout);
    // Whether the database has CumulativeCofee and CumulativeCofee2. Throws db::Error.
    static std::pair<bool, bool> CulturalTables(db::Connection& company);

    // "لطفا شركت را انتخاب نماييد."
    static QString ChooseCompanyMessage();
    static grids::ReportRun Runner();
};

}  // namespace analytics
