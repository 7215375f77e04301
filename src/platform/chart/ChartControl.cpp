/*
 * Keeps a chart's settings and data and turns them into a QChart shown in a QChartView, building
 * lazily. Every setter stores its value and calls rebuild, which marks the chart dirty and queues
 * one zero-delay timer, so a run of setters leads to a single build. Readers such as chart() call
 * ensureBuilt, which builds at once if a change is still pending. build asks buildChart for a
 * fresh chart, connects its bar sets, line runs, pie slices and legend markers to handlers that
 * set the current row and column and emit signals, then swaps the new chart into the view and
 * deletes the old one later. Render and ToImage build a separate chart off-screen for painting.
 */
#include "platform/chart/ChartControl.h"

#include "platform/chart/ChartBuilder.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QPaintDevice>
#include <QPainter>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChartView>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QXYSeries>

#include <cmath>

namespace platform::chart {

ChartSettings::ChartSettings()
        : titleFont(QStringLiteral("Tahoma"), 11, QFont::Bold), footnoteFont(QStringLiteral("Tahoma"), 8),
          font(QStringLiteral("Tahoma"), 8)
{
}

// Maps a series number from 1 onto the palette in a cycle, and the double modulo keeps the index
// in range for zero and negative numbers too. With twelve entries, series 1 and series 13 both get
// entry 0, and series 0 gives ((−1 % 12) + 12) % 12 = 11, the last entry.
QColor defaultSeriesColour(int series)
{
    // Distinct on screen and on a grey printout.
    static const QColor palette[] = {
        QColor(0x1f, 0x5f, 0xa8), QColor(0xd9, 0x6c, 0x1e), QColor(0x3c, 0x8d, 0x3c), QColor(0xc0, 0x39, 0x2b),
        QColor(0x7d, 0x4f, 0xa6), QColor(0x8c, 0x6d, 0x3f), QColor(0xd4, 0x5d, 0xa8), QColor(0x6b, 0x6b, 0x6b),
        QColor(0xa5, 0xa5, 0x1c), QColor(0x17, 0xa2, 0xb8), QColor(0x9e, 0xc5, 0xe8), QColor(0xf5, 0xb0, 0x6e),
    };
    constexpr int n = int(std::size(palette));
    return palette[((series - 1) % n + n) % n];
}

// Holds the chart of the last build; build replaces the whole struct, and chart() and the test
// readers read from it.
struct ChartControl::Built {
    BuiltChart chart;
};

// The view fills the widget with no margins, and the first build runs here at once, so built_ is
// set from the start, even with empty ChartData.
ChartControl::ChartControl(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new QChartView(this);
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setLayoutDirection(Qt::LeftToRight);
    view_->setMouseTracking(true);
    layout->addWidget(view_);
    build();
}

ChartControl::~ChartControl() = default;

void ChartControl::SetChartData(const ChartData& data)
{
    // Any data, even empty data, resets the current cell: to 1,1 when there are rows and columns,
    // and to 0,0 otherwise.
    data_ = data;
    row_ = data_.isEmpty() ? 0 : 1;
    column_ = data_.isEmpty() ? 0 : 1;
    rebuild();
}

void ChartControl::SetRowLabel(int row, const QString& label)
{
    data_.SetRowLabel(row, label);
    rebuild();
}

bool ChartControl::SetChartType(int code)
{
    // Only codes in the type table are accepted; any other code leaves the settings and the shown
    // chart as they were, with no rebuild.
    if (!chartType(code))
        return false;
    settings_.chartType = code;
    rebuild();
    return true;
}

void ChartControl::SetTitleText(const QString& text)
{
    settings_.titleText = text;
    rebuild();
}

void ChartControl::SetTitleFont(const QFont& font)
{
    settings_.titleFont = font;
    rebuild();
}

void ChartControl::SetAxisTitles(const QString& xAxis, const QString& yAxis)
{
    settings_.xAxisTitle = xAxis;
    settings_.yAxisTitle = yAxis;
    rebuild();
}

void ChartControl::SetSeriesInRows(bool inRows)
{
    settings_.seriesInRows = inRows;
    rebuild();
}

void ChartControl::SetShowLegend(bool show)
{
    settings_.showLegend = show;
    rebuild();
}

void ChartControl::SetLegendPosition(LegendPosition position)
{
    settings_.legendPosition = position;
    rebuild();
}

void ChartControl::SetFootnoteText(const QString& text)
{
    settings_.footnoteText = text;
    rebuild();
}

void ChartControl::SetFootnoteVisible(bool visible)
{
    settings_.footnoteVisible = visible;
    rebuild();
}

void ChartControl::SetFootnoteFont(const QFont& font)
{
    settings_.footnoteFont = font;
    rebuild();
}

void ChartControl::SetFootnoteAlignment(Qt::Alignment alignment)
{
    // Only the horizontal part is kept, so AlignRight | AlignBottom is stored as AlignRight.
    settings_.footnoteAlignment = alignment & Qt::AlignHorizontal_Mask;
    rebuild();
}

void ChartControl::SetChartFont(const QFont& font)
{
    settings_.font = font;
    rebuild();
}

void ChartControl::SetSeriesColour(int series, const QColor& colour)
{
    // Series numbers start at 1, and an invalid colour is ignored, so a colour once set stays
    // until CopySettingsFrom replaces the settings.
    if (series < 1 || !colour.isValid())
        return;
    settings_.colours[series] = colour;
    rebuild();
}

QColor ChartControl::SeriesColour(int series) const
{
    // A colour set with SetSeriesColour wins; otherwise the palette gives the colour for that
    // number.
    const auto it = settings_.colours.find(series);
    return it != settings_.colours.end() ? it->second : defaultSeriesColour(series);
}

void ChartControl::SetChartVisible(bool visible)
{
    settings_.visible = visible;
    rebuild();
}

void ChartControl::CopySettingsFrom(const ChartControl& other)
{
    // The whole settings struct is copied, type and colours included, while data_ and the current
    // cell stay as they are.
    settings_ = other.settings_;
    rebuild();
}

void ChartControl::SetRow(int row)
{
    // An out-of-range row is ignored. There is no rebuild, because buildChart reads only the
    // settings and the data, not the current cell.
    if (row >= 1 && row <= data_.RowCount())
        row_ = row;
}

void ChartControl::SetColumn(int column)
{
    if (column >= 1 && column <= data_.ColumnCount())
        column_ = column;
}

void ChartControl::SetToolTipText(const QString& text)
{
    // The text is kept on the view for later hovers, and it is shown at once at the cursor only
    // while the mouse is over the view and the text is not empty.
    view_->setToolTip(text);
    if (view_->underMouse() && !text.isEmpty())
        QToolTip::showText(QCursor::pos(), text, view_);
}

QChart* ChartControl::chart() const
{
    // Builds first if a change is still pending, so callers see the latest settings without
    // waiting for the timer.
    ensureBuilt();
    return built_ ? built_->chart.chart : nullptr;
}

QStringList ChartControl::shownCategoryLabels() const
{
    ensureBuilt();
    return built_ ? visibleLabels(built_->chart) : QStringList();
}

QStringList ChartControl::valueAxisLabels() const
{
    ensureBuilt();
    return built_ && built_->chart.valueAxis ? built_->chart.valueAxis->categoriesLabels() : QStringList();
}

QPoint ChartControl::pointPosition(int series, int category) const
{
    ensureBuilt();
    if (!built_)
        return {};
    // The point is mapped from chart coordinates through the scene into the view's coordinates,
    // which are those of the viewport.
    const QPointF inChart = pointOf(built_->chart, series, category);
    return view_->mapFromScene(built_->chart.chart->mapToScene(inChart));
}

QWidget* ChartControl::chartViewport() const
{
    return view_->viewport();
}

void ChartControl::rebuild()
{
    // The first call in a run queues the timer, and later calls only set dirty_. If a reader has
    // already built through ensureBuilt, the timer finds dirty_ false and does nothing.
    dirty_ = true;
    if (scheduled_)
        return;
    scheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        scheduled_ = false;
        ensureBuilt();
    });
}

// Skipped while a build is pending, because that build will read the new height anyway.
void ChartControl::followHeight()
{
    // A height that changes how many values the axis can label remakes the chart.
    if (!dirty_ && valueStepsFor(height()) != builtSteps_)
        rebuild();
}

void ChartControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    followHeight();
}

void ChartControl::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // While the control is hidden, build uses height 0, so the first show can change the number of
    // steps and bring a rebuild.
    followHeight();
}

void ChartControl::ensureBuilt() const
{
    // The const_cast lets const readers build lazily; build changes only the cached chart and the
    // flags.
    if (dirty_)
        const_cast<ChartControl*>(this)->build();
}

void ChartControl::build()
{
    // Cleared first, so the queued timer finds nothing left to do.
    dirty_ = false;
    auto next = std::make_unique<Built>();
    // A hidden control builds for height 0. builtSteps_ records the value-axis steps that this
    // height gave, for followHeight to compare against.
    next->chart = buildChart(settings_, data_, isVisible() ? height() : 0);
    builtSteps_ = next->chart.valueSteps;
    const BuiltChart& b = next->chart;
    QChart* chart = b.chart;
    const ChartSeriesView& view = b.view;

    // Both handlers capture the series view by value. A disabled control ignores clicks but still
    // shows tool tips. With series in rows, a click on series 0, category 2 makes row 1, column 3
    // current.
    auto select = [this, view](int series, int category) {
        if (!isEnabled())
            return;
        row_ = view.rowOf(series, category);
        column_ = view.columnOf(series, category);
        emit PointSelected(row_, column_);
    };
    auto hover = [this, view](int series, int category, bool on) {
        if (on)
            QToolTip::showText(QCursor::pos(), pointText(view, series, category), view_);
        else
            QToolTip::hideText();
    };
    // A bar set reports the index of the bar within the set, which is the category index.
    for (int s = 0; s < int(b.barSets.size()); ++s) {
        connect(b.barSets[size_t(s)], &QBarSet::clicked, this, [select, s](int index) { select(s, index); });
        connect(b.barSets[size_t(s)], &QBarSet::hovered, this, [hover, s](bool on, int index) { hover(s, index, on); });
    }
    const bool step = b.type->kind == ChartKind::Step;
    for (int s = 0; s < int(b.lines.size()); ++s)
        for (QXYSeries* run : b.lines[size_t(s)]) {
            // A step's level spans its category: its middle is the category's position.
            auto categoryAt = [step, n = int(view.categories.size())](const QPointF& p) {
                // Turns the x of a point into a category index clamped to 0..n−1. For a line, x =
                // 2.4 gives 2; for a step, x = 2.6 gives floor(3.1) = 3. With no categories the
                // range collapses to 0.
                return std::clamp(int(std::lround(step ? std::floor(p.x() + 0.5) : p.x())), 0, std::max(0, n - 1));
            };
            connect(run, &QXYSeries::clicked, this,
                    [select, s, categoryAt](const QPointF& p) { select(s, categoryAt(p)); });
            connect(run, &QXYSeries::hovered, this,
                    [hover, s, categoryAt](const QPointF& p, bool on) { hover(s, categoryAt(p), on); });
        }
    for (int s = 0; s < int(b.pies.size()); ++s) {
        // The slice's index in the pie is looked up in sliceCategory to find its category. An
        // index outside that list gives −1, and clicks and hovers on such a slice are ignored.
        const std::vector<int> categories = b.sliceCategory[size_t(s)];
        QPieSeries* pie = b.pies[size_t(s)];
        auto categoryOf = [pie, categories](QPieSlice* slice) {
            const int i = int(pie->slices().indexOf(slice));
            return i >= 0 && i < int(categories.size()) ? categories[size_t(i)] : -1;
        };
        connect(pie, &QPieSeries::clicked, this, [select, s, categoryOf](QPieSlice* slice) {
            if (const int c = categoryOf(slice); c >= 0)
                select(s, c);
        });
        connect(pie, &QPieSeries::hovered, this, [hover, s, categoryOf](QPieSlice* slice, bool on) {
            if (const int c = categoryOf(slice); c >= 0)
                hover(s, c, on);
        });
    }
    // Markers with a negative series are not connected; the others emit their series from 1, and
    // only while the control is enabled.
    for (const auto& [marker, series] : b.markers)
        if (series >= 0)
            connect(marker, &QLegendMarker::clicked, this, [this, series = series] {
                if (isEnabled())
                    emit SeriesSelected(series + 1);
            });

    QChart* old = view_->chart();
    view_->setChart(chart);
    built_ = std::move(next);
    // The view gave up the old chart to us. It goes at the next turn of the event loop:
    // this may run inside one of its own signals (a click whose handler reads the chart).
    if (old) {
        if (old->scene())
            old->scene()->removeItem(old);
        old->setParent(this);  // gone with the control at the latest
        old->deleteLater();
    }
}

void ChartControl::Render(QPainter* painter, const QRectF& target) const
{
    // Nothing is drawn for a null painter or an empty target.
    if (!painter || target.isEmpty())
        return;
    // The chart is laid out at the screen's 96 dots an inch over the target's size on
    // the device (a report page draws in twips, a printer has 1,200 dots an inch) and
    // scaled into the target, so that its fonts and lines keep their size on paper.
    const QRectF onDevice = painter->combinedTransform().mapRect(target);
    // Falls back to 96 when the device is missing or reports no resolution. For example, a target
    // 6,000 dots wide at 1,200 dots an inch is laid out 6,000 × 96 / 1,200 = 480 wide.
    const double dpi =
        painter->device() && painter->device()->logicalDpiX() > 0 ? painter->device()->logicalDpiX() : 96;
    const QSizeF logical = onDevice.size() * (96.0 / dpi);
    // A target smaller than one logical pixel in either direction draws nothing.
    if (logical.width() < 1 || logical.height() < 1)
        return;
    QGraphicsScene scene;
    // A fresh chart, owned by the local scene and destroyed with it; the on-screen chart is not
    // touched.
    BuiltChart built = buildChart(settings_, data_, logical.height());
    scene.addItem(built.chart);
    built.chart->setGeometry(QRectF(QPointF(0, 0), logical));
    // Twice: the first layout thins the labels, which asks for a second.
    for (int i = 0; i < 2; ++i) {
        if (built.chart->layout())
            built.chart->layout()->activate();
        // Posted layout requests are delivered here and now, so the layout settles before
        // rendering without waiting for the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    // The logical rectangle is stretched onto the target, which scales it back to device size.
    scene.render(painter, target, QRectF(QPointF(0, 0), logical));
}

QImage ChartControl::ToImage(QSize size) const
{
    // An empty size means the widget's own size while it is shown, and 800 by 500 otherwise.
    if (size.isEmpty())
        size = isVisible() && !this->size().isEmpty() ? this->size() : QSize(800, 500);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // The image is filled white first, because a new QImage starts with uninitialised pixels.
    image.fill(Qt::white);
    QPainter painter(&image);
    Render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

void ChartControl::CopyToClipboard() const
{
    // Uses ToImage's default size.
    QApplication::clipboard()->setImage(ToImage());
}

}  // namespace platform::chart
