/*
 * Runs the sales-monitoring report without its window. FromInputs checks and converts the company,
 * option and estimate inputs. Run executes the option's statement on an already open company
 * connection and fills and dresses the grid. RunInfo and CulturalTables run single-row queries on
 * the same connection. Runner ties these together: it checks the inputs, confirms the user's grant
 * on the company, connects to it, and only then runs.
 */
#include "analytics/monitoring/SalesMonitoringRun.h"

#include "analytics/company/CompanyConnection.h"
#include "analytics/monitoring/SalesMonitoringDress.h"
#include "datalib/CSystem.h"
#include "datalib/FillGrid.h"
#include "grids/Context.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/grid/GridData.h"

namespace analytics {

const std::vector<grids::ReportInput>& SalesMonitoringRun::Inputs()
{
    // Each entry is a name, its description and a default. The company has no default, so it must
    // be given; option defaults to Opt_JustCity and estimate to 0.
    static const std::vector<grids::ReportInput> inputs{
        {QStringLiteral("company"), QStringLiteral("the company's CompanyAccessID, e.g. 1.101 (one granted to the user)"),
         QString()},
        {QStringLiteral("option"),
         QStringLiteral("the layout's option: Opt_JustCity, Opt_CityCustCat, Opt_JustPtype, Opt_CityPtype, Opt_PtypeCity, "
                        "Opt_Year_City, Opt_Year_City_Seller, Opt_Year_SpeProduct, Opt_Year_SpeProduct2, Opt_Product_city, "
                        "Opt_City_Product, opt_JustProduct, OptCofee1, OptCofee2"),
         QStringLiteral("Opt_JustCity")},
        {QStringLiteral("estimate"), QStringLiteral("the sales forecast beside the final figures (layout 1): 1 or 0"),
         QStringLiteral("0")},
    };
    return inputs;
}

MonitoringRunInputs SalesMonitoringRun::FromInputs(const grids::ReportInputs& given)
{
    // The given inputs are checked against this list first, so each later InputText call asks for
    // a name the list declares.
    grids::CheckInputs(given, Inputs());
    MonitoringRunInputs run;
    const QString company = grids::InputText(given, Inputs(), QStringLiteral("company"));
    // A company text that CompanyAccessText cannot convert is rejected with the same message as a
    // company that was not chosen.
    const std::optional<QString> id = CompanyAccessText(company);
    if (!id)
        throw grids::ReportInputError(ChooseCompanyMessage());
    run.company = *id;
    // Leading and trailing spaces are dropped before the case-insensitive lookup, so "
    // opt_justcity " is accepted.
    const QString option = grids::InputText(given, Inputs(), QStringLiteral("option")).trimmed();
    const std::optional<MonitoringOption> chosen = SalesMonitoringQuery::OptionNamed(option);
    if (!chosen)
        throw grids::ReportInputError(QStringLiteral("option=%1: one of the window's options is expected").arg(option));
    run.inputs.option = *chosen;
    const QString estimate = grids::InputText(given, Inputs(), QStringLiteral("estimate")).trimmed();
    // Only the exact texts "0" and "1" are accepted after trimming; "true" or "2" throw.
    if (estimate != QLatin1String("0") && estimate != QLatin1String("1"))
        throw grids::ReportInputError(QStringLiteral("estimate=%1: 1 or 0 is expected").arg(estimate));
    run.inputs.estimate = estimate == QLatin1String("1");
    return run;
}

db::Recordset SalesMonitoringRun::Query(db::Connection& company, const MonitoringInputs& inputs)
{
    return company.Execute(SalesMonitoringQuery::Statement(inputs), db::Recordset::Cursor::ForwardOnly);
}

void SalesMonitoringRun::Run(db::Connection& company, const MonitoringInputs& inputs, platform::grid::GridData& grid,
                             const QPixmap& percent)
{
    // The query runs before the grid is touched, so a failing statement leaves the grid as it was.
    db::Recordset rows = Query(company, inputs);
    // The font is set before filling, so the rows FillGrid adds are drawn in the report font.
    grid.SetFont(grids::GridFont());
    datalib::FillGrid(grid, rows);
    // A null picture is replaced by the dress's own achievement picture.
    SalesMonitoringDress::Dress(grid, inputs, percent.isNull() ? SalesMonitoringDress::PercentPicture() : percent);
}

QString SalesMonitoringRun::RunInfo(db::Connection& company, int layout)
{
    db::Recordset rows = company.Execute(SalesMonitoringQuery::RunInfoStatement(layout));
    // Only the first row is read; with no row the result is empty rather than an error.
    if (rows.atEOF())
        return QString();
    return QStringLiteral("تاريخ و ساعت آخرين بروزرساني : ") + rows.value(QStringLiteral("CalcDate")).toString()
           + QStringLiteral(" - ") + rows.value(QStringLiteral("CalcTime")).toString();
}

std::pair<bool, bool> SalesMonitoringRun::CulturalTables(db::Connection& company)
{
    db::Recordset rows = company.Execute(SalesMonitoringQuery::CulturalTablesStatement());
    if (rows.atEOF())
        return {false, false};
    // object_id is null for a table the database lacks, so each flag is false exactly when its
    // table is missing.
    return {!rows.value(0).isNull(), !rows.value(1).isNull()};
}

QString SalesMonitoringRun::ChooseCompanyMessage()
{
    return QStringLiteral("لطفا شركت را انتخاب نماييد.");
}

grids::ReportRun SalesMonitoringRun::Runner()
{
    grids::ReportRun run;
    run.caption = QStringLiteral("گزارش به لحظه و آماري فروش");
    run.inputs = Inputs();
    run.run = [](const grids::ReportInputs& given, platform::grid::GridData& grid) {
        const MonitoringRunInputs inputs = FromInputs(given);
        datalib::CConnection& report = grids::RunConnection();
        // Only a company granted to the user who logged in.
        if (!CompanyGranted(report, inputs.company, grids::context().session().CurrentUserID))
            throw grids::ReportInputError(ChooseCompanyMessage());
        // The company is connected only after the grant check, so an ungranted company never gets
        // a connection.
        CompanyConnection company;
        if (company.ConnectCompany(report, db::Value::text(inputs.company)) != CompanyConnection::Outcome::Connected)
            throw db::Error(datalib::kServerFailure + u'\n' + company.error());
        Run(company.Connection(), inputs.inputs, grid);
    };
    return run;
}

}  // namespace analytics
