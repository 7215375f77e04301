#pragma once
// The chart types by number: the one table that the graph windows' type buttons, the
// analytical windows' ChartTypes rows and the chart control agree on (docs/chart.md).

#include <QString>

#include <optional>
#include <vector>

namespace platform::chart {

// How a type draws its series.
enum class ChartKind {
    Column,         // clustered vertical bars, one per series in each category
    HorizontalBar,  // clustered horizontal bars, categories down the left
    Line,           // one line per series through the categories
    Step,           // one stepped line per series, a level across each category
    Pie,            // one pie per series, a slice per category
};

struct ChartTypeInfo {
    int code = 1;
    ChartKind kind = ChartKind::Column;
    bool depth = false;  // drawn with an oblique depth ("3D")
    const char* name = "";
};

// Every type the control draws, in the order of the graph windows' buttons, then the
// horizontal bars.
const std::vector<ChartTypeInfo>& chartTypes();

// The type of a number; nullptr for a number the control does not draw.
const ChartTypeInfo* chartType(int code);

// A ChartTypeValue cell's text ("14", " 3 ") as a type number; nullopt for a text that
// is not a 32-bit integer. Whether the number is a type is chartType's to say.
std::optional<int> parseChartTypeValue(const QString& text);

constexpr int kChart2DBar = 1;
constexpr int kChart3DBar = 0;
constexpr int kChart2DPie = 14;
constexpr int kChart2DLine = 3;
constexpr int kChart3DLine = 2;
constexpr int kChart3DStep = 6;
constexpr int kChart2DHorizontalBar = 20;

}  // namespace platform::chart
