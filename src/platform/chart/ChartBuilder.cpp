/*
 * Builds one QChart from chart settings and data. buildChart picks the chart type (the 2D bar when
 * the number is unknown), derives the series view, sets the title, margins and legend, and then
 * builds bars, lines or pies with their category and value axes. Two Decoration items on the chart
 * paint what QChart lacks: the 3D depth below the series, and above them the captions, footnote,
 * no-data text and bottom category labels. An Adjuster owned by the chart thins the labels and
 * lays out the pies on each plotAreaChanged, then refreshes both decorations. Each holds its own
 * copy of BuiltChart, sharing only the Qt objects and the shownLabels list behind its shared
 * pointer.
 */
#include "platform/chart/ChartBuilder.h"

#include "platform/format/NumberFormat.h"

#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QGraphicsLayout>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTextDocument>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QHorizontalBarSeries>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>

#include <algorithm>
#include <cmath>
#include <set>

namespace platform::chart {

namespace {

const QChar kInvisible(0x200B);  // zero width space: keeps equal labels apart on the axis
// Share of a category's width that its group of bars takes; paintDepth and pointOf repeat the same
// geometry, so they must agree with setBarWidth.
constexpr double kBarWidth = 0.7;

QString noDataText()
{
    return QStringLiteral("داده اي براي نمايش نيست");
}

// Splits on any line ending (CRLF, CR or LF) and escapes each line so that '<' or '&' shows as
// written; "A\nB" becomes a centred block "A<br>B".
QString titleHtml(const QString& text)
{
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (QString& line : lines)
        line = line.toHtmlEscaped();
    // Every line centred, whichever way its text runs.
    return QStringLiteral("<div align=\"center\">") + lines.join(QStringLiteral("<br>")) + QStringLiteral("</div>");
}

// Settings' colours are keyed from 1 and series from 0: series 0 looks up key 1, and an absent or
// invalid colour falls back to defaultSeriesColour of the same 1-based number.
QColor colourOf(const ChartSettings& settings, int series)
{
    const auto it = settings.colours.find(series + 1);
    return it != settings.colours.end() && it->second.isValid() ? it->second : defaultSeriesColour(series + 1);
}

// Labels the axis can tell apart: an equal label gets invisible marks after it.
QStringList distinct(const QStringList& labels)
{
    QStringList out;
    std::set<QString> seen;
    // The label is taken by value so it can be changed; ["a", "a", ""] becomes "a", "a" with one
    // mark, and a lone mark.
    for (QString label : labels) {
        // The axis drops an empty category.
        if (label.isEmpty())
            label = kInvisible;
        // Adds marks until the label is unseen, so a third "a" gets two marks.
        while (seen.count(label))
            label += kInvisible;
        seen.insert(label);
        out << label;
    }
    return out;
}

// Every n-th label where the axis has no room for all of them.
QStringList thinned(const QStringList& labels, int every)
{
    QStringList out;
    for (int i = 0; i < labels.size(); ++i)
        out << (every <= 1 || i % every == 0 ? labels[i] : QString());
    return out;
}

// Labels of the axis that show nothing but still take a line's height.
QStringList placeholders(qsizetype n)
{
    QStringList out;
    for (qsizetype i = 0; i < n; ++i)
        out << QString(i + 1, kInvisible);
    return out;
}

// What QChart has no item for: the oblique depth of the 3D types under the series, and
// above them the pies' captions, the footnote and the no-data text.
class Decoration : public QGraphicsItem {
public:
    enum class Layer { Depth, Text };
    Decoration(const BuiltChart& built, const ChartSettings& settings, Layer layer)
            : QGraphicsItem(built.chart), built_(built), settings_(settings), layer_(layer)
    {
        // Under the series (and the grid), over the plot's background; or over everything.
        setZValue(layer == Layer::Depth ? 0.5 : 100);
        // Takes no mouse buttons, so presses reach the series beneath for the control's clicks.
        setAcceptedMouseButtons(Qt::NoButton);
    }

    // prepareGeometryChange comes before update because the bounding rectangle follows the chart's
    // rect, which may have changed with the layout.
    void refresh(const BuiltChart& built)
    {
        built_ = built;
        prepareGeometryChange();
        update();
    }

    // Covers the whole chart so either layer may paint anywhere in it; empty without a chart.
    QRectF boundingRect() const override { return built_.chart ? built_.chart->rect() : QRectF(); }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        if (!built_.chart)
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (layer_ == Layer::Depth)
            paintDepth(painter);
        else
            paintText(painter);
        painter->restore();
    }

private:
    void paintDepth(QPainter* painter)
    {
        if (!built_.type->depth || !built_.hasPoints)
            return;
        QChart* chart = built_.chart;
        const int n = int(built_.view.categories.size());
        // Measures one category's pixel width by mapping x 0 and x 1 through the bar series; each
        // bar's width is that times kBarWidth, split among the sets.
        if (built_.type->kind == ChartKind::Column && built_.bars) {
            const int sets = int(built_.barSets.size());
            const double left = chart->mapToPosition(QPointF(0, 0), built_.bars).x();
            const double right = chart->mapToPosition(QPointF(1, 0), built_.bars).x();
            const double barPx = std::abs(right - left) * kBarWidth / std::max(1, sets);
            // The oblique offset is half a bar, held between 3 and 14 px, rising at 0.7 of it: a
            // 100 px category with 2 sets gives 35 px bars, so dx is 14 (clamped from 17.5) and dy
            // is -9.8.
            const double dx = std::clamp(barPx * 0.5, 3.0, 14.0), dy = -dx * 0.7;
            for (int c = 0; c < n; ++c)
                for (int s = 0; s < sets; ++s) {
                    const std::optional<double> v = built_.view.values[size_t(s)][size_t(c)];
                    if (!v)
                        continue;
                    // Set s takes its share of the group around c: with 2 sets, set 0 runs from
                    // c-0.35 to c and set 1 from c to c+0.35.
                    const double x0 = c - kBarWidth / 2 + double(s) / sets * kBarWidth;
                    const double x1 = x0 + kBarWidth / sets;
                    // The front face runs between the value and zero, so a negative bar's top face
                    // sits on the zero line.
                    const QPointF a = chart->mapToPosition(QPointF(x0, std::max(*v, 0.0)), built_.bars);
                    const QPointF b = chart->mapToPosition(QPointF(x1, std::min(*v, 0.0)), built_.bars);
                    const QRectF front = QRectF(a, b).normalized();
                    const QColor colour = colourOf(settings_, s);
                    QPolygonF top, side;
                    top << front.topLeft() << front.topRight() << front.topRight() + QPointF(dx, dy)
                        << front.topLeft() + QPointF(dx, dy);
                    side << front.topRight() << front.bottomRight() << front.bottomRight() + QPointF(dx, dy)
                         << front.topRight() + QPointF(dx, dy);
                    painter->setPen(QPen(colour.darker(160), 0.6));
                    painter->setBrush(colour.darker(135));
                    // The side is drawn before the top so the top covers their shared corner.
                    painter->drawPolygon(side);
                    painter->setBrush(colour.lighter(125));
                    painter->drawPolygon(top);
                }
            return;
        }
        // A ribbon behind each line, the first series in front.
        const double dx = 16, dy = -11;
        for (int s = int(built_.lines.size()) - 1; s >= 0; --s) {
            const QColor colour = colourOf(settings_, s);
            for (QXYSeries* run : built_.lines[size_t(s)]) {
                // Each segment is mapped through its own run, so a broken line leaves no ribbon
                // across the gap.
                const QList<QPointF> points = run->points();
                for (int i = 0; i + 1 < points.size(); ++i) {
                    const QPointF p = chart->mapToPosition(points[i], run);
                    const QPointF q = chart->mapToPosition(points[i + 1], run);
                    QPolygonF face;
                    face << p << q << q + QPointF(dx, dy) << p + QPointF(dx, dy);
                    painter->setPen(QPen(colour, 1));
                    // A flat segment gets a lighter face than a sloping one.
                    painter->setBrush(p.y() == q.y() ? colour.lighter(170) : colour.lighter(145));
                    painter->drawPolygon(face);
                }
            }
        }
    }

    void paintText(QPainter* painter)
    {
        QChart* chart = built_.chart;
        const QRectF plot = chart->plotArea();
        // Bottom category labels are painted here because addCategoryAxis gave the axis
        // transparent placeholders; horizontal bars keep the axis's own labels on the left.
        if (built_.categoryAxis && built_.type->kind != ChartKind::HorizontalBar)
            paintCategoryLabels(painter, plot);
        if (!built_.hasPoints) {
            QFont font = settings_.font;
            font.setPointSizeF(font.pointSizeF() * 1.3);
            painter->setFont(font);
            painter->setPen(QColor(0x55, 0x55, 0x55));
            // Uses the whole chart when the plot area is invalid or at most 20 px tall, as can
            // happen when no axes were built.
            QRectF area = plot.isValid() && plot.height() > 20 ? plot : chart->rect();
            painter->drawText(area, Qt::AlignCenter, noDataText());
        }
        if (built_.type->kind == ChartKind::Pie && built_.hasPoints) {
            painter->setFont(settings_.font);
            painter->setPen(Qt::black);
            const QFontMetricsF metrics(settings_.font);
            for (size_t s = 0; s < built_.pies.size(); ++s) {
                QPieSeries* pie = built_.pies[s];
                // Centre and radius come from the relative position and size the Adjuster set; the
                // caption starts 2 px under the circle.
                const double side = std::min(plot.width(), plot.height());
                const QPointF centre(plot.left() + pie->horizontalPosition() * plot.width(),
                                     plot.top() + pie->verticalPosition() * plot.height());
                const double radius = pie->pieSize() * side / 2;
                const QRectF caption(centre.x() - plot.width() / 2, centre.y() + radius + 2, plot.width(),
                                     metrics.height() + 2);
                // The caption is the series name, cut with an ellipsis at three radii wide.
                painter->drawText(caption, Qt::AlignHCenter | Qt::AlignTop,
                                  metrics.elidedText(built_.view.series[int(s)], Qt::ElideRight, radius * 3));
            }
        }
        if (settings_.footnoteVisible && !settings_.footnoteText.isEmpty()) {
            painter->setFont(settings_.footnoteFont);
            painter->setPen(Qt::black);
            const QFontMetricsF metrics(settings_.footnoteFont);
            const QRectF rect = chart->rect();
            // The footnote sits 14 px above the chart's bottom between 20 px side margins, in the
            // room buildChart added to the bottom margin.
            const QRectF line(rect.left() + 20, rect.bottom() - metrics.height() - 14, rect.width() - 40,
                              metrics.height() + 2);
            // AlignAbsolute makes left and right mean the screen's sides even in a right-to-left
            // layout.
            painter->drawText(line, int(settings_.footnoteAlignment | Qt::AlignAbsolute | Qt::AlignVCenter),
                              settings_.footnoteText);
        }
    }

    void paintCategoryLabels(QPainter* painter, const QRectF& plot)
    {
        const QStringList& labels = *built_.shownLabels;
        const int n = int(labels.size());
        if (n == 0)
            return;
        const QFontMetricsF metrics(settings_.font);
        const double per = plot.width() / n;
        // The step is read back from the empty labels after label 0: for "a", "", "", "d" it
        // becomes 3, so each shown label may use three slots.
        int every = 1;
        for (int i = 1; i < n && labels[i].isEmpty(); ++i)
            every = i + 1;
        painter->setFont(settings_.font);
        // Takes the value axis's label colour so both axes' labels match.
        painter->setPen(built_.valueAxis ? built_.valueAxis->labelsBrush().color() : QColor(Qt::black));
        for (int i = 0; i < n; ++i) {
            if (labels[i].isEmpty())
                continue;
            const double centre = plot.left() + (i + 0.5) * per;
            // A shown label stays centred on its own slot but may spread over the empty
            // neighbours' room.
            const double width = per * every;
            const QRectF box(centre - width / 2, plot.bottom() + 6, width, metrics.height());
            painter->drawText(box, Qt::AlignAbsolute | Qt::AlignHCenter | Qt::AlignTop,
                              metrics.elidedText(labels[i], Qt::ElideMiddle, width - 2));
        }
    }

    BuiltChart built_;
    ChartSettings settings_;
    Layer layer_;
};

// Follows the plot area: thins the category labels to what fits and places the pies.
class Adjuster : public QObject {
public:
    Adjuster(const BuiltChart& built, const ChartSettings& settings, Decoration* depth, Decoration* text)
            : QObject(built.chart), built_(built), settings_(settings), depth_(depth), text_(text)
    {
        QObject::connect(built.chart, &QChart::plotAreaChanged, this, [this](const QRectF& plot) { adjust(plot); });
    }

    void adjust(const QRectF& plot)
    {
        if (built_.categoryAxis) {
            const QStringList& labels = built_.view.categories;
            const QFontMetricsF metrics(settings_.font);
            const bool vertical = built_.type->kind == ChartKind::HorizontalBar;
            // per is one category's room along the axis; stacked left labels each need 1.2 line
            // heights, bottom ones the widest label plus two average character widths.
            const double per = (vertical ? plot.height() : plot.width()) / std::max<qsizetype>(1, labels.size());
            double need = metrics.height() * 1.2;
            if (!vertical) {
                need = 0;
                for (const QString& label : labels)
                    need = std::max(need, metrics.horizontalAdvance(label));
                need += metrics.averageCharWidth() * 2;
            }
            // every is the smallest step that fits: labels needing 60 px with 25 px per category
            // give ceil(2.4) = 3, so every third label shows.
            const int every = per > 0 ? std::max(1, int(std::ceil(need / per))) : 1;
            // An unchanged step leaves the labels and the axis untouched.
            if (every != every_) {
                every_ = every;
                *built_.shownLabels = thinned(labels, every);
                if (vertical)
                    built_.categoryAxis->setCategories(distinct(*built_.shownLabels));
            }
        }
        if (!built_.pies.empty()) {
            const int n = int(built_.pies.size());
            const double w = std::max(1.0, plot.width()), h = std::max(1.0, plot.height());
            // The grid follows the plot's aspect: 4 pies in 800 by 400 give round(sqrt(8)) = 3
            // columns and 2 rows.
            const int columns = std::clamp(int(std::lround(std::sqrt(n * w / h))), 1, n);
            const int rows = (n + columns - 1) / columns;
            // captionShare is the part of a row's height the caption takes; the diameter leaves it
            // out and keeps 85% of the cell.
            const double captionShare = (QFontMetricsF(settings_.font).height() + 6) / (h / rows);
            const double diameter = std::min(w / columns, h / rows * (1 - captionShare)) * 0.85;
            for (int i = 0; i < n; ++i) {
                const int row = i / columns, column = i % columns;
                // The first pie at the right, as Persian is read.
                built_.pies[size_t(i)]->setHorizontalPosition((columns - column - 0.5) / columns);
                // Each pie is lifted by half the caption share so its caption fits below it within
                // its row.
                built_.pies[size_t(i)]->setVerticalPosition((row + 0.5 - captionShare / 2) / rows);
                // The pie's size is relative to the plot's shorter side, held between 0.05 and 1.
                built_.pies[size_t(i)]->setPieSize(std::clamp(diameter / std::min(w, h), 0.05, 1.0));
            }
        }
        // Both decorations get the updated copy and repaint with the new positions.
        depth_->refresh(built_);
        text_->refresh(built_);
    }

private:
    BuiltChart built_;
    ChartSettings settings_;
    Decoration* depth_;
    Decoration* text_;
    int every_ = 0;
};

void addValueAxis(BuiltChart& built, const ChartSettings& settings, Qt::Alignment alignment)
{
    // low and high start at 0, so the range passed to valueScale always includes zero.
    double low = 0, high = 0;
    for (const auto& series : built.view.values)
        for (const auto& v : series)
            if (v) {
                low = std::min(low, *v);
                high = std::max(high, *v);
            }
    built.scale = valueScale(low, high, built.valueSteps);
    // Labels placed on values put the scale's own labels at each step in place of Qt's numbers.
    auto* axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // The first tick's label needs a category that ends on it.
    axis->setStartValue(built.scale.min - built.scale.step * 1e-6);
    const QStringList labels = built.scale.labels();
    for (int i = 0; i < labels.size(); ++i)
        axis->append(labels[i], built.scale.min + i * built.scale.step);
    axis->setRange(built.scale.min, built.scale.max);
    axis->setLabelsFont(settings.font);
    axis->setTitleFont(settings.font);
    axis->setTitleText(settings.yAxisTitle);
    built.chart->addAxis(axis, alignment);
    built.valueAxis = axis;
}

void addCategoryAxis(BuiltChart& built, const ChartSettings& settings, Qt::Alignment alignment)
{
    auto* axis = new QBarCategoryAxis;
    *built.shownLabels = built.view.categories;
    if (alignment == Qt::AlignBottom) {
        // The axis keeps the labels' room; the decoration draws them.
        axis->setCategories(placeholders(built.view.categories.size()));
        axis->setLabelsColor(Qt::transparent);
    } else {
        // The left axis (horizontal bars) shows its own labels, made distinct so that equal or
        // empty categories stay separate.
        axis->setCategories(distinct(built.view.categories));
    }
    axis->setLabelsFont(settings.font);
    axis->setTitleFont(settings.font);
    axis->setTitleText(settings.xAxisTitle);
    axis->setGridLineVisible(false);
    built.chart->addAxis(axis, alignment);
    built.categoryAxis = axis;
}

void buildBars(BuiltChart& built, const ChartSettings& settings)
{
    const bool horizontal = built.type->kind == ChartKind::HorizontalBar;
    // One bar series holds one set per data series.
    QAbstractBarSeries* series = horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries)
                                            : static_cast<QAbstractBarSeries*>(new QBarSeries);
    series->setBarWidth(kBarWidth);
    for (int s = 0; s < built.view.series.size(); ++s) {
        auto* set = new QBarSet(built.view.series[s]);
        // A missing point is a bar of no height; its hover says there is no value.
        for (const auto& v : built.view.values[size_t(s)])
            set->append(v.value_or(0));
        const QColor colour = colourOf(settings, s);
        set->setColor(colour);
        set->setBorderColor(colour.darker(140));
        series->append(set);
        built.barSets.push_back(set);
    }
    built.chart->addSeries(series);
    built.bars = series;
    // Horizontal bars put categories on the left and values along the bottom; the axes are
    // attached only after both exist.
    addCategoryAxis(built, settings, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    addValueAxis(built, settings, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    series->attachAxis(built.categoryAxis);
    series->attachAxis(built.valueAxis);
    if (horizontal)
        built.categoryAxis->setReverse(true);  // the first category on top
}

void buildLines(BuiltChart& built, const ChartSettings& settings)
{
    const bool step = built.type->kind == ChartKind::Step;
    // Point markers are shown only for 40 categories or fewer, and never on step lines.
    const bool markers = built.view.categories.size() <= 40;
    addCategoryAxis(built, settings, Qt::AlignBottom);
    addValueAxis(built, settings, Qt::AlignLeft);
    for (int s = 0; s < built.view.series.size(); ++s) {
        const QColor colour = colourOf(settings, s);
        std::vector<QXYSeries*> runs;
        QLineSeries* run = nullptr;
        // Each unbroken run is its own QLineSeries with the series' name, pen and colour.
        auto startRun = [&] {
            run = new QLineSeries;
            run->setName(built.view.series[s]);
            run->setPen(QPen(colour, 2.5));
            run->setColor(colour);
            run->setPointsVisible(markers && !step);
            runs.push_back(run);
        };
        const auto& values = built.view.values[size_t(s)];
        for (size_t c = 0; c < values.size(); ++c) {
            if (!values[c]) {
                run = nullptr;  // a missing point breaks the line
                continue;
            }
            if (!run)
                startRun();
            if (step) {
                // A step holds its value for half a category on each side: category 2 with value 7
                // gives (1.5, 7) and (2.5, 7).
                run->append(double(c) - 0.5, *values[c]);
                run->append(double(c) + 0.5, *values[c]);
            } else {
                run->append(double(c), *values[c]);
            }
        }
        if (runs.empty())
            startRun();  // kept for the legend
        for (QXYSeries* r : runs) {
            built.chart->addSeries(r);
            r->attachAxis(built.categoryAxis);
            r->attachAxis(built.valueAxis);
        }
        // lines gets one entry for each series, even one without values, so its index matches the
        // series.
        built.lines.push_back(std::move(runs));
    }
}

void buildPies(BuiltChart& built, const ChartSettings& settings)
{
    for (int s = 0; s < built.view.series.size(); ++s) {
        auto* pie = new QPieSeries;
        pie->setName(built.view.series[s]);
        std::vector<int> categories;
        const auto& values = built.view.values[size_t(s)];
        for (size_t c = 0; c < values.size(); ++c) {
            // A slice has a size only for a positive value.
            if (!values[c] || *values[c] <= 0)
                continue;
            QPieSlice* slice = pie->append(built.view.categories[int(c)], *values[c]);
            // Slices are coloured by category, not by series, so a category has the same colour in
            // every pie.
            const QColor colour = colourOf(settings, int(c));
            slice->setBrush(colour);
            slice->setBorderColor(Qt::white);
            // Records each slice's category, since skipped values make slice and category indexes
            // differ.
            categories.push_back(int(c));
        }
        built.chart->addSeries(pie);
        built.pies.push_back(pie);
        built.sliceCategory.push_back(std::move(categories));
    }
}

}  // namespace

// A 400 px chart gives (400-170)/45 = 5.1, so 5 steps; 300 px gives 2; an unknown height gives 5.
int valueStepsFor(double height)
{
    // The title, legend, category labels and margins take about 170 pixels; a label
    // wants about 45 of axis.
    return height <= 0 ? 5 : std::clamp(int((height - 170) / 45), 1, 5);
}

BuiltChart buildChart(const ChartSettings& settings, const ChartData& data, double height)
{
    BuiltChart built;
    built.chart = new QChart;
    built.type = chartType(settings.chartType);
    if (!built.type)
        built.type = chartType(kChart2DBar);
    built.view = seriesView(data, settings.seriesInRows);
    built.hasPoints = built.view.hasPoints();
    built.valueSteps = valueStepsFor(height);

    QChart* chart = built.chart;
    // Axes run left to right whatever the window's direction; texts find their own.
    chart->setLayoutDirection(Qt::LeftToRight);
    chart->setBackgroundRoundness(0);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setFont(settings.font);
    chart->setTitleFont(settings.titleFont);
    chart->setTitle(titleHtml(settings.titleText));
    QMargins margins(6, 6, 6, 6);
    // Adds the footnote's height plus 10 px to the bottom margin, so the footnote paintText draws
    // there stays clear of the axes.
    if (settings.footnoteVisible && !settings.footnoteText.isEmpty())
        margins.setBottom(margins.bottom() + int(std::ceil(QFontMetricsF(settings.footnoteFont).height())) + 10);
    // 3D types get 10 px more at the top for the depth that rises above the series.
    if (built.type->depth)
        margins.setTop(margins.top() + 10);
    chart->setMargins(margins);

    QLegend* legend = chart->legend();
    legend->setFont(settings.font);
    legend->setAlignment(settings.legendPosition == LegendPosition::Top ? Qt::AlignTop : Qt::AlignBottom);
    // The legend is hidden when there is nothing to plot.
    legend->setVisible(settings.showLegend && built.hasPoints);
    legend->setLayoutDirection(Qt::RightToLeft);

    // Without points no series or axes are built; only the no-data text is painted.
    if (built.hasPoints) {
        switch (built.type->kind) {
        case ChartKind::Column:
        case ChartKind::HorizontalBar: buildBars(built, settings); break;
        case ChartKind::Line:
        case ChartKind::Step: buildLines(built, settings); break;
        case ChartKind::Pie: buildPies(built, settings); break;
        }
    }

    // One legend entry per series: the further runs of a broken line have none; the
    // pies' slices one per category, from the first pie that has a slice of it.
    for (int s = 0; s < int(built.lines.size()); ++s)
        for (size_t r = 0; r < built.lines[size_t(s)].size(); ++r)
            for (QLegendMarker* marker : legend->markers(built.lines[size_t(s)][r])) {
                marker->setVisible(r == 0);
                if (r == 0)
                    built.markers.push_back({marker, s});
            }
    std::vector<char> inLegend(size_t(built.view.categories.size()), 0);
    for (size_t p = 0; p < built.pies.size(); ++p) {
        const QList<QLegendMarker*> markers = legend->markers(built.pies[p]);
        for (int i = 0; i < markers.size(); ++i) {
            // Turns the marker's slice index into its category through sliceCategory.
            const size_t category = i < int(built.sliceCategory[p].size()) ? size_t(built.sliceCategory[p][size_t(i)]) : 0;
            const bool first = category < inLegend.size() && !inLegend[category];
            markers[i]->setVisible(first);
            if (first) {
                inLegend[category] = 1;
                built.markers.push_back({markers[i], -1});
            }
        }
    }
    // Bar markers follow the sets in order, so marker i stands for series i.
    if (built.bars) {
        const QList<QLegendMarker*> markers = legend->markers(built.bars);
        for (int i = 0; i < markers.size(); ++i)
            built.markers.push_back({markers[i], i});
    }

    // The decorations and the Adjuster are made after every series, so their copies hold the
    // finished pointers.
    auto* depth = new Decoration(built, settings, Decoration::Layer::Depth);
    auto* text = new Decoration(built, settings, Decoration::Layer::Text);
    new Adjuster(built, settings, depth, text);
    if (!settings.visible)
        chart->hide();
    // The returned copy shares shownLabels with the copies inside the decorations and the
    // Adjuster.
    return built;
}

QPointF pointOf(const BuiltChart& built, int series, int category)
{
    // Out-of-range indexes, or no chart, give a null point.
    if (!built.chart || series < 0 || series >= built.view.series.size() || category < 0 ||
        category >= built.view.categories.size())
        return {};
    const double v = built.view.values[size_t(series)][size_t(category)].value_or(0);
    if (built.bars) {
        const int sets = int(built.barSets.size());
        // The bar's centre within its group at half the value's height: 2 sets, series 1, category
        // 3 give x = 3 - 0.35 + 0.75*0.7 = 3.175.
        const double x = category - kBarWidth / 2 + (series + 0.5) / sets * kBarWidth;
        const QPointF p = built.type->kind == ChartKind::HorizontalBar ? QPointF(v / 2, x) : QPointF(x, v / 2);
        return built.chart->mapToPosition(p, built.bars);
    }
    if (!built.lines.empty()) {
        // The first run with points gives the axes to map through; a missing value is placed at 0.
        for (QXYSeries* run : built.lines[size_t(series)])
            if (!run->points().isEmpty())
                return built.chart->mapToPosition(QPointF(category, v), run);
        return {};
    }
    if (!built.pies.empty()) {
        QPieSeries* pie = built.pies[size_t(series)];
        const auto& categories = built.sliceCategory[size_t(series)];
        const auto it = std::find(categories.begin(), categories.end(), category);
        if (it == categories.end())
            return {};
        // The slice's index is its place in sliceCategory; a category with no slice gives a null
        // point.
        const QPieSlice* slice = pie->slices()[int(it - categories.begin())];
        const QRectF plot = built.chart->plotArea();
        const double side = std::min(plot.width(), plot.height());
        const QPointF centre(plot.left() + pie->horizontalPosition() * plot.width(),
                             plot.top() + pie->verticalPosition() * plot.height());
        // Slice angles are degrees clockwise from twelve o'clock, so x takes the sine and y minus
        // the cosine; r is half the radius, the slice's middle.
        const double angle = (slice->startAngle() + slice->angleSpan() / 2) * M_PI / 180;
        const double r = pie->pieSize() * side / 4;
        return centre + QPointF(std::sin(angle) * r, -std::cos(angle) * r);
    }
    return {};
}

QString pointText(const ChartSeriesView& view, int series, int category)
{
    if (series < 0 || series >= view.series.size() || category < 0 || category >= view.categories.size())
        return {};
    const std::optional<double> v = view.values[size_t(series)][size_t(category)];
    // A missing value shows as "-"; others get thousands grouping and up to two decimals.
    const QString value = v ? format::FormatNumber(*v, QStringLiteral("#,0.##")) : QStringLiteral("-");
    // Series A, category B, value 1234.5 give "A، B: 1,234.5".
    return view.series[series] + QStringLiteral("، ") + view.categories[category] + QStringLiteral(": ") + value;
}

QStringList visibleLabels(const BuiltChart& built)
{
    // Pies have no category axis and so no labels.
    return built.categoryAxis ? *built.shownLabels : QStringList();
}

}  // namespace platform::chart
