#pragma once
// The pivot's layout without a window: which field sets stand on the row, column and
// filter axes (outermost first), how far each is opened, the totals of the data area,
// member filters and sorts; and the view state (filters, expansions, sorts) that a
// window saves and restores. The widget keeps one of these, turns it into a CubeQuery
// and keeps copies of it for undo.

#include "platform/pivot/CubeCatalog.h"
#include "platform/pivot/CubeQuery.h"

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace platform::pivot::table {

enum class Axis { Rows, Columns, Filters, Data };

struct PivotLayout {
    std::vector<AxisFieldSet> rows;
    std::vector<AxisFieldSet> columns;
    QStringList filterAxis;  // field sets on the filter axis
    QStringList totals;
    std::vector<MemberFilter> filters;  // at most one per field set
    std::optional<AxisSort> rowSort;
    std::optional<AxisSort> columnSort;

    // The axis a field set stands on; nullopt when on none.
    std::optional<Axis> axisOf(const QString& fieldSet) const;
    QStringList fieldSets(Axis axis) const;
    // Places the field set on the axis at position (-1 or past the end: last), taking
    // it off the axis it stood on. Its expansion goes with it.
    void place(Axis axis, const QString& fieldSet, int position = -1);
    // Takes the field set off its axis; its filter stays (a filter needs no axis).
    bool remove(const QString& fieldSet);
    // A total already in the data area stays where it is.
    bool addTotal(const QString& total, int position = -1);
    bool moveTotal(const QString& total, int position);
    bool removeTotal(const QString& total);

    AxisFieldSet* axisItem(const QString& fieldSet);
    const AxisFieldSet* axisItem(const QString& fieldSet) const;
    const MemberFilter* filterOf(const QString& fieldSet) const;
    void setFilter(const MemberFilter& filter);  // an empty include-nothing-excluded filter clears it
    void clearFilter(const QString& fieldSet);

    CubeQuery query() const;
    // Whether two layouts ask for different axes or totals (not filters, openings or sorts).
    static bool sameShape(const PivotLayout& a, const PivotLayout& b);
    bool operator==(const PivotLayout&) const;
};

// What a window keeps of a view beside its layout file: filters, how far each field
// set is opened (and which members), and the sorts.
struct ViewState {
    std::vector<MemberFilter> filters;
    std::map<QString, AxisFieldSet> openings;  // by field set
    std::optional<AxisSort> rowSort;
    std::optional<AxisSort> columnSort;

    QByteArray toJson() const;
    static std::optional<ViewState> fromJson(const QByteArray& json);
    bool operator==(const ViewState&) const;
};

ViewState viewStateOf(const PivotLayout& layout);

// The members of a field set's levels as the cube has them now: per field set, per
// level (1-based) the member keys. Restoring a view state asks it for the members
// the state names.
using MemberKeys = std::map<QString, std::map<int, QStringList>>;

// Applies the state to the layout; what the cube no longer has (a field set, a total
// a sort names, a member of a filter or an opening) is left out and listed in the
// result as "<field set>: <member key>", "<field set>" or "<total>".
QStringList restoreViewState(PivotLayout& layout, const ViewState& state, const CubeDef& cube,
                             const MemberKeys& members);

}  // namespace platform::pivot::table
