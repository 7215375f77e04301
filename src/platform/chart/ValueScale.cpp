/*
 * Fits a value axis to a range: valueScale widens the range to take in zero, takes a step of 1, 2
 * or 5 times a power of ten from niceStep, and rounds both ends out to whole steps. tickCount,
 * labels and label then walk the ticks from min to max and format them.
 */
#include "platform/chart/ValueScale.h"

#include "platform/format/NumberFormat.h"

#include <algorithm>
#include <cmath>

namespace platform::chart {

namespace {


// For a span of 730 in 5 steps, raw is 146 and power is 100. 146 passes 1×100 but not 2×100, so
// the step is 200. The tiny margin keeps a raw of exactly 2×power at 2.
double niceStep(double span, int steps)
{
    const double raw = span / std::max(1, steps);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0})
        if (raw <= factor * power * (1 + 1e-9))
            return factor * power;
    return 10 * power;
}

}  // namespace

int ValueScale::tickCount() const
{
    return int(std::llround((max - min) / step)) + 1;
}

QString ValueScale::label(double value) const
{
    // "#,0" shows 0 as "0" where "#,#" would leave it blank.
    QString pattern = QStringLiteral("#,0");
    if (decimals > 0)
        pattern += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    if (std::abs(value) < step * 1e-9)
        value = 0;
    return format::FormatNumber(value, pattern);
}

QStringList ValueScale::labels() const
{
    QStringList out;
    const int n = tickCount();
    for (int i = 0; i < n; ++i)
        out << label(min + i * step);
    return out;
}

ValueScale valueScale(double low, double high, int steps)
{
    if (!std::isfinite(low) || !std::isfinite(high))
        return {};
    if (low > high)
        std::swap(low, high);
    low = std::min(low, 0.0);
    high = std::max(high, 0.0);
    if (high - low <= 0)
        return {};
    ValueScale scale;
    scale.step = niceStep(high - low, steps);
    scale.min = std::floor(low / scale.step + 1e-9) * scale.step;
    scale.max = std::ceil(high / scale.step - 1e-9) * scale.step;
    if (scale.max <= scale.min)
        scale.max = scale.min + scale.step;
    // One decimal for each power of ten below 1: a step of 0.2 gives 1, 0.01 gives 2 and 200 gives
    // 0.
    scale.decimals = std::max(0, int(-std::floor(std::log10(scale.step) + 1e-9)));
    return scale;
}

}  // namespace platform::chart
