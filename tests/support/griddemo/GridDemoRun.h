#pragma once
// The example report, part 3 of 4: its run. Connection and inputs in, a filled and
// dressed grid out; the window's headless twin, called by tests, benchmarks and the
// runner (reports --run frmGridDemo …).

#include "grids/ReportRun.h"
#include "support/griddemo/GridDemoQuery.h"

namespace datalib {
class CConnection;
}

namespace testing_support {

struct GridDemoRun {
    // The inputs as the runner takes them: branch=<BranchID>, group=<text>.
    static const std::vector<grids::ReportInput>& Inputs();
    // Throws grids::ReportInputError for an input that is not of its kind.
    static GridDemoInputs FromInputs(const grids::ReportInputs& inputs);
    // Throws db::Error when the database fails.
    static void Run(datalib::CConnection& connection, const GridDemoInputs& inputs, platform::grid::GridData& grid);
    // The report as the menu table's row gives it to the runner: Run on the session's
    // reporting connection.
    static grids::ReportRun Runner();
};

}  // namespace testing_support
