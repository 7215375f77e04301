// Emitter: SELECT statements, their FROM clauses, query specifications and ORDER BY.

#include "platform/db/embedded/Emitter.h"

namespace db::embedded::translation {

// Translates every FROM item in order into one shared scope, so all sources are registered before
// the select list, WHERE and GROUP BY resolve names against them. The items are joined with
// commas, which SQLite reads as a cross join.
QString Emitter::fromClause(const std::vector<TableRefPtr>& refs, Scope& scope)
{
    QStringList parts;
    for (const auto& ref : refs)
        parts << tableRef(*ref, scope);
    return parts.join(QStringLiteral(", "));
}

// Compares the new source's exposed name with each source already in scope through sameName, so
// qualified references such as t.col stay unambiguous. For example, FROM a, a fails with 1013,
// while FROM a, a AS b passes. The scope takes the moved source only after the check succeeds.
void Emitter::addSource(Scope& scope, Source source, int pos)
{
    for (const Source& s : scope.sources)
        if (sameName(s.exposed, source.exposed))
            fail(1013, QStringLiteral("The objects \"%1\" and \"%2\" in the FROM clause have the same exposed names. Use "
                                      "correlation names to distinguish them.").arg(s.exposed, source.exposed),
                 pos);
    scope.sources.push_back(std::move(source));
}

// Returns the SQLite text for one table reference and, as a side effect, appends the sources it
// exposes to scope. A join appends its left side's sources before its right side's.
QString Emitter::tableRef(const TableRef& ref, Scope& scope)
{
    switch (ref.kind) {
    case TableRef::Kind::Named: {
        const TableInfo* info = resolveTable(ref.name, true);
        if (info->unbound)
            fail(4413, QStringLiteral("Could not use view or function '%1' because of binding errors.").arg(ref.name.written), ref.name.pos);
        Source s;
        // The exposed name is the alias when one is written, else the bare object name, so dbo.t
        // is exposed as t. The emitted AS always spells it out, which lets generated column
        // references use exposed.column.
        s.exposed = ref.alias.isEmpty() ? ref.name.object : ref.alias;
        s.columns = info->columns;
        const QString sql = qualified(*info, ref.name.pos) + QStringLiteral(" AS ") + quoteIdentifier(s.exposed);
        addSource(scope, std::move(s), ref.pos);
        return sql;
    }
    case TableRef::Kind::Derived: {
        // The derived query is translated against scope.outer only, not the current FROM sources,
        // so it cannot see tables listed beside it in the same FROM.
        Translated t = selectStatement(*ref.derived, scope.outer);
        Source s;
        s.exposed = ref.alias;
        for (size_t i = 0; i < t.columns.size(); ++i) {
            const OutColumn& c = t.columns[i];
            // Columns of a derived table are reached by name, so each needs a name and no two may
            // match. An unaliased expression such as SELECT 1 has an empty name and fails with
            // 8155, naming its 1-based position.
            if (c.name.isEmpty())
                fail(8155, QStringLiteral("No column name was specified for column %1 of '%2'.").arg(i + 1).arg(ref.alias), ref.pos);
            for (const ColumnInfo& other : s.columns)
                if (sameName(other.name, c.name))
                    fail(err::DuplicateColumn, QStringLiteral("The column '%1' was specified multiple times for '%2'.").arg(c.name, ref.alias),
                         ref.pos);
            ColumnInfo ci;
            ci.name = c.name;
            ci.type = c.type;
            s.columns.push_back(ci);
        }
        addSource(scope, std::move(s), ref.pos);
        return QLatin1Char('(') + t.sql + QStringLiteral(") AS ") + quoteIdentifier(ref.alias);
    }
    case TableRef::Kind::Join: {
        // Remembers where this join's sources begin in the scope, so the ON scope below can take
        // just the sources its two sides added.
        const size_t first = scope.sources.size();
        const QString left = tableRef(*ref.left, scope);
        const QString right = tableRef(*ref.right, scope);
        if (ref.join == TableRef::Join::Cross)
            return left + QStringLiteral(" CROSS JOIN ") + right;
        // ON sees the tables of its own join, not those listed before it with commas.
        Scope joined;
        joined.outer = scope.outer;
        // For FROM a, b JOIN c ON ..., first is 1, so joined holds b and c but not a.
        joined.sources.assign(scope.sources.begin() + static_cast<std::ptrdiff_t>(first), scope.sources.end());
        TypedSql on = cond(*ref.on, joined, false);
        const char* kind = ref.join == TableRef::Join::Left ? " LEFT JOIN " : ref.join == TableRef::Join::Right ? " RIGHT JOIN " : " JOIN ";
        return left + QLatin1String(kind) + right + QStringLiteral(" ON ") + on.sql;
    }
    }
    // Reached only for a kind outside the switch; it gives the function a return on every path.
    return QString();
}

// Builds one SELECT with its FROM, WHERE, GROUP BY, HAVING, ORDER BY and LIMIT, together with its
// output columns. FROM is translated first so every later clause resolves names against its
// sources. A null order means a UNION part, whose ordering the caller applies to the whole.
// collateText adds the collation to textual select items.
Emitter::SpecOut Emitter::querySpec(const QuerySpec& q, const Scope* outer, const std::vector<OrderItem>* order, Aliases aliases, bool collateText)
{
    Scope scope;
    scope.outer = outer;
    const QString from = q.from.empty() ? QString() : fromClause(q.from, scope);

    SpecOut out;
    QStringList items;
    QStringList selected;  // each item's SQL without its alias
    for (const SelectItem& item : q.items) {
        if (item.expr->kind == ExprKind::Star) {
            const QStringList& qualifier = item.expr->parts;
            bool matched = false;
            // A bare * expands every source in FROM order. t.* expands only sources whose exposed
            // name equals the qualifier's last part, so db.dbo.t.* matches t.
            for (const Source& src : scope.sources) {
                if (!qualifier.isEmpty() && !sameName(src.exposed, qualifier.back()))
                    continue;
                matched = true;
                for (const ColumnInfo& c : src.columns) {
                    QString sql = quoteIdentifier(src.exposed) + QLatin1Char('.') + quoteIdentifier(c.name);
                    selected << sql;
                    if (collateText && textual(c.type))
                        sql += QStringLiteral(" COLLATE ") + QLatin1String(kCollation);
                    // forcedAlias is given out.columns.size() as the position, so numbering counts
                    // each column expanded from a star.
                    const QString alias = forcedAlias(aliases, out.columns.size(), c.name);
                    items << sql + QStringLiteral(" AS ") + quoteIdentifier(alias);
                    out.columns.push_back({c.name, c.type});
                }
            }
            // With no matching source, an empty qualifier means a FROM-less SELECT * (263);
            // otherwise the prefix named no source (107).
            if (!matched) {
                if (qualifier.isEmpty())
                    fail(263, QStringLiteral("Must specify table to select from."), item.pos);
                fail(107, QStringLiteral("The column prefix '%1' does not match with a table name or alias name used in the query.")
                              .arg(qualifier.join(QLatin1Char('.'))),
                     item.pos);
            }
            continue;
        }
        TypedSql x = value(*item.expr, scope, true);
        selected << x.sql;
        // Only an explicit alias or a plain column reference names the output column. Any other
        // expression stays unnamed, which a derived table later rejects with 8155.
        QString name = item.hasAlias ? item.alias : (item.expr->kind == ExprKind::Column ? item.expr->parts.back() : QString());
        QString sql = (collateText && textual(x.type)) ? collated(x) : x.sql;
        const QString alias = forcedAlias(aliases, out.columns.size(), name);
        // An unnamed item gets no AS unless forcedAlias supplies a name.
        if (!alias.isEmpty())
            sql += QStringLiteral(" AS ") + quoteIdentifier(alias);
        items << sql;
        // A bare NULL item is typed as integer in the output columns, so a union or derived table
        // reading it sees a concrete type.
        out.columns.push_back({name, x.type.kind == Kind::Null ? SqlType::integer() : x.type});
    }

    QString sql = QStringLiteral("SELECT ");
    if (q.distinct)
        sql += QStringLiteral("DISTINCT ");
    sql += items.join(QStringLiteral(", "));
    if (!from.isEmpty())
        sql += QStringLiteral(" FROM ") + from;
    if (q.where) {
        TypedSql w = cond(*q.where, scope, false);
        sql += QStringLiteral(" WHERE ") + w.sql;
    }
    QStringList grouped;  // the SQLite text of each GROUP BY expression
    if (!q.groupBy.empty()) {
        QStringList groups;
        for (const auto& g : q.groupBy) {
            TypedSql x = value(*g, scope, false);
            if (x.aggregate || hasSubquery(*g))
                fail(144, QStringLiteral("Cannot use an aggregate or a subquery in an expression used for the group by list of a "
                                         "GROUP BY clause."),
                     g->pos);
            // SQLite would read GROUP BY 1 as the first column; SQL Server groups by columns only.
            if (!hasLocalColumn(*g, scope))
                fail(err::ConstantGroup, QStringLiteral("Each GROUP BY expression must contain at least one column that is not an outer "
                                                        "reference."),
                     g->pos);
            // grouped keeps each GROUP BY expression's text without collation, for checkGrouped to
            // match select items against. groups holds the emitted text, collated when textual.
            grouped << x.sql;
            groups << (textual(x.type) ? collated(x) : x.sql);
        }
        sql += QStringLiteral(" GROUP BY ") + groups.join(QStringLiteral(", "));
    }
    if (q.having) {
        TypedSql h = cond(*q.having, scope, true);
        sql += QStringLiteral(" HAVING ") + h.sql;
    }
    // The ORDER BY items that are expressions of their own, not select-list columns.
    std::vector<const Expr*> ordering;
    // orderOrdinal returns 0 for items that are neither a position nor a select-list name; only
    // those are checked against the grouping. An out-of-range integer position already fails
    // inside orderOrdinal here.
    if (order)
        for (const OrderItem& item : *order)
            if (orderOrdinal(*item.expr, out.columns) == 0)
                ordering.push_back(item.expr.get());
    // SQLite would return a value of any row of the group; SQL Server refuses.
    bool aggregated = !q.groupBy.empty() || q.having;
    // For example, SELECT COUNT(*), name FROM t has an aggregate call, so name is checked and
    // fails because it is not grouped.
    for (const SelectItem& item : q.items)
        if (item.expr->kind != ExprKind::Star && hasAggregateCall(*item.expr))
            aggregated = true;
    for (const Expr* e : ordering)
        if (hasAggregateCall(*e))
            aggregated = true;
    if (aggregated) {
        // memo is shared by all three checkGrouped passes, keyed by expression node.
        std::unordered_map<const Expr*, QString> memo;
        for (const SelectItem& item : q.items) {
            if (item.expr->kind == ExprKind::Star)
                fail(8120, QStringLiteral("Column '*' is invalid in the select list because it is not contained in either an "
                                          "aggregate function or the GROUP BY clause."),
                     item.pos);
            checkGrouped(*item.expr, scope, grouped, QStringLiteral("select list"), memo);
        }
        if (q.having)
            checkGrouped(*q.having, scope, grouped, QStringLiteral("HAVING clause"), memo);
        for (const Expr* e : ordering)
            checkGrouped(*e, scope, grouped, QStringLiteral("ORDER BY clause"), memo);
    }
    // selected is passed so that, under DISTINCT, an ORDER BY expression must match some item's
    // SQL text exactly.
    if (order && !order->empty())
        sql += orderBy(*order, out.columns, &scope, q.distinct, selected);
    // TOP becomes a LIMIT after ORDER BY. limited tells selectStatement to wrap this part when it
    // is combined in a union, so the LIMIT stays with this part alone.
    if (q.top) {
        sql += QStringLiteral(" LIMIT ") + topCount(*q.top);
        out.limited = true;
    }
    out.sql = sql;
    return out;
}

// Maps an ORDER BY item to a 1-based select-list position. An integer literal is taken as the
// position and must be in range: ORDER BY 3 over two columns fails with 108. A single-part name
// equal to an output column's name gives that column's position; a qualified t.name is never
// matched this way. Anything else gives 0.
int Emitter::orderOrdinal(const Expr& e, const std::vector<OutColumn>& columns)
{
    if (e.kind == ExprKind::Literal && e.literal == LiteralKind::Integer) {
        const int ordinal = e.op.toInt();
        if (ordinal < 1 || ordinal > static_cast<int>(columns.size()))
            fail(108, QStringLiteral("The ORDER BY position number %1 is out of range of the number of items in the select list.").arg(e.op),
                 e.pos);
        return ordinal;
    }
    if (e.kind == ExprKind::Column && e.parts.size() == 1) {
        for (size_t i = 0; i < columns.size(); ++i)
            if (sameName(columns[i].name, e.parts[0]))
                return static_cast<int>(i) + 1;
    }
    return 0;
}

// Emits position and name matches as ordinals, collated when the column is textual. Other items
// are translated as expressions in scope; a null scope means a union, where only select-list items
// are allowed (104).
QString Emitter::orderBy(const std::vector<OrderItem>& order, const std::vector<OutColumn>& columns, const Scope* scope, bool distinct,
                         const QStringList& selected)
{
    QStringList terms;
    for (size_t index = 0; index < order.size(); ++index) {
        const OrderItem& item = order[index];
        const Expr& e = *item.expr;
        QString term;
        const int ordinal = orderOrdinal(e, columns);
        // A literal that is not a valid position, such as 'x', is a constant and fails, reporting
        // its 1-based place in the list.
        if (ordinal == 0 && e.kind == ExprKind::Literal)
            fail(err::ConstantOrder, QStringLiteral("A constant expression was encountered in the ORDER BY list, position %1.").arg(index + 1),
                 e.pos);
        if (ordinal > 0) {
            term = QString::number(ordinal);
            if (textual(columns[ordinal - 1].type))
                term += QStringLiteral(" COLLATE ") + QLatin1String(kCollation);
        } else {
            if (!scope)
                fail(104, QStringLiteral("ORDER BY items must appear in the select list if the statement contains a UNION, "
                                         "INTERSECT or EXCEPT operator."),
                     e.pos);
            TypedSql x = value(e, *scope, !distinct);
            // The match is by exact SQL text, so ORDER BY a+1 passes only if the select list
            // renders the same expression.
            if (distinct && !selected.contains(x.sql))
                fail(err::DistinctOrder, QStringLiteral("ORDER BY items must appear in the select list if SELECT DISTINCT is specified."),
                     e.pos);
            term = textual(x.type) ? collated(x) : x.sql;
        }
        if (item.descending)
            term += QStringLiteral(" DESC");
        terms << term;
    }
    return QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
}

// Literal counts are checked now. A float, or a decimal with a fraction, fails as non-integer;
// NULL is invalid. An integer or a whole decimal must fit 64 bits and be zero or more, and is
// emitted as plain digits, so TOP 5 gives "5". Any other expression is wrapped in tsql_top, which
// checks it when the statement runs.
QString Emitter::topCount(const Expr& e)
{
    // An empty scope is used, so a TOP expression has no sources to reference.
    const TypedSql t = value(e, Scope(), false);
    auto notInteger = [&] {
        fail(err::TopNotInteger, QStringLiteral("The number of rows provided for a TOP or FETCH clauses row count parameter must be an integer."),
             e.pos);
    };
    auto invalid = [&] { fail(err::TopValue, QStringLiteral("A TOP or FETCH clause contains an invalid value."), e.pos); };
    if (e.kind == ExprKind::Literal) {
        if (t.type.kind == Kind::Float || (t.type.kind == Kind::Decimal && t.type.scale > 0))
            notInteger();
        if (t.type.kind == Kind::Null)
            invalid();
        if (t.type.kind == Kind::Int || t.type.kind == Kind::Decimal) {
            // The count is a bigint: a literal beyond it overflows.
            const std::optional<qint64> n = t.constant ? std::optional<qint64>(t.constant->toInt64()) : std::nullopt;
            // Overflow is reported when the literal produced no constant, or when its constant is
            // a decimal that still has fractional digits.
            if (!n || (t.constant->type() == Type::Decimal && t.constant->toDecimal()->scale() > 0))
                fail(err::Overflow, QStringLiteral("Arithmetic overflow error converting expression to data type bigint."), e.pos);
            if (*n < 0)
                invalid();
            return QString::number(*n);
        }
    }
    // Bound values and expressions are checked when the statement runs.
    return QStringLiteral("tsql_top(%1)").arg(t.sql);
}

// A single part is translated by querySpec together with its ORDER BY. Several parts are each
// translated without ORDER BY: the first keeps the caller's aliases, the rest use Natural. Column
// counts must agree, and each column's type is widened with higherOf. The parts are joined with
// UNION or UNION ALL as unionAll[i-1] says, then ordered as a whole.
Translated Emitter::selectStatement(const Select& s, const Scope* outer, Aliases aliases)
{
    Translated t;
    if (s.parts.size() == 1) {
        SpecOut o = querySpec(s.parts[0], outer, &s.orderBy, aliases, false);
        t.sql = o.sql;
        t.columns = o.columns;
        return t;
    }
    QStringList parts;
    for (size_t i = 0; i < s.parts.size(); ++i) {
        // collateText is true here, so every part's textual columns carry the collation that the
        // union's comparisons then use.
        SpecOut o = querySpec(s.parts[i], outer, nullptr, i == 0 ? aliases : Aliases::Natural, true);
        if (i == 0) {
            t.columns = o.columns;
        } else {
            if (o.columns.size() != t.columns.size())
                fail(205, QStringLiteral("All queries combined using a UNION, INTERSECT or EXCEPT operator must have an equal "
                                         "number of expressions in their target lists."),
                     s.parts[i].pos);
            for (size_t c = 0; c < o.columns.size(); ++c)
                t.columns[c].type = higherOf(t.columns[c].type, o.columns[c].type);
        }
        // A part with TOP becomes a subquery, keeping its LIMIT inside that part.
        QString sql = o.limited ? QStringLiteral("SELECT * FROM (") + o.sql + QLatin1Char(')') : o.sql;
        if (i > 0)
            sql.prepend(s.unionAll[i - 1] ? QStringLiteral(" UNION ALL ") : QStringLiteral(" UNION "));
        parts << sql;
    }
    t.sql = parts.join(QString());
    if (!s.orderBy.empty())
        t.sql += orderBy(s.orderBy, t.columns, nullptr, true);
    return t;
}

// Translates a standalone condition in an empty scope, with no FROM sources and no outer scope.
TypedSql Emitter::condition(const Expr& e)
{
    return cond(e, Scope(), false);
}

// Translates a standalone value the same way, in an empty scope.
TypedSql Emitter::plainValue(const Expr& e)
{
    return value(e, Scope(), false);
}

}  // namespace db::embedded::translation
