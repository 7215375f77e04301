#pragma once
// Sales and shipping plans against actuals, part 3 of 4: its run. Connection and
// inputs in, the procedure's rows and a filled and dressed grid out (the window's
// headless twin, called by the tests, the benchmark and the runner: reports --run
// Frm_Rpt_EstimateuntilHaml …).

#include "grids/ReportRun.h"
#include "reports/estimate/EstimateToHamlQuery.h"

#include "platform/db/Recordset.h"

namespace datalib {
class CConnection;
}
namespace platform::grid {
class GridData;
}

namespace reports {

struct EstimateToHamlRun {
    // year (4 digits), month (1-12), date (yymmdd), onlyveslan, hide (0|1),
    // company (0 both, 1 mirtash, 2 nosar), brands (ids by commas, empty for all),
    // fromproduct, toproduct, fromgroup, togroup (0 no bound), unit (0 cartons, 1 tonnes).
    static const std::vector<grids::ReportInput>& Inputs();
    // Throws grids::ReportInputError for an input that is not of its kind, or inputs the
    // call refuses (the window's messages).
    static EstimateInputs FromInputs(const grids::ReportInputs& inputs);
    // The current Jalali year, month and yymmdd of the workstation's clock.
    static int CurrentJalaliYear();
    static int CurrentJalaliMonth();
    static QString JalaliTodaySix();

    // The procedure's rows for the inputs. Throws db::Error.
    static db::Recordset Query(datalib::CConnection& connection, const EstimateInputs& inputs);
    // Query, then the grid filled and dressed; false (the grid as it was) when there are
    // no rows. Throws db::Error.
    static bool Run(datalib::CConnection& connection, const EstimateInputs& inputs, platform::grid::GridData& grid);
    // "هيچ گزارشي براي نمايش موجود نميباشد."
    static QString EmptyMessage();

    static grids::ReportRun Runner();
};

}  // namespace reports
