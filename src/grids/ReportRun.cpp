/*
 * Reads a report's name=value inputs, checks them against the inputs it declares, and fills a grid
 * from SQL on the reporting connection. Names match without regard to case. A value missing from
 * the given inputs falls back to the declared default. A wrong or unknown input throws
 * ReportInputError, and a missing connection throws db::Error.
 */
#include "grids/ReportRun.h"

#include "datalib/CConnection.h"
#include "grids/Context.h"
#include "datalib/FillGrid.h"
#include "platform/db/Error.h"

namespace grids {

namespace {

const ReportInput* declaredInput(const std::vector<ReportInput>& declared, const QString& name)
{
    for (const ReportInput& input : declared)
        if (input.name.compare(name, Qt::CaseInsensitive) == 0)
            return &input;
    return nullptr;
}

}  // namespace

// Example: given {"COUNT":"5"}, name "count" yields "5". If it is not given, the declared default
// is used; if it is neither given nor declared, the result is empty.
QString InputText(const ReportInputs& inputs, const std::vector<ReportInput>& declared, const QString& name)
{
    for (const auto& [given, value] : inputs)
        if (given.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    const ReportInput* input = declaredInput(declared, name);
    return input ? input->defaultValue : QString();
}

int InputNumber(const ReportInputs& inputs, const std::vector<ReportInput>& declared, const QString& name)
{
    // Trimmed first, so " 12 " gives 12. An empty or non-numeric text such as "abc" throws
    // "count=abc: a whole number is expected".
    const QString text = InputText(inputs, declared, name).trimmed();
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        throw ReportInputError(QStringLiteral("%1=%2: a whole number is expected").arg(name, text));
    return value;
}

void CheckInputs(const ReportInputs& inputs, const std::vector<ReportInput>& declared)
{
    // Only names are checked, in the map's key order. The first undeclared name throws, listing
    // the declared names separated by spaces, or "none".
    for (const auto& [name, value] : inputs) {
        Q_UNUSED(value);
        if (!declaredInput(declared, name)) {
            QStringList names;
            for (const ReportInput& input : declared)
                names << input.name;
            throw ReportInputError(QStringLiteral("%1 is not an input of this report (its inputs: %2)")
                                       .arg(name, names.isEmpty() ? QStringLiteral("none") : names.join(u' ')));
        }
    }
}

datalib::CConnection& RunConnection()
{
    datalib::CConnection* connection = ReportConnection();
    if (!connection)
        throw db::Error(QStringLiteral("There is no reporting connection."));
    return *connection;
}

QFont GridFont()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    font.setBold(false);
    return font;
}

void FillFromStatement(datalib::CConnection& connection, const QString& sql, platform::grid::GridData& grid)
{
    // If Execute throws, the grid is left untouched. The font is set before FillGrid, so the
    // widths it measures use the windows' grid font.
    db::Recordset rows = connection.Connection().Execute(sql);
    grid.SetFont(GridFont());
    datalib::FillGrid(grid, rows, &connection);
}

}  // namespace grids
