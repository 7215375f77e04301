/*
 * Turns named text inputs into checked EstimateInputs and runs the report without a window.
 * FromInputs parses each input and fills an empty year, month or date from the workstation's
 * Jalali date. It ends with the same Problem check the window uses. Query sends the call with no
 * command timeout, and Run fills and dresses a grid only when rows came back.
 */
#include "reports/estimate/EstimateToHamlRun.h"

#include "datalib/CConnection.h"
#include "datalib/FillGrid.h"
#include "platform/db/Connection.h"
#include "platform/grid/GridData.h"
#include "platform/jalali/JalaliCore.h"
#include "platform/os/Clock.h"
#include "reports/estimate/EstimateToHamlDress.h"

namespace reports {

namespace {

jalali::Date today()
{
    // Each call reads the clock anew and converts the Gregorian date to Jalali.
    const QDate d = platform::clock().today();
    return jalali::fromGregorian(d.year(), d.month(), d.day());
}

qint64 number(const grids::ReportInputs& given, const char* name)
{
    // The text is trimmed and must be a whole number of at least zero. An empty, non-numeric or
    // negative value throws with the input's name and text, such as fromproduct=-3.
    const QString text = grids::InputText(given, EstimateToHamlRun::Inputs(), QString::fromLatin1(name)).trimmed();
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < 0)
        throw grids::ReportInputError(QStringLiteral("%1=%2: a whole number is expected").arg(QLatin1String(name), text));
    return value;
}

qint64 choice(const grids::ReportInputs& given, const char* name, qint64 last)
{
    const qint64 value = number(given, name);
    // Adds an upper bound to number: unit=2 throws with "0 to 1 is expected".
    if (value > last)
        throw grids::ReportInputError(QStringLiteral("%1=%2: 0 to %3 is expected").arg(QLatin1String(name)).arg(value).arg(last));
    return value;
}

}  // namespace

const std::vector<grids::ReportInput>& EstimateToHamlRun::Inputs()
{
    // Year, month, date and brands default to empty text, which FromInputs reads as today's year,
    // today's month, the month's last day and no brand list.
    static const std::vector<grids::ReportInput> inputs{
        {QStringLiteral("year"), QStringLiteral("the Jalali year, 1350 to this year (default this year)"), QString()},
        {QStringLiteral("month"), QStringLiteral("the month, 1 to 12 (default this month)"), QString()},
        {QStringLiteral("date"), QStringLiteral("up to this date, yymmdd (default the month's last day)"), QString()},
        {QStringLiteral("onlyveslan"), QStringLiteral("only the brand وسلان: 1 or 0"), QStringLiteral("0")},
        {QStringLiteral("hide"), QStringLiteral("hide products without plans: 1 or 0"), QStringLiteral("0")},
        {QStringLiteral("company"), QStringLiteral("0 both distributors, 1 ميرتاش پخش, 2 پخش نوسار"), QStringLiteral("0")},
        {QStringLiteral("brands"), QStringLiteral("brand ids separated by commas; empty for every brand"), QString()},
        {QStringLiteral("fromproduct"), QStringLiteral("product code range, 0 no bound"), QStringLiteral("0")},
        {QStringLiteral("toproduct"), QStringLiteral("product code range, 0 no bound"), QStringLiteral("0")},
        {QStringLiteral("fromgroup"), QStringLiteral("product group code range, 0 no bound"), QStringLiteral("0")},
        {QStringLiteral("togroup"), QStringLiteral("product group code range, 0 no bound"), QStringLiteral("0")},
        {QStringLiteral("unit"), QStringLiteral("0 cartons, 1 tonnes"), QStringLiteral("0")},
    };
    return inputs;
}

int EstimateToHamlRun::CurrentJalaliYear()
{
    return today().year;
}

int EstimateToHamlRun::CurrentJalaliMonth()
{
    return today().month;
}

QString EstimateToHamlRun::JalaliTodaySix()
{
    const jalali::Date d = today();
    return QStringLiteral("%1%2%3")
        .arg(d.year % 100, 2, 10, QLatin1Char('0'))
        .arg(d.month, 2, 10, QLatin1Char('0'))
        .arg(d.day, 2, 10, QLatin1Char('0'));
}

EstimateInputs EstimateToHamlRun::FromInputs(const grids::ReportInputs& given)
{
    // CheckInputs runs against this list before any value is read.
    grids::CheckInputs(given, Inputs());
    EstimateInputs inputs;
    const bool hasYear = !grids::InputText(given, Inputs(), QStringLiteral("year")).trimmed().isEmpty();
    const bool hasMonth = !grids::InputText(given, Inputs(), QStringLiteral("month")).trimmed().isEmpty();
    inputs.year = hasYear ? static_cast<int>(number(given, "year")) : CurrentJalaliYear();
    inputs.month = hasMonth ? static_cast<int>(number(given, "month")) : CurrentJalaliMonth();
    const QString date = grids::InputText(given, Inputs(), QStringLiteral("date")).trimmed();
    // The month's last day is the default only for a month from 1 to 12; otherwise the empty date
    // stays and Problem reports the month. Year 1402, month 1 gives 020131 when daysInMonth gives
    // 31.
    inputs.toDate = date.isEmpty() && inputs.month >= 1 && inputs.month <= 12
                        ? EstimateToHamlQuery::MonthLastDay(inputs.year, inputs.month)
                        : date;
    inputs.onlyVeslan = choice(given, "onlyveslan", 1) == 1;
    inputs.hideWithoutPlans = choice(given, "hide", 1) == 1;
    inputs.company = static_cast<EstimateCompany>(choice(given, "company", 2));
    // Empty parts are skipped, so 12,,15 gives 12 and 15. Any part that is not a whole number
    // above zero throws. An empty text leaves the list empty, which the call sends as ''.
    for (const QString& id : grids::InputText(given, Inputs(), QStringLiteral("brands")).split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 value = id.trimmed().toLongLong(&ok);
        if (!ok || value <= 0)
            throw grids::ReportInputError(QStringLiteral("brands=%1: brand ids are whole numbers").arg(id));
        inputs.brands.push_back(value);
    }
    inputs.fromProduct = number(given, "fromproduct");
    inputs.toProduct = number(given, "toproduct");
    inputs.fromGroup = number(given, "fromgroup");
    inputs.toGroup = number(given, "togroup");
    inputs.unit = static_cast<EstimateUnit>(choice(given, "unit", 1));
    // The year's range is checked only here, against kFirstYear and this Jalali year: 1349 parses
    // but throws the window's year and month message.
    const QString problem = EstimateToHamlQuery::Problem(inputs, CurrentJalaliYear());
    if (!problem.isEmpty())
        throw grids::ReportInputError(problem);
    return inputs;
}

db::Recordset EstimateToHamlRun::Query(datalib::CConnection& connection, const EstimateInputs& inputs)
{
    // A long report has no time limit; the shared connection keeps its own for others.
    db::Connection& session = connection.Connection();
    const QString sql = EstimateToHamlQuery::Statement(inputs, CurrentJalaliYear());
    // The timeout is restored after success and after any exception, so the connection's other
    // users keep their limit. Without the catch, a failing call would leave it at zero.
    const int timeout = session.CommandTimeout;
    session.CommandTimeout = 0;
    try {
        db::Recordset rows = session.Execute(sql);
        session.CommandTimeout = timeout;
        return rows;
    } catch (...) {
        session.CommandTimeout = timeout;
        throw;
    }
}

bool EstimateToHamlRun::Run(datalib::CConnection& connection, const EstimateInputs& inputs,
                            platform::grid::GridData& grid)
{
    db::Recordset rows = Query(connection, inputs);
    // No rows returns before the font or the fill, so the grid is left as it was.
    if (rows.RecordCount() == 0)
        return false;
    grid.SetFont(grids::GridFont());
    datalib::FillGrid(grid, rows, &connection);
    EstimateToHamlDress::ShowPlanGrid(grid);
    return true;
}

QString EstimateToHamlRun::EmptyMessage()
{
    return QStringLiteral("هيچ گزارشي براي نمايش موجود نميباشد.");
}

grids::ReportRun EstimateToHamlRun::Runner()
{
    // The runner carries the same title as the window.
    return grids::RunnerOf<EstimateToHamlRun>(QStringLiteral("گزارش مقايسه اي برنامه هاي فروش و حمل با عملكرد واقعي"));
}

}  // namespace reports
