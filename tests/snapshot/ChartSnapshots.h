#pragma once
// The chart control in each of its types, for people to look at.

#include <QString>

namespace testing_support {

// Writes chart-<type>.png and a few special cases into the directory; false when a
// file could not be written.
bool saveChartSnapshots(const QString& directory);

}  // namespace testing_support
