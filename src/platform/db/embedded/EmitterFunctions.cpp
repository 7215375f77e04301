// Emitter: calls of built-in functions, aggregates and dbo. functions.

#include "platform/db/embedded/Emitter.h"

namespace db::embedded::translation {

void Emitter::argumentCount(const Expr& e, size_t low, size_t high, const QString& name)
{
    if (e.args.size() < low || e.args.size() > high)
        fail(err::WrongArgumentCount, QStringLiteral("The %1 function requires %2 argument(s).")
                                          .arg(name.toLower(), low == high ? QString::number(low)
                                                                           : QStringLiteral("%1 to %2").arg(low).arg(high)),
             e.pos);
}

X Emitter::call(const QString& sql, const SqlType& type, bool aggregate, int pos)
{
    X x;
    x.sql = sql;
    x.type = type;
    x.aggregate = aggregate;
    x.pos = pos;
    return x;
}

DatePart Emitter::datePartArgument(const Expr& e)
{
    if (e.kind == ExprKind::Literal && e.literal == LiteralKind::String) {
        if (const auto p = datePartFromName(e.op))
            return *p;
    }
    fail(155, QStringLiteral("'%1' is not a recognized datepart option.").arg(e.op), e.pos);
}

X Emitter::aggregate(const Expr& e, const QString& name, const Scope& scope, bool aggregates)
{
    if (!aggregates)
        fail(147, QStringLiteral("An aggregate may not appear in the WHERE clause unless it is in a subquery contained in a "
                                 "HAVING clause or a select list, and the column being aggregated is an outer reference."),
             e.pos);
    if (name == QLatin1String("COUNT") && e.star)
        return call(QStringLiteral("count(*)"), SqlType::integer(), true, e.pos);
    argumentCount(e, 1, 1, name);
    X a = value(*e.args[0], scope, false);
    if (a.aggregate)
        fail(130, QStringLiteral("Cannot perform an aggregate function on an expression containing an aggregate or a subquery."), e.pos);
    const QString distinct = e.distinct ? QStringLiteral("DISTINCT ") : QString();
    const QString arg = (textual(a.type) && (e.distinct || name == QLatin1String("MIN") || name == QLatin1String("MAX")))
                            ? collated(a)
                            : a.sql;
    if (name == QLatin1String("COUNT"))
        return call(QStringLiteral("count(%1%2)").arg(distinct, arg), SqlType::integer(), true, e.pos);
    if (name == QLatin1String("MIN") || name == QLatin1String("MAX"))
        return call(QStringLiteral("%1(%2%3)").arg(name.toLower(), distinct, arg), a.type, true, e.pos);
    if (textual(a.type) || a.type.kind == Kind::DateTime || a.type.kind == Kind::Binary || a.type.kind == Kind::Null)
        fail(err::AggregateOperand, QStringLiteral("Operand data type %1 is invalid for %2 operator.")
                                        .arg(a.type.kind == Kind::Null ? QStringLiteral("NULL") : a.type.name().section(QLatin1Char('('), 0, 0),
                                             name.toLower()),
             e.pos);
    if (name == QLatin1String("SUM")) {
        switch (a.type.kind) {
        case Kind::Int:
        case Kind::Bit: return call(QStringLiteral("sum(%1%2)").arg(distinct, a.sql), SqlType::integer(std::max(4, a.type.size)), true, e.pos);
        case Kind::Float: return call(QStringLiteral("sum(%1%2)").arg(distinct, a.sql), SqlType::floating(), true, e.pos);
        case Kind::Decimal:
            return call(QStringLiteral("tsql_sum(%1%2)").arg(distinct, a.sql), SqlType::decimal(38, a.type.scale), true, e.pos);
        default: return call(QStringLiteral("tsql_sum(%1%2)").arg(distinct, a.sql), SqlType::variant(), true, e.pos);
        }
    }
    // AVG
    switch (a.type.kind) {
    case Kind::Int:
    case Kind::Bit:
        return call(QStringLiteral("CAST(avg(%1%2) AS INTEGER)").arg(distinct, a.sql), SqlType::integer(std::max(4, a.type.size)), true, e.pos);
    case Kind::Float: return call(QStringLiteral("avg(%1%2)").arg(distinct, a.sql), SqlType::floating(), true, e.pos);
    case Kind::Decimal:
        return call(QStringLiteral("tsql_avg(%1%2)").arg(distinct, a.sql), SqlType::decimal(38, std::max(6, a.type.scale)), true, e.pos);
    default: return call(QStringLiteral("tsql_avg(%1%2)").arg(distinct, a.sql), SqlType::variant(), true, e.pos);
    }
}

X Emitter::function(const Expr& e, const Scope& scope, bool aggregates)
{
    if (e.parts.size() > 1)
        return userFunction(e, scope, aggregates);
    const QString name = e.parts[0].toUpper();
    if (name == QLatin1String("COUNT") || name == QLatin1String("SUM") || name == QLatin1String("AVG") || name == QLatin1String("MIN")
        || name == QLatin1String("MAX"))
        return aggregate(e, name, scope, aggregates);
    if (e.star || e.distinct)
        fail(err::Syntax, QStringLiteral("Incorrect syntax near '%1'.").arg(e.star ? QStringLiteral("*") : QStringLiteral("DISTINCT")), e.pos);

    auto arg = [&](size_t i) { return value(*e.args[i], scope, aggregates); };
    auto anyAggregate = [](std::initializer_list<const X*> xs) {
        for (const X* x : xs)
            if (x->aggregate)
                return true;
        return false;
    };

    if (name == QLatin1String("GETDATE") || name == QLatin1String("SYSDATETIME") || name == QLatin1String("CURRENT_TIMESTAMP")) {
        argumentCount(e, 0, 0, name);
        return call(QStringLiteral("tsql_getdate()"), SqlType::dateTime(), false, e.pos);
    }
    if (name == QLatin1String("ISNULL")) {
        argumentCount(e, 2, 2, name);
        X a = arg(0), b = arg(1);
        const SqlType type = a.type.kind == Kind::Null ? b.type : a.type;
        if (a.type.kind != Kind::Null && a.type.kind != Kind::Variant)
            b = convert(b, a.type, false);
        return call(QStringLiteral("ifnull(%1, %2)").arg(a.sql, b.sql), type, anyAggregate({&a, &b}), e.pos);
    }
    if (name == QLatin1String("COALESCE")) {
        if (e.args.size() < 2)
            fail(err::WrongArgumentCount, QStringLiteral("The coalesce function requires 2 or more arguments."), e.pos);
        std::vector<X> xs;
        SqlType type = SqlType::null();
        bool agg = false;
        for (size_t i = 0; i < e.args.size(); ++i) {
            xs.push_back(arg(i));
            type = higherOf(type, xs.back().type);
            agg = agg || xs.back().aggregate;
        }
        QStringList parts;
        for (X& x : xs)
            parts << ((textual(x.type) && !textual(type)) ? convert(x, type, false).sql : x.sql);
        return call(QStringLiteral("coalesce(%1)").arg(parts.join(QStringLiteral(", "))), type, agg, e.pos);
    }
    if (name == QLatin1String("NULLIF")) {
        argumentCount(e, 2, 2, name);
        X a = arg(0), b = arg(1);
        X c = compare(a, QStringLiteral("="), b, e.pos);
        return call(QStringLiteral("CASE WHEN %1 THEN NULL ELSE %2 END").arg(c.sql, a.sql), a.type, anyAggregate({&a, &b}), e.pos);
    }
    if (name == QLatin1String("LEFT") || name == QLatin1String("RIGHT")) {
        argumentCount(e, 2, 2, name);
        X s = toText(arg(0)), n = arg(1);
        int size = s.type.size;
        if (n.constant && n.constant->type() == Type::Integer && (size < 0 || n.constant->toInt64() < size))
            size = static_cast<int>(std::max<qint64>(0, n.constant->toInt64()));
        return call(QStringLiteral("tsql_%1(%2, %3)").arg(name.toLower(), s.sql, n.sql),
                    SqlType::text(size < 0 ? 8000 : size, false, s.type.unicode), anyAggregate({&s, &n}), e.pos);
    }
    if (name == QLatin1String("SUBSTRING")) {
        argumentCount(e, 3, 3, name);
        X s = toText(arg(0)), a = arg(1), b = arg(2);
        return call(QStringLiteral("tsql_substring(%1, %2, %3)").arg(s.sql, a.sql, b.sql), SqlType::text(s.type.size < 0 ? 8000 : s.type.size, false, s.type.unicode),
                    anyAggregate({&s, &a, &b}), e.pos);
    }
    if (name == QLatin1String("LEN") || name == QLatin1String("DATALENGTH")) {
        argumentCount(e, 1, 1, name);
        X s = arg(0);
        if (name == QLatin1String("LEN"))
            s = toText(s);
        return call(QStringLiteral("tsql_%1(%2)").arg(name.toLower(), s.sql), SqlType::integer(), s.aggregate, e.pos);
    }
    if (name == QLatin1String("LTRIM") || name == QLatin1String("RTRIM")) {
        argumentCount(e, 1, 1, name);
        X s = toText(arg(0));
        return call(QStringLiteral("%1(%2, ' ')").arg(name.toLower(), s.sql), textual(s.type) ? s.type : SqlType::text(8000), s.aggregate, e.pos);
    }
    if (name == QLatin1String("UPPER") || name == QLatin1String("LOWER") || name == QLatin1String("REVERSE")) {
        argumentCount(e, 1, 1, name);
        X s = toText(arg(0));
        return call(QStringLiteral("tsql_%1(%2)").arg(name.toLower(), s.sql), textual(s.type) ? s.type : SqlType::text(8000), s.aggregate, e.pos);
    }
    if (name == QLatin1String("REPLACE")) {
        argumentCount(e, 3, 3, name);
        X s = toText(arg(0)), a = toText(arg(1)), b = toText(arg(2));
        return call(QStringLiteral("tsql_replace(%1, %2, %3)").arg(s.sql, a.sql, b.sql), SqlType::text(8000, false, s.type.unicode),
                    anyAggregate({&s, &a, &b}), e.pos);
    }
    if (name == QLatin1String("CHARINDEX")) {
        argumentCount(e, 2, 3, name);
        X f = toText(arg(0)), s = toText(arg(1));
        QString sql = QStringLiteral("tsql_charindex(%1, %2").arg(f.sql, s.sql);
        bool agg = f.aggregate || s.aggregate;
        if (e.args.size() > 2) {
            X st = arg(2);
            sql += QStringLiteral(", ") + st.sql;
            agg = agg || st.aggregate;
        }
        return call(sql + QLatin1Char(')'), SqlType::integer(), agg, e.pos);
    }
    if (name == QLatin1String("SPACE")) {
        argumentCount(e, 1, 1, name);
        X n = arg(0);
        return call(QStringLiteral("tsql_space(%1)").arg(n.sql), SqlType::text(8000), n.aggregate, e.pos);
    }
    if (name == QLatin1String("REPLICATE")) {
        argumentCount(e, 2, 2, name);
        X s = toText(arg(0)), n = arg(1);
        return call(QStringLiteral("tsql_replicate(%1, %2)").arg(s.sql, n.sql), SqlType::text(8000, false, s.type.unicode),
                    anyAggregate({&s, &n}), e.pos);
    }
    if (name == QLatin1String("STR")) {
        argumentCount(e, 1, 3, name);
        QStringList parts;
        bool agg = false;
        int length = 10;
        for (size_t i = 0; i < e.args.size(); ++i) {
            X x = arg(i);
            parts << x.sql;
            agg = agg || x.aggregate;
            if (i == 1 && x.constant && x.constant->type() == Type::Integer)
                length = static_cast<int>(x.constant->toInt64());
        }
        return call(QStringLiteral("tsql_str(%1)").arg(parts.join(QStringLiteral(", "))), SqlType::text(std::max(length, 1), true), agg, e.pos);
    }
    if (name == QLatin1String("ABS")) {
        argumentCount(e, 1, 1, name);
        X a = numberArgument(arg(0));
        return call(QStringLiteral("abs(%1)").arg(a.sql), a.type, a.aggregate, e.pos);
    }
    if (name == QLatin1String("ROUND")) {
        argumentCount(e, 2, 3, name);
        X a = numberArgument(arg(0)), n = arg(1);
        QString sql = QStringLiteral("tsql_round(%1, %2").arg(a.sql, n.sql);
        bool agg = a.aggregate || n.aggregate;
        if (e.args.size() > 2) {
            X f = arg(2);
            sql += QStringLiteral(", ") + f.sql;
            agg = agg || f.aggregate;
        }
        SqlType type = a.type;
        if (type.kind == Kind::Decimal)
            type = SqlType::decimal(std::min(38, type.precision + 1), type.scale);
        return call(sql + QLatin1Char(')'), type, agg, e.pos);
    }
    if (name == QLatin1String("FLOOR") || name == QLatin1String("CEILING")) {
        argumentCount(e, 1, 1, name);
        X a = numberArgument(arg(0));
        SqlType type = a.type;
        if (type.kind == Kind::Decimal)
            type = SqlType::decimal(type.precision, 0);
        return call(QStringLiteral("tsql_%1(%2)").arg(name.toLower(), a.sql), type, a.aggregate, e.pos);
    }
    if (name == QLatin1String("SIGN")) {
        argumentCount(e, 1, 1, name);
        X a = numberArgument(arg(0));
        return call(QStringLiteral("tsql_sign(%1)").arg(a.sql), a.type.kind == Kind::Float ? SqlType::floating() : SqlType::integer(), a.aggregate, e.pos);
    }
    if (name == QLatin1String("POWER")) {
        argumentCount(e, 2, 2, name);
        X a = numberArgument(arg(0)), b = numberArgument(arg(1));
        SqlType type = a.type.kind == Kind::Decimal ? SqlType::decimal(38, a.type.scale) : a.type;
        return call(QStringLiteral("tsql_power(%1, %2)").arg(a.sql, b.sql), type, anyAggregate({&a, &b}), e.pos);
    }
    if (name == QLatin1String("SQRT")) {
        argumentCount(e, 1, 1, name);
        X a = numberArgument(arg(0));
        return call(QStringLiteral("tsql_sqrt(%1)").arg(a.sql), SqlType::floating(), a.aggregate, e.pos);
    }
    if (name == QLatin1String("YEAR") || name == QLatin1String("MONTH") || name == QLatin1String("DAY")) {
        argumentCount(e, 1, 1, name);
        X d = arg(0);
        const DatePart part = name == QLatin1String("YEAR") ? DatePart::Year : name == QLatin1String("MONTH") ? DatePart::Month : DatePart::Day;
        return call(QStringLiteral("tsql_datepart(%1, %2)").arg(static_cast<int>(part)).arg(d.sql), SqlType::integer(), d.aggregate, e.pos);
    }
    if (name == QLatin1String("DATEPART")) {
        argumentCount(e, 2, 2, name);
        const DatePart part = datePartArgument(*e.args[0]);
        X d = arg(1);
        return call(QStringLiteral("tsql_datepart(%1, %2)").arg(static_cast<int>(part)).arg(d.sql), SqlType::integer(), d.aggregate, e.pos);
    }
    if (name == QLatin1String("DATEADD")) {
        argumentCount(e, 3, 3, name);
        const DatePart part = datePartArgument(*e.args[0]);
        X n = numberArgument(arg(1)), d = arg(2);
        return call(QStringLiteral("tsql_dateadd(%1, %2, %3)").arg(static_cast<int>(part)).arg(n.sql, d.sql), SqlType::dateTime(),
                    anyAggregate({&n, &d}), e.pos);
    }
    if (name == QLatin1String("DATEDIFF")) {
        argumentCount(e, 3, 3, name);
        const DatePart part = datePartArgument(*e.args[0]);
        X a = arg(1), b = arg(2);
        return call(QStringLiteral("tsql_datediff(%1, %2, %3)").arg(static_cast<int>(part)).arg(a.sql, b.sql), SqlType::integer(),
                    anyAggregate({&a, &b}), e.pos);
    }
    if (name == QLatin1String("ISNUMERIC")) {
        argumentCount(e, 1, 1, name);
        X a = arg(0);
        return call(QStringLiteral("tsql_isnumeric(%1)").arg(a.sql), SqlType::integer(), a.aggregate, e.pos);
    }
    if (name == QLatin1String("OBJECT_ID"))
        return objectId(e);
    fail(err::NotBuiltIn, QStringLiteral("'%1' is not a recognized built-in function name.").arg(e.parts[0]), e.pos);
}

X Emitter::numberArgument(X x)
{
    if (textual(x.type))
        return convert(x, SqlType::floating(), false);
    return x;
}

X Emitter::objectId(const Expr& e)
{
    argumentCount(e, 1, 2, QStringLiteral("object_id"));
    const Expr& a = *e.args[0];
    if (a.kind != ExprKind::Literal || a.literal != LiteralKind::String)
        fail(err::Syntax, QStringLiteral("OBJECT_ID takes a literal name in the embedded server."), a.pos);
    ObjectName n = parseNameText(a.op);
    n.pos = a.pos;
    if (n.object.isEmpty())
        return call(QStringLiteral("NULL"), SqlType::integer(), false, e.pos);
    QString schema;
    try {
        schema = schemaFor(n);
    } catch (const db::Error& error) {
        if (error.nativeCode() == err::DatabaseMissing)
            return call(QStringLiteral("NULL"), SqlType::integer(), false, e.pos);
        throw;
    }
    return call(QStringLiteral("(SELECT rowid FROM %1.sqlite_master WHERE type IN ('table', 'view') AND name = %2 COLLATE NOCASE)")
                    .arg(quoteIdentifier(schema), quoteString(n.object)),
                SqlType::integer(), false, e.pos);
}

X Emitter::userFunction(const Expr& e, const Scope& scope, bool aggregates)
{
    // dbo.F, db.dbo.F, db..F
    const QString name = e.parts.back();
    const QString database = e.parts.size() >= 3 ? e.parts[e.parts.size() - 3] : QString();
    const FunctionDefinition* f = env_.function(database, name);
    if (!f)
        fail(err::UnknownUdf,
             QStringLiteral("Cannot find either column \"%1\" or the user-defined function or aggregate \"%2\", or the name "
                            "is ambiguous.").arg(e.parts[e.parts.size() - 2], e.parts.join(QLatin1Char('.'))),
             e.pos);
    if (static_cast<int>(e.args.size()) != f->argumentCount)
        fail(err::UdfArgumentCount,
             QStringLiteral("An insufficient number of arguments were supplied for the procedure or function %1.").arg(e.parts.join(QLatin1Char('.'))),
             e.pos);
    QStringList codes;
    QStringList args;
    bool agg = false;
    for (size_t i = 0; i < e.args.size(); ++i) {
        X x = value(*e.args[i], scope, aggregates);
        agg = agg || x.aggregate;
        codes << QStringLiteral("%1:%2").arg(static_cast<int>(x.type.kind)).arg(x.type.kind == Kind::Decimal ? x.type.scale : 0);
        args << x.sql;
    }
    SqlType type;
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
    QString sql = QStringLiteral("tsql_udf(%1, '%2'").arg(env_.functionId(f)).arg(codes.join(QLatin1Char(',')));
    for (const QString& a : args)
        sql += QStringLiteral(", ") + a;
    return call(sql + QLatin1Char(')'), type, agg, e.pos);
}

}  // namespace db::embedded::translation
