#pragma once
// The value axis: a range that holds every value and zero, in steps of 1, 2 or 5 times
// a power of ten, and its tick labels with thousands separated ("-1,500", "2,000").

#include <QString>
#include <QStringList>

namespace platform::chart {

struct ValueScale {
    double min = 0;
    double max = 10;
    double step = 2;
    int decimals = 0;

    int tickCount() const;
    QStringList labels() const;  // from min to max
    QString label(double value) const;
};

// The scale of values from low to high (any order). With nothing to show, or only
// zeros, the scale is 0 to 10.
// About `steps` steps from the least to the greatest tick (fewer in a short chart, whose
// axis cannot show many labels).
ValueScale valueScale(double low, double high, int steps = 5);

}  // namespace platform::chart
