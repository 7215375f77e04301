/*
 * Answers a pivot query on one cube. planQuery turns the query's row and column items into grain
 * slots (rows first, then columns, then the time field set's finest level when a FirstChild or
 * LastChild total needs it), expands calculated totals into the base totals they read, and
 * resolves member filters. An executor aggregates that plan into a Grain. buildCellSet must then
 * get the same query, because it recomputes the axis slots and indexes the grain by the plan's
 * slot order. It builds one header per distinct truncated coordinate on each axis, rolls every
 * grain cell into all header pairs it belongs to, evaluates the shown totals, and orders the
 * headers.
 */
#include "platform/pivot/CubeEngine.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace platform::pivot {

// Raised by buildCellSet when row headers × column headers × shown totals pass kCellLimit.
QString tooManyCellsMessage()
{
    return QStringLiteral("نتيجه بيش از 2,000,000 خانه دارد؛ سطرها و ستونها را كمتر كنيد يا فيلتر بگذاريد");
}

namespace {

// Linear search by name that returns the first match, or -1 when no field set has that name.
int fieldSetIndex(const CubeDef& cube, const QString& name)
{
    for (size_t i = 0; i < cube.fieldSets.size(); ++i)
        if (cube.fieldSets[i].name == name)
            return int(i);
    return -1;
}

// Same search over totals, giving -1 for an unknown name; callers either throw on -1 or skip that
// name.
int totalIndex(const CubeDef& cube, const QString& name)
{
    for (size_t i = 0; i < cube.totals.size(); ++i)
        if (cube.totals[i].name == name)
            return int(i);
    return -1;
}

// The levels one axis shows, with the item each comes from. The level after an
// item's shown ones is there when some of its members are opened further.
struct AxisSlot {
    // Index of the field set in the cube and 0-based level within it.
    GrainSlot slot;
    // Position of the query item in its axis list, used to reach that item's expanded members.
    int item = 0;
    // Set only on the extra level after an item's shown levels.
    bool expansion = false;
};

// Levels are clamped to the field set's depth. With three fields, levels 5 gives slots 0,1,2 and
// levels 0 gives slot 0 only. With levels 1 and a non-empty expanded list, slot 0 is followed by
// an expansion slot at level 1. An unknown field set throws.
std::vector<AxisSlot> axisSlots(const CubeDef& cube, const std::vector<AxisFieldSet>& items)
{
    std::vector<AxisSlot> slotList;
    for (size_t i = 0; i < items.size(); ++i) {
        const int set = fieldSetIndex(cube, items[i].fieldSet);
        if (set < 0)
            throw CubeError(QStringLiteral("مكعب %1 سرفصل %2 را ندارد").arg(cube.name, items[i].fieldSet));
        const int depth = int(cube.fieldSets[size_t(set)].fields.size());
        const int shown = std::clamp(items[i].levels, 1, depth);
        for (int level = 0; level < shown; ++level)
            slotList.push_back({{set, level}, int(i), false});
        if (!items[i].expanded.isEmpty() && shown < depth)
            slotList.push_back({{set, shown}, int(i), true});
    }
    return slotList;
}

// Collects into base the non-calculated totals a total needs, each once. For Margin calculated
// from Sales and Cost, base gains Sales and Cost, and names in the expression that are not totals
// are skipped.
void addTotal(const CubeDef& cube, int index, std::vector<int>& base, std::vector<int>& visiting)
{
    const CubeTotal& t = cube.totals[size_t(index)];
    if (t.aggregate != Aggregate::Calculated) {
        if (std::find(base.begin(), base.end(), index) == base.end())
            base.push_back(index);
        return;
    }
    if (std::find(visiting.begin(), visiting.end(), index) != visiting.end())
        return;  // the loader refuses cycles; this only guards the walk
    // visiting holds only the current path and is popped on the way out, so a total reached
    // through two different calculated totals is still walked both times.
    visiting.push_back(index);
    for (const QString& name : t.expression->names()) {
        const int dep = totalIndex(cube, name);
        if (dep >= 0)
            addTotal(cube, dep, base, visiting);
    }
    visiting.pop_back();
}

// Members ordered by their order keys: numbers by value, texts by the Persian
// collator, numbers before texts, the unknown member last.
std::vector<int> memberRanks(const GrainMembers& m)
{
    // Numeric mode makes digit runs in captions compare by value, so "2" sorts before "10".
    QCollator collator{QLocale(QLocale::Persian, QLocale::Iran)};
    collator.setNumericMode(true);
    std::vector<int> order(m.members.size());
    std::iota(order.begin(), order.end(), 0);
    auto isNumber = [](const db::Value& v) {
        return v.type() == db::Type::Integer || v.type() == db::Type::Decimal || v.type() == db::Type::Double
               || v.type() == db::Type::Bit;
    };
    // Unknown members go last and null keys after non-null ones. Numbers come before texts and
    // compare as doubles when either side is a double, else as decimals. Two date-times compare by
    // time, and anything else goes through the collator. Pairs that compare equal keep their grain
    // order because the sort is stable.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (m.unknown[size_t(a)] != m.unknown[size_t(b)])
            return !m.unknown[size_t(a)];
        const db::Value& x = m.orderKeys[size_t(a)];
        const db::Value& y = m.orderKeys[size_t(b)];
        if (x.isNull() != y.isNull())
            return y.isNull();
        const bool nx = isNumber(x), ny = isNumber(y);
        if (nx != ny)
            return nx;
        if (nx) {
            if (x.type() == db::Type::Double || y.type() == db::Type::Double)
                return x.toDouble() < y.toDouble();
            const auto dx = x.toDecimal(), dy = y.toDecimal();
            return dx && dy && (*dx <=> *dy) == std::partial_ordering::less;
        }
        if (x.type() == db::Type::DateTime && y.type() == db::Type::DateTime)
            return x.toDateTime() < y.toDateTime();
        return collator.compare(x.toString(), y.toString()) < 0;
    });
    // Inverts the sorted permutation into a rank per member index. Order [2,0,1] gives rank[2]=0,
    // rank[0]=1, rank[1]=2.
    std::vector<int> rank(m.members.size());
    for (size_t i = 0; i < order.size(); ++i)
        rank[size_t(order[i])] = int(i);
    return rank;
}

// The headers of one axis, found from the grain's coordinates.
struct AxisHeaders {
    // Maps a coordinate (member index per axis slot, -1 where unset) to its header id. Header 0 is
    // added first by buildCellSet as the all -1 grand total.
    std::map<std::vector<int>, int> index;
    std::vector<std::vector<int>> coords;
    // Header id of the next coarser header, or -1 until a chain links it.
    std::vector<int> parent;
    std::vector<std::vector<int>> children;
    std::map<std::vector<int>, std::vector<int>> chains;  // a cell's coordinate → its headers, innermost first

    // Returns the existing id for a known coordinate, otherwise appends a new header with no
    // parent and no children.
    int add(const std::vector<int>& coord)
    {
        auto [it, fresh] = index.emplace(coord, int(coords.size()));
        if (fresh) {
            coords.push_back(coord);
            parent.push_back(-1);
            children.emplace_back();
        }
        return it->second;
    }

    // The headers a cell at `coord` counts in: itself and each truncation of it.
    const std::vector<int>& chain(const std::vector<int>& coord)
    {
        auto found = chains.find(coord);
        if (found != chains.end())
            return found->second;
        // Walks from the full coordinate down to all -1, blanking one more trailing slot each
        // step. Coordinate [3,5] gives headers for [3,5], [3,-1] and [-1,-1]. A coordinate that
        // already ends in -1, such as [3,-1], repeats its own id at the first truncation and that
        // repeat is skipped. A header's parent is set only the first time a chain passes through
        // it.
        std::vector<int> ids;
        std::vector<int> cut = coord;
        for (size_t depth = coord.size() + 1; depth-- > 0;) {
            for (size_t s = depth; s < cut.size(); ++s)
                cut[s] = -1;
            const int id = add(cut);
            if (ids.empty() || ids.back() != id) {
                if (!ids.empty() && parent[size_t(ids.back())] < 0) {
                    parent[size_t(ids.back())] = id;
                    children[size_t(id)].push_back(ids.back());
                }
                ids.push_back(id);
            }
        }
        // Chains are memoized per coordinate, and rowChain keeps pointers into them, which stay
        // valid because std::map never moves its nodes.
        return chains.emplace(coord, std::move(ids)).first->second;
    }
};

// Cell values of the grain roll-up.
struct Rolled {
    // Indexed as (row header × column count + column header) × base-total count + base total;
    // distinct uses the same index for the merged id lists.
    std::vector<Accumulator> acc;  // rows × columns × base totals
    std::map<size_t, std::vector<std::uint32_t>> distinct;
};

// An empty source is ignored. Min and Max keep the extreme of both the exact and the real part.
// FirstChild and LastChild keep the accumulator with the earliest or latest time rank and add only
// on equal ranks: with LastChild, into at rank 3 with value 10 and from at rank 5 with value 7
// gives 7, while from at rank 3 with value 4 gives 14. Every other aggregate sums.
void merge(Accumulator& into, const Accumulator& from, Aggregate aggregate)
{
    if (from.count == 0)
        return;
    switch (aggregate) {
    case Aggregate::Min:
        if (into.count == 0 || from.value < into.value)
            into.value = from.value;
        if (into.count == 0 || from.real < into.real)
            into.real = from.real;
        break;
    case Aggregate::Max:
        if (into.count == 0 || from.value > into.value)
            into.value = from.value;
        if (into.count == 0 || from.real > into.real)
            into.real = from.real;
        break;
    case Aggregate::FirstChild:
    case Aggregate::LastChild: {
        const bool later = aggregate == Aggregate::LastChild ? from.rank > into.rank : from.rank < into.rank;
        if (into.count == 0 || later) {
            into = from;
            return;
        }
        if (from.rank != into.rank)
            return;
        into.value += from.value;
        into.real += from.real;
        break;
    }
    default:
        into.value += from.value;
        into.real += from.real;
        break;
    }
    into.count += from.count;
}

// A negative scale means the real part carries the value; otherwise value is an integer in units
// of 10^-scale. For Avg, value 12345 at scale 2 over count 3 gives 123.45 / 3 = 41.15.
// DistinctCount ignores count and uses the number of merged ids.
CellValue finalValue(const Accumulator& a, Aggregate aggregate, int scale, size_t distinctCount)
{
    if (a.count == 0)
        return {};
    switch (aggregate) {
    case Aggregate::Count:
        return CellValue::exact(a.count, 0);
    case Aggregate::DistinctCount:
        return CellValue::exact(__int128(distinctCount), 0);
    case Aggregate::Avg:
        if (scale < 0)
            return CellValue::real(a.real / double(a.count));
        return CellValue::real(double(a.value) / std::pow(10.0, scale) / double(a.count));
    default:
        return scale < 0 ? CellValue::real(a.real) : CellValue::exact(a.value, scale);
    }
}

}  // namespace

GrainRequest planQuery(const CubeDef& cube, const CubeQuery& query)
{
    GrainRequest plan;
    plan.cube = &cube;
    const auto rows = axisSlots(cube, query.rows);
    const auto columns = axisSlots(cube, query.columns);
    std::vector<int> seen;
    plan.rowSlots = rows.size();
    plan.columnSlots = columns.size();
    // Row slots are pushed before column slots, and buildCellSet reads column coordinates starting
    // at offset nRow on that basis.
    for (const auto* axis : {&rows, &columns}) {
        for (const AxisSlot& s : *axis) {
            plan.slotList.push_back(s.slot);
            plan.expansion.push_back(s.expansion);
            // Every item contributes a level 0 slot, so a field set used twice, on one axis or
            // across both, is refused here.
            if (s.slot.level == 0) {
                if (std::find(seen.begin(), seen.end(), s.slot.fieldSet) != seen.end())
                    throw CubeError(QStringLiteral("سرفصل %1 دو بار در محورها آمده است")
                                        .arg(cube.fieldSets[size_t(s.slot.fieldSet)].name));
                seen.push_back(s.slot.fieldSet);
            }
        }
    }
    for (const QString& name : query.totals) {
        const int t = totalIndex(cube, name);
        if (t < 0)
            throw CubeError(QStringLiteral("مكعب %1 جمع %2 را ندارد").arg(cube.name, name));
        // Base totals are shared across all shown totals, so two calculated totals reading Sales
        // add it to plan.totals once.
        std::vector<int> visiting;
        addTotal(cube, t, plan.totals, visiting);
    }
    // A sort total must be one of the shown totals, since ordering reads it from the shown values
    // by its position in query.totals.
    for (const AxisSort* sort : {query.rowSort ? &*query.rowSort : nullptr, query.columnSort ? &*query.columnSort : nullptr})
        if (sort && !query.totals.contains(sort->total))
            throw CubeError(QStringLiteral("مرتب سازي با جمع %1 كه در جدول نيست").arg(sort->total));
    const bool followsTime = std::any_of(plan.totals.begin(), plan.totals.end(), [&](int t) {
        const Aggregate a = cube.totals[size_t(t)].aggregate;
        return a == Aggregate::FirstChild || a == Aggregate::LastChild;
    });
    // The time slot goes after all axis slots, and buildCellSet detects it only by there being
    // more slots than rows plus columns.
    if (followsTime) {
        const int set = fieldSetIndex(cube, cube.timeFieldSet);
        plan.slotList.push_back({set, int(cube.fieldSets[size_t(set)].fields.size()) - 1});
        plan.expansion.push_back(false);
    }
    for (const MemberFilter& f : query.filters) {
        const int set = fieldSetIndex(cube, f.fieldSet);
        if (set < 0)
            throw CubeError(QStringLiteral("مكعب %1 سرفصل %2 را ندارد").arg(cube.name, f.fieldSet));
        const int depth = int(cube.fieldSets[size_t(set)].fields.size());
        // Filter levels are 1-based in the query and 0-based in the grain filter, so level 2 of a
        // three-level field set becomes level 1.
        if (f.level < 1 || f.level > depth)
            throw CubeError(QStringLiteral("سرفصل %1 سطح %2 ندارد").arg(f.fieldSet).arg(f.level));
        GrainFilter filter{set, f.level - 1, QSet<QString>(f.members.begin(), f.members.end()), f.exclude};
        plan.filters.push_back(std::move(filter));
    }
    return plan;
}

CellSet buildCellSet(const CubeDef& cube, const CubeQuery& query, const GrainRequest& plan, const Grain& grain)
{
    const auto rowSlots = axisSlots(cube, query.rows);
    const auto columnSlots = axisSlots(cube, query.columns);
    const size_t nRow = rowSlots.size(), nCol = columnSlots.size(), nSlots = plan.slotList.size();
    const size_t nBase = plan.totals.size();
    // Only true when planQuery appended the time slot, which is always the last one.
    const bool timeSlot = nSlots > nRow + nCol;

    std::vector<std::vector<int>> ranks;
    for (const GrainMembers& m : grain.slotList)
        ranks.push_back(memberRanks(m));

    // Each cell's place on the two axes; a member not opened hides the level below it.
    auto axisCoord = [&](size_t cell, const std::vector<AxisSlot>& slotList, size_t first,
                         const std::vector<AxisFieldSet>& items) {
        std::vector<int> coord(slotList.size());
        for (size_t s = 0; s < slotList.size(); ++s) {
            coord[s] = grain.coords[cell * nSlots + first + s];
            // An expansion slot always follows at least one shown level of its item, so s-1
            // exists. If the parent member is not opened, the level is blanked and the cell folds
            // into the parent's header.
            if (slotList[s].expansion) {
                const int parentMember = coord[s - 1];
                if (parentMember < 0
                    || !items[size_t(slotList[s].item)].expanded.contains(
                        grain.slotList[first + s - 1].members[size_t(parentMember)].key))
                    coord[s] = -1;
            }
        }
        return coord;
    };

    AxisHeaders rows, columns;
    // Added first so the all -1 coordinate gets id 0. The sort lookup and walk(0) use that id as
    // the grand total.
    rows.add(std::vector<int>(nRow, -1));
    columns.add(std::vector<int>(nCol, -1));
    std::vector<const std::vector<int>*> rowChain(grain.cells), columnChain(grain.cells);
    for (size_t cell = 0; cell < grain.cells; ++cell) {
        rowChain[cell] = &rows.chain(axisCoord(cell, rowSlots, 0, query.rows));
        columnChain[cell] = &columns.chain(axisCoord(cell, columnSlots, nRow, query.columns));
    }
    const size_t nR = rows.coords.size(), nC = columns.coords.size();
    // With no shown totals the check still counts one value per header pair.
    if (nR * nC * std::max<size_t>(1, size_t(query.totals.size())) > kCellLimit)
        throw CubeError(tooManyCellsMessage());

    // Roll every grain cell up into each header pair it belongs to.
    Rolled rolled;
    rolled.acc.resize(nR * nC * nBase);
    for (size_t cell = 0; cell < grain.cells; ++cell) {
        // Time rank of the cell's finest time member, or -1 without a time slot. merge uses it
        // only for FirstChild and LastChild.
        const int rank = timeSlot ? ranks[nSlots - 1][size_t(grain.coords[cell * nSlots + nSlots - 1])] : -1;
        // Every grain cell goes directly into each header pair along both chains, so subtotals
        // come from the finest cells rather than from their children's values.
        for (int r : *rowChain[cell]) {
            for (int c : *columnChain[cell]) {
                const size_t target = (size_t(r) * nC + size_t(c)) * nBase;
                for (size_t t = 0; t < nBase; ++t) {
                    Accumulator from = grain.values[cell * nBase + t];
                    from.rank = rank;
                    const Aggregate aggregate = cube.totals[size_t(plan.totals[t])].aggregate;
                    merge(rolled.acc[target + t], from, aggregate);
                    if (aggregate == Aggregate::DistinctCount) {
                        auto d = grain.distinct.find(cell * nBase + t);
                        if (d != grain.distinct.end()) {
                            auto& into = rolled.distinct[target + t];
                            into.insert(into.end(), d->second.begin(), d->second.end());
                        }
                    }
                }
            }
        }
    }
    // Ids repeated across merged cells are removed, so the size counts each id once per header
    // pair.
    for (auto& [key, ids] : rolled.distinct) {
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    }

    // Values of the shown totals; calculated ones from the others of the same cell.
    const size_t nShown = size_t(query.totals.size());
    std::vector<CellValue> values(nR * nC * nShown);
    for (size_t r = 0; r < nR; ++r) {
        for (size_t c = 0; c < nC; ++c) {
            const size_t base = (r * nC + c) * nBase;
            std::function<CellValue(const QString&)> valueOf;
            // Calculated totals evaluate their expression through valueOf, which resolves names
            // back through this function. Base totals find their position in plan.totals, which
            // addTotal guaranteed.
            std::function<CellValue(int)> valueOfTotal = [&](int index) -> CellValue {
                const CubeTotal& t = cube.totals[size_t(index)];
                if (t.aggregate == Aggregate::Calculated)
                    return t.expression->evaluate(valueOf);
                const size_t b = size_t(std::find(plan.totals.begin(), plan.totals.end(), index) - plan.totals.begin());
                // When the executor supplies distinct counts per header pair (row coordinates
                // followed by column coordinates), those are used directly. A missing pair or a
                // pair with no rows is empty.
                if (t.aggregate == Aggregate::DistinctCount && !grain.distinctAt.empty()) {
                    std::vector<int> at = rows.coords[r];
                    at.insert(at.end(), columns.coords[c].begin(), columns.coords[c].end());
                    const auto found = grain.distinctAt.find(at);
                    if (found == grain.distinctAt.end() || rolled.acc[base + b].count == 0)
                        return CellValue();
                    return CellValue::exact(found->second[b], 0);
                }
                auto d = rolled.distinct.find(base + b);
                return finalValue(rolled.acc[base + b], t.aggregate, grain.scales[b],
                                  d == rolled.distinct.end() ? 0 : d->second.size());
            };
            // Assigned after valueOfTotal exists because each refers to the other by reference.
            valueOf = [&](const QString& name) { return valueOfTotal(totalIndex(cube, name)); };
            for (size_t t = 0; t < nShown; ++t)
                values[(r * nC + c) * nShown + t] = valueOfTotal(totalIndex(cube, query.totals[int(t)]));
        }
    }

    // Order each axis: siblings by the sort total or by their members' order, every
    // subtotal after its children, the grand total last.
    auto order = [&](AxisHeaders& axis, const std::vector<AxisSlot>& slotList, size_t first,
                     const std::optional<AxisSort>& sort, bool isRows) {
        const int sortTotal = sort ? int(query.totals.indexOf(sort->total)) : -1;
        auto sortValue = [&](int h) {
            const size_t r = isRows ? size_t(h) : 0, c = isRows ? 0 : size_t(h);
            // The grand total of the other axis is its header 0.
            return values[(r * nC + c) * nShown + size_t(sortTotal)];
        };
        // Deepest set slot of a header with its member index; the grand total gives (0,-1).
        auto distinguishing = [&](int h) {
            const auto& coord = axis.coords[size_t(h)];
            for (size_t s = coord.size(); s-- > 0;)
                if (coord[s] >= 0)
                    return std::pair<size_t, int>(s, coord[s]);
            return std::pair<size_t, int>(0, -1);
        };
        std::vector<int> out;
        // Post-order walk: siblings are sorted, each subtree is emitted, then the header itself,
        // so every subtotal follows its children and header 0 comes last.
        std::function<void(int)> walk = [&](int h) {
            auto kids = axis.children[size_t(h)];
            std::stable_sort(kids.begin(), kids.end(), [&](int a, int b) {
                if (sortTotal >= 0) {
                    const CellValue va = sortValue(a), vb = sortValue(b);
                    // Empty sort values go after filled ones, and equal values fall through to
                    // member order.
                    if (va.isEmpty() != vb.isEmpty())
                        return vb.isEmpty();
                    if (va.toDouble() != vb.toDouble())
                        return sort->descending ? va.toDouble() > vb.toDouble() : va.toDouble() < vb.toDouble();
                }
                const auto [sa, ma] = distinguishing(a);
                const auto [sb, mb] = distinguishing(b);
                if (sa != sb)
                    return sa > sb;  // a deeper level beside a subtotal: cannot happen among siblings
                // first + slot is the header's grain slot, which is where its member ranks live.
                return ranks[first + sa][size_t(ma)] < ranks[first + sb][size_t(mb)];
            });
            for (int k : kids)
                walk(k);
            out.push_back(h);
        };
        walk(0);
        (void)slotList;
        return out;
    };
    const std::vector<int> rowOrder = order(rows, rowSlots, 0, query.rowSort, true);
    const std::vector<int> columnOrder = order(columns, columnSlots, nRow, query.columnSort, false);

    CellSet set;
    auto levels = [&](const std::vector<AxisSlot>& slotList, size_t first) {
        std::vector<AxisLevel> out;
        for (size_t s = 0; s < slotList.size(); ++s) {
            const CubeFieldSet& fs = cube.fieldSets[size_t(slotList[s].slot.fieldSet)];
            // Level numbers given to the cell set are 1-based.
            out.push_back({fs.name, fs.fields[size_t(slotList[s].slot.level)].name, slotList[s].slot.level + 1,
                           grain.slotList[first + s].members});
        }
        return out;
    };
    set.rowLevels = levels(rowSlots, 0);
    set.columnLevels = levels(columnSlots, nRow);
    auto headers = [&](const AxisHeaders& axis, const std::vector<int>& orderOf, size_t first,
                       std::vector<Header>& out) {
        // Maps a header id to its output position, so each parent is given as an output index.
        std::vector<int> position(axis.coords.size());
        for (size_t i = 0; i < orderOf.size(); ++i)
            position[size_t(orderOf[i])] = int(i);
        for (int h : orderOf) {
            Header header;
            header.members = axis.coords[size_t(h)];
            // Depth is one past the deepest set slot, 0 for the grand total, whose caption comes
            // from grandTotalCaption.
            for (size_t s = 0; s < header.members.size(); ++s)
                if (header.members[s] >= 0)
                    header.depth = int(s) + 1;
            header.parent = axis.parent[size_t(h)] < 0 ? -1 : position[size_t(axis.parent[size_t(h)])];
            // A header counts as a total when it has children or is the grand total.
            header.total = !axis.children[size_t(h)].empty() || h == 0;
            header.caption = header.depth == 0
                                 ? grandTotalCaption()
                                 : grain.slotList[first + size_t(header.depth) - 1]
                                       .members[size_t(header.members[size_t(header.depth) - 1])]
                                       .caption;
            out.push_back(std::move(header));
        }
    };
    headers(rows, rowOrder, 0, set.rows);
    headers(columns, columnOrder, nRow, set.columns);
    set.totals = query.totals;
    for (const QString& name : query.totals)
        set.numberFormats << cube.total(name)->numberFormat;
    // Values computed in header-id order are copied into the output order of both axes.
    set.values.resize(nR * nC * nShown);
    for (size_t r = 0; r < nR; ++r)
        for (size_t c = 0; c < nC; ++c)
            for (size_t t = 0; t < nShown; ++t)
                set.values[(r * nC + c) * nShown + t] =
                    values[(size_t(rowOrder[r]) * nC + size_t(columnOrder[c])) * nShown + t];
    return set;
}

// Runs the three steps in the order they depend on: plan, aggregate through the executor, then
// build the cell set from the same query and plan.
CellSet runQuery(const CubeDef& cube, const CubeQuery& query, GrainExecutor& executor)
{
    const GrainRequest plan = planQuery(cube, query);
    const Grain grain = executor.aggregate(plan);
    return buildCellSet(cube, query, plan, grain);
}

}  // namespace platform::pivot
