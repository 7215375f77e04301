/*
 * Renders one chart control, fed a page of ten products' actual and forecast sales, once for each
 * type that chartTypes lists. It then covers special cases: series in columns, a footnote with the
 * legend on top and a changed colour, a crowded 90-day balance, large values in a short wide
 * chart, all-zero data and no data. Each control is shown, and events are processed before each
 * grab so layout and painting are up to date. Every result is ANDed into one flag, so a failed
 * file makes the call return false while the remaining files are still written.
 */
#include "snapshot/ChartSnapshots.h"

#include "platform/chart/ChartControl.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

using namespace platform::chart;

namespace testing_support {

namespace {

// Writes directory/name.png from a grab of the widget. It prints "wrote" or "FAILED" with the path
// and returns whether the save succeeded.
bool save(ChartControl& chart, const QString& directory, const QString& name)
{
    const QString path = QDir(directory).filePath(name + QStringLiteral(".png"));
    const bool ok = chart.grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

// Ten products' actual sales against their forecast, as the forecast graph shows a page.
ChartData forecastPage()
{
    // Three parallel arrays of ten entries each. The loop below reads index 0 to 9 of all three,
    // so they have to stay the same length.
    const char* codes[] = {"10-1001", "10-1002", "10-1005", "11-2010", "11-2011",
                           "12-3001", "12-3007", "13-4002", "13-4010", "14-5001"};
    const double actual[] = {12500, 8300, 15200, 4100, 9800, 22000, 3100, 7600, 11900, 6400};
    const double forecast[] = {11000, 9500, 14000, 5200, 9000, 19500, 4000, 8200, 12500, 5800};
    std::vector<QVariant> labels, a, f;
    for (int i = 0; i < 10; ++i) {
        labels.push_back(QString::fromLatin1(codes[i]));
        a.push_back(actual[i]);
        f.push_back(forecast[i]);
    }
    // Index 3 is the fourth product. An invalid QVariant leaves that one actual value empty.
    a[3] = QVariant();  // no sales recorded: no point
    // Row labels follow the field order given to fromFields: field 0 holds the category labels, 1
    // the actual series and 2 the forecast series.
    ChartData data = ChartData::fromFields({labels, a, f});
    data.SetRowLabel(1, QStringLiteral("فروش واقعي"));
    data.SetRowLabel(2, QStringLiteral("پيش بيني فروش"));
    return data;
}

}  // namespace

bool saveChartSnapshots(const QString& directory)
{
    bool ok = true;
    ChartControl chart;
    // The control is shown at a fixed size so that each grab renders at 900×520.
    chart.resize(900, 520);
    chart.show();
    chart.SetChartData(forecastPage());
    chart.SetTitleText(
        QStringLiteral("نمودار مقايسه اي پيش بيني فروش و فروش واقعي\r\n از فروردين 1399 تا شهريور 1399"));
    chart.SetAxisTitles(QStringLiteral("كد محصول"), QStringLiteral("كارتن"));
    chart.SetLegendPosition(LegendPosition::Bottom);
    // The type code goes into the file name, so type code 1 writes chart-1.png. processEvents lets
    // the new type lay itself out before the grab.
    for (const ChartTypeInfo& type : chartTypes()) {
        chart.SetChartType(type.code);
        QApplication::processEvents();
        ok &= save(chart, directory, QStringLiteral("chart-%1").arg(type.code));
    }

    // Series in columns: a product per series, the two quantities as categories.
    chart.SetChartType(kChart2DBar);
    chart.SetSeriesInRows(false);
    QApplication::processEvents();
    ok &= save(chart, directory, QStringLiteral("chart-1-columns"));
    // Rows are restored so the footnote snapshot that follows uses the same series layout as the
    // per-type ones.
    chart.SetSeriesInRows(true);

    // The production plan graph: its footnote, the legend on top, a new colour.
    chart.SetFootnoteText(QStringLiteral("پيش بيني فروش ماهانه مي باشد"));
    chart.SetFootnoteFont(QFont(QStringLiteral("Titr"), 10));
    chart.SetFootnoteVisible(true);
    chart.SetTitleFont(QFont(QStringLiteral("Titr"), 12));
    chart.SetLegendPosition(LegendPosition::Top);
    chart.SetSeriesColour(2, QColor(0x2e, 0x8b, 0x57));
    QApplication::processEvents();
    ok &= save(chart, directory, QStringLiteral("chart-1-footnote"));

    // Balances around zero over many days: negative values, thinned labels.
    std::vector<QVariant> days, balance;
    // Month is i / 30 + 1 and day is i % 30 + 1, both padded to two digits. For example, i = 45
    // gives month 02, day 16, and i = 89 gives month 03, day 30.
    for (int i = 0; i < 90; ++i) {
        days.push_back(QStringLiteral("1399/%1/%2")
                           .arg(1 + i / 30, 2, 10, QLatin1Char('0'))
                           .arg(1 + i % 30, 2, 10, QLatin1Char('0')));
        // sin(i / 9) for i from 0 to 89 covers about 1.6 periods. With amplitude 250000 and offset
        // −60000, the values swing between about −310000 and 190000, crossing zero several times.
        balance.push_back(250000.0 * std::sin(i / 9.0) - 60000);
    }
    ChartData crowded = ChartData::fromFields({days, balance});
    crowded.SetRowLabel(1, QStringLiteral("مانده بدهي"));
    // A second control with its own settings, so the title font, footnote and legend of the first
    // do not carry over.
    ChartControl many;
    many.resize(900, 520);
    many.show();
    many.SetChartData(crowded);
    many.SetTitleText(QStringLiteral("مانده بدهي روزانه"));
    many.SetChartType(kChart2DLine);
    QApplication::processEvents();
    ok &= save(many, directory, QStringLiteral("chart-3-crowded"));
    many.SetChartType(kChart2DBar);
    QApplication::processEvents();
    ok &= save(many, directory, QStringLiteral("chart-1-crowded"));

    // Hundreds of millions of rials in a short chart, as under a pivot.
    ChartControl wide;
    // Wide but only 260 pixels high, with values in the hundreds of millions, so the axis labels
    // must fit a short plot.
    wide.resize(1250, 260);
    wide.show();
    wide.SetChartData(ChartData::fromFields({{"جنوب", "شمال غرب", "شعبه تهران", "شعبه قم"},
                                             {189557000, 185292000, 104718000, 99635000},
                                             {228750000, 194832000, 95567000, 99323000}}));
    wide.SetChartType(kChart3DBar);
    QApplication::processEvents();
    ok &= save(wide, directory, QStringLiteral("chart-0-millions"));

    // All zero, and nothing at all.
    many.SetChartData(ChartData::fromFields({{"فروردين", "ارديبهشت", "خرداد"}, {0, 0, 0}}));
    QApplication::processEvents();
    ok &= save(many, directory, QStringLiteral("chart-1-zero"));
    many.SetChartData(ChartData());
    QApplication::processEvents();
    ok &= save(many, directory, QStringLiteral("chart-empty"));
    return ok;
}

}  // namespace testing_support
