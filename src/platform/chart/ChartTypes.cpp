/*
 * Holds the fixed table of chart types the control draws and looks types up by their number.
 * chartType scans the table in order and returns a pointer into the static table, or nullptr.
 * parseChartTypeValue turns text into an int, which chartType can then check.
 */
#include "platform/chart/ChartTypes.h"

#include <limits>

namespace platform::chart {

const std::vector<ChartTypeInfo>& chartTypes()
{
    static const std::vector<ChartTypeInfo> types = {
        {kChart2DBar, ChartKind::Column, false, "2D Bar"},
        {kChart3DBar, ChartKind::Column, true, "3D Bar"},
        {kChart2DPie, ChartKind::Pie, false, "2D Pie"},
        {kChart2DLine, ChartKind::Line, false, "2D Line"},
        {kChart3DLine, ChartKind::Line, true, "3D Line"},
        {kChart3DStep, ChartKind::Step, true, "3D Step"},
        {kChart2DHorizontalBar, ChartKind::HorizontalBar, false, "2D Horizontal Bar"},
    };
    return types;
}

const ChartTypeInfo* chartType(int code)
{
    for (const ChartTypeInfo& type : chartTypes())
        if (type.code == code)
            return &type;
    return nullptr;
}

std::optional<int> parseChartTypeValue(const QString& text)
{
    bool ok = false;
    // The text is trimmed and read as a 64-bit integer first, so values beyond the int range are
    // rejected instead of wrapped: " 3 " gives 3, and "3000000000" gives nullopt.
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

}  // namespace platform::chart
