// Emitter: calls of built-in functions (a table of name, argument counts and emitter),
// aggregates and dbo. functions.

#include "platform/db/embedded/Emitter.h"

#include <limits>

namespace db::embedded::translation {

// Translates T-SQL function calls into SQLite SQL text paired with a result type.
// Emitter::function routes names with more than one part to userFunction, aggregate names to
// aggregate, and looks all other names up case-insensitively in kBuiltIns. It then checks the
// argument count and hands a Call bundle to that row's emitter. Each emitter evaluates its
// arguments through Call, builds SQL around a SQLite or tsql_ function, and returns it through
// call(), which marks the result as an aggregate when any argument carries one.
void Emitter::argumentCount(const Expr& e, size_t low, size_t high, const QString& name)
{
    // The count is accepted when it lies in [low, high], and a high of the size_t maximum means
    // there is no upper bound. For example, CHARINDEX (2 to 3) called with 4 arguments falls
    // through to the messages.
    if (e.args.size() >= low && e.args.size() <= high)
        return;
    // Open-ended functions get the "or more" wording, for example COALESCE with one argument gives
    // "requires 2 or more arguments".
    if (high == std::numeric_limits<size_t>::max())
        fail(err::WrongArgumentCount, QStringLiteral("The %1 function requires %2 or more arguments.").arg(name.toLower(), QString::number(low)), e.pos);
    // When low equals high a single number is shown, otherwise a range, for example "2 to 3" for
    // CHARINDEX.
    fail(err::WrongArgumentCount, QStringLiteral("The %1 function requires %2 argument(s).")
                                      .arg(name.toLower(), low == high ? QString::number(low) : QStringLiteral("%1 to %2").arg(low).arg(high)),
         e.pos);
}

TypedSql Emitter::call(const QString& sql, const SqlType& type, bool aggregate, int pos)
{
    // Only sql, type, aggregate and pos are set, and every other TypedSql member keeps its
    // default, so results built here carry no folded constant.
    TypedSql x;
    x.sql = sql;
    x.type = type;
    x.aggregate = aggregate;
    x.pos = pos;
    return x;
}

TypedSql Emitter::aggregate(const Expr& e, const QString& name, const Scope& scope, bool aggregates)
{
    // Callers pass aggregates as false for clauses where an aggregate is not allowed.
    if (!aggregates)
        fail(147, QStringLiteral("An aggregate may not appear in the WHERE clause unless it is in a subquery contained in a "
                                 "HAVING clause or a select list, and the column being aggregated is an outer reference."),
             e.pos);
    // COUNT(*) has no argument, so it is handled before argumentCount would reject it.
    if (name == QLatin1String("COUNT") && e.star)
        return call(QStringLiteral("count(*)"), SqlType::integer(), true, e.pos);
    argumentCount(e, 1, 1, name);
    // The argument is evaluated with aggregates disallowed.
    TypedSql a = value(*e.args[0], scope, false);
    // An aggregate nested in an aggregate, or a subquery inside one, is rejected.
    if (a.aggregate || hasSubquery(*e.args[0]))
        fail(130, QStringLiteral("Cannot perform an aggregate function on an expression containing an aggregate or a subquery."), e.pos);
    const QString distinct = e.distinct ? QStringLiteral("DISTINCT ") : QString();
    // Textual arguments go through collated() when DISTINCT, MIN or MAX compare them. Otherwise
    // the plain SQL is used.
    const QString arg = (textual(a.type) && (e.distinct || name == QLatin1String("MIN") || name == QLatin1String("MAX")))
                            ? collated(a)
                            : a.sql;
    if (name == QLatin1String("COUNT"))
        return call(QStringLiteral("count(%1%2)").arg(distinct, arg), SqlType::integer(), true, e.pos);
    if (name == QLatin1String("MIN") || name == QLatin1String("MAX"))
        return call(QStringLiteral("%1(%2%3)").arg(name.toLower(), distinct, arg), a.type, true, e.pos);
    // SUM and AVG accept only numeric or variant operands. The message shows the part of the type
    // name before any '('.
    if (textual(a.type) || a.type.kind == Kind::DateTime || a.type.kind == Kind::Binary || a.type.kind == Kind::Null)
        fail(err::AggregateOperand, QStringLiteral("Operand data type %1 is invalid for %2 operator.")
                                        .arg(a.type.kind == Kind::Null ? QStringLiteral("NULL") : a.type.name().section(QLatin1Char('('), 0, 0),
                                             name.toLower()),
             e.pos);
    if (name == QLatin1String("SUM")) {
        switch (a.type.kind) {
        case Kind::Int:
        case Kind::Bit: {
            // int sums stay int, as SQL Server's do, and overflow as they do; SQLite's sum reports a
            // bigint overflow itself.
            const int bytes = std::max(4, a.type.size);
            const QString sum = QStringLiteral("sum(%1%2)").arg(distinct, a.sql);
            // Only a 4-byte result is wrapped in tsql_checkint(sum, 4). Wider sums are left to
            // SQLite's own overflow report.
            return call(bytes == 4 ? QStringLiteral("tsql_checkint(%1, 4)").arg(sum) : sum, SqlType::integer(bytes), true, e.pos);
        }
        case Kind::Float: return call(QStringLiteral("sum(%1%2)").arg(distinct, a.sql), SqlType::floating(), true, e.pos);
        case Kind::Decimal:
            // Decimal sums widen to precision 38 and keep the operand's scale.
            return call(QStringLiteral("tsql_sum(%1%2)").arg(distinct, a.sql), SqlType::decimal(38, a.type.scale), true, e.pos);
        // Every remaining kind, such as Variant, goes to tsql_sum with a variant result.
        default: return call(QStringLiteral("tsql_sum(%1%2)").arg(distinct, a.sql), SqlType::variant(), true, e.pos);
        }
    }
    // AVG
    switch (a.type.kind) {
    case Kind::Int:
    case Kind::Bit:
        // SQLite's avg returns a real value, and CAST AS INTEGER truncates it toward zero, for
        // example AVG over 1 and 2 gives 1.5 and then 1.
        return call(QStringLiteral("CAST(avg(%1%2) AS INTEGER)").arg(distinct, a.sql), SqlType::integer(std::max(4, a.type.size)), true, e.pos);
    case Kind::Float: return call(QStringLiteral("avg(%1%2)").arg(distinct, a.sql), SqlType::floating(), true, e.pos);
    case Kind::Decimal:
        // The scale is at least 6, for example decimal(10,2) averages as decimal(38,6).
        return call(QStringLiteral("tsql_avg(%1%2)").arg(distinct, a.sql), SqlType::decimal(38, std::max(6, a.type.scale)), true, e.pos);
    default: return call(QStringLiteral("tsql_avg(%1%2)").arg(distinct, a.sql), SqlType::variant(), true, e.pos);
    }
}

namespace {

// One call of a built-in function, as its emitter sees it.
struct Call {
    // Every member is a reference or a copy taken for the duration of one emitter call, built as a
    // temporary in Emitter::function.
    Emitter& em;
    const Expr& e;
    const QString& name;  // upper case
    const Scope& scope;
    // This value is passed on to every argument's evaluation, so aggregates inside arguments
    // follow the caller's clause rules.
    bool aggregates;

    size_t count() const { return e.args.size(); }
    // Each call emits the argument again, so emitters evaluate an argument once and keep the
    // TypedSql.
    TypedSql arg(size_t i) const { return em.value(*e.args[i], scope, aggregates); }
    TypedSql text(size_t i) const { return em.toText(arg(i)); }
    // Text meets the numeric functions as float.
    TypedSql number(size_t i) const
    {
        TypedSql x = arg(i);
        return textual(x.type) ? em.convert(x, SqlType::floating(), false) : x;
    }
    // Every result is stamped with the call expression's position.
    TypedSql result(const QString& sql, const SqlType& type, bool aggregate) const { return em.call(sql, type, aggregate, e.pos); }
    QString lowerName() const { return name.toLower(); }
};

// A call is an aggregate expression when any operand is one.
bool anyAggregate(std::initializer_list<const TypedSql*> xs)
{
    for (const TypedSql* x : xs)
        if (x->aggregate)
            return true;
    return false;
}

// DATEADD(day, ...): the first argument is a date part, bare or quoted.
DatePart datePartArgument(const Call& c)
{
    // The date part must arrive as a string literal whose op holds the name. Any other expression,
    // or an unknown name, fails with the message below.
    const Expr& a = *c.e.args[0];
    if (a.kind == ExprKind::Literal && a.literal == LiteralKind::String) {
        if (const auto p = datePartFromName(a.op))
            return *p;
    }
    c.em.fail(155, QStringLiteral("'%1' is not a recognized datepart option.").arg(a.op), a.pos);
}

// ---- the emitters ---------------------------------------------------------------------------

TypedSql getDate(const Call& c)
{
    // GETDATE, SYSDATETIME and CURRENT_TIMESTAMP all map here.
    return c.result(QStringLiteral("tsql_getdate()"), SqlType::dateTime(), false);
}

TypedSql isNull(const Call& c)
{
    TypedSql a = c.arg(0), b = c.arg(1);
    // The result takes the first argument's type, unless that argument is a NULL literal, in which
    // case it takes the second's.
    const SqlType type = a.type.kind == Kind::Null ? b.type : a.type;
    // The replacement is converted to the first argument's type, for example ISNULL(intColumn,
    // '5') turns '5' into an integer, folded to 5 when it is constant.
    if (a.type.kind != Kind::Null && a.type.kind != Kind::Variant)
        b = c.em.convert(b, a.type, false);
    return c.result(QStringLiteral("ifnull(%1, %2)").arg(a.sql, b.sql), type, anyAggregate({&a, &b}));
}

TypedSql coalesce(const Call& c)
{
    std::vector<TypedSql> xs;
    // The common type starts from NULL and is raised through higherOf by each argument in order.
    SqlType type = SqlType::null();
    bool agg = false;
    for (size_t i = 0; i < c.count(); ++i) {
        xs.push_back(c.arg(i));
        type = higherOf(type, xs.back().type);
        agg = agg || xs.back().aggregate;
    }
    QStringList parts;
    for (TypedSql& x : xs)
        parts << ((textual(x.type) && !textual(type)) ? c.em.convert(x, type, false).sql : x.sql);
    return c.result(QStringLiteral("coalesce(%1)").arg(parts.join(QStringLiteral(", "))), type, agg);
}

TypedSql nullIf(const Call& c)
{
    TypedSql a = c.arg(0), b = c.arg(1);
    // Equality goes through Emitter::compare, so NULLIF compares as '=' does. The first argument
    // appears twice in the CASE.
    TypedSql equal = c.em.compare(a, QStringLiteral("="), b, c.e.pos);
    return c.result(QStringLiteral("CASE WHEN %1 THEN NULL ELSE %2 END").arg(equal.sql, a.sql), a.type, anyAggregate({&a, &b}));
}

// LEFT, RIGHT
TypedSql side(const Call& c)
{
    TypedSql s = c.text(0), n = c.arg(1);
    int size = s.type.size;
    // A constant integer length narrows the result when it is smaller than the text's size, or
    // when that size is unbounded (negative). A negative length counts as 0. For example,
    // LEFT(varchar(50) column, 3) gives size 3.
    if (n.constant && n.constant->type() == Type::Integer && (size < 0 || n.constant->toInt64() < size))
        size = static_cast<int>(std::max<qint64>(0, n.constant->toInt64()));
    // The lowered name selects tsql_left or tsql_right, and an unbounded size with no constant
    // length becomes 8000.
    return c.result(QStringLiteral("tsql_%1(%2, %3)").arg(c.lowerName(), s.sql, n.sql),
                    SqlType::text(size < 0 ? 8000 : size, false, s.type.unicode), anyAggregate({&s, &n}));
}

TypedSql substring(const Call& c)
{
    TypedSql s = c.text(0), a = c.arg(1), b = c.arg(2);
    // The result keeps the source's size, or 8000 when that size is negative, along with its
    // unicode flag.
    return c.result(QStringLiteral("tsql_substring(%1, %2, %3)").arg(s.sql, a.sql, b.sql),
                    SqlType::text(s.type.size < 0 ? 8000 : s.type.size, false, s.type.unicode), anyAggregate({&s, &a, &b}));
}

TypedSql len(const Call& c)
{
    TypedSql s = c.text(0);
    return c.result(QStringLiteral("tsql_len(%1)").arg(s.sql), SqlType::integer(), s.aggregate);
}

// The bytes SQL Server stores: two per UTF-16 unit of nvarchar, one per character of
// varchar (a one-byte code page), the storage size of numbers and dates.
TypedSql dataLength(const Call& c)
{
    TypedSql s = c.arg(0);
    int unit = 0;  // tsql_datalength: 0 bytes as stored, 1 per character, 2 per UTF-16 unit, -n always n
    switch (s.type.kind) {
    case Kind::Text: unit = s.type.unicode ? 2 : 1; break;
    case Kind::Bit: unit = -1; break;
    case Kind::Int: unit = -s.type.size; break;
    // Decimal storage bytes step with precision, for example decimal(10,2) has precision 10, which
    // gives -9, so 9 bytes.
    case Kind::Decimal: unit = s.type.precision <= 9 ? -5 : s.type.precision <= 19 ? -9 : s.type.precision <= 28 ? -13 : -17; break;
    case Kind::Float: unit = -8; break;
    // Date-only values are 3 bytes, others 8.
    case Kind::DateTime: unit = s.type.dateOnly ? -3 : -8; break;
    // Other kinds pass 0, "as stored".
    default: break;
    }
    return c.result(QStringLiteral("tsql_datalength(%1, %2)").arg(s.sql, QString::number(unit)), SqlType::integer(), s.aggregate);
}

// LTRIM, RTRIM: blanks only
TypedSql trim(const Call& c)
{
    TypedSql s = c.text(0);
    // The lowered name calls SQLite's ltrim or rtrim with an explicit ' ' set. A non-text type
    // falls back to text(8000).
    return c.result(QStringLiteral("%1(%2, ' ')").arg(c.lowerName(), s.sql), textual(s.type) ? s.type : SqlType::text(8000),
                    s.aggregate);
}

// UPPER, LOWER, REVERSE: the type of their text
TypedSql sameText(const Call& c)
{
    TypedSql s = c.text(0);
    // This gives tsql_upper, tsql_lower or tsql_reverse, and the result keeps the text's type.
    return c.result(QStringLiteral("tsql_%1(%2)").arg(c.lowerName(), s.sql), textual(s.type) ? s.type : SqlType::text(8000),
                    s.aggregate);
}

TypedSql replace(const Call& c)
{
    TypedSql s = c.text(0), a = c.text(1), b = c.text(2);
    // The result size cannot follow from the inputs, so it is fixed at 8000 with the source's
    // unicode flag.
    return c.result(QStringLiteral("tsql_replace(%1, %2, %3)").arg(s.sql, a.sql, b.sql), SqlType::text(8000, false, s.type.unicode),
                    anyAggregate({&s, &a, &b}));
}

TypedSql charIndex(const Call& c)
{
    TypedSql f = c.text(0), s = c.text(1);
    QString sql = QStringLiteral("tsql_charindex(%1, %2").arg(f.sql, s.sql);
    bool agg = f.aggregate || s.aggregate;
    // The optional third argument, the start position, is appended only when it is present.
    if (c.count() > 2) {
        TypedSql st = c.arg(2);
        sql += QStringLiteral(", ") + st.sql;
        agg = agg || st.aggregate;
    }
    return c.result(sql + QLatin1Char(')'), SqlType::integer(), agg);
}

TypedSql space(const Call& c)
{
    TypedSql n = c.arg(0);
    return c.result(QStringLiteral("tsql_space(%1)").arg(n.sql), SqlType::text(8000), n.aggregate);
}

TypedSql replicate(const Call& c)
{
    TypedSql s = c.text(0), n = c.arg(1);
    return c.result(QStringLiteral("tsql_replicate(%1, %2)").arg(s.sql, n.sql), SqlType::text(8000, false, s.type.unicode),
                    anyAggregate({&s, &n}));
}

TypedSql str(const Call& c)
{
    QStringList parts;
    bool agg = false;
    // The length defaults to 10 unless the second argument is a constant integer. The result size
    // is at least 1, for example STR(x, 0) has size 1.
    int length = 10;
    for (size_t i = 0; i < c.count(); ++i) {
        TypedSql x = c.arg(i);
        parts << x.sql;
        agg = agg || x.aggregate;
        // Only the second argument, the length, affects the type.
        if (i == 1 && x.constant && x.constant->type() == Type::Integer)
            length = static_cast<int>(x.constant->toInt64());
    }
    return c.result(QStringLiteral("tsql_str(%1)").arg(parts.join(QStringLiteral(", "))), SqlType::text(std::max(length, 1), true), agg);
}

TypedSql absolute(const Call& c)
{
    TypedSql a = c.number(0);
    return c.result(QStringLiteral("abs(%1)").arg(a.sql), a.type, a.aggregate);
}

TypedSql round(const Call& c)
{
    TypedSql a = c.number(0), n = c.arg(1);
    QString sql = QStringLiteral("tsql_round(%1, %2").arg(a.sql, n.sql);
    bool agg = a.aggregate || n.aggregate;
    if (c.count() > 2) {
        TypedSql f = c.arg(2);
        sql += QStringLiteral(", ") + f.sql;
        agg = agg || f.aggregate;
    }
    SqlType type = a.type;
    if (type.kind == Kind::Decimal)
        type = SqlType::decimal(std::min(38, type.precision + 1), type.scale);
    return c.result(sql + QLatin1Char(')'), type, agg);
}

// FLOOR, CEILING
TypedSql wholePart(const Call& c)
{
    TypedSql a = c.number(0);
    SqlType type = a.type;
    if (type.kind == Kind::Decimal)
        type = SqlType::decimal(type.precision, 0);
    return c.result(QStringLiteral("tsql_%1(%2)").arg(c.lowerName(), a.sql), type, a.aggregate);
}

TypedSql sign(const Call& c)
{
    TypedSql a = c.number(0);
    // Only a float operand keeps float, so decimal and integer operands give an integer sign.
    return c.result(QStringLiteral("tsql_sign(%1)").arg(a.sql), a.type.kind == Kind::Float ? SqlType::floating() : SqlType::integer(),
                    a.aggregate);
}

TypedSql power(const Call& c)
{
    TypedSql a = c.number(0), b = c.number(1);
    // A decimal base widens to precision 38 and keeps its scale. Any other base keeps its type,
    // including text converted to float by number().
    SqlType type = a.type.kind == Kind::Decimal ? SqlType::decimal(38, a.type.scale) : a.type;
    return c.result(QStringLiteral("tsql_power(%1, %2)").arg(a.sql, b.sql), type, anyAggregate({&a, &b}));
}

TypedSql squareRoot(const Call& c)
{
    TypedSql a = c.number(0);
    return c.result(QStringLiteral("tsql_sqrt(%1)").arg(a.sql), SqlType::floating(), a.aggregate);
}

// YEAR, MONTH, DAY
TypedSql namedDatePart(const Call& c)
{
    TypedSql d = c.arg(0);
    // Anything not YEAR or MONTH is taken as DAY, and only those three table rows use this
    // emitter.
    const DatePart part = c.name == QLatin1String("YEAR")    ? DatePart::Year
                          : c.name == QLatin1String("MONTH") ? DatePart::Month
                                                             : DatePart::Day;
    // The DatePart's integer value is what tsql_datepart receives as its first argument.
    return c.result(QStringLiteral("tsql_datepart(%1, %2)").arg(static_cast<int>(part)).arg(d.sql), SqlType::integer(), d.aggregate);
}

TypedSql datePart(const Call& c)
{
    const DatePart part = datePartArgument(c);
    TypedSql d = c.arg(1);
    return c.result(QStringLiteral("tsql_datepart(%1, %2)").arg(static_cast<int>(part)).arg(d.sql), SqlType::integer(), d.aggregate);
}

TypedSql dateAdd(const Call& c)
{
    const DatePart part = datePartArgument(c);
    // A textual count is converted to float by number(). The date argument is passed as written.
    TypedSql n = c.number(1), d = c.arg(2);
    return c.result(QStringLiteral("tsql_dateadd(%1, %2, %3)").arg(static_cast<int>(part)).arg(n.sql, d.sql), SqlType::dateTime(),
                    anyAggregate({&n, &d}));
}

TypedSql dateDiff(const Call& c)
{
    const DatePart part = datePartArgument(c);
    TypedSql a = c.arg(1), b = c.arg(2);
    return c.result(QStringLiteral("tsql_datediff(%1, %2, %3)").arg(static_cast<int>(part)).arg(a.sql, b.sql), SqlType::integer(),
                    anyAggregate({&a, &b}));
}

TypedSql isNumeric(const Call& c)
{
    TypedSql a = c.arg(0);
    return c.result(QStringLiteral("tsql_isnumeric(%1)").arg(a.sql), SqlType::integer(), a.aggregate);
}

// OBJECT_ID('name'): the table's or view's row in its database's catalog, else NULL.
TypedSql objectId(const Call& c)
{
    const Expr& a = *c.e.args[0];
    // Only a string literal is accepted, because the name is resolved now, while the SQL is being
    // built.
    if (a.kind != ExprKind::Literal || a.literal != LiteralKind::String)
        c.em.fail(err::Syntax, QStringLiteral("OBJECT_ID takes a literal name in the embedded server."), a.pos);
    ObjectName n = parseNameText(a.op);
    n.pos = a.pos;
    // A name with no object part yields a NULL integer.
    if (n.object.isEmpty())
        return c.result(QStringLiteral("NULL"), SqlType::integer(), false);
    QString schema;
    try {
        // A missing database gives NULL, as for a missing table. Every other error from schema
        // resolution is thrown again.
        schema = c.em.schemaFor(n);
    } catch (const db::Error& error) {
        if (error.nativeCode() == err::DatabaseMissing)
            return c.result(QStringLiteral("NULL"), SqlType::integer(), false);
        throw;
    }
    // The result is the rowid of the table or view row in the resolved schema's sqlite_master,
    // matched case-insensitively. With no matching row, the scalar subquery yields NULL.
    return c.result(QStringLiteral("(SELECT rowid FROM %1.sqlite_master WHERE type IN ('table', 'view') AND name = %2 COLLATE NOCASE)")
                        .arg(quoteIdentifier(schema), quoteString(n.object)),
                    SqlType::integer(), false);
}

// ---- the table --------------------------------------------------------------------------------

constexpr size_t kOrMore = std::numeric_limits<size_t>::max();

struct BuiltIn {
    // Each row pairs a name with its accepted argument range and the emitter that translates it.
    const char* name;
    size_t minArguments;
    size_t maxArguments;  // kOrMore: no limit
    TypedSql (*translate)(const Call&);
};

// A function that a report needs is one more row here and its emitter above (and its
// SQLite function in Functions.cpp where SQLite has none that behaves as SQL Server's).
const BuiltIn kBuiltIns[] = {
    {"GETDATE", 0, 0, getDate},
    {"SYSDATETIME", 0, 0, getDate},
    {"CURRENT_TIMESTAMP", 0, 0, getDate},
    {"ISNULL", 2, 2, isNull},
    {"COALESCE", 2, kOrMore, coalesce},
    {"NULLIF", 2, 2, nullIf},
    {"LEFT", 2, 2, side},
    {"RIGHT", 2, 2, side},
    {"SUBSTRING", 3, 3, substring},
    {"LEN", 1, 1, len},
    {"DATALENGTH", 1, 1, dataLength},
    {"LTRIM", 1, 1, trim},
    {"RTRIM", 1, 1, trim},
    {"UPPER", 1, 1, sameText},
    {"LOWER", 1, 1, sameText},
    {"REVERSE", 1, 1, sameText},
    {"REPLACE", 3, 3, replace},
    {"CHARINDEX", 2, 3, charIndex},
    {"SPACE", 1, 1, space},
    {"REPLICATE", 2, 2, replicate},
    {"STR", 1, 3, str},
    {"ABS", 1, 1, absolute},
    {"ROUND", 2, 3, round},
    {"FLOOR", 1, 1, wholePart},
    {"CEILING", 1, 1, wholePart},
    {"SIGN", 1, 1, sign},
    {"POWER", 2, 2, power},
    {"SQRT", 1, 1, squareRoot},
    {"YEAR", 1, 1, namedDatePart},
    {"MONTH", 1, 1, namedDatePart},
    {"DAY", 1, 1, namedDatePart},
    {"DATEPART", 2, 2, datePart},
    {"DATEADD", 3, 3, dateAdd},
    {"DATEDIFF", 3, 3, dateDiff},
    {"ISNUMERIC", 1, 1, isNumeric},
    {"OBJECT_ID", 1, 2, objectId},
};

const BuiltIn* builtIn(const QString& name)
{
    // The search is linear and case-insensitive, and the first matching row wins.
    for (const BuiltIn& b : kBuiltIns)
        if (name.compare(QLatin1String(b.name), Qt::CaseInsensitive) == 0)
            return &b;
    return nullptr;
}

}  // namespace

TypedSql Emitter::function(const Expr& e, const Scope& scope, bool aggregates)
{
    // A name with more than one part, such as dbo.F, is a user-defined function.
    if (e.parts.size() > 1)
        return userFunction(e, scope, aggregates);
    const QString name = e.parts[0].toUpper();
    // Aggregates are checked before star and DISTINCT are rejected, because those are valid only
    // inside an aggregate.
    if (isAggregateName(name))
        return aggregate(e, name, scope, aggregates);
    if (e.star || e.distinct)
        fail(err::Syntax, QStringLiteral("Incorrect syntax near '%1'.").arg(e.star ? QStringLiteral("*") : QStringLiteral("DISTINCT")), e.pos);
    const BuiltIn* b = builtIn(name);
    if (!b)
        fail(err::NotBuiltIn, QStringLiteral("'%1' is not a recognized built-in function name.").arg(e.parts[0]), e.pos);
    // The argument count is checked before the emitter runs, so emitters may index every required
    // argument without checking.
    argumentCount(e, b->minArguments, b->maxArguments, name);
    return b->translate(Call{*this, e, name, scope, aggregates});
}

TypedSql Emitter::userFunction(const Expr& e, const Scope& scope, bool aggregates)
{
    // dbo.F, db.dbo.F, db..F
    const QString name = e.parts.back();
    // The database is the third part from the end when there are at least three. For example,
    // db.dbo.F and db..F give db, while dbo.F gives an empty name.
    const QString database = e.parts.size() >= 3 ? e.parts[e.parts.size() - 3] : QString();
    const FunctionDefinition* f = env_.function(database, name);
    if (!f)
        fail(err::UnknownUdf,
             QStringLiteral("Cannot find either column \"%1\" or the user-defined function or aggregate \"%2\", or the name "
                            "is ambiguous.").arg(e.parts[e.parts.size() - 2], e.parts.join(QLatin1Char('.'))),
             e.pos);
    // User functions need exactly their declared argument count.
    if (static_cast<int>(e.args.size()) != f->argumentCount)
        fail(err::UdfArgumentCount,
             QStringLiteral("An insufficient number of arguments were supplied for the procedure or function %1.").arg(e.parts.join(QLatin1Char('.'))),
             e.pos);
    QStringList codes;
    QStringList args;
    bool agg = false;
    for (size_t i = 0; i < e.args.size(); ++i) {
        TypedSql x = value(*e.args[i], scope, aggregates);
        agg = agg || x.aggregate;
        // Each argument is described as "kind:scale", where only decimals carry a scale, for
        // example a decimal of scale 2 gives its kind number followed by ":2".
        codes << QStringLiteral("%1:%2").arg(static_cast<int>(x.type.kind)).arg(x.type.kind == Kind::Decimal ? x.type.scale : 0);
        args << x.sql;
    }
    SqlType type;
    // A NULL result type is declared as an 8-byte integer. A decimal scale is clamped to 0..18,
    // for example 25 becomes 18, and text is unicode of size 4000.
    switch (f->resultType) {
    case Type::Null:
    case Type::Integer: type = SqlType::integer(8); break;
    case Type::Bit: type = SqlType::bit(); break;
    case Type::Decimal: type = SqlType::decimal(38, std::clamp(f->resultScale, 0, 18)); break;
    case Type::Double: type = SqlType::floating(); break;
    case Type::Text: type = SqlType::text(4000, false, true); break;
    case Type::DateTime: type = SqlType::dateTime(); break;
    case Type::Binary: type = SqlType::binary(-1); break;
    }
    // The function's id and the quoted type codes come first, followed by the argument SQL in
    // order.
    QString sql = QStringLiteral("tsql_udf(%1, '%2'").arg(env_.functionId(f)).arg(codes.join(QLatin1Char(',')));
    for (const QString& a : args)
        sql += QStringLiteral(", ") + a;
    return call(sql + QLatin1Char(')'), type, agg, e.pos);
}

}  // namespace db::embedded::translation
