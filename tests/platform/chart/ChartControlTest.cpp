/*
 * Tests a chart control that turns a table of fields into Qt Charts series, axes and a legend. The
 * first field list gives the category labels and each later list gives one series, addressed by
 * 1-based row and column. Most tests build on the shared sales() table, which holds a null, a text
 * number with a thousands separator and a negative. The tests cover the type-code table, reading
 * data both ways, value-axis ticks, click and legend signals, colours, label thinning, copying
 * settings and drawing into images and painters. Tests that click or read the layout first show
 * the widget and wait until it is exposed, because point positions and label space depend on its
 * real geometry.
 */
#include "platform/chart/ChartControl.h"

#include <QApplication>
#include <QPainter>
#include <QPicture>
#include <QSignalSpy>
#include <QTest>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>

#include <gtest/gtest.h>

using namespace platform::chart;

namespace {

// Two products, actual and forecast sales, as a graph window reads them.
ChartData sales()
{
    // Series 1 has a null at P-200, which gives no point. Series 2 reads the text "1,500" as 1500
    // and ends with a negative at P-300.
    ChartData data = ChartData::fromFields({
        {QStringLiteral("P-100"), QStringLiteral("P-200"), QStringLiteral("P-300")},
        {1200, QVariant(), 3400},
        {QStringLiteral("1,500"), 900, -250},
    });
    // Row labels are indexed from 1, like value(row, column), and become the series names shown in
    // the legend.
    data.SetRowLabel(1, QStringLiteral("فروش واقعي"));
    data.SetRowLabel(2, QStringLiteral("پيش بيني فروش"));
    return data;
}

// Only the first Qt series is looked at, so a chart whose data is split over several series is
// classed by its first one. A chart with no series gives "none".
QString kindOf(QChart* chart)
{
    const QList<QAbstractSeries*> series = chart->series();
    if (series.isEmpty())
        return QStringLiteral("none");
    switch (series[0]->type()) {
    case QAbstractSeries::SeriesTypeBar: return QStringLiteral("bar");
    case QAbstractSeries::SeriesTypeHorizontalBar: return QStringLiteral("hbar");
    case QAbstractSeries::SeriesTypeLine: return QStringLiteral("line");
    case QAbstractSeries::SeriesTypePie: return QStringLiteral("pie");
    default: return QStringLiteral("other");
    }
}

}  // namespace

// Each accepted code must give its chart kind, its depth flag from chartType() and a Qt series
// count. Bar kinds hold both data series as sets of one Qt series, while lines and pies make one
// Qt series per data series.
TEST(ChartTypes, TableByNumber)
{
    struct Case {
        int code;
        const char* kind;
        bool depth;
        int seriesShown;  // Qt series: one per bar chart, a line or a pie per series
    };
    const Case cases[] = {
        {1, "bar", false, 1}, {0, "bar", true, 1},  {14, "pie", false, 2},  {3, "line", false, 2},
        {2, "line", true, 2}, {6, "line", true, 2}, {20, "hbar", false, 1},
    };
    ChartControl control;
    ChartData data = sales();
    // Putting 700 in the null cell keeps each line whole. With the gap left in, the line chart has
    // 3 Qt series instead of 2, as SeriesColoursStayOverNewDataAndTypes shows.
    data.setValue(1, 2, 700);  // no break in the lines
    control.SetChartData(data);
    // One control and one data set serve every case, so each SetChartType must rebuild the series
    // from the stored data, whatever type came before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_TRUE(control.SetChartType(c.code));
        EXPECT_EQ(control.ChartType(), c.code);
        ASSERT_NE(chartType(c.code), nullptr);
        EXPECT_EQ(chartType(c.code)->depth, c.depth);
        EXPECT_EQ(kindOf(control.chart()), QString::fromLatin1(c.kind));
        EXPECT_EQ(control.chart()->series().size(), c.seriesShown);
    }
}

// A rejected code returns false and leaves both the stored code (3, kChart2DLine) and the built
// chart as they were. The list mixes negatives, gaps between known codes and values far past the
// table.
TEST(ChartTypes, UnknownNumberKeepsTheType)
{
    ChartControl control;
    control.SetChartData(sales());
    ASSERT_TRUE(control.SetChartType(kChart2DLine));
    for (int code : {-1, 4, 5, 7, 13, 15, 19, 21, 1000}) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(control.SetChartType(code));
        EXPECT_EQ(control.ChartType(), 3);
        EXPECT_EQ(kindOf(control.chart()), QStringLiteral("line"));
    }
}

// Spaces around the text are trimmed and signed integers are accepted, even ones that name no
// chart type. Trailing letters, empty text, or a number too large for 32 bits all give nullopt
// instead of a cut-down value.
TEST(ChartTypes, ChartTypeValueTexts)
{
    EXPECT_EQ(parseChartTypeValue(QStringLiteral("14")), 14);
    EXPECT_EQ(parseChartTypeValue(QStringLiteral(" 0 ")), 0);
    EXPECT_EQ(parseChartTypeValue(QStringLiteral("-3")), -3);
    EXPECT_EQ(parseChartTypeValue(QStringLiteral("3D")), std::nullopt);
    EXPECT_EQ(parseChartTypeValue(QStringLiteral("")), std::nullopt);
    EXPECT_EQ(parseChartTypeValue(QStringLiteral("4294967297")), std::nullopt);
}

TEST(ChartData, FieldsByRowsAndSeriesEitherWay)
{
    const ChartData data = sales();
    EXPECT_EQ(data.RowCount(), 2);
    EXPECT_EQ(data.ColumnCount(), 3);
    EXPECT_EQ(data.value(1, 1), 1200);
    // Row 0 and row 3 lie outside the two series, so they give nullopt just like a null cell does.
    EXPECT_EQ(data.value(1, 2), std::nullopt);  // null: no point
    EXPECT_EQ(data.value(2, 1), 1500);          // a decimal column's text
    EXPECT_EQ(data.value(2, 3), -250);
    EXPECT_EQ(data.value(3, 1), std::nullopt);
    EXPECT_EQ(data.value(0, 1), std::nullopt);

    // In row orientation each data row is one series over the column labels. The values are
    // indexed from 0, so values[1][2] is data row 2, column 3, which is -250.
    const ChartSeriesView rows = seriesView(data, true);
    EXPECT_EQ(rows.categories, (QStringList{"P-100", "P-200", "P-300"}));
    EXPECT_EQ(rows.series, (QStringList{"فروش واقعي", "پيش بيني فروش"}));
    EXPECT_EQ(rows.values[1][2], -250);

    // With false the roles swap: row labels become categories and column labels become series.
    // values[2][1] is the same -250, and rowOf/columnOf turn view indexes (2, 1) back into data
    // row 2, column 3.
    const ChartSeriesView columns = seriesView(data, false);
    EXPECT_EQ(columns.categories, (QStringList{"فروش واقعي", "پيش بيني فروش"}));
    EXPECT_EQ(columns.series, (QStringList{"P-100", "P-200", "P-300"}));
    EXPECT_EQ(columns.values[2][1], -250);
    EXPECT_EQ(columns.rowOf(2, 1), 2);
    EXPECT_EQ(columns.columnOf(2, 1), 3);
}

TEST(ChartValueAxis, SpansNegativesAndZeroWithThousandsSeparated)
{
    struct Case {
        std::vector<QVariant> values;
        QStringList labels;
    };
    const Case cases[] = {
        {{-1500, 2300}, {"-2,000", "-1,000", "0", "1,000", "2,000", "3,000"}},
        {{-40, -7}, {"-40", "-30", "-20", "-10", "0"}},
        {{0, 0}, {"0", "2", "4", "6", "8", "10"}},
        {{0.2, 0.45}, {"0.0", "0.1", "0.2", "0.3", "0.4", "0.5"}},
        {{1234567, 0}, {"0", "500,000", "1,000,000", "1,500,000"}},
    };
    ChartControl control;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.labels.join(' ').toStdString());
        control.SetChartData(ChartData::fromFields({{"a", "b"}, c.values}));
        EXPECT_EQ(control.valueAxisLabels(), c.labels);
        // The vertical axis must be a QCategoryAxis whose range equals its first and last labels
        // once the commas are removed.
        auto* axis = qobject_cast<QCategoryAxis*>(control.chart()->axes(Qt::Vertical).value(0));
        ASSERT_NE(axis, nullptr);
        EXPECT_DOUBLE_EQ(axis->max(), QString(c.labels.last()).remove(',').toDouble());
        EXPECT_DOUBLE_EQ(axis->min(), QString(c.labels.first()).remove(',').toDouble());
    }
}

// All-null data makes no series and no axis labels, and so does an empty ChartData. Row() and
// Column() stay 0 while no point has been picked.
TEST(ChartControl, NoPointsNoSeries)
{
    ChartControl control;
    control.SetChartData(ChartData::fromFields({{"a", "b"}, {QVariant(), QVariant()}}));
    EXPECT_TRUE(control.chart()->series().isEmpty());
    EXPECT_TRUE(control.valueAxisLabels().isEmpty());
    control.SetChartData(ChartData());
    EXPECT_TRUE(control.chart()->series().isEmpty());
    EXPECT_EQ(control.Row(), 0);
    EXPECT_EQ(control.Column(), 0);
}

TEST(ChartControl, ClickOnAPointMakesItCurrent)
{
    ChartControl control;
    control.resize(640, 420);
    control.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
    control.SetChartData(sales());
    QSignalSpy points(&control, &ChartControl::PointSelected);

    struct Case {
        int type;
        bool inRows;
        int series, category;
        int row, column;
        const char* label;
    };
    // Series and category are 0-based indexes into the current view, while row and column are the
    // 1-based data cell the signal reports. In the second case, series 2 of the column view is
    // P-300 and category 0 is data row 1, so the cell is (1, 3).
    const Case cases[] = {
        {kChart2DBar, true, 1, 0, 2, 1, "P-100"},   // the forecast bar of the first product
        {kChart2DBar, false, 2, 0, 1, 3, "P-300"},  // series in columns: P-300's actual sales
        {kChart2DLine, true, 1, 2, 2, 3, "P-300"},
        {kChart2DHorizontalBar, true, 0, 0, 1, 1, "P-100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        control.SetChartType(c.type);
        control.SetSeriesInRows(c.inRows);
        // The wait lets the rebuilt chart lay out before pointPosition reads its geometry.
        // Clearing the spy drops signals left from earlier cases.
        QTest::qWait(20);
        points.clear();
        QTest::mouseClick(control.chartViewport(), Qt::LeftButton, {}, control.pointPosition(c.series, c.category));
        ASSERT_EQ(points.size(), 1);
        EXPECT_EQ(points[0][0].toInt(), c.row);
        EXPECT_EQ(points[0][1].toInt(), c.column);
        EXPECT_EQ(control.Row(), c.row);
        EXPECT_EQ(control.Column(), c.column);
        // ColumnLabel gives the data column's label even when columns are drawn as series.
        EXPECT_EQ(control.ColumnLabel(), QString::fromLatin1(c.label));
    }

    // A disabled chart takes no clicks.
    control.SetChartType(kChart2DBar);
    control.SetSeriesInRows(true);
    // A disabled control emits nothing for a click on a valid point, and Enabled() reports the
    // flag.
    control.SetEnabled(false);
    QTest::qWait(20);
    points.clear();
    QTest::mouseClick(control.chartViewport(), Qt::LeftButton, {}, control.pointPosition(0, 2));
    EXPECT_EQ(points.size(), 0);
    EXPECT_FALSE(control.Enabled());
}

// Only visible markers are compared, so hidden markers do not count. A click on the second row
// label's marker must emit SeriesSelected with the 1-based series number 2, for bars and for 3D
// lines alike.
TEST(ChartControl, LegendEntryNamesItsSeries)
{
    ChartControl control;
    control.SetChartData(sales());
    QSignalSpy picked(&control, &ChartControl::SeriesSelected);
    for (int type : {kChart2DBar, kChart3DLine}) {
        control.SetChartType(type);
        const QList<QLegendMarker*> markers = control.chart()->legend()->markers();
        QStringList shown;
        for (QLegendMarker* marker : markers)
            if (marker->isVisible())
                shown << marker->label();
        EXPECT_EQ(shown, (QStringList{"فروش واقعي", "پيش بيني فروش"}));
        picked.clear();
        for (QLegendMarker* marker : markers)
            if (marker->label() == QStringLiteral("پيش بيني فروش"))
                emit marker->clicked();
        ASSERT_EQ(picked.size(), 1);
        EXPECT_EQ(picked[0][0].toInt(), 2);
    }
}

// Colours are kept per 1-based data series on the control, so they last through new data and type
// changes. In the line chart, series 1 is split at P-200 into two Qt series, so data series 2 is
// Qt series [2]. In the bar chart it is barSets()[1].
TEST(ChartControl, SeriesColoursStayOverNewDataAndTypes)
{
    ChartControl control;
    control.SetChartData(sales());
    control.SetSeriesColour(2, QColor(Qt::red));
    control.SetChartData(sales());
    control.SetChartType(kChart2DLine);
    const QList<QAbstractSeries*> series = control.chart()->series();
    ASSERT_EQ(series.size(), 3);  // the actual sales broken at P-200
    EXPECT_EQ(static_cast<QLineSeries*>(series[2])->color(), QColor(Qt::red));
    EXPECT_NE(static_cast<QLineSeries*>(series[0])->color(), QColor(Qt::red));
    control.SetChartType(kChart3DBar);
    auto* bars = static_cast<QBarSeries*>(control.chart()->series()[0]);
    EXPECT_EQ(bars->barSets()[1]->color(), QColor(Qt::red));
    EXPECT_EQ(control.SeriesColour(2), QColor(Qt::red));
}

// 120 categories in a 500-pixel box cannot all be labelled. shownCategoryLabels keeps one entry
// per category but blanks all except every n-th one. n is found as the index of the first
// non-empty label after 0, and the test then checks that the pattern repeats evenly.
TEST(ChartControl, CrowdedLabelsAreThinned)
{
    std::vector<QVariant> labels, values;
    for (int i = 0; i < 120; ++i) {
        labels.push_back(QStringLiteral("محصول %1").arg(i));
        values.push_back(i);
    }
    ChartControl control;
    control.resize(500, 400);
    control.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
    control.SetChartData(ChartData::fromFields({labels, values}));
    QTest::qWait(20);
    const QStringList narrow = control.shownCategoryLabels();
    ASSERT_EQ(narrow.size(), 120);
    EXPECT_EQ(narrow[0], QStringLiteral("محصول 0"));
    const int every = int(narrow.indexOf(QRegularExpression(QStringLiteral(".+")), 1));
    ASSERT_GT(every, 1);
    for (int i = 0; i < narrow.size(); ++i)
        EXPECT_EQ(narrow[i].isEmpty(), i % every != 0) << i;

    // Equal labels (a month under two years) each keep their category.
    control.SetChartData(ChartData::fromFields({{"فروردين", "فروردين", "ارديبهشت"}, {1, 2, 3}}));
    QTest::qWait(20);
    EXPECT_EQ(control.shownCategoryLabels(), (QStringList{"فروردين", "فروردين", "ارديبهشت"}));
}

// The copy takes the type, titles, legend place, footnote, colours and orientation but leaves the
// data empty. The data has to be passed on through GetChartData/SetChartData, after which both
// compare equal.
TEST(ChartControl, CopySettingsFromTakesTheLookNotTheData)
{
    ChartControl window;
    window.SetChartData(sales());
    window.SetChartType(kChart3DStep);
    window.SetTitleText(QStringLiteral("نمودار\r\nاز فروردين 1399"));
    window.SetAxisTitles(QStringLiteral("كد محصول"), QStringLiteral("كارتن"));
    window.SetLegendPosition(LegendPosition::Top);
    window.SetFootnoteText(QStringLiteral("پيش بيني فروش ماهانه مي باشد"));
    window.SetFootnoteVisible(true);
    window.SetSeriesColour(1, QColor(Qt::darkGreen));
    window.SetSeriesInRows(false);

    ChartControl printout;
    printout.CopySettingsFrom(window);
    EXPECT_EQ(printout.ChartType(), kChart3DStep);
    EXPECT_EQ(printout.TitleText(), QStringLiteral("نمودار\r\nاز فروردين 1399"));
    // The title's CRLF becomes <br> inside a centred div, because the Qt chart title is drawn as
    // rich text.
    EXPECT_EQ(printout.chart()->title(), QStringLiteral("<div align=\"center\">نمودار<br>از فروردين 1399</div>"));
    EXPECT_EQ(printout.settings().xAxisTitle, QStringLiteral("كد محصول"));
    EXPECT_EQ(printout.chart()->legend()->alignment(), Qt::AlignTop);
    EXPECT_FALSE(printout.SeriesInRows());
    EXPECT_EQ(printout.SeriesColour(1), QColor(Qt::darkGreen));
    EXPECT_TRUE(printout.GetChartData().isEmpty());
    printout.SetChartData(window.GetChartData());
    EXPECT_EQ(printout.GetChartData(), window.GetChartData());
}

// ToImage must return exactly the size asked for. Every third pixel each way is sampled, about
// 13,400 samples on 400x300, and more than 100 must be strongly saturated, which a grey frame
// alone would not give.
TEST(ChartControl, RendersIntoAnyPainter)
{
    ChartControl control;
    control.SetChartData(sales());
    control.SetTitleText(QStringLiteral("نمودار"));
    for (int type : {kChart3DBar, kChart2DPie, kChart3DLine}) {
        SCOPED_TRACE(type);
        control.SetChartType(type);
        const QImage image = control.ToImage(QSize(400, 300));
        ASSERT_EQ(image.size(), QSize(400, 300));
        int coloured = 0;
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3) {
                const QColor c = image.pixelColor(x, y);
                coloured += c.saturation() > 80;
            }
        EXPECT_GT(coloured, 100);  // the series are drawn, not only the frame

        // A printer's painter keeps vectors: the picture holds the drawing commands
        // within the target.
        QPicture picture;
        {
            // A QPicture records the drawing commands. Their bounding rectangle must stay inside
            // the target, allowing one unit of spill on each side.
            QPainter painter(&picture);
            control.Render(&painter, QRectF(100, 50, 600, 400));
        }
        EXPECT_GT(picture.size(), 1000u);
        EXPECT_TRUE(QRect(99, 49, 602, 402).contains(picture.boundingRect()));

        // A report page draws in twips: the same chart as on a 96-dot image of the
        // box's size, not one laid out 15 times larger.
        QImage page(QSize(400, 300), QImage::Format_ARGB32_Premultiplied);
        page.fill(Qt::white);
        {
            QPainter painter(&page);
            // Scaling by 96/1440 maps twips to pixels, so 6000x4500 twips cover 400x300 pixels.
            // Render must lay the chart out at that pixel size to match ToImage's result pixel for
            // pixel.
            painter.scale(96.0 / 1440, 96.0 / 1440);
            control.Render(&painter, QRectF(0, 0, 6000, 4500));
        }
        EXPECT_EQ(page.convertToFormat(QImage::Format_RGB32), image.convertToFormat(QImage::Format_RGB32));
    }
}

// The handler changes the type while PointSelected is still being emitted. The new line chart must
// already show its 3 Qt series, the gap at P-200 splitting series 1.
TEST(ChartControl, AClickHandlerMayRemakeTheChart)
{
    // A window answers a click by changing the chart and reading it at once: the chart
    // whose signal is running must outlive its handler.
    ChartControl control;
    control.resize(640, 420);
    control.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
    control.SetChartData(sales());
    QTest::qWait(20);
    int handled = 0;
    QObject::connect(&control, &ChartControl::PointSelected, &control, [&] {
        control.SetChartType(kChart2DLine);
        EXPECT_EQ(control.chart()->series().size(), 3);
        ++handled;
    });
    QTest::mouseClick(control.chartViewport(), Qt::LeftButton, {}, control.pointPosition(1, 0));
    QTest::qWait(20);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(control.ChartType(), kChart2DLine);
}

// Each category comes from whichever series has a slice for it, so P-200 comes only from series 2
// and P-300 only from series 1. The visible labels are sorted before comparing, since their order
// is not checked.
TEST(ChartLegend, PiesListEveryCategoryOnce)
{
    // The first series has no P-200 (null); the second has it but no P-300 (negative).
    ChartControl control;
    control.SetChartData(sales());
    ASSERT_TRUE(control.SetChartType(kChart2DPie));
    QStringList shown;
    for (QLegendMarker* marker : control.chart()->legend()->markers())
        if (marker->isVisible())
            shown << marker->label();
    shown.sort();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("P-100"), QStringLiteral("P-200"), QStringLiteral("P-300")}));
}

TEST(ChartValueAxis, AShortChartLabelsFewerValues)
{
    // Every label of a short chart's axis would otherwise be elided: fewer, larger steps
    // there, the usual ones when it grows.
    ChartControl control;
    // At 260 pixels high the axis uses steps of 200,000,000, giving 3 labels. At 520 it uses steps
    // of 50,000,000 up to 250,000,000, just above the largest value, 228,750,000. processEvents
    // lets each resize reach the layout before the labels are read.
    control.SetChartData(ChartData::fromFields({{"جنوب", "شمال غرب"}, {189557000, 228750000}}));
    control.resize(1250, 260);
    control.show();
    QApplication::processEvents();
    EXPECT_EQ(control.valueAxisLabels(), (QStringList{"0", "200,000,000", "400,000,000"}));
    control.resize(1250, 520);
    QApplication::processEvents();
    EXPECT_EQ(control.valueAxisLabels(),
              (QStringList{"0", "50,000,000", "100,000,000", "150,000,000", "200,000,000", "250,000,000"}));
}
