// Emitter: errors, the names of tables and schemas, and conversions between types.

#include "platform/db/embedded/Emitter.h"

namespace db::embedded::translation {

// Supports the Emitter with message text taken from the statement source, resolution of object
// names to SQLite schemas and tables, and type conversion. schemaFor picks a schema: "temp" for
// temporary names, the named database's schema, or the default one. resolveTable and qualified
// build on that schema. convert first tries foldConstant, which turns constant text or numbers
// into literal SQL, and otherwise emits a tsql_cast carrying the target type and flags. harmonise,
// numberFor and compareAsText decide how the two operands of an operator meet.
QString Emitter::near(int pos) const
{
    // The token at pos, for messages.
    const auto tokens = tokenize(text_.mid(pos, 200));
    return tokens.empty() ? QString() : tokens.front().text;
}

QString Emitter::lastToken(const Expr& e) const
{
    // The expression's own source span, at least one character long, is tokenized. The
    // second-to-last token is returned, or the token at the expression's start when there are
    // fewer than two.
    const auto tokens = tokenize(text_.mid(e.pos, std::max(1, e.end - e.pos)));
    return tokens.size() >= 2 ? tokens[tokens.size() - 2].text : near(e.pos);
}

QString Emitter::schemaFor(const ObjectName& n)
{
    // A server part must name a linked server known to env_.
    if (!n.server.isEmpty() && !env_.isLinkedServer(n.server))
        fail(err::LinkedServerMissing,
             QStringLiteral("Could not find server '%1' in sys.servers. Verify that the correct server name was "
                            "specified.").arg(n.server),
             n.pos);
    // Temporary names resolve to SQLite's temp schema, whatever database they name.
    if (n.isTemp())
        return QStringLiteral("temp");
    if (!n.database.isEmpty())
        return env_.schemaOfDatabase(n.database, n.pos + 1);
    return env_.defaultSchema(n.pos + 1);
}

const TableInfo* Emitter::resolveTable(const ObjectName& n, bool required)
{
    const QString schema = schemaFor(n);
    const TableInfo* info = env_.table(schema, n.object);
    if (!info && required)
        fail(err::InvalidObject, QStringLiteral("Invalid object name '%1'.").arg(n.written), n.pos);
    return info;
}

QString Emitter::qualified(const TableInfo& info, int pos) const
{
    // While a view is being compiled, only tables in the view's schema are allowed, and they are
    // written unqualified.
    if (!viewSchema_.isEmpty()) {
        if (info.schema != viewSchema_)
            fail(4508, QStringLiteral("A view of the embedded server may use only tables of its own database: "
                                      "'%1' is not one of them.").arg(info.name),
                 pos);
        return quoteIdentifier(info.name);
    }
    return quoteIdentifier(info.schema) + QLatin1Char('.') + quoteIdentifier(info.name);
}

std::optional<TypedSql> Emitter::foldConstant(const TypedSql& x, const SqlType& to, int style)
{
    // Only non-NULL constants are folded, and anything else falls through to a runtime tsql_cast.
    if (!x.constant || x.constant->isNull())
        return std::nullopt;
    const Value& v = *x.constant;
    TypedSql r;
    r.type = to;
    r.pos = x.pos;
    if (v.type() == Type::Text) {
        const QString t = v.toString();
        switch (to.kind) {
        case Kind::Int:
            if (const auto i = conv::textToInteger(t)) {
                r.sql = QString::number(*i);
                r.constant = Value::integer(*i);
                return r;
            }
            return std::nullopt;
        case Kind::Decimal:
            if (const auto d = conv::textToDecimal(t, to.scale)) {
                r.sql = d->toString();
                r.constant = Value::decimal(*d);
                return r;
            }
            return std::nullopt;
        case Kind::Float:
            if (const auto f = conv::textToFloat(t)) {
                r.sql = QString::number(*f, 'g', 17);
                // The ".0" keeps the literal a real in SQLite, for example "3" becomes "3.0". A
                // value written with an exponent already reads as real.
                if (!r.sql.contains(QLatin1Char('.')) && !r.sql.contains(QLatin1Char('e')))
                    r.sql += QStringLiteral(".0");
                r.constant = Value::real(*f);
                return r;
            }
            return std::nullopt;
        case Kind::DateTime:
            if (const auto d = conv::textToDateTime(t, style)) {
                // A date folds to a quoted canonical string but keeps no constant value.
                r.sql = quoteString(conv::canonical(*d, to.dateOnly));
                return r;
            }
            return std::nullopt;
        default: return std::nullopt;
        }
    }
    // Integers and decimals are rescaled exactly, while doubles go through doubleToDecimal.
    if (to.kind == Kind::Decimal && (v.type() == Type::Integer || v.type() == Type::Decimal || v.type() == Type::Double)) {
        std::optional<Decimal> d = v.type() == Type::Double ? conv::doubleToDecimal(v.toDouble(), to.scale)
                                                           : v.toDecimal()->rescaled(to.scale);
        if (!d)
            return std::nullopt;
        // Precisions under 19 are range-checked against 10^precision, which fits in int64. For
        // example, decimal(5,2) gets limit 100000, so 1234.50 (units 123450) is not folded.
        if (to.precision < 19) {
            std::int64_t limit = 1;
            for (int k = 0; k < to.precision; ++k)
                limit *= 10;
            if (d->units() >= limit || d->units() <= -limit)
                return std::nullopt;  // the runtime conversion reports the overflow
        }
        r.sql = d->toString();
        r.constant = Value::decimal(*d);
        return r;
    }
    return std::nullopt;
}

TypedSql Emitter::convert(const TypedSql& x, const SqlType& to, bool assignment, int style)
{
    // NULL takes the target type, except Variant, and no cast is emitted.
    if (x.type.kind == Kind::Null) {
        TypedSql r = x;
        r.type = to.kind == Kind::Variant ? x.type : to;
        return r;
    }
    if (!needsConversion(x.type, to) && style < 0)
        return x;
    // A styled conversion from datetime to text still needs a cast even when the types need no
    // conversion, for example a date converted to varchar with style 112.
    if (!needsConversion(x.type, to) && !(x.type.kind == Kind::DateTime && to.kind == Kind::Text))
        return x;
    if (auto folded = foldConstant(x, to, style))
        return *folded;
    int n1 = 0;
    int n2 = 0;
    switch (to.kind) {
    case Kind::Int: n1 = to.size; break;
    case Kind::Decimal:
        n1 = to.precision;
        n2 = to.scale;
        break;
    case Kind::Text:
    case Kind::Binary: n1 = to.size; break;
    default: break;
    }
    // The flags are bits: 1 for an assignment, 2 for a fixed text target, 4 for a date-only
    // target, and 8 for a unicode text source.
    const int flags = (assignment ? 1 : 0) | (to.fixed && to.kind == Kind::Text ? 2 : 0) | (to.dateOnly ? 4 : 0)
                      | (x.type.kind == Kind::Text && x.type.unicode ? 8 : 0);
    TypedSql r;
    // One arg() call: a "%1" inside x.sql (a text literal) is not a place for the next value.
    const int sourceScale = x.type.kind == Kind::Decimal ? x.type.scale : x.type.kind == Kind::DateTime && x.type.dateOnly ? 1 : 0;
    r.sql = QStringLiteral("tsql_cast(%1, %2, %3, %4, %5, %6, %7, %8)")
                .arg(x.sql, QString::number(castCode(to)), QString::number(n1), QString::number(n2), QString::number(style),
                     QString::number(flags), QString::number(static_cast<int>(x.type.kind)), QString::number(sourceScale));
    r.type = to;
    r.aggregate = x.aggregate;
    r.pos = x.pos;
    return r;
}

SqlType Emitter::numberFor(const SqlType& t)
{
    // The number type has integers at least 4 bytes wide, bit as a 4-byte integer, and everything
    // else as float. For example, '5' compared with a tinyint column becomes integer(4).
    if (t.kind == Kind::Int)
        return SqlType::integer(std::max(t.size, 4));
    if (t.kind == Kind::Bit)
        return SqlType::integer(4);
    return SqlType::floating();
}

void Emitter::harmonise(TypedSql& a, TypedSql& b)
{
    const SqlType ta = a.type, tb = b.type;
    // Only the first matching rule applies. Text is converted toward a number or datetime, and a
    // number toward datetime.
    if (textual(ta) && numericKind(tb))
        a = convert(a, numberFor(tb), false);
    else if (textual(tb) && numericKind(ta))
        b = convert(b, numberFor(ta), false);
    else if (textual(ta) && tb.kind == Kind::DateTime)
        a = convert(a, SqlType::dateTime(), false);
    else if (textual(tb) && ta.kind == Kind::DateTime)
        b = convert(b, SqlType::dateTime(), false);
    else if (numericKind(ta) && tb.kind == Kind::DateTime)
        a = convert(a, SqlType::dateTime(), false);
    else if (numericKind(tb) && ta.kind == Kind::DateTime)
        b = convert(b, SqlType::dateTime(), false);
}

bool Emitter::compareAsText(const TypedSql& a, const TypedSql& b)
{
    const bool ta = textual(a.type) || a.type.kind == Kind::Variant;
    const bool tb = textual(b.type) || b.type.kind == Kind::Variant;
    // Operands compare as text when at least one side is textual and the other is textual or
    // variant. Two variants do not compare as text.
    return (textual(a.type) || textual(b.type)) && ta && tb;
}

TypedSql Emitter::requireValue(TypedSql x, int pos) const
{
    // A predicate, such as a comparison, is rejected where a value is required, and the message
    // names the token at pos.
    if (x.predicate)
        fail(err::Syntax, QStringLiteral("Incorrect syntax near '%1'.").arg(near(pos)), pos);
    return x;
}

}  // namespace db::embedded::translation
