#pragma once
// The chart's data: a field × row array as a window reads it from its recordset. Field
// 0 holds the labels of the columns (a product's code, a month), every further field a
// row of values; a null value is no point. The chart speaks of rows and columns of that
// array: chart row f is field f, chart column c (from 1) is record c − 1. Each row but
// row 0 has a label (its series name while series are in rows).

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

namespace platform::chart {

class ChartData {
public:
    ChartData() = default;
    // fields[f][r]: field f of record r. Records shorter than the first field are
    // padded with nulls.
    static ChartData fromFields(const std::vector<std::vector<QVariant>>& fields);

    // Rows of values (row 0, the labels, not counted) and columns (records).
    int RowCount() const { return int(values_.size()); }
    int ColumnCount() const { return int(columnLabels_.size()); }
    bool isEmpty() const { return RowCount() == 0 || ColumnCount() == 0; }

    // row 1..RowCount(), column 1..ColumnCount(); nullopt for a null or a text that is
    // not a number, and outside the array.
    std::optional<double> value(int row, int column) const;
    void setValue(int row, int column, std::optional<double> value);

    QString ColumnLabel(int column) const;
    void SetColumnLabel(int column, const QString& label);
    // The label of a row of values; empty until set.
    QString RowLabel(int row) const;
    void SetRowLabel(int row, const QString& label);

    // Rows and columns as they are, appended.
    void appendRow(const QString& label, std::vector<std::optional<double>> values);
    void appendColumn(const QString& label);

    friend bool operator==(const ChartData&, const ChartData&) = default;

private:
    QStringList columnLabels_;
    QStringList rowLabels_;
    std::vector<std::vector<std::optional<double>>> values_;  // [row - 1][column - 1]
};

// The data as series and categories, for one orientation: with series in rows each row
// of values is a series and each column a category; in columns the other way round.
struct ChartSeriesView {
    QStringList categories;
    QStringList series;
    std::vector<std::vector<std::optional<double>>> values;  // [series][category]

    // The chart's row and column (both from 1) of a series' point.
    bool seriesInRows = true;
    int rowOf(int series, int category) const { return seriesInRows ? series + 1 : category + 1; }
    int columnOf(int series, int category) const { return seriesInRows ? category + 1 : series + 1; }
    bool hasPoints() const;
};

ChartSeriesView seriesView(const ChartData& data, bool seriesInRows);

}  // namespace platform::chart
