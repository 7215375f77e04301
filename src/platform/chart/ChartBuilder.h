#pragma once
// Inside the chart layer: one QChart made from the settings and the data, for the screen
// and for each printout alike, with the Qt series of each of our series so that the
// control can answer clicks and hovers. Not for use outside src/platform/chart.

#include "platform/chart/ChartControl.h"
#include "platform/chart/ValueScale.h"

#include <QtCharts/QChart>

#include <memory>
#include <vector>

class QAbstractBarSeries;
class QBarCategoryAxis;
class QBarSet;
class QCategoryAxis;
class QLegendMarker;
class QPieSeries;
class QXYSeries;

namespace platform::chart {

struct BuiltChart {
    QChart* chart = nullptr;  // owned by whoever shows or renders it
    const ChartTypeInfo* type = nullptr;
    ChartSeriesView view;
    ValueScale scale;
    int valueSteps = 5;  // what the value axis aims at, from the chart's height
    bool hasPoints = false;
    QAbstractBarSeries* bars = nullptr;
    std::vector<QBarSet*> barSets;                // per series
    std::vector<std::vector<QXYSeries*>> lines;   // per series, its unbroken runs
    std::vector<QPieSeries*> pies;                // per series
    std::vector<std::vector<int>> sliceCategory;  // per pie, per slice
    QBarCategoryAxis* categoryAxis = nullptr;
    QCategoryAxis* valueAxis = nullptr;
    // The category labels shown now: every label where there is room, every n-th
    // otherwise (the others empty). Bottom labels are drawn by the chart layer itself, so
    // that a shown label may take its neighbours' room instead of being cut short.
    std::shared_ptr<QStringList> shownLabels = std::make_shared<QStringList>();
    // Legend entries and the series (from 0) each stands for; -1 for a pie's slices.
    std::vector<std::pair<QLegendMarker*, int>> markers;
};

// `height` is the height the chart is laid out in (0: not known yet), which bounds the
// value axis's steps: Qt elides every label of an axis whose ticks stand closer than a
// label is high.
BuiltChart buildChart(const ChartSettings& settings, const ChartData& data, double height = 0);
int valueStepsFor(double height);

// The screen position of a series' point, in the chart's coordinates.
QPointF pointOf(const BuiltChart& built, int series, int category);

// What a tool tip says of a point: "series، category: value".
QString pointText(const ChartSeriesView& view, int series, int category);

// The category labels as they are shown now.
QStringList visibleLabels(const BuiltChart& built);

}  // namespace platform::chart
