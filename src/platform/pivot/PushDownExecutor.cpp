/*
 * Runs a grain request on a SQL Server session as T-SQL. pushDownStatement builds three things:
 * prepare statements that load large member filters into temp tables; the main GROUP BY query,
 * which yields one row per member combination with a value and a count per total; and, when there
 * are DistinctCount totals, a second query that counts distinct values per header through GROUPING
 * SETS. GrainRows reads the main query's rows into a Grain, numbering members as their keys first
 * appear, and then maps the distinct query's rows onto those numbers. PushDownExecutor::aggregate
 * runs the three in that order.
 */
#include "platform/pivot/PushDownExecutor.h"

#include "platform/pivot/CubeSql.h"

#include <map>

namespace platform::pivot {

namespace {

// Alias of a field set's joined table: field set 3 becomes d3.
QString alias(int fieldSet)
{
    return QStringLiteral("d%1").arg(fieldSet);
}

// Where a field set's levels are read: its table's alias, or the facts' for levels
// kept on the fact table.
QString levelSource(const CubeDef& cube, int fieldSet)
{
    return cube.fieldSets[size_t(fieldSet)].table.isEmpty() ? QStringLiteral("f") : alias(fieldSet);
}

}  // namespace

// Returns the slot-index sets the distinct query groups by: each row-axis set joined with each
// column-axis set. The time slot past the axes never appears.
std::vector<std::vector<size_t>> distinctGroupingSets(const GrainRequest& request)
{
    // The headers' levels: on each axis every depth from the top, with and without the
    // level under opened members (a member not opened leaves it out).
    auto axisSets = [&](size_t first, size_t count) {
        std::vector<std::vector<size_t>> sets;
        for (size_t depth = 0; depth <= count; ++depth) {
            // Example: with two row slots where only slot 1 has opened members, the sets are {},
            // {0} and {0, 1}; when slot 0 is expanded too, {1} is added.
            std::vector<std::vector<size_t>> variants{{}};
            for (size_t s = first; s < first + depth; ++s) {
                std::vector<std::vector<size_t>> more;
                for (auto& v : variants) {
                    // A slot with opened members is optional: the variant without it is kept as
                    // well as the one with it.
                    if (request.expansion[s])
                        more.push_back(v);
                    v.push_back(s);
                    more.push_back(v);
                }
                variants = std::move(more);
            }
            // Deeper passes repeat variants already listed, so duplicates are skipped.
            for (auto& v : variants)
                if (std::find(sets.begin(), sets.end(), v) == sets.end())
                    sets.push_back(std::move(v));
        }
        return sets;
    };
    const auto rowSets = axisSets(0, request.rowSlots);
    const auto columnSets = axisSets(request.rowSlots, request.columnSlots);
    std::vector<std::vector<size_t>> sets;
    for (const auto& r : rowSets) {
        for (const auto& c : columnSets) {
            std::vector<size_t> set = r;
            set.insert(set.end(), c.begin(), c.end());
            sets.push_back(std::move(set));
        }
    }
    return sets;
}

PushDownStatement pushDownStatement(const GrainRequest& request)
{
    const CubeDef& cube = *request.cube;
    PushDownStatement out;
    QStringList columns, groups, joins, where;
    std::vector<int> joined;
    // Joins each field set's table once, on its first use by a slot or a filter; field sets kept
    // on the fact table need no join.
    auto join = [&](int set) {
        const CubeFieldSet& fs = cube.fieldSets[size_t(set)];
        if (fs.table.isEmpty() || std::find(joined.begin(), joined.end(), set) != joined.end())
            return;
        joined.push_back(set);
        // A LEFT JOIN keeps facts whose key is null or has no row: they count under
        // the unknown member.
        joins << QStringLiteral("LEFT JOIN %1 AS %2 ON %2.%3 = f.%4")
                     .arg(*quotedTableName(fs.table, Dialect::TSql), alias(set), quoteName(fs.tableKey, Dialect::TSql),
                          quoteName(fs.factKey, Dialect::TSql));
    };
    for (size_t s = 0; s < request.slotList.size(); ++s) {
        const GrainSlot& slot = request.slotList[s];
        join(slot.fieldSet);
        const CubeField& field = cube.fieldSets[size_t(slot.fieldSet)].fields[size_t(slot.level)];
        const QString source = levelSource(cube, slot.fieldSet);
        const QString key = field.key.render(Dialect::TSql, source);
        const QString caption = field.caption.render(Dialect::TSql, source);
        // Each slot adds columns kN and cN, plus oN when its field has an order; GrainRows counts
        // the same 2 or 3 columns per slot.
        columns << QStringLiteral("%1 AS k%2").arg(key).arg(s) << QStringLiteral("%1 AS c%2").arg(caption).arg(s);
        // Grouping by caption and order as well as by key means a key with two captions yields two
        // rows, which GrainRows::add folds into one cell.
        groups << key << caption;
        if (field.order) {
            const QString order = field.order->render(Dialect::TSql, source);
            columns << QStringLiteral("%1 AS o%2").arg(order).arg(s);
            groups << order;
        }
    }
    for (size_t i = 0; i < request.filters.size(); ++i) {
        const GrainFilter& f = request.filters[i];
        join(f.fieldSet);
        const CubeField& field = cube.fieldSets[size_t(f.fieldSet)].fields[size_t(f.level)];
        const QString key = field.key.render(Dialect::TSql, levelSource(cube, f.fieldSet));
        // Sorting makes the statement text and its bound values the same for the same filter.
        QStringList members(f.members.begin(), f.members.end());
        members.sort();
        QString list;
        // Up to kMembersInline members are bound as parameters, in the order the WHERE text uses
        // them; an empty list becomes NULL, so an include filter with no members keeps no fact.
        if (members.size() <= kMembersInline) {
            QStringList marks;
            for (const QString& m : members) {
                marks << QStringLiteral("?");
                out.values.push_back(db::Value::text(m));
            }
            list = marks.isEmpty() ? QStringLiteral("NULL") : marks.join(QStringLiteral(", "));
        } else {
            // Larger lists go into a session temp table named after the filter's index; it is
            // dropped first if it already exists, then filled 500 rows per INSERT.
            const QString table = QStringLiteral("#CubeMembers%1").arg(i);
            out.prepare << QStringLiteral("IF OBJECT_ID('tempdb..%1') IS NOT NULL DROP TABLE %1 "
                                          "CREATE TABLE %1 (Member nvarchar(400))")
                               .arg(table);
            // An empty value list for the DROP/CREATE statement keeps prepare and prepareValues
            // aligned by index.
            out.prepareValues.emplace_back();
            for (qsizetype from = 0; from < members.size(); from += 500) {
                QStringList rows;
                std::vector<db::Value> values;
                for (qsizetype m = from; m < std::min(members.size(), from + 500); ++m) {
                    rows << QStringLiteral("(?)");
                    values.push_back(db::Value::text(members[m]));
                }
                out.prepare << QStringLiteral("INSERT INTO %1 (Member) VALUES %2").arg(table, rows.join(QStringLiteral(", ")));
                out.prepareValues.push_back(std::move(values));
            }
            list = QStringLiteral("SELECT Member FROM %1").arg(table);
        }
        // Excluding no member keeps every fact (NOT IN (NULL) would keep none but the unknown).
        if (f.exclude && members.isEmpty())
            continue;
        where << (f.exclude ? QStringLiteral("(%1 IS NULL OR %1 NOT IN (%2))").arg(key, list)
                            : QStringLiteral("%1 IN (%2)").arg(key, list));
    }
    // Each slot's key expression, in slot order, for building the grouping sets.
    QStringList keys, distincts;
    for (size_t s = 0; s < request.slotList.size(); ++s) {
        const GrainSlot& slot = request.slotList[s];
        keys << cube.fieldSets[size_t(slot.fieldSet)].fields[size_t(slot.level)].key.render(
            Dialect::TSql, levelSource(cube, slot.fieldSet));
    }
    for (size_t t = 0; t < request.totals.size(); ++t) {
        const CubeTotal& total = cube.totals[size_t(request.totals[t])];
        // A total without an expression renders as an empty text; only Count handles that case, as
        // COUNT(*).
        const QString e = total.expression ? total.expression->render(Dialect::TSql, QStringLiteral("f")) : QString();
        switch (total.aggregate) {
        case Aggregate::Count:
            columns << (e.isEmpty() ? QStringLiteral("COUNT(*) AS n%1").arg(t) : QStringLiteral("COUNT(%1) AS n%2").arg(e).arg(t));
            break;
        case Aggregate::Min:
        case Aggregate::Max:
            // Min and Max also return a count, so a cell with only nulls can be told apart from a
            // real extreme.
            columns << QStringLiteral("%1(%2) AS v%3").arg(total.aggregate == Aggregate::Min ? QStringLiteral("MIN") : QStringLiteral("MAX"), e).arg(t)
                    << QStringLiteral("COUNT(%1) AS n%2").arg(e).arg(t);
            break;
        case Aggregate::DistinctCount:
            // Counted apart per header; here only whether the cell has values.
            columns << QStringLiteral("COUNT(%1) AS n%2").arg(e).arg(t);
            distincts << QStringLiteral("COUNT(DISTINCT %1) AS v%2").arg(e).arg(t);
            break;
        // Calculated totals are refused with a CubeError naming the cube and the total.
        case Aggregate::Calculated:
            throw CubeError(unusableCubeMessage(cube.name, QStringLiteral("جمع %1 روي سرور حساب نمي شود").arg(total.name)));
        default:
            // Every other aggregate is summed; its count column records whether any value was
            // present, since SUM over nulls alone is NULL.
            columns << QStringLiteral("SUM(%1) AS v%2").arg(e).arg(t) << QStringLiteral("COUNT(%1) AS n%2").arg(e).arg(t);
        }
    }
    // quotedTableName is dereferenced directly here and in join, so the fact table and the joined
    // tables must be valid table names.
    QString from = QStringLiteral(" FROM %1 AS f").arg(*quotedTableName(cube.factTable, Dialect::TSql));
    if (!joins.isEmpty())
        from += u' ' + joins.join(u' ');
    if (!where.isEmpty())
        from += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    // The distinct query reuses this FROM and WHERE text, so the same bound values apply to both
    // queries.
    out.sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + from;
    if (!groups.isEmpty())
        out.sql += QStringLiteral(" GROUP BY ") + groups.join(QStringLiteral(", "));
    if (distincts.isEmpty())
        return out;

    QStringList sets;
    for (const auto& kept : distinctGroupingSets(request)) {
        QStringList set;
        for (size_t s : kept)
            set << keys[qsizetype(s)];
        sets << u'(' + set.join(QStringLiteral(", ")) + u')';
    }
    // Only the row and column slots go into the distinct query; the time slot after them is left
    // out.
    const QStringList axisKeys = keys.mid(0, qsizetype(request.rowSlots + request.columnSlots));
    QStringList select;
    for (qsizetype s = 0; s < axisKeys.size(); ++s)
        select << QStringLiteral("%1 AS k%2").arg(axisKeys[s]).arg(s);
    select << distincts;
    if (!axisKeys.isEmpty())
        select << QStringLiteral("GROUPING_ID(%1) AS g").arg(axisKeys.join(QStringLiteral(", ")));
    out.distinctSql = QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + from;
    // With no axis keys there is no GROUP BY, and the query returns a single row of counts over
    // all filtered facts.
    if (!axisKeys.isEmpty())
        out.distinctSql += QStringLiteral(" GROUP BY GROUPING SETS (") + sets.join(QStringLiteral(", ")) + u')';
    return out;
}

// Mirrors the main query's column layout: per slot a key, a caption and an optional order, then
// per total an optional value and a count.
GrainRows::GrainRows(const GrainRequest& request, const QList<db::Field>& fields)
    : request_(request), memberOf_(request.slotList.size()), firstColumn_(request.slotList.size()),
      valueColumn_(request.totals.size(), -1), countColumn_(request.totals.size())
{
    const CubeDef& cube = *request.cube;
    const size_t nSlots = request.slotList.size(), nTotals = request.totals.size();
    int column = 0;
    for (size_t s = 0; s < nSlots; ++s) {
        GrainMembers m;
        // Member 0 of each slot is the unknown member, with an empty key; facts whose key is null
        // fall into it.
        m.members.push_back({QString(), unknownMemberCaption()});
        m.orderKeys.emplace_back();
        m.unknown.push_back(true);
        grain_.slotList.push_back(std::move(m));
        firstColumn_[s] = column;
        const GrainSlot& slot = request.slotList[s];
        column += cube.fieldSets[size_t(slot.fieldSet)].fields[size_t(slot.level)].order ? 3 : 2;
    }
    for (size_t t = 0; t < nTotals; ++t) {
        const Aggregate aggregate = cube.totals[size_t(request.totals[t])].aggregate;
        if (aggregate != Aggregate::Count && aggregate != Aggregate::DistinctCount)
            valueColumn_[t] = column++;
        countColumn_[t] = column++;
        const db::Field& f = fields[valueColumn_[t] >= 0 ? valueColumn_[t] : countColumn_[t]];
        // A total's scale comes from its result column's type: a decimal's own scale, -1 for a
        // double, and 0 otherwise, so integers are read as whole units.
        grain_.scales.push_back(f.type == db::Type::Decimal ? f.scale : f.type == db::Type::Double ? -1 : 0);
    }
    const size_t nAxis = request.rowSlots + request.columnSlots;
    distinctColumn_.assign(nTotals, -1);
    // The distinct query's columns are the axis keys, then one count per DistinctCount total in
    // total order, then GROUPING_ID.
    int next = int(nAxis);
    for (size_t t = 0; t < nTotals; ++t)
        if (cube.totals[size_t(request.totals[t])].aggregate == Aggregate::DistinctCount)
            distinctColumn_[t] = next++;
    groupingColumn_ = size_t(next);
}

void GrainRows::add(const db::Row& row)
{
    const CubeDef& cube = *request_.cube;
    const size_t nSlots = request_.slotList.size(), nTotals = request_.totals.size();
    std::vector<int> coord(nSlots);
    for (size_t s = 0; s < nSlots; ++s) {
        const db::Value& key = row[size_t(firstColumn_[s])];
        if (key.isNull())
            continue;  // the unknown member, 0
        const QString text = key.toString();
        auto found = memberOf_[s].find(text);
        // A new key is numbered in first-seen order. Its caption falls back to the key text when
        // null, and its order key falls back to the caption text when the field has no order.
        if (found == memberOf_[s].end()) {
            GrainMembers& m = grain_.slotList[s];
            const db::Value& caption = row[size_t(firstColumn_[s] + 1)];
            const bool ordered = cube.fieldSets[size_t(request_.slotList[s].fieldSet)]
                                     .fields[size_t(request_.slotList[s].level)]
                                     .order.has_value();
            const QString captionText = caption.isNull() ? text : caption.toString();
            found = memberOf_[s].insert(text, int(m.members.size()));
            m.members.push_back({text, captionText});
            m.orderKeys.push_back(ordered ? row[size_t(firstColumn_[s] + 2)] : db::Value::text(captionText));
            m.unknown.push_back(false);
        }
        coord[s] = *found;
    }
    // Rows with the same member combination share one cell.
    auto [it, fresh] = cellOf_.emplace(coord, grain_.cells);
    if (fresh) {
        grain_.coords.insert(grain_.coords.end(), coord.begin(), coord.end());
        grain_.values.resize(grain_.values.size() + nTotals);
        ++grain_.cells;
    }
    for (size_t t = 0; t < nTotals; ++t) {
        Accumulator from;
        from.count = row[size_t(countColumn_[t])].toInt64();
        // The value is read only when the count is positive, since the aggregate is NULL over no
        // values; a decimal that cannot be rescaled to the total's scale becomes 0.
        if (valueColumn_[t] >= 0 && from.count > 0) {
            const db::Value& v = row[size_t(valueColumn_[t])];
            if (grain_.scales[t] < 0) {
                from.real = v.toDouble();
            } else if (v.type() == db::Type::Decimal) {
                const auto d = v.toDecimal()->rescaled(grain_.scales[t]);
                from.value = d ? d->units() : 0;
            } else {
                from.value = v.toInt64();
            }
        }
        Accumulator& into = grain_.values[it->second * nTotals + t];
        const Aggregate aggregate = cube.totals[size_t(request_.totals[t])].aggregate;
        if (from.count == 0)
            continue;
        // The first row with values for a cell is taken as is.
        if (into.count == 0) {
            into = from;
            continue;
        }
        // Two rows of one cell (a key with two captions): fold them.
        if (aggregate == Aggregate::Min)
            into.value = std::min(into.value, from.value), into.real = std::min(into.real, from.real);
        else if (aggregate == Aggregate::Max)
            into.value = std::max(into.value, from.value), into.real = std::max(into.real, from.real);
        else
            into.value += from.value, into.real += from.real;
        into.count += from.count;
    }
}

void GrainRows::addDistinct(const db::Row& row)
{
    const size_t nAxis = request_.rowSlots + request_.columnSlots, nTotals = request_.totals.size();
    // Without axis keys the query has no GROUPING_ID column, and its single row is stored under an
    // empty coordinate.
    const qint64 grouping = nAxis > 0 ? row[groupingColumn_].toInt64() : 0;
    std::vector<int> at(nAxis);
    for (size_t s = 0; s < nAxis; ++s) {
        // Example: with two axis slots, g = 2 (binary 10) rolls slot 0 up to -1 and keeps slot 1.
        if ((grouping >> (nAxis - 1 - s)) & 1) {
            at[s] = -1;  // rolled up: all members
            continue;
        }
        const db::Value& key = row[s];
        if (key.isNull()) {
            at[s] = 0;
            continue;
        }
        const auto found = memberOf_[s].find(key.toString());
        // A key the main query never produced has no member number, so its row is dropped.
        if (found == memberOf_[s].end())
            return;
        at[s] = *found;
    }
    // Counts are stored per coordinate; entries for totals other than DistinctCount stay 0.
    std::vector<std::int64_t>& values = grain_.distinctAt[at];
    values.resize(nTotals);
    for (size_t t = 0; t < nTotals; ++t)
        if (distinctColumn_[t] >= 0)
            values[t] = row[size_t(distinctColumn_[t])].toInt64();
}

Grain PushDownExecutor::aggregate(const GrainRequest& request)
{
    const PushDownStatement statement = pushDownStatement(request);
    // Prepare statements run first and in order: each temp table is dropped and created before its
    // inserts, and all of this happens before the main query reads it.
    for (qsizetype i = 0; i < statement.prepare.size(); ++i)
        session_.executeBound(statement.prepare[i], statement.prepareValues[size_t(i)]);
    auto cursor = session_.openCursor(statement.sql, statement.values);
    GrainRows grain(request, cursor->fields());
    std::vector<db::Row> rows;
    for (;;) {
        // Rows are fetched 4096 at a time until a fetch returns none.
        cursor->fetch(rows, 4096);
        if (rows.empty())
            break;
        for (const db::Row& row : rows)
            grain.add(row);
    }
    // The distinct query must come after the main one, because addDistinct maps keys through the
    // members that add has numbered.
    if (!statement.distinctSql.isEmpty()) {
        // It is bound with the main query's values, since it shares that query's WHERE text.
        auto counts = session_.openCursor(statement.distinctSql, statement.values);
        for (;;) {
            counts->fetch(rows, 4096);
            if (rows.empty())
                break;
            for (const db::Row& row : rows)
                grain.addDistinct(row);
        }
    }
    return grain.take();
}

}  // namespace platform::pivot
