/*
 * Turns the runner's inputs into GridDemoInputs and runs the report without a window. Inputs lists
 * the accepted names with their help texts and defaults. FromInputs checks the given values
 * against that list and reads them. Run fills the grid from the ordered statement and then applies
 * the same dressing the window uses.
 */
#include "support/griddemo/GridDemoRun.h"

#include "support/griddemo/GridDemoDress.h"

namespace testing_support {

const std::vector<grids::ReportInput>& GridDemoRun::Inputs()
{
    // Built once on first call. FromInputs reads by these same names, so a name added here must
    // also be read there.
    static const std::vector<grids::ReportInput> inputs{
        {QStringLiteral("branch"), QStringLiteral("only this branch (BranchID); 0 every branch"), QStringLiteral("0")},
        {QStringLiteral("group"), QStringLiteral("only customer groups whose name holds this text"), QString()},
    };
    return inputs;
}

GridDemoInputs GridDemoRun::FromInputs(const grids::ReportInputs& given)
{
    grids::CheckInputs(given, Inputs());
    GridDemoInputs inputs;
    inputs.branch = grids::InputNumber(given, Inputs(), QStringLiteral("branch"));
    inputs.group = grids::InputText(given, Inputs(), QStringLiteral("group")).trimmed();
    return inputs;
}

void GridDemoRun::Run(datalib::CConnection& connection, const GridDemoInputs& inputs, platform::grid::GridData& grid)
{
    // The statement with its ORDER BY is used because no data view is here to add the order.
    grids::FillFromStatement(connection, GridDemoQuery::OrderedStatement(inputs), grid);
    GridDemoDress::Dress(grid, inputs);
}

grids::ReportRun GridDemoRun::Runner()
{
    return grids::RunnerOf<GridDemoRun>(QStringLiteral("مشتريان به تفكيك شعبه و فروشنده"));
}

}  // namespace testing_support
