/*
 * Holds the chart's grid of optional numbers, with labels for rows and columns, and reshapes it
 * into series and categories for either orientation. fromFields reads the first field as column
 * labels and each later field as a row of values, turning every cell into a finite number or no
 * value; appendColumn and appendRow grow the grid instead. The accessors count from 1 and ignore,
 * or answer empty for, anything outside the grid. seriesView lays the grid out as series by
 * category and names unlabelled rows by their number.
 */
#include "platform/chart/ChartData.h"

#include "platform/format/NumberFormat.h"

#include <cmath>

namespace platform::chart {

namespace {

// Null, invalid, unparsable and non-finite cells all become no value. Strings are read by the
// number formatter, and any other type by QVariant's own conversion.
std::optional<double> numberOf(const QVariant& cell)
{
    if (cell.isNull() || !cell.isValid())
        return std::nullopt;
    switch (cell.typeId()) {
    case QMetaType::QString: {
        // Texts from a recordset's decimal columns: read as the grid reads a cell.
        const std::optional<double> v = format::ParseNumber(cell.toString());
        return v && std::isfinite(*v) ? v : std::nullopt;
    }
    default: {
        bool ok = false;
        const double v = cell.toDouble(&ok);
        if (!ok || !std::isfinite(v))
            return std::nullopt;
        return v;
    }
    }
}

}  // namespace

ChartData ChartData::fromFields(const std::vector<std::vector<QVariant>>& fields)
{
    ChartData data;
    if (fields.empty())
        return data;
    for (const QVariant& label : fields[0])
        data.columnLabels_ << (label.isNull() ? QString() : label.toString());
    // The label field fixes the column count. Longer records are cut to it, and shorter ones leave
    // the rest empty: three labels with a field of two values give [v0, v1, none].
    const size_t columns = fields[0].size();
    for (size_t f = 1; f < fields.size(); ++f) {
        std::vector<std::optional<double>> row(columns);
        for (size_t c = 0; c < columns && c < fields[f].size(); ++c)
            row[c] = numberOf(fields[f][c]);
        data.values_.push_back(std::move(row));
        // Every row starts without a label, which keeps rowLabels_ as long as values_.
        data.rowLabels_ << QString();
    }
    return data;
}

std::optional<double> ChartData::value(int row, int column) const
{
    if (row < 1 || row > RowCount() || column < 1 || column > ColumnCount())
        return std::nullopt;
    return values_[size_t(row - 1)][size_t(column - 1)];
}

void ChartData::setValue(int row, int column, std::optional<double> value)
{
    if (row < 1 || row > RowCount() || column < 1 || column > ColumnCount())
        return;
    // A non-finite value is stored as no value, the same rule fromFields follows.
    values_[size_t(row - 1)][size_t(column - 1)] = value && std::isfinite(*value) ? value : std::nullopt;
}

QString ChartData::ColumnLabel(int column) const
{
    return column >= 1 && column <= ColumnCount() ? columnLabels_[column - 1] : QString();
}

void ChartData::SetColumnLabel(int column, const QString& label)
{
    if (column >= 1 && column <= ColumnCount())
        columnLabels_[column - 1] = label;
}

QString ChartData::RowLabel(int row) const
{
    return row >= 1 && row <= RowCount() ? rowLabels_[row - 1] : QString();
}

void ChartData::SetRowLabel(int row, const QString& label)
{
    if (row >= 1 && row <= RowCount())
        rowLabels_[row - 1] = label;
}

void ChartData::appendRow(const QString& label, std::vector<std::optional<double>> values)
{
    // The values are padded with no value, or cut, to the current column count.
    values.resize(columnLabels_.size());
    values_.push_back(std::move(values));
    rowLabels_ << label;
}

void ChartData::appendColumn(const QString& label)
{
    columnLabels_ << label;
    // Each existing row gets an empty cell for the new column, which keeps every row as long as
    // the labels.
    for (auto& row : values_)
        row.emplace_back();
}

// True as soon as any cell of any series holds a number; false when there are no series or all
// cells are empty.
bool ChartSeriesView::hasPoints() const
{
    for (const auto& s : values)
        for (const auto& v : s)
            if (v)
                return true;
    return false;
}

ChartSeriesView seriesView(const ChartData& data, bool seriesInRows)
{
    ChartSeriesView view;
    view.seriesInRows = seriesInRows;
    const int rows = data.RowCount(), columns = data.ColumnCount();
    // An unlabelled row is named by its number, so row 2 without a label is "2"; column labels are
    // used as they are, even when empty.
    auto rowName = [&](int r) {
        const QString label = data.RowLabel(r);
        return label.isEmpty() ? QString::number(r) : label;
    };
    // With series in rows, values follows the stored layout [row − 1][column − 1]; otherwise it is
    // transposed to [column − 1][row − 1].
    if (seriesInRows) {
        for (int c = 1; c <= columns; ++c)
            view.categories << data.ColumnLabel(c);
        for (int r = 1; r <= rows; ++r) {
            view.series << rowName(r);
            std::vector<std::optional<double>> points;
            for (int c = 1; c <= columns; ++c)
                points.push_back(data.value(r, c));
            view.values.push_back(std::move(points));
        }
    } else {
        for (int r = 1; r <= rows; ++r)
            view.categories << rowName(r);
        for (int c = 1; c <= columns; ++c) {
            view.series << data.ColumnLabel(c);
            std::vector<std::optional<double>> points;
            for (int r = 1; r <= rows; ++r)
                points.push_back(data.value(r, c));
            view.values.push_back(std::move(points));
        }
    }
    return view;
}

}  // namespace platform::chart
