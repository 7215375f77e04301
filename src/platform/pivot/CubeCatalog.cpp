/*
 * Reads a cube's definition from catalog tables and keeps only the parts that can be run against
 * the server. loadCube fetches the cube row, its field sets, fields and totals with statements
 * bound to the cube name. It checks each piece with name rules, expression parsing and a zero-row
 * probe statement against the fact or field set table. A bad cube row refuses the whole cube with
 * a message, while a bad field set, level or total is left out and its reason added to the dropped
 * list. Calculated totals are checked last, against the totals kept, for missing inputs and
 * cycles.
 */
#include "platform/pivot/CubeCatalog.h"

#include "platform/db/Error.h"
#include "platform/db/Session.h"

namespace platform::pivot {

namespace {

struct AggregateName {
    Aggregate aggregate;
    const char* name;
};

// The names used in the catalog's Aggregate column; both name lookups below go through this table.
constexpr AggregateName kAggregates[] = {
    {Aggregate::Sum, "Sum"},
    {Aggregate::Count, "Count"},
    {Aggregate::Min, "Min"},
    {Aggregate::Max, "Max"},
    {Aggregate::Avg, "Avg"},
    {Aggregate::DistinctCount, "DistinctCount"},
    {Aggregate::FirstChild, "FirstChild"},
    {Aggregate::LastChild, "LastChild"},
    {Aggregate::Calculated, "Calculated"},
};

// Columns past the row's end read as empty, and values are trimmed, so short or padded rows fall
// back to defaults.
QString text(const db::Row& row, int i)
{
    return i < int(row.size()) ? row[size_t(i)].toString().trimmed() : QString();
}

// Runs a statement that returns no rows; the server's message when it fails.
std::optional<QString> probe(db::Session& session, const QString& sql)
{
    // Only db::Error is turned into a message; any other exception reaches the caller.
    try {
        session.executeBatch(sql);
        return std::nullopt;
    } catch (const db::Error& e) {
        return e.message();
    }
}

// With columns set, every name the expression uses must pass isPlainName, since those names are
// columns; calculated totals pass false because their names are other totals. why holds the reason
// whenever nothing is returned.
std::optional<CubeExpression> parseChecked(const QString& source, bool columns, QString& why)
{
    auto e = CubeExpression::parse(source, &why);
    if (!e)
        return std::nullopt;
    if (columns) {
        for (const QString& name : e->names()) {
            if (!isPlainName(name)) {
                why = QStringLiteral("the column name '%1' is not allowed").arg(name);
                return std::nullopt;
            }
        }
    }
    return e;
}

// The field set's table as a statement's source: the dimension table, or the fact
// table itself for levels kept on the facts.
QString sourceOf(const CubeFieldSet& set, const QString& factTable)
{
    return *quotedTableName(set.table.isEmpty() ? factTable : set.table, Dialect::TSql);
}

QString levelColumns(const CubeField& field)
{
    // Emits the order column only when there is one; it is used here only to probe that the
    // expressions run on the source.
    QString cols = field.key.render(Dialect::TSql) + QStringLiteral(", ") + field.caption.render(Dialect::TSql);
    if (field.order)
        cols += QStringLiteral(", ") + field.order->render(Dialect::TSql);
    return cols;
}

bool calculatedCycle(const std::vector<CubeTotal>& totals, const CubeTotal& start)
{
    // A depth-first walk that meets its start again, bounded by the number of totals.
    std::vector<const CubeTotal*> stack{&start};
    // seen keeps each total from being queued twice, so the walk ends even around cycles. With A =
    // B + 1 and B = A * 2, starting at A queues B, and B names A, which is start, so the result is
    // true.
    std::vector<const CubeTotal*> seen;
    while (!stack.empty()) {
        const CubeTotal* t = stack.back();
        stack.pop_back();
        // Plain totals end a chain, since only calculated ones name other totals.
        if (!t->expression || t->aggregate != Aggregate::Calculated)
            continue;
        for (const QString& name : t->expression->names()) {
            for (const CubeTotal& other : totals) {
                if (other.name != name)
                    continue;
                // Compared by address, so start must be an element of totals itself.
                if (&other == &start)
                    return true;
                if (std::find(seen.begin(), seen.end(), &other) == seen.end()) {
                    seen.push_back(&other);
                    stack.push_back(&other);
                }
            }
        }
    }
    return false;
}

}  // namespace

std::optional<Aggregate> aggregateFromName(const QString& name)
{
    for (const AggregateName& a : kAggregates)
        if (name.trimmed().compare(QLatin1String(a.name), Qt::CaseInsensitive) == 0)
            return a.aggregate;
    return std::nullopt;
}

QString aggregateName(Aggregate aggregate)
{
    for (const AggregateName& a : kAggregates)
        if (a.aggregate == aggregate)
            return QLatin1String(a.name);
    // Empty for a value not in the table.
    return QString();
}

bool isAdditive(Aggregate aggregate)
{
    // Only Sum and Count count as additive.
    return aggregate == Aggregate::Sum || aggregate == Aggregate::Count;
}

const CubeFieldSet* CubeDef::fieldSet(const QString& name) const
{
    // First exact-name match; null when none.
    for (const CubeFieldSet& s : fieldSets)
        if (s.name == name)
            return &s;
    return nullptr;
}

const CubeTotal* CubeDef::total(const QString& name) const
{
    for (const CubeTotal& t : totals)
        if (t.name == name)
            return &t;
    return nullptr;
}

QString unusableCubeMessage(const QString& cubeName, const QString& reason)
{
    return QStringLiteral("مكعب %1 قابل استفاده نيست\n%2").arg(cubeName, reason);
}

QString cubeDefQuery()
{
    // The cube row; loadCube reads its columns by position and requires exactly one such row.
    return QStringLiteral(
        "SELECT CubeName, FactTable, Executor, FactServer, DataVersion, TimeFieldSet FROM CubeDef WHERE CubeName = ?");
}

QString cubeFieldSetQuery()
{
    return QStringLiteral("SELECT FieldSetName, Caption, DimTable, FactKey, DimKey FROM CubeFieldSet "
                          "WHERE CubeName = ? ORDER BY Ordinal, FieldSetName");
}

QString cubeFieldQuery()
{
    return QStringLiteral("SELECT FieldSetName, FieldName, LevelNo, KeyExpr, CaptionExpr, OrderExpr FROM CubeField "
                          "WHERE CubeName = ? ORDER BY FieldSetName, LevelNo");
}

QString cubeTotalQuery()
{
    return QStringLiteral("SELECT TotalName, Aggregate, Expression, NumberFormat FROM CubeTotal "
                          "WHERE CubeName = ? ORDER BY Ordinal, TotalName");
}

CubeLoad loadCube(db::Session& catalog, const QString& cubeName)
{
    CubeLoad load;
    // Every refusal clears any cube and returns the load by value with its message.
    auto refuse = [&](const QString& reason) {
        load.cube.reset();
        load.error = unusableCubeMessage(cubeName, reason);
        return load;
    };
    if (!isListableName(cubeName))
        return refuse(QStringLiteral("نام مكعب نادرست است"));

    std::vector<db::Row> defs, setRows, fieldRows, totalRows;
    try {
        const std::vector<db::Value> name{db::Value::text(cubeName)};
        // Each statement is bound to the cube name and its first result set's rows are taken; any
        // server error refuses the whole cube.
        defs = catalog.executeBound(cubeDefQuery(), name).at(0).rows();
        setRows = catalog.executeBound(cubeFieldSetQuery(), name).at(0).rows();
        fieldRows = catalog.executeBound(cubeFieldQuery(), name).at(0).rows();
        totalRows = catalog.executeBound(cubeTotalQuery(), name).at(0).rows();
    } catch (const db::Error& e) {
        return refuse(e.message());
    }
    if (defs.empty())
        return refuse(QStringLiteral("تعريف مكعب در كاتالوگ نيست"));
    if (defs.size() > 1)
        return refuse(QStringLiteral("مكعب بيش از يك تعريف دارد"));

    CubeDef cube;
    const db::Row& def = defs.front();
    cube.name = cubeName;
    cube.factTable = text(def, 1);
    const QString executor = text(def, 2);
    // Empty or Auto in any case means Auto; an unknown executor refuses the whole cube rather than
    // being dropped.
    if (executor.isEmpty() || executor.compare(u"Auto", Qt::CaseInsensitive) == 0)
        cube.executor = Executor::Auto;
    else if (executor.compare(u"InProcess", Qt::CaseInsensitive) == 0)
        cube.executor = Executor::InProcess;
    else if (executor.compare(u"PushDown", Qt::CaseInsensitive) == 0)
        cube.executor = Executor::PushDown;
    else
        return refuse(QStringLiteral("اجرا كننده نامعتبر: %1").arg(executor));
    cube.factServer = text(def, 3);
    // A missing DataVersion column reads as 0.
    cube.dataVersion = def.size() > 4 ? def[4].toInt64() : 0;
    cube.timeFieldSet = text(def, 5);

    const auto factTable = quotedTableName(cube.factTable, Dialect::TSql);
    if (!factTable)
        return refuse(QStringLiteral("نام جدول حقايق نادرست است: %1").arg(cube.factTable));
    // TOP 0 returns no rows but still makes the server resolve the table and columns, so these
    // probes check that a statement can run without reading data.
    if (auto why = probe(catalog, QStringLiteral("SELECT TOP 0 * FROM %1").arg(*factTable)))
        return refuse(QStringLiteral("جدول حقايق %1 خوانده نمي شود: %2").arg(cube.factTable, *why));

    // Field sets and their levels.
    for (const db::Row& row : setRows) {
        CubeFieldSet set;
        set.name = text(row, 0);
        set.caption = text(row, 1);
        set.table = text(row, 2);
        set.factKey = text(row, 3);
        set.tableKey = text(row, 4);
        // The caption defaults to the set's name, and the table key to the fact key when both
        // tables use the same column name.
        if (set.caption.isEmpty())
            set.caption = set.name;
        if (set.tableKey.isEmpty())
            set.tableKey = set.factKey;
        auto drop = [&](const QString& why) { load.dropped << QStringLiteral("%1: %2").arg(set.name, why); };
        if (!isListableName(set.name)) {
            drop(QStringLiteral("the name holds a comma or a line break"));
            continue;
        }
        // Checked against field sets already kept, so the first of two same-named sets wins.
        if (cube.fieldSet(set.name)) {
            drop(QStringLiteral("a second field set of that name"));
            continue;
        }
        if (!isPlainName(set.factKey) || !isPlainName(set.tableKey)) {
            drop(QStringLiteral("bad key columns"));
            continue;
        }
        if (!set.table.isEmpty() && !quotedTableName(set.table, Dialect::TSql)) {
            drop(QStringLiteral("bad table name %1").arg(set.table));
            continue;
        }
        if (auto why = probe(catalog, QStringLiteral("SELECT TOP 0 %1 FROM %2")
                                          .arg(quoteName(set.factKey, Dialect::TSql), *factTable))) {
            drop(*why);
            continue;
        }
        if (auto why = probe(catalog, QStringLiteral("SELECT TOP 0 %1 FROM %2")
                                          .arg(quoteName(set.tableKey, Dialect::TSql), sourceOf(set, cube.factTable)))) {
            drop(*why);
            continue;
        }
        int expectedLevel = 1;
        bool broken = false;
        // fieldRows are sorted by field set and level, so this set's levels arrive in level order,
        // and expectedLevel is the next one wanted. Once a level is dropped, broken drops every
        // later level of the set, so kept levels always run 1, 2, … with no gap: levels 1, 2, 4
        // keep 1 and 2.
        for (const db::Row& f : fieldRows) {
            if (text(f, 0) != set.name)
                continue;
            const QString fieldName = text(f, 1);
            auto dropField = [&](const QString& why) {
                load.dropped << QStringLiteral("%1.%2: %3").arg(set.name, fieldName, why);
            };
            if (broken) {
                dropField(QStringLiteral("a level above it was dropped"));
                continue;
            }
            // The level check is skipped when the row has no LevelNo column.
            if (f.size() > 2 && f[2].toInt64() != expectedLevel) {
                dropField(QStringLiteral("levels must run 1, 2, … without a gap"));
                broken = true;
                continue;
            }
            if (!isListableName(fieldName)) {
                dropField(QStringLiteral("the name holds a comma or a line break"));
                broken = true;
                continue;
            }
            QString why;
            auto key = parseChecked(text(f, 3), true, why);
            // The caption defaults to the key expression.
            std::optional<CubeExpression> caption = key;
            if (key && !text(f, 4).isEmpty())
                caption = parseChecked(text(f, 4), true, why);
            std::optional<CubeExpression> order;
            if (key && caption && !text(f, 5).isEmpty()) {
                order = parseChecked(text(f, 5), true, why);
                // A bad order drops the whole level: clearing caption sends it to the drop below
                // with the order's parse message.
                if (!order)
                    caption.reset();
            }
            if (!key || !caption) {
                dropField(why);
                broken = true;
                continue;
            }
            CubeField field{fieldName, *key, *caption, order};
            // All of the level's columns are probed together on the set's source.
            if (auto sqlWhy = probe(catalog, QStringLiteral("SELECT TOP 0 %1 FROM %2")
                                                 .arg(levelColumns(field), sourceOf(set, cube.factTable)))) {
                dropField(*sqlWhy);
                broken = true;
                continue;
            }
            set.fields.push_back(std::move(field));
            ++expectedLevel;
        }
        // A set is kept only if at least one level survived.
        if (set.fields.empty()) {
            drop(QStringLiteral("no usable field"));
            continue;
        }
        cube.fieldSets.push_back(std::move(set));
    }

    // Totals: plain ones first, so that calculated ones can be checked against them.
    std::vector<CubeTotal> calculated;
    for (const db::Row& row : totalRows) {
        CubeTotal total;
        total.name = text(row, 0);
        total.numberFormat = text(row, 3);
        auto drop = [&](const QString& why) { load.dropped << QStringLiteral("%1: %2").arg(total.name, why); };
        if (!isListableName(total.name)) {
            drop(QStringLiteral("the name holds a comma or a line break"));
            continue;
        }
        // Checked against both kept plain totals and pending calculated ones, so the first of two
        // same-named totals wins.
        if (cube.total(total.name) || std::any_of(calculated.begin(), calculated.end(),
                                                  [&](const CubeTotal& c) { return c.name == total.name; })) {
            drop(QStringLiteral("a second total of that name"));
            continue;
        }
        const auto aggregate = aggregateFromName(text(row, 1));
        if (!aggregate) {
            drop(QStringLiteral("unknown aggregate '%1'").arg(text(row, 1)));
            continue;
        }
        total.aggregate = *aggregate;
        const QString source = text(row, 2);
        // Only Count may go without an expression, in which case it counts facts.
        if (source.isEmpty() && total.aggregate != Aggregate::Count) {
            drop(QStringLiteral("no expression"));
            continue;
        }
        // FirstChild and LastChild need the time field set among the kept field sets, which is why
        // field sets are read first.
        if ((total.aggregate == Aggregate::FirstChild || total.aggregate == Aggregate::LastChild)
            && !cube.fieldSet(cube.timeFieldSet)) {
            drop(QStringLiteral("the cube has no time field set to follow"));
            continue;
        }
        if (!source.isEmpty()) {
            QString why;
            total.expression = parseChecked(source, total.aggregate != Aggregate::Calculated, why);
            if (!total.expression) {
                drop(why);
                continue;
            }
        }
        // Calculated totals wait until all plain ones are known; their names are totals, not
        // columns, so they are not probed on the server.
        if (total.aggregate == Aggregate::Calculated) {
            calculated.push_back(std::move(total));
            continue;
        }
        if (total.expression) {
            // A plain total's expression is probed on the fact table, where it will be evaluated.
            if (auto why = probe(catalog, QStringLiteral("SELECT TOP 0 %1 FROM %2")
                                              .arg(total.expression->render(Dialect::TSql), *factTable))) {
                drop(*why);
                continue;
            }
        }
        cube.totals.push_back(std::move(total));
    }
    // A calculated total names other totals: each must be there, and no chain may
    // come back to where it started.
    std::vector<CubeTotal> all = cube.totals;
    // all is the pool of names a calculated total may use: the kept plain totals and every
    // calculated candidate.
    all.insert(all.end(), calculated.begin(), calculated.end());
    for (CubeTotal& total : calculated) {
        QString missing;
        // When several names are missing, the last one found is the one reported.
        for (const QString& name : total.expression->names())
            if (std::none_of(all.begin(), all.end(), [&](const CubeTotal& t) { return t.name == name; }))
                missing = name;
        if (!missing.isEmpty()) {
            load.dropped << QStringLiteral("%1: no total named '%2'").arg(total.name, missing);
            // Removing a dropped total from all makes any later calculated total that uses it miss
            // it too.
            all.erase(std::remove_if(all.begin(), all.end(), [&](const CubeTotal& t) { return t.name == total.name; }),
                      all.end());
            continue;
        }
        // A total dropped for a cycle stays in all; totals that use it are caught by the final
        // pass, since it is not in cube.totals.
        if (calculatedCycle(all, *std::find_if(all.begin(), all.end(),
                                               [&](const CubeTotal& t) { return t.name == total.name; }))) {
            load.dropped << QStringLiteral("%1: it depends on itself").arg(total.name);
            continue;
        }
        cube.totals.push_back(std::move(total));
    }
    // A calculated total whose inputs were dropped after it was kept goes too.
    for (bool changed = true; changed;) {
        changed = false;
        for (auto it = cube.totals.begin(); it != cube.totals.end(); ++it) {
            if (it->aggregate != Aggregate::Calculated)
                continue;
            for (const QString& name : it->expression->names()) {
                if (!cube.total(name)) {
                    load.dropped << QStringLiteral("%1: no total named '%2'").arg(it->name, name);
                    cube.totals.erase(it);
                    changed = true;
                    break;
                }
            }
            if (changed)
                break;
        }
    }
    load.cube = std::move(cube);
    return load;
}

}  // namespace platform::pivot
