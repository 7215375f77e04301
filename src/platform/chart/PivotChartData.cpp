/*
 * Turns a pivot CellSet into ChartData, with one column per shown innermost row member and one row
 * per column member and total. leaves picks the headers used on each axis, and path names a column
 * member. chartDataFromCellSet appends all columns before any row, so each appendRow gets the full
 * column count.
 */
#include "platform/chart/PivotChartData.h"

namespace platform::chart {

namespace {

// The shown headers that are members themselves: no subtotal, no grand total. An axis
// without field sets has only its grand total, which then stands for everything.
std::vector<int> leaves(const std::vector<pivot::Header>& headers)
{
    // If every header is a total, only the last one is kept; headers that are all totals, such as
    // [total], give [0].
    std::vector<int> out;
    for (size_t i = 0; i < headers.size(); ++i)
        if (!headers[i].total)
            out.push_back(int(i));
    if (out.empty() && !headers.empty())
        out.push_back(int(headers.size()) - 1);
    return out;
}

QString path(const std::vector<pivot::Header>& headers, int index)
{
    QStringList parts;
    // Walks up the parent links while depth is above 0, putting each caption in front. A header at
    // depth 2 under one at depth 1 reads "outer - inner", and a header at depth 0 uses its own
    // caption alone.
    for (int h = index; h >= 0 && headers[size_t(h)].depth > 0; h = headers[size_t(h)].parent)
        parts.prepend(headers[size_t(h)].caption);
    return parts.isEmpty() ? headers[size_t(index)].caption : parts.join(QStringLiteral(" - "));
}

}  // namespace

PivotChartData chartDataFromCellSet(const pivot::CellSet& cells, int maxCategories)
{
    PivotChartData out;
    const int totals = int(cells.totals.size());
    // Anything other than a full rows × columns × totals block of values gives empty data.
    if (totals == 0 || cells.rows.empty() || cells.columns.empty() ||
        cells.values.size() != cells.rows.size() * cells.columns.size() * size_t(totals))
        return out;
    std::vector<int> rows = leaves(cells.rows);
    // A negative limit means no limit. Past the limit, only the first maxCategories leaves are
    // kept and the rest are counted: 250 leaves with a limit of 200 leave 50 out.
    if (maxCategories >= 0 && int(rows.size()) > maxCategories) {
        out.categoriesLeftOut = int(rows.size()) - maxCategories;
        rows.resize(size_t(maxCategories));
    }
    const std::vector<int> columns = leaves(cells.columns);
    const bool columnMembers = !cells.columnLevels.empty();
    for (int r : rows)
        out.data.appendColumn(cells.rows[size_t(r)].caption);
    for (int c : columns)
        for (int t = 0; t < totals; ++t) {
            // With column fields, each pair of member and total becomes a series named by the
            // member's path, followed by " - " and the total's name when there are several totals;
            // without column fields, the total's name alone is used.
            QString name = columnMembers ? path(cells.columns, c) : cells.totals[t];
            if (columnMembers && totals > 1)
                name += QStringLiteral(" - ") + cells.totals[t];
            std::vector<std::optional<double>> values;
            for (int r : rows) {
                const pivot::CellValue& v = cells.value(size_t(r), size_t(c), size_t(t));
                // An empty cell becomes no point rather than 0.
                values.push_back(v.isEmpty() ? std::nullopt : std::optional<double>(v.toDouble()));
            }
            out.data.appendRow(name, std::move(values));
        }
    return out;
}

}  // namespace platform::chart
