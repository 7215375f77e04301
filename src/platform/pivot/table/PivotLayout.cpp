/*
 * Edits and compares a pivot layout: the field sets placed on rows, columns and the filter axis,
 * the totals, member filters and sorts. Placing, removing and moving keep each field set in at
 * most one place. query() turns the layout into a CubeQuery, dropping sorts on totals that are no
 * longer present. ViewState is the part of a layout worth saving (filters, per-field-set openings
 * and sorts). It round-trips through compact JSON, and restoreViewState applies it back against
 * the cube's current field sets, totals and member keys, listing whatever could not be restored.
 */
#include "platform/pivot/table/PivotLayout.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace platform::pivot::table {

namespace {

// Field-wise comparisons used for layout and view-state equality; sameList also requires equal
// lengths, since it uses the four-iterator std::equal.
bool same(const AxisFieldSet& a, const AxisFieldSet& b)
{
    return a.fieldSet == b.fieldSet && a.levels == b.levels && a.expanded == b.expanded;
}

bool same(const MemberFilter& a, const MemberFilter& b)
{
    return a.fieldSet == b.fieldSet && a.level == b.level && a.members == b.members && a.exclude == b.exclude;
}

bool same(const std::optional<AxisSort>& a, const std::optional<AxisSort>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || (a->total == b->total && a->descending == b->descending);
}

template <class T> bool sameList(const std::vector<T>& a, const std::vector<T>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const T& x, const T& y) { return same(x, y); });
}

int indexIn(const std::vector<AxisFieldSet>& items, const QString& name)
{
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].fieldSet == name)
            return int(i);
    return -1;
}

QJsonObject sortJson(const AxisSort& s)
{
    return {{QStringLiteral("total"), s.total}, {QStringLiteral("descending"), s.descending}};
}

std::optional<AxisSort> sortFrom(const QJsonValue& v)
{
    if (!v.isObject())
        return std::nullopt;
    const QJsonObject o = v.toObject();
    // A sort without a "descending" key reads as descending.
    return AxisSort{o.value(QStringLiteral("total")).toString(), o.value(QStringLiteral("descending")).toBool(true)};
}

QStringList strings(const QJsonValue& v)
{
    QStringList out;
    for (const QJsonValue& x : v.toArray())
        out << x.toString();
    return out;
}

}  // namespace

std::optional<Axis> PivotLayout::axisOf(const QString& fieldSet) const
{
    if (indexIn(rows, fieldSet) >= 0)
        return Axis::Rows;
    if (indexIn(columns, fieldSet) >= 0)
        return Axis::Columns;
    if (filterAxis.contains(fieldSet))
        return Axis::Filters;
    return std::nullopt;
}

QStringList PivotLayout::fieldSets(Axis axis) const
{
    QStringList out;
    switch (axis) {
    case Axis::Rows:
        for (const auto& i : rows)
            out << i.fieldSet;
        break;
    case Axis::Columns:
        for (const auto& i : columns)
            out << i.fieldSet;
        break;
    case Axis::Filters: out = filterAxis; break;
    case Axis::Data: out = totals; break;
    }
    return out;
}

void PivotLayout::place(Axis axis, const QString& fieldSet, int position)
{
    if (axis == Axis::Data || fieldSet.isEmpty())
        return;
    // A field set already on rows or columns keeps its levels and expanded members; one coming
    // from the filter axis or from nowhere starts at one level with nothing expanded.
    AxisFieldSet item{fieldSet, 1, {}};
    if (const AxisFieldSet* old = axisItem(fieldSet))
        item = *old;
    // Moving within one axis counts the position without the item itself.
    const std::optional<Axis> from = axisOf(fieldSet);
    // Example: rows [A,B,C], moving A to position 2 (before C): old is 0, so position becomes 1,
    // and after removal [B,C] becomes [B,A,C].
    if (from == axis) {
        const int old = fieldSets(axis).indexOf(fieldSet);
        if (position > old)
            --position;
    }
    // Removing first keeps the field set in at most one place. Any negative or out-of-range
    // position appends.
    remove(fieldSet);
    auto insert = [&](auto& list, const auto& value) {
        const int at = position < 0 || position > int(list.size()) ? int(list.size()) : position;
        list.insert(list.begin() + at, value);
    };
    if (axis == Axis::Rows)
        insert(rows, item);
    else if (axis == Axis::Columns)
        insert(columns, item);
    else {
        const int at = position < 0 || position > filterAxis.size() ? int(filterAxis.size()) : position;
        filterAxis.insert(at, fieldSet);
    }
}

bool PivotLayout::remove(const QString& fieldSet)
{
    // Returns at the first hit, which is enough because place never leaves a field set in two
    // places.
    for (auto* list : {&rows, &columns}) {
        const int i = indexIn(*list, fieldSet);
        if (i >= 0) {
            list->erase(list->begin() + i);
            return true;
        }
    }
    return filterAxis.removeOne(fieldSet);
}

bool PivotLayout::addTotal(const QString& total, int position)
{
    // Rejects empty names and duplicates, so each total appears at most once.
    if (total.isEmpty() || totals.contains(total))
        return false;
    totals.insert(position < 0 || position > totals.size() ? totals.size() : position, total);
    return true;
}

bool PivotLayout::moveTotal(const QString& total, int position)
{
    const int old = int(totals.indexOf(total));
    if (old < 0)
        return false;
    // Same adjustment as place: the position is counted with the total already taken out.
    if (position > old)
        --position;
    totals.removeAt(old);
    totals.insert(position < 0 || position > totals.size() ? totals.size() : position, total);
    return true;
}

bool PivotLayout::removeTotal(const QString& total)
{
    const bool removed = totals.removeOne(total);
    // A sort on a removed total would refer to nothing, so it is reset along with the total.
    for (auto* sort : {&rowSort, &columnSort})
        if (*sort && (*sort)->total == total)
            sort->reset();
    return removed;
}

AxisFieldSet* PivotLayout::axisItem(const QString& fieldSet)
{
    for (auto* list : {&rows, &columns}) {
        const int i = indexIn(*list, fieldSet);
        if (i >= 0)
            return &(*list)[size_t(i)];
    }
    return nullptr;
}

const AxisFieldSet* PivotLayout::axisItem(const QString& fieldSet) const
{
    // Shares the lookup with the non-const overload; the pointer handed back is const.
    return const_cast<PivotLayout*>(this)->axisItem(fieldSet);
}

const MemberFilter* PivotLayout::filterOf(const QString& fieldSet) const
{
    for (const auto& f : filters)
        if (f.fieldSet == fieldSet)
            return &f;
    return nullptr;
}

void PivotLayout::setFilter(const MemberFilter& filter)
{
    // At most one filter per field set: the new one replaces any earlier one.
    clearFilter(filter.fieldSet);
    if (filter.exclude && filter.members.isEmpty())
        return;  // excludes nothing: no filter
    filters.push_back(filter);
}

void PivotLayout::clearFilter(const QString& fieldSet)
{
    filters.erase(
        std::remove_if(filters.begin(), filters.end(), [&](const MemberFilter& f) { return f.fieldSet == fieldSet; }),
        filters.end());
}

CubeQuery PivotLayout::query() const
{
    CubeQuery q;
    q.rows = rows;
    q.columns = columns;
    q.filters = filters;
    q.totals = totals;
    // Sorts on totals that are not in the layout are left out of the query but kept in the layout.
    if (rowSort && totals.contains(rowSort->total))
        q.rowSort = rowSort;
    if (columnSort && totals.contains(columnSort->total))
        q.columnSort = columnSort;
    return q;
}

bool PivotLayout::sameShape(const PivotLayout& a, const PivotLayout& b)
{
    // Compares only which field sets and totals sit where, ignoring levels, expansions, filters
    // and sorts.
    return a.fieldSets(Axis::Rows) == b.fieldSets(Axis::Rows) &&
        a.fieldSets(Axis::Columns) == b.fieldSets(Axis::Columns) && a.filterAxis == b.filterAxis &&
        a.totals == b.totals;
}

bool PivotLayout::operator==(const PivotLayout& o) const
{
    return sameList(rows, o.rows) && sameList(columns, o.columns) && filterAxis == o.filterAxis && totals == o.totals &&
        sameList(filters, o.filters) && same(rowSort, o.rowSort) && same(columnSort, o.columnSort);
}

QByteArray ViewState::toJson() const
{
    QJsonObject root;
    QJsonArray f;
    for (const auto& x : filters)
        f.append(QJsonObject{{QStringLiteral("fieldSet"), x.fieldSet},
                             {QStringLiteral("level"), x.level},
                             {QStringLiteral("members"), QJsonArray::fromStringList(x.members)},
                             {QStringLiteral("exclude"), x.exclude}});
    root.insert(QStringLiteral("filters"), f);
    QJsonArray o;
    for (const auto& [name, item] : openings)
        o.append(QJsonObject{{QStringLiteral("fieldSet"), name},
                             {QStringLiteral("levels"), item.levels},
                             {QStringLiteral("expanded"), QJsonArray::fromStringList(item.expanded)}});
    root.insert(QStringLiteral("openings"), o);
    if (rowSort)
        root.insert(QStringLiteral("rowSort"), sortJson(*rowSort));
    if (columnSort)
        root.insert(QStringLiteral("columnSort"), sortJson(*columnSort));
    // Compact JSON with arrays "filters" and "openings" and optional "rowSort" and "columnSort"
    // objects.
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

std::optional<ViewState> ViewState::fromJson(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // Unparsable input or a non-object root yields no state; missing keys inside an object fall
    // back to defaults instead.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject root = doc.object();
    ViewState s;
    for (const QJsonValue& v : root.value(QStringLiteral("filters")).toArray()) {
        const QJsonObject x = v.toObject();
        // A filter without a "level" reads as level 1; the level is not range-checked here, and
        // restoreViewState drops filters whose level is out of range.
        s.filters.push_back({x.value(QStringLiteral("fieldSet")).toString(), x.value(QStringLiteral("level")).toInt(1),
                             strings(x.value(QStringLiteral("members"))), x.value(QStringLiteral("exclude")).toBool()});
    }
    for (const QJsonValue& v : root.value(QStringLiteral("openings")).toArray()) {
        const QJsonObject x = v.toObject();
        const QString name = x.value(QStringLiteral("fieldSet")).toString();
        // Openings are keyed by field set, so a repeated entry overwrites the earlier one; levels
        // below 1 become 1.
        s.openings[name] = {name, std::max(1, x.value(QStringLiteral("levels")).toInt(1)),
                            strings(x.value(QStringLiteral("expanded")))};
    }
    s.rowSort = sortFrom(root.value(QStringLiteral("rowSort")));
    s.columnSort = sortFrom(root.value(QStringLiteral("columnSort")));
    return s;
}

bool ViewState::operator==(const ViewState& o) const
{
    if (!sameList(filters, o.filters) || !same(rowSort, o.rowSort) || !same(columnSort, o.columnSort) ||
        openings.size() != o.openings.size())
        return false;
    for (const auto& [name, item] : openings) {
        const auto other = o.openings.find(name);
        if (other == o.openings.end() || !same(item, other->second))
            return false;
    }
    return true;
}

ViewState viewStateOf(const PivotLayout& layout)
{
    ViewState s;
    s.filters = layout.filters;
    // Every field set on rows or columns contributes its opening, including one at a single level
    // with nothing expanded.
    for (const auto* list : {&layout.rows, &layout.columns})
        for (const auto& item : *list)
            s.openings[item.fieldSet] = item;
    s.rowSort = layout.rowSort;
    s.columnSort = layout.columnSort;
    return s;
}

QStringList restoreViewState(PivotLayout& layout, const ViewState& state, const CubeDef& cube,
                             const MemberKeys& members)
{
    QStringList missing;
    auto keysOf = [&](const QString& fieldSet, int level) -> const QStringList* {
        const auto set = members.find(fieldSet);
        if (set == members.end())
            return nullptr;
        const auto at = set->second.find(level);
        // Null when the caller supplied no keys for that field set and level.
        return at == set->second.end() ? nullptr : &at->second;
    };
    // Keeps the members the cube still has, listing the others.
    auto keep = [&](const QString& fieldSet, int level, const QStringList& wanted) {
        const QStringList* known = keysOf(fieldSet, level);
        QStringList kept;
        for (const QString& key : wanted) {
            // Without known keys nothing can be checked, so every wanted key is kept; a checked
            // key that is gone is listed as "fieldSet: key".
            if (!known || known->contains(key))
                kept << key;
            else
                missing << fieldSet + QStringLiteral(": ") + key;
        }
        return kept;
    };

    // Filters are replaced wholesale; any filter of the current layout that the state lacks is
    // gone afterwards.
    layout.filters.clear();
    for (const MemberFilter& f : state.filters) {
        const CubeFieldSet* set = cube.fieldSet(f.fieldSet);
        // Field sets the cube no longer has, and levels outside 1 to its field count, are listed
        // and skipped.
        if (!set || f.level < 1 || f.level > int(set->fields.size())) {
            missing << f.fieldSet;
            continue;
        }
        MemberFilter kept = f;
        kept.members = keep(f.fieldSet, f.level, f.members);
        // An include filter left with nothing would hide every fact: drop it instead.
        if (kept.members.isEmpty())
            continue;
        layout.setFilter(kept);
    }
    for (const auto& [name, opening] : state.openings) {
        AxisFieldSet* item = layout.axisItem(name);
        const CubeFieldSet* set = cube.fieldSet(name);
        if (!set) {
            missing << name;
            continue;
        }
        if (!item)
            continue;  // not on an axis now: nothing to open
        // Levels are clamped to the field set's field count. Expanded members are kept only while
        // some level stays closed, and are checked against the keys at the opened level.
        item->levels = std::clamp(opening.levels, 1, int(set->fields.size()));
        item->expanded =
            item->levels < int(set->fields.size()) ? keep(name, item->levels, opening.expanded) : QStringList();
    }
    auto sortKept = [&](const std::optional<AxisSort>& s) -> std::optional<AxisSort> {
        if (!s)
            return std::nullopt;
        // A sort on a total the cube no longer defines is listed and cleared.
        if (!cube.total(s->total)) {
            missing << s->total;
            return std::nullopt;
        }
        return s;
    };
    layout.rowSort = sortKept(state.rowSort);
    layout.columnSort = sortKept(state.columnSort);
    // One key or name can be listed more than once across filters and openings; each appears once
    // in the result.
    missing.removeDuplicates();
    return missing;
}

}  // namespace platform::pivot::table
