#pragma once
// A pivot's layout as a question to the cube engine, without a window: field sets on
// the row and column axes (how many levels each shows, and which members are opened
// one level further), member filters (on the axes or on the filter axis), the totals
// of the data area and an optional order of the members by a total.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace platform::pivot {

struct AxisFieldSet {
    QString fieldSet;
    int levels = 1;  // levels shown for every member, from the top
    // Members of the last shown level opened one level further, by key (the key text
    // of that level's member).
    QStringList expanded;
};

// Facts pass when their member at the level is one of `members` (key texts); with
// `exclude`, when it is none of them.
struct MemberFilter {
    QString fieldSet;
    int level = 1;
    QStringList members;
    bool exclude = false;
};

// Siblings on an axis ordered by a total's value in the grand total of the other
// axis, instead of by the members' order.
struct AxisSort {
    QString total;
    bool descending = true;
};

struct CubeQuery {
    std::vector<AxisFieldSet> rows;
    std::vector<AxisFieldSet> columns;
    std::vector<MemberFilter> filters;
    QStringList totals;
    std::optional<AxisSort> rowSort;
    std::optional<AxisSort> columnSort;
};

}  // namespace platform::pivot
