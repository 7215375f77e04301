#include "platform/pivot/ClickHouseExecutor.h"

#include "platform/pivot/CubeSql.h"
#include "platform/pivot/PushDownExecutor.h"

#include <map>

namespace platform::pivot {

namespace {

constexpr Dialect kDialect = Dialect::ClickHouse;

// The names the subqueries give their columns. Catalog columns are read qualified
// (f.…, d.…) and these names carry a prefix of their own, so a catalog column cannot
// be taken for one of them.
QString name(const char* kind, size_t n)
{
    return QStringLiteral("_cube_%1%2").arg(QLatin1String(kind)).arg(n);
}

}  // namespace

ClickHouseStatement clickHouseStatement(const GrainRequest& request)
{
    const CubeDef& cube = *request.cube;
    auto joinedSet = [&](int set) { return !cube.fieldSets[size_t(set)].table.isEmpty(); };
    std::vector<int> joined;                 // field sets with a table, in order of first use
    std::map<int, QStringList> setColumns;   // per joined field set: "expr AS name" read on its table
    std::map<int, QStringList> setNames;
    QStringList factColumns, factNames;      // read on the facts
    auto read = [&](int set, const CubeExpression& e, const QString& as) {
        if (joinedSet(set)) {
            if (std::find(joined.begin(), joined.end(), set) == joined.end())
                joined.push_back(set);
            setColumns[set] << QStringLiteral("%1 AS %2").arg(e.render(kDialect, QStringLiteral("d")), as);
            setNames[set] << as;
        } else {
            factColumns << QStringLiteral("%1 AS %2").arg(e.render(kDialect, QStringLiteral("f")), as);
            factNames << as;
        }
    };
    // A field set's column as the outer query sees it: null where the fact has no row
    // in the field set's table (a null or orphan key), which counts under the unknown
    // member. The join itself writes 0 or '' there.
    auto outer = [&](int set, const QString& as) {
        return joinedSet(set) ? QStringLiteral("if(%1 = 1, %2, NULL)").arg(name("h", size_t(set)), as) : as;
    };

    QStringList columns, groups;
    for (size_t s = 0; s < request.slotList.size(); ++s) {
        const GrainSlot& slot = request.slotList[s];
        const CubeField& field = cube.fieldSets[size_t(slot.fieldSet)].fields[size_t(slot.level)];
        read(slot.fieldSet, field.key, name("k", s));
        read(slot.fieldSet, field.caption, name("c", s));
        columns << QStringLiteral("%1 AS k%2").arg(outer(slot.fieldSet, name("k", s))).arg(s)
                << QStringLiteral("%1 AS c%2").arg(outer(slot.fieldSet, name("c", s))).arg(s);
        groups << QStringLiteral("k%1").arg(s) << QStringLiteral("c%1").arg(s);
        if (field.order) {
            read(slot.fieldSet, *field.order, name("o", s));
            columns << QStringLiteral("%1 AS o%2").arg(outer(slot.fieldSet, name("o", s))).arg(s);
            groups << QStringLiteral("o%1").arg(s);
        }
    }
    QStringList where;
    for (size_t i = 0; i < request.filters.size(); ++i) {
        const GrainFilter& f = request.filters[i];
        const CubeField& field = cube.fieldSets[size_t(f.fieldSet)].fields[size_t(f.level)];
        // Members are the keys' text as the answers give them back.
        const auto text = CubeExpression::parse(QStringLiteral("text(%1)").arg(field.key.source()));
        read(f.fieldSet, text ? *text : field.key, name("m", i));
        const QString key = outer(f.fieldSet, name("m", i));
        QStringList members(f.members.begin(), f.members.end());
        members.sort();
        QStringList literals;
        for (const QString& m : members)
            literals << textLiteral(m, kDialect);
        if (f.exclude) {
            if (!literals.isEmpty())
                where << QStringLiteral("(isNull(%1) OR %1 NOT IN (%2))").arg(key, literals.join(QStringLiteral(", ")));
        } else {
            where << (literals.isEmpty() ? QStringLiteral("0")
                                         : QStringLiteral("%1 IN (%2)").arg(key, literals.join(QStringLiteral(", "))));
        }
    }
    // Totals: the facts are first summed per combination of the field sets' keys (a
    // few thousand rows), the tables joined onto those sums, and the sums summed again
    // at the grain: a join of every fact row would carry each level's text along.
    QStringList partials, distincts, distinctValues;
    for (size_t t = 0; t < request.totals.size(); ++t) {
        const CubeTotal& total = cube.totals[size_t(request.totals[t])];
        const QString e = total.expression ? total.expression->render(kDialect, QStringLiteral("f")) : QString();
        const QString v = name("v", t), n = name("n", t);
        partials << (e.isEmpty() ? QStringLiteral("count() AS %1").arg(n) : QStringLiteral("count(%1) AS %2").arg(e, n));
        switch (total.aggregate) {
        case Aggregate::Count:
            columns << QStringLiteral("sum(%1) AS n%2").arg(n).arg(t);
            break;
        case Aggregate::Min:
        case Aggregate::Max: {
            const QString f = total.aggregate == Aggregate::Min ? QStringLiteral("min") : QStringLiteral("max");
            partials << QStringLiteral("%1(%2) AS %3").arg(f, e, v);
            columns << QStringLiteral("%1(%2) AS v%3").arg(f, v).arg(t) << QStringLiteral("sum(%1) AS n%2").arg(n).arg(t);
            break;
        }
        case Aggregate::DistinctCount:
            // Counted apart per header, on the facts themselves; here only whether the
            // cell has values.
            columns << QStringLiteral("sum(%1) AS n%2").arg(n).arg(t);
            distinctValues << QStringLiteral("%1 AS %2").arg(e, name("t", t));
            distincts << QStringLiteral("uniqExact(%1) AS v%2").arg(name("t", t)).arg(t);
            break;
        case Aggregate::Calculated:
            throw CubeError(unusableCubeMessage(cube.name, QStringLiteral("جمع %1 روي سرور حساب نمي شود").arg(total.name)));
        default:
            partials << QStringLiteral("sum(%1) AS %2").arg(e, v);
            columns << QStringLiteral("sum(%1) AS v%2").arg(v).arg(t) << QStringLiteral("sum(%1) AS n%2").arg(n).arg(t);
        }
    }

    // The facts' keys and their own levels, then each field set's table joined on in
    // turn: the server joins one table per SELECT.
    QStringList keys, keyNames;
    for (int set : joined) {
        keys << QStringLiteral("f.%1 AS %2").arg(quoteName(cube.fieldSets[size_t(set)].factKey, kDialect),
                                                 name("j", size_t(set)));
        keyNames << name("j", size_t(set));
    }
    keys << factColumns;
    keyNames << factNames;
    auto joinTables = [&](QString from, QStringList carried) {
        for (size_t i = 0; i < joined.size(); ++i) {
            const int set = joined[i];
            const CubeFieldSet& fs = cube.fieldSets[size_t(set)];
            const QString j = name("j", size_t(set)), h = name("h", size_t(set));
            QStringList dim{QStringLiteral("d.%1 AS %2").arg(quoteName(fs.tableKey, kDialect), j),
                            QStringLiteral("1 AS %1").arg(h)};
            dim << setColumns[set];
            const QString join = QStringLiteral("%1 ALL LEFT JOIN (SELECT %2 FROM %3 AS d) USING %4")
                                     .arg(from, dim.join(QStringLiteral(", ")), *quotedTableName(fs.table, kDialect), j);
            carried.removeAll(j);
            carried << h << setNames[set];
            from = i + 1 < joined.size()
                       ? QStringLiteral("(SELECT %1 FROM %2)").arg(carried.join(QStringLiteral(", ")), join)
                       : join;
        }
        return from;
    };
    const QString facts = *quotedTableName(cube.factTable, kDialect);
    QStringList partialNames;
    for (const QString& p : partials)
        partialNames << p.mid(p.lastIndexOf(u' ') + 1);
    QStringList summedColumns = keys + partials;
    if (summedColumns.isEmpty())
        summedColumns << QStringLiteral("1 AS _cube_one");
    QString summed = QStringLiteral("(SELECT %1 FROM %2 AS f").arg(summedColumns.join(QStringLiteral(", ")), facts);
    if (!keyNames.isEmpty())
        summed += QStringLiteral(" GROUP BY ") + keyNames.join(QStringLiteral(", "));
    summed += u')';
    const QString from = joinTables(summed, keyNames + partialNames);
    const QString filter = where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));

    ClickHouseStatement out;
    out.sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + from + filter;
    if (!groups.isEmpty())
        out.sql += QStringLiteral(" GROUP BY ") + groups.join(QStringLiteral(", "));
    if (distincts.isEmpty())
        return out;

    QStringList raw = keys + distinctValues;
    QStringList rawNames = keyNames;
    for (size_t t = 0; t < request.totals.size(); ++t)
        if (cube.totals[size_t(request.totals[t])].aggregate == Aggregate::DistinctCount)
            rawNames << name("t", t);
    const QString rawFrom =
        joinTables(QStringLiteral("(SELECT %1 FROM %2 AS f)").arg(raw.join(QStringLiteral(", ")), facts), rawNames);
    // One part per set, its grouping number written as a literal: a bit per axis slot,
    // the first slot highest, set where the part rolls the slot up.
    const size_t nAxis = request.rowSlots + request.columnSlots;
    QStringList parts;
    for (const auto& set : distinctGroupingSets(request)) {
        QStringList select, group;
        qint64 grouping = 0;
        for (size_t s = 0; s < nAxis; ++s) {
            if (std::find(set.begin(), set.end(), s) != set.end()) {
                select << QStringLiteral("%1 AS k%2").arg(outer(request.slotList[s].fieldSet, name("k", s))).arg(s);
                group << QStringLiteral("k%1").arg(s);
            } else {
                select << QStringLiteral("NULL AS k%1").arg(s);
                grouping |= qint64(1) << (nAxis - 1 - s);
            }
        }
        select << distincts << QStringLiteral("toUInt64(%1) AS g").arg(grouping);
        QString part = QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + rawFrom + filter;
        if (!group.isEmpty())
            part += QStringLiteral(" GROUP BY ") + group.join(QStringLiteral(", "));
        parts << part;
    }
    out.distinctSql = parts.join(QStringLiteral(" UNION ALL "));
    return out;
}

Grain ClickHouseExecutor::aggregate(const GrainRequest& request)
{
    const ClickHouseStatement statement = clickHouseStatement(request);
    const ClickHouseResult cells = client_.select(statement.sql);
    GrainRows grain(request, cells.fields);
    for (const db::Row& row : cells.rows)
        grain.add(row);
    if (!statement.distinctSql.isEmpty()) {
        const ClickHouseResult counts = client_.select(statement.distinctSql);
        for (const db::Row& row : counts.rows)
            grain.addDistinct(row);
    }
    return grain.take();
}

}  // namespace platform::pivot
