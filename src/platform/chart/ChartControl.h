#pragma once
// ChartControl: the one chart of the program, for the graph windows and the pivot's
// chart. A window hands it a field × row array (ChartData), a type by number
// (ChartTypes.h), titles, series names and the legend; a click on a point makes that
// point's row and column current and signals it, a click on a legend entry signals the
// series. It prints through Render and copies itself to the clipboard as a picture.
//
// Names as the windows use them (ChartType, RowLabel, SeriesInRows, Row, Column, …) are
// the chart's members; the rest is ours in camelCase. Rows and columns are those of the
// array (ChartData.h): rows from 1 are the value fields, columns from 1 the records.

#include "platform/chart/ChartData.h"
#include "platform/chart/ChartTypes.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QWidget>

#include <map>
#include <memory>

class QChart;
class QChartView;
class QPainter;

namespace platform::chart {

enum class LegendPosition { Top, Bottom };

// Everything CopySettingsFrom copies: the look, never the data.
struct ChartSettings {
    int chartType = kChart2DBar;
    QString titleText;  // lines broken at CR LF
    QFont titleFont;
    QString xAxisTitle;  // the category axis
    QString yAxisTitle;  // the value axis
    bool seriesInRows = true;
    bool showLegend = true;
    LegendPosition legendPosition = LegendPosition::Bottom;
    QString footnoteText;
    bool footnoteVisible = false;
    QFont footnoteFont;
    Qt::Alignment footnoteAlignment = Qt::AlignRight;
    QFont font;                     // labels, legend and axis titles
    std::map<int, QColor> colours;  // by series, from 1; the palette for the others
    bool visible = true;

    ChartSettings();
};

// The colour of a series (from 1) that has none of its own.
QColor defaultSeriesColour(int series);

class ChartControl : public QWidget {
    Q_OBJECT

public:
    explicit ChartControl(QWidget* parent = nullptr);
    ~ChartControl() override;

    // The data; the current row and column go back to 1.
    void SetChartData(const ChartData& data);
    const ChartData& GetChartData() const { return data_; }
    // The label of a row of values (its series name while series are in rows).
    void SetRowLabel(int row, const QString& label);
    QString RowLabel(int row) const { return data_.RowLabel(row); }

    // A number of the type table; any other number leaves the type as it was and
    // answers false.
    bool SetChartType(int code);
    int ChartType() const { return settings_.chartType; }

    void SetTitleText(const QString& text);
    QString TitleText() const { return settings_.titleText; }
    void SetTitleFont(const QFont& font);
    void SetAxisTitles(const QString& xAxis, const QString& yAxis);
    void SetSeriesInRows(bool inRows);
    bool SeriesInRows() const { return settings_.seriesInRows; }
    void SetShowLegend(bool show);
    void SetLegendPosition(LegendPosition position);
    void SetFootnoteText(const QString& text);
    void SetFootnoteVisible(bool visible);
    void SetFootnoteFont(const QFont& font);
    void SetFootnoteAlignment(Qt::Alignment alignment);
    void SetChartFont(const QFont& font);
    // A series' colour (from 1, in the current orientation): the fill of its bars and
    // the pen of its line. It stays over new data and another type.
    void SetSeriesColour(int series, const QColor& colour);
    QColor SeriesColour(int series) const;
    void SetChartVisible(bool visible);

    const ChartSettings& settings() const { return settings_; }
    // The other chart's look: type, titles and fonts, axis titles, orientation, legend,
    // footnote, colours, visibility. Its data is GetChartData's.
    void CopySettingsFrom(const ChartControl& other);

    // The current cell, from 1 (0 while there is no data).
    int Row() const { return row_; }
    int Column() const { return column_; }
    void SetRow(int row);
    void SetColumn(int column);
    QString ColumnLabel() const { return data_.ColumnLabel(column_); }
    std::optional<double> Value() const { return data_.value(row_, column_); }

    // The tool tip the window sets for the current point (a product's name); shown
    // at once where the mouse is.
    void SetToolTipText(const QString& text);

    // Input on or off; a disabled chart still shows its data.
    void SetEnabled(bool enabled) { setEnabled(enabled); }
    bool Enabled() const { return isEnabled(); }

    // The chart drawn into a rectangle of any painter (a page, a PDF, an image), as
    // vectors where the painter keeps them. Fonts keep their point size on the device.
    void Render(QPainter* painter, const QRectF& target) const;
    QImage ToImage(QSize size = {}) const;
    void CopyToClipboard() const;

    // For tests: the category axis's shown labels (thinned ones empty), the value
    // axis's tick labels, and the on-screen chart.
    QStringList shownCategoryLabels() const;
    QStringList valueAxisLabels() const;
    QChart* chart() const;
    // Where a point of a series (both from 0, in the current orientation) is drawn, in
    // the coordinates of the widget that takes the mouse (chartViewport()).
    QPoint pointPosition(int series, int category) const;
    QWidget* chartViewport() const;

signals:
    // A click on a point, after it became the current row and column.
    void PointSelected(int row, int column);
    // A click on a legend entry: the series, from 1, in the current orientation.
    void SeriesSelected(int series);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Settings change in runs (a window sets data, type, titles and legend one after the
    // other): the chart is made again once, at the next turn of the event loop or when
    // something reads it.
    void rebuild();
    void ensureBuilt() const;
    void build();
    void followHeight();
    bool dirty_ = true;
    int builtSteps_ = 5;  // the value axis's steps of the chart shown
    bool scheduled_ = false;

    ChartSettings settings_;
    ChartData data_;
    int row_ = 0;
    int column_ = 0;
    QChartView* view_ = nullptr;
    struct Built;
    std::unique_ptr<Built> built_;
};

}  // namespace platform::chart
