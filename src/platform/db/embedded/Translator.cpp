#include "platform/db/embedded/Translator.h"

#include "platform/db/embedded/Conversions.h"
#include "platform/db/embedded/EmbeddedServer.h"
#include "platform/db/embedded/Errors.h"
#include "platform/db/embedded/Functions.h"
#include "platform/db/embedded/Tokenizer.h"

#include <optional>

namespace db::embedded {
namespace {

// Precedence of SQLite's operators, loosest first.
enum Prec { pOr = 1, pAnd, pNot, pEq, pCmp, pBit, pAdd, pMul, pConcat, pCollate, pUnary, pAtom };

struct X {
    QString sql;
    SqlType type;
    int prec = pAtom;
    bool predicate = false;
    bool aggregate = false;
    std::optional<Value> constant;
    int pos = 0;
};

struct Source {
    QString exposed;
    std::vector<ColumnInfo> columns;
};

struct Scope {
    std::vector<Source> sources;
    const Scope* outer = nullptr;
};

// How the columns of a translated SELECT are named in the SQLite text: by their own
// names, the first one "_v" (subqueries), or "c1".."cn" (a query wrapped for conversion).
enum class Aliases { Natural, Value, Numbered };

QString forcedAlias(Aliases aliases, size_t index, const QString& natural)
{
    switch (aliases) {
    case Aliases::Value: return index == 0 ? QStringLiteral("_v") : natural;
    case Aliases::Numbered: return QStringLiteral("c%1").arg(index + 1);
    default: return natural;
    }
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString wrap(const X& x, int minPrec)
{
    return x.prec < minPrec ? QLatin1Char('(') + x.sql + QLatin1Char(')') : x.sql;
}

QString collated(const X& x)
{
    return wrap(x, pCollate) + QStringLiteral(" COLLATE ") + QLatin1String(kCollation);
}

bool textual(const SqlType& t)
{
    return t.kind == Kind::Text;
}

bool numericKind(const SqlType& t)
{
    return t.isNumeric();
}

SqlType literalDecimalType(const QString& digits)
{
    QString d = digits;
    if (d.startsWith(QLatin1Char('-')) || d.startsWith(QLatin1Char('+')))
        d.remove(0, 1);
    const qsizetype point = d.indexOf(QLatin1Char('.'));
    const int scale = point < 0 ? 0 : static_cast<int>(d.size() - point - 1);
    QString all = d;
    all.remove(QLatin1Char('.'));
    while (all.size() > 1 && all.startsWith(QLatin1Char('0')))
        all.remove(0, 1);
    const int precision = std::max(static_cast<int>(all.size()), scale);
    return SqlType::decimal(std::clamp(precision, 1, 38), std::min(scale, 38));
}

QString normalisedNumber(QString text)
{
    bool negative = false;
    if (text.startsWith(QLatin1Char('-'))) {
        negative = true;
        text.remove(0, 1);
    } else if (text.startsWith(QLatin1Char('+'))) {
        text.remove(0, 1);
    }
    if (text.startsWith(QLatin1Char('.')))
        text.prepend(QLatin1Char('0'));
    if (text.endsWith(QLatin1Char('.')))
        text.append(QLatin1Char('0'));
    return negative ? QLatin1Char('-') + text : text;
}

int castCode(const SqlType& to)
{
    return static_cast<int>(castTargetOf(to));
}

bool needsConversion(const SqlType& from, const SqlType& to)
{
    if (to.kind == Kind::Variant || from.kind == Kind::Null)
        return false;
    switch (to.kind) {
    case Kind::Bit: return from.kind != Kind::Bit;
    case Kind::Int: return !((from.kind == Kind::Int && from.size <= to.size) || from.kind == Kind::Bit);
    case Kind::Decimal:
        if (from.kind == Kind::Decimal)
            return !(to.scale >= from.scale && to.precision - to.scale >= from.precision - from.scale);
        if (from.kind == Kind::Int || from.kind == Kind::Bit)
            return to.precision - to.scale < from.numericPrecision();
        return true;
    case Kind::Float: return !from.isNumeric();
    case Kind::Text:
        if (from.kind != Kind::Text)
            return true;
        if (to.fixed)
            return !(from.fixed && from.size == to.size);
        if (to.size < 0)
            return false;
        return !(from.size >= 0 && from.size <= to.size);
    case Kind::DateTime: return !(from.kind == Kind::DateTime && (!to.dateOnly || from.dateOnly));
    case Kind::Binary: return from.kind != Kind::Binary;
    default: return false;
    }
}

class Emitter {
public:
    Emitter(TranslationEnv& env, const QString& text, const QString& viewSchema)
        : env_(env), text_(text), viewSchema_(viewSchema)
    {
    }

    // ---- errors -------------------------------------------------------------------------
    [[noreturn]] void fail(int code, const QString& message, int pos) const { throw makeError(code, message, pos + 1); }

    QString near(int pos) const
    {
        // The token at pos, for messages.
        const auto tokens = tokenize(text_.mid(pos, 200));
        return tokens.empty() ? QString() : tokens.front().text;
    }

    QString lastToken(const Expr& e) const
    {
        const auto tokens = tokenize(text_.mid(e.pos, std::max(1, e.end - e.pos)));
        return tokens.size() >= 2 ? tokens[tokens.size() - 2].text : near(e.pos);
    }

    // ---- names --------------------------------------------------------------------------
    QString schemaFor(const ObjectName& n)
    {
        if (!n.server.isEmpty() && !env_.isLinkedServer(n.server))
            fail(err::LinkedServerMissing,
                 QStringLiteral("Could not find server '%1' in sys.servers. Verify that the correct server name was "
                                "specified.").arg(n.server),
                 n.pos);
        if (n.isTemp())
            return QStringLiteral("temp");
        if (!n.database.isEmpty())
            return env_.schemaOfDatabase(n.database, n.pos + 1);
        return env_.defaultSchema(n.pos + 1);
    }

    const TableInfo* resolveTable(const ObjectName& n, bool required)
    {
        const QString schema = schemaFor(n);
        const TableInfo* info = env_.table(schema, n.object);
        if (!info && required)
            fail(err::InvalidObject, QStringLiteral("Invalid object name '%1'.").arg(n.written), n.pos);
        return info;
    }

    QString qualified(const TableInfo& info, int pos) const
    {
        if (!viewSchema_.isEmpty()) {
            if (info.schema != viewSchema_)
                fail(4508, QStringLiteral("A view of the embedded server may use only tables of its own database: "
                                          "'%1' is not one of them.").arg(info.name),
                     pos);
            return quoteIdentifier(info.name);
        }
        return quoteIdentifier(info.schema) + QLatin1Char('.') + quoteIdentifier(info.name);
    }

    // ---- conversion ---------------------------------------------------------------------
    std::optional<X> foldConstant(const X& x, const SqlType& to, int style)
    {
        if (!x.constant || x.constant->isNull())
            return std::nullopt;
        const Value& v = *x.constant;
        X r;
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
                    if (!r.sql.contains(QLatin1Char('.')) && !r.sql.contains(QLatin1Char('e')))
                        r.sql += QStringLiteral(".0");
                    r.constant = Value::real(*f);
                    return r;
                }
                return std::nullopt;
            case Kind::DateTime:
                if (const auto d = conv::textToDateTime(t, style)) {
                    r.sql = quoteString(conv::canonical(*d, to.dateOnly));
                    return r;
                }
                return std::nullopt;
            default: return std::nullopt;
            }
        }
        if (to.kind == Kind::Decimal && (v.type() == Type::Integer || v.type() == Type::Decimal || v.type() == Type::Double)) {
            std::optional<Decimal> d = v.type() == Type::Double ? conv::doubleToDecimal(v.toDouble(), to.scale)
                                                               : v.toDecimal()->rescaled(to.scale);
            if (!d)
                return std::nullopt;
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

    X convert(const X& x, const SqlType& to, bool assignment, int style = -1)
    {
        if (x.type.kind == Kind::Null) {
            X r = x;
            r.type = to.kind == Kind::Variant ? x.type : to;
            return r;
        }
        if (!needsConversion(x.type, to) && style < 0)
            return x;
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
        const int flags = (assignment ? 1 : 0) | (to.fixed && to.kind == Kind::Text ? 2 : 0) | (to.dateOnly ? 4 : 0);
        X r;
        r.sql = QStringLiteral("tsql_cast(%1, %2, %3, %4, %5, %6, %7, %8)")
                    .arg(x.sql)
                    .arg(castCode(to))
                    .arg(n1)
                    .arg(n2)
                    .arg(style)
                    .arg(flags)
                    .arg(static_cast<int>(x.type.kind))
                    .arg(x.type.kind == Kind::Decimal ? x.type.scale : x.type.kind == Kind::DateTime && x.type.dateOnly ? 1 : 0);
        r.type = to;
        r.aggregate = x.aggregate;
        r.pos = x.pos;
        return r;
    }

    // The type text is converted to when it meets a number of type t.
    static SqlType numberFor(const SqlType& t)
    {
        if (t.kind == Kind::Int)
            return SqlType::integer(std::max(t.size, 4));
        if (t.kind == Kind::Bit)
            return SqlType::integer(4);
        return SqlType::floating();
    }

    // Converts one side of a comparison so that both have comparable types.
    void harmonise(X& a, X& b)
    {
        const SqlType ta = a.type, tb = b.type;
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

    static bool compareAsText(const X& a, const X& b)
    {
        const bool ta = textual(a.type) || a.type.kind == Kind::Variant;
        const bool tb = textual(b.type) || b.type.kind == Kind::Variant;
        return (textual(a.type) || textual(b.type)) && ta && tb;
    }

    X requireValue(X x, int pos) const
    {
        if (x.predicate)
            fail(err::Syntax, QStringLiteral("Incorrect syntax near '%1'.").arg(near(pos)), pos);
        return x;
    }

    // ---- expressions ----------------------------------------------------------------------
    X value(const Expr& e, const Scope& scope, bool aggregates)
    {
        X x = expr(e, scope, aggregates);
        if (x.predicate)
            fail(err::Syntax, QStringLiteral("Incorrect syntax near '%1'.").arg(near(e.end > e.pos ? predicateOperatorPos(e) : e.pos)),
                 predicateOperatorPos(e));
        return x;
    }

    int predicateOperatorPos(const Expr& e) const
    {
        if (!e.args.empty() && e.args[0])
            return e.args[0]->end;
        return e.pos;
    }

    X cond(const Expr& e, const Scope& scope, bool aggregates)
    {
        X x = expr(e, scope, aggregates);
        if (!x.predicate)
            fail(err::NotCondition,
                 QStringLiteral("An expression of non-boolean type specified in a context where a condition is expected, "
                                "near '%1'.").arg(lastToken(e)),
                 e.pos);
        return x;
    }

    X predicate(const QString& sql, int prec, bool aggregate, int pos)
    {
        X x;
        x.sql = sql;
        x.prec = prec;
        x.predicate = true;
        x.aggregate = aggregate;
        x.type = SqlType::bit();
        x.pos = pos;
        return x;
    }

    X compare(X a, const QString& op, X b, int pos)
    {
        harmonise(a, b);
        QString right = compareAsText(a, b) ? collated(b) : wrap(b, pCmp + 1);
        return predicate(wrap(a, pCmp + 1) + QLatin1Char(' ') + op + QLatin1Char(' ') + right, op == QLatin1String("=") || op == QLatin1String("<>") ? pEq : pCmp,
                         a.aggregate || b.aggregate, pos);
    }

    X literal(const Expr& e)
    {
        X x;
        x.pos = e.pos;
        switch (e.literal) {
        case LiteralKind::Null:
            x.sql = QStringLiteral("NULL");
            x.type = SqlType::null();
            x.constant = Value();
            break;
        case LiteralKind::Integer: {
            bool ok = false;
            const qint64 v = e.op.toLongLong(&ok);
            if (ok && v >= -2147483648LL && v <= 2147483647LL) {
                x.type = SqlType::integer(4);
                x.constant = Value::integer(v);
            } else {
                x.type = literalDecimalType(e.op);
                if (ok)
                    x.constant = Value::integer(v);
            }
            x.sql = normalisedNumber(e.op);
            if (x.sql.startsWith(QLatin1Char('-')))
                x.prec = pUnary;
            break;
        }
        case LiteralKind::Decimal: {
            x.sql = normalisedNumber(e.op);
            x.type = literalDecimalType(x.sql);
            if (const auto d = Decimal::fromString(x.sql))
                x.constant = Value::decimal(*d);
            if (x.sql.startsWith(QLatin1Char('-')))
                x.prec = pUnary;
            break;
        }
        case LiteralKind::Float:
            x.sql = normalisedNumber(e.op);
            x.type = SqlType::floating();
            x.constant = Value::real(x.sql.toDouble());
            if (x.sql.startsWith(QLatin1Char('-')))
                x.prec = pUnary;
            break;
        case LiteralKind::String:
            x.sql = quoteString(e.op);
            x.type = SqlType::text(std::max<int>(1, static_cast<int>(e.op.size())), false, e.unicode);
            x.constant = Value::text(e.op);
            break;
        case LiteralKind::Binary: {
            QString hex = e.op.mid(2);
            if (hex.size() % 2)
                hex.prepend(QLatin1Char('0'));
            x.sql = QStringLiteral("X'%1'").arg(hex);
            x.type = SqlType::binary(static_cast<int>(hex.size() / 2));
            break;
        }
        }
        return x;
    }

    X column(const Expr& e, const Scope& scope)
    {
        const QString name = e.parts.back();
        const QString qualifier = e.parts.size() >= 2 ? e.parts[e.parts.size() - 2] : QString();
        for (const Scope* s = &scope; s; s = s->outer) {
            const Source* found = nullptr;
            const ColumnInfo* foundColumn = nullptr;
            int matches = 0;
            for (const Source& src : s->sources) {
                if (!qualifier.isEmpty() && !sameName(src.exposed, qualifier))
                    continue;
                for (const ColumnInfo& c : src.columns) {
                    if (sameName(c.name, name)) {
                        if (!found) {
                            found = &src;
                            foundColumn = &c;
                        }
                        ++matches;
                        break;
                    }
                }
            }
            if (matches > 1)
                fail(err::AmbiguousColumn, QStringLiteral("Ambiguous column name '%1'.").arg(name), e.pos);
            if (found) {
                X x;
                x.sql = quoteIdentifier(found->exposed) + QLatin1Char('.') + quoteIdentifier(foundColumn->name);
                x.type = foundColumn->type;
                x.pos = e.pos;
                return x;
            }
        }
        if (!qualifier.isEmpty()) {
            bool known = false;
            for (const Scope* s = &scope; s; s = s->outer)
                for (const Source& src : s->sources)
                    if (sameName(src.exposed, qualifier))
                        known = true;
            if (!known)
                fail(4104, QStringLiteral("The multi-part identifier \"%1\" could not be bound.").arg(e.parts.join(QLatin1Char('.'))), e.pos);
        }
        fail(err::InvalidColumn, QStringLiteral("Invalid column name '%1'.").arg(name), e.pos);
    }

    X expr(const Expr& e, const Scope& scope, bool aggregates)
    {
        switch (e.kind) {
        case ExprKind::Literal: return literal(e);
        case ExprKind::Placeholder: {
            const Value* v = env_.parameter(e.index);
            if (!v)
                fail(err::Syntax, QStringLiteral("No value was given for placeholder %1.").arg(e.index + 1), e.pos);
            X x;
            x.sql = QStringLiteral("?%1").arg(e.index + 1);
            x.type = typeOfValue(*v);
            x.pos = e.pos;
            return x;
        }
        case ExprKind::Variable:
            fail(err::MustDeclare, QStringLiteral("Must declare the scalar variable \"%1\".").arg(e.op), e.pos);
        case ExprKind::Column: return column(e, scope);
        case ExprKind::Star: fail(err::Syntax, QStringLiteral("Incorrect syntax near '*'."), e.pos);
        case ExprKind::Unary: {
            X a = requireValue(expr(*e.args[0], scope, aggregates), e.pos);
            if (textual(a.type))
                a = convert(a, SqlType::floating(), false);
            X x;
            x.type = a.type.kind == Kind::Bit ? SqlType::integer() : a.type;
            x.aggregate = a.aggregate;
            x.pos = e.pos;
            x.prec = pUnary;
            if (e.op == QLatin1String("+"))
                return a;
            x.sql = e.op + wrap(a, pUnary);
            return x;
        }
        case ExprKind::Binary: return binary(e, scope, aggregates);
        case ExprKind::Compare: {
            X a = value(*e.args[0], scope, aggregates);
            X b = value(*e.args[1], scope, aggregates);
            return compare(a, e.op, b, e.pos);
        }
        case ExprKind::And:
        case ExprKind::Or: {
            X a = cond(*e.args[0], scope, aggregates);
            X b = cond(*e.args[1], scope, aggregates);
            const int p = e.kind == ExprKind::And ? pAnd : pOr;
            return predicate(wrap(a, p) + (e.kind == ExprKind::And ? QStringLiteral(" AND ") : QStringLiteral(" OR ")) + wrap(b, p + 1), p,
                             a.aggregate || b.aggregate, e.pos);
        }
        case ExprKind::Not: {
            X a = cond(*e.args[0], scope, aggregates);
            return predicate(QStringLiteral("NOT ") + wrap(a, pNot), pNot, a.aggregate, e.pos);
        }
        case ExprKind::IsNull: {
            X a = value(*e.args[0], scope, aggregates);
            return predicate(wrap(a, pEq + 1) + (e.negated ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL")), pEq,
                             a.aggregate, e.pos);
        }
        case ExprKind::In: return in(e, scope, aggregates);
        case ExprKind::Between: {
            X a = value(*e.args[0], scope, aggregates);
            X lo = value(*e.args[1], scope, aggregates);
            X hi = value(*e.args[2], scope, aggregates);
            harmonise(a, lo);
            harmonise(a, hi);
            harmonise(lo, hi);
            const bool text = compareAsText(a, lo) || compareAsText(a, hi);
            const QString left = text ? collated(a) : wrap(a, pEq + 1);
            return predicate(left + (e.negated ? QStringLiteral(" NOT BETWEEN ") : QStringLiteral(" BETWEEN ")) + wrap(lo, pEq + 1)
                                 + QStringLiteral(" AND ") + wrap(hi, pEq + 1),
                             pEq, a.aggregate || lo.aggregate || hi.aggregate, e.pos);
        }
        case ExprKind::Like: {
            X a = toText(value(*e.args[0], scope, aggregates));
            X p = toText(value(*e.args[1], scope, aggregates));
            QString sql = wrap(a, pEq + 1) + (e.negated ? QStringLiteral(" NOT LIKE ") : QStringLiteral(" LIKE ")) + wrap(p, pEq + 1);
            if (e.args.size() > 2)
                sql += QStringLiteral(" ESCAPE ") + wrap(toText(value(*e.args[2], scope, aggregates)), pEq + 1);
            return predicate(sql, pEq, a.aggregate || p.aggregate, e.pos);
        }
        case ExprKind::Exists: {
            Translated sub = selectStatement(*e.subquery, &scope);
            return predicate(QStringLiteral("EXISTS (") + sub.sql + QLatin1Char(')'), pAtom, false, e.pos);
        }
        case ExprKind::Subquery: return scalarSubquery(e, scope);
        case ExprKind::Function: return function(e, scope, aggregates);
        case ExprKind::Cast: {
            X a = value(*e.args[0], scope, aggregates);
            int style = -1;
            if (e.args.size() > 1) {
                const Expr& s = *e.args[1];
                if (s.kind != ExprKind::Literal || s.literal != LiteralKind::Integer)
                    fail(err::Syntax, QStringLiteral("The style of CONVERT must be a number in the embedded server."), s.pos);
                style = s.op.toInt();
                if (a.type.kind == Kind::DateTime && e.castType.kind == Kind::Text
                    && !conv::dateTimeToText(DateTime{QDate(2000, 1, 1), 0}, style))
                    fail(281, QStringLiteral("%1 is not a valid style number when converting from datetime to a character "
                                             "string.").arg(style),
                         s.pos);
            }
            X r = convert(a, e.castType, false, style);
            r.type = e.castType;
            return r;
        }
        case ExprKind::Case: return caseExpr(e, scope, aggregates);
        }
        fail(err::Syntax, QStringLiteral("Incorrect syntax near '%1'.").arg(near(e.pos)), e.pos);
    }

    X toText(X x)
    {
        if (textual(x.type) || x.type.kind == Kind::Null || x.type.kind == Kind::Variant)
            return x;
        return convert(x, SqlType::text(-1), false);
    }

    X binary(const Expr& e, const Scope& scope, bool aggregates)
    {
        X a = value(*e.args[0], scope, aggregates);
        X b = value(*e.args[1], scope, aggregates);
        const QString& op = e.op;
        X r;
        r.pos = e.pos;
        r.aggregate = a.aggregate || b.aggregate;
        const bool ta = textual(a.type), tb = textual(b.type);
        const bool la = ta || a.type.kind == Kind::Null || a.type.kind == Kind::Variant;
        const bool lb = tb || b.type.kind == Kind::Null || b.type.kind == Kind::Variant;
        if (op == QLatin1String("+") && (ta || tb) && la && lb) {
            r.sql = wrap(a, pConcat) + QStringLiteral(" || ") + wrap(b, pConcat + 1);
            r.prec = pConcat;
            const int size = (a.type.size < 0 || b.type.size < 0 || !ta || !tb) ? -1 : std::min(8000, a.type.size + b.type.size);
            r.type = SqlType::text(size, false, a.type.unicode || b.type.unicode);
            return r;
        }
        // Dates: date + days, date - days.
        if ((op == QLatin1String("+") || op == QLatin1String("-")) && (a.type.kind == Kind::DateTime || b.type.kind == Kind::DateTime)) {
            if (a.type.kind == Kind::DateTime && b.type.kind == Kind::DateTime)
                fail(8117, QStringLiteral("Operand data type datetime is invalid for %1 operator in the embedded server.")
                               .arg(op == QLatin1String("+") ? QStringLiteral("add") : QStringLiteral("subtract")),
                     e.pos);
            const X& date = a.type.kind == Kind::DateTime ? a : b;
            X days = a.type.kind == Kind::DateTime ? b : a;
            if (textual(days.type))
                days = convert(days, SqlType::floating(), false);
            r.sql = QStringLiteral("tsql_dateadd(%1, %2%3, %4)")
                        .arg(static_cast<int>(DatePart::Day))
                        .arg(op == QLatin1String("-") ? QStringLiteral("-") : QString())
                        .arg(wrap(days, pUnary), date.sql);
            r.type = SqlType::dateTime();
            return r;
        }
        // Numbers: text is converted to the number's type.
        if (ta && !tb)
            a = convert(a, numberFor(b.type), false);
        else if (tb && !ta)
            b = convert(b, numberFor(a.type), false);
        else if (ta && tb)
            fail(8117, QStringLiteral("Operand data type varchar is invalid for %1 operator.").arg(operatorName(op)), e.pos);
        if (a.type.kind == Kind::Binary || b.type.kind == Kind::Binary)
            fail(8117, QStringLiteral("Operand data type varbinary is invalid for %1 operator.").arg(operatorName(op)), e.pos);

        if (op == QLatin1String("+") || op == QLatin1String("-")) {
            r.type = addResult(a.type, b.type);
            r.sql = wrap(a, pAdd) + QLatin1Char(' ') + op + QLatin1Char(' ') + wrap(b, pAdd + 1);
            r.prec = pAdd;
            if (a.type.kind == Kind::Variant || b.type.kind == Kind::Variant)
                r.type = SqlType::variant();
            return r;
        }
        if (op == QLatin1String("*")) {
            r.type = multiplyResult(a.type, b.type);
            r.sql = wrap(a, pMul) + QStringLiteral(" * ") + wrap(b, pMul + 1);
            r.prec = pMul;
            return r;
        }
        if (op == QLatin1String("/")) {
            r.type = divideResult(a.type, b.type);
            const bool integral = (a.type.kind == Kind::Int || a.type.kind == Kind::Bit || a.type.kind == Kind::Null)
                                  && (b.type.kind == Kind::Int || b.type.kind == Kind::Bit || b.type.kind == Kind::Null);
            r.sql = QStringLiteral("%1(%2, %3)").arg(integral ? QStringLiteral("tsql_idiv") : QStringLiteral("tsql_div"), a.sql, b.sql);
            if (integral)
                r.type = addResult(a.type, b.type);
            return r;
        }
        if (op == QLatin1String("%")) {
            r.type = addResult(a.type, b.type);
            r.sql = QStringLiteral("tsql_mod(%1, %2)").arg(a.sql, b.sql);
            return r;
        }
        // Bitwise operators: integers only.
        if (a.type.kind == Kind::Decimal || a.type.kind == Kind::Float || b.type.kind == Kind::Decimal || b.type.kind == Kind::Float)
            fail(402, QStringLiteral("The data types %1 and %2 are incompatible in the %3 operator.")
                          .arg(a.type.name(), b.type.name(), operatorName(op)),
                 e.pos);
        r.type = addResult(a.type, b.type);
        r.prec = pBit;
        if (op == QLatin1String("^"))
            r.sql = QStringLiteral("((%1 | %2) - (%1 & %2))").arg(wrap(a, pBit + 1), wrap(b, pBit + 1));
        else
            r.sql = wrap(a, pBit) + QLatin1Char(' ') + op + QLatin1Char(' ') + wrap(b, pBit + 1);
        return r;
    }

    static QString operatorName(const QString& op)
    {
        if (op == QLatin1String("+"))
            return QStringLiteral("add");
        if (op == QLatin1String("-"))
            return QStringLiteral("subtract");
        if (op == QLatin1String("*"))
            return QStringLiteral("multiply");
        if (op == QLatin1String("/"))
            return QStringLiteral("divide");
        if (op == QLatin1String("%"))
            return QStringLiteral("modulo");
        if (op == QLatin1String("&"))
            return QStringLiteral("'&'");
        if (op == QLatin1String("|"))
            return QStringLiteral("'|'");
        return QStringLiteral("'^'");
    }

    X in(const Expr& e, const Scope& scope, bool aggregates)
    {
        X a = value(*e.args[0], scope, aggregates);
        const QString notIn = e.negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN (");
        if (e.subquery) {
            Translated sub = selectStatement(*e.subquery, &scope, Aliases::Value);
            if (sub.columns.size() != 1)
                fail(116, QStringLiteral("Only one expression can be specified in the select list when the subquery is not "
                                         "introduced with EXISTS."),
                     e.subquery->pos);
            const SqlType st = sub.columns[0].type;
            QString subSql = sub.sql;
            X probe;
            probe.type = st;
            if (textual(a.type) && numericKind(st)) {
                a = convert(a, numberFor(st), false);
            } else if (textual(st) && numericKind(a.type)) {
                probe.sql = QStringLiteral("\"_s\".\"_v\"");
                subSql = QStringLiteral("SELECT %1 FROM (%2) AS \"_s\"").arg(convert(probe, numberFor(a.type), false).sql, sub.sql);
            }
            probe.type = st;
            const bool text = compareAsText(a, probe);
            return predicate((text ? collated(a) : wrap(a, pEq + 1)) + notIn + subSql + QLatin1Char(')'), pEq, a.aggregate, e.pos);
        }
        std::vector<X> items;
        for (size_t i = 1; i < e.args.size(); ++i)
            items.push_back(value(*e.args[i], scope, aggregates));
        // SQL Server compares a IN (x, y) as a = x OR a = y: types meet pairwise.
        bool anyNumber = false;
        bool allInt = true;
        bool anyDate = false;
        for (const X& x : items) {
            if (numericKind(x.type)) {
                anyNumber = true;
                if (x.type.kind != Kind::Int && x.type.kind != Kind::Bit)
                    allInt = false;
            }
            if (x.type.kind == Kind::DateTime)
                anyDate = true;
        }
        if (textual(a.type) && anyDate)
            a = convert(a, SqlType::dateTime(), false);
        else if (textual(a.type) && anyNumber)
            a = convert(a, allInt ? SqlType::integer(4) : SqlType::floating(), false);
        QStringList list;
        bool text = false;
        for (X& x : items) {
            harmonise(a, x);
            if (compareAsText(a, x))
                text = true;
            list << x.sql;
        }
        return predicate((text ? collated(a) : wrap(a, pEq + 1)) + notIn + list.join(QStringLiteral(", ")) + QLatin1Char(')'), pEq,
                         a.aggregate, e.pos);
    }

    X scalarSubquery(const Expr& e, const Scope& scope)
    {
        Translated sub = selectStatement(*e.subquery, &scope, Aliases::Value);
        if (sub.columns.size() != 1)
            fail(116, QStringLiteral("Only one expression can be specified in the select list when the subquery is not "
                                     "introduced with EXISTS."),
                 e.pos);
        X x;
        x.type = sub.columns[0].type;
        x.pos = e.pos;
        if (singleRow(*e.subquery))
            x.sql = QLatin1Char('(') + sub.sql + QLatin1Char(')');
        else
            x.sql = QStringLiteral("(SELECT CASE WHEN count(*) > 1 THEN tsql_raise(%1) ELSE max(\"_v\") END FROM (%2 LIMIT 2))")
                        .arg(err::Subquery)
                        .arg(sub.sql);
        return x;
    }

    // Every column outside an aggregate must be a GROUP BY expression or part of one.
    void checkGrouped(const Expr& e, const Scope& scope, const QStringList& grouped, const QString& clause)
    {
        switch (e.kind) {
        case ExprKind::Literal:
        case ExprKind::Placeholder:
        case ExprKind::Subquery:
        case ExprKind::Exists:
        case ExprKind::Star: return;
        case ExprKind::Function:
            if (e.parts.size() == 1) {
                const QString n = e.parts[0].toUpper();
                if (n == QLatin1String("SUM") || n == QLatin1String("COUNT") || n == QLatin1String("AVG") || n == QLatin1String("MIN")
                    || n == QLatin1String("MAX"))
                    return;
            }
            break;
        default: break;
        }
        if (!grouped.isEmpty() && !hasAggregateCall(e)) {
            const X x = expr(e, scope, false);
            if (grouped.contains(x.sql))
                return;
        }
        if (e.kind == ExprKind::Column) {
            // A column of an outer query is one value for the whole group.
            const QString qualifier = e.parts.size() >= 2 ? e.parts[e.parts.size() - 2] : QString();
            bool local = false;
            for (const Source& src : scope.sources) {
                if (!qualifier.isEmpty() && !sameName(src.exposed, qualifier))
                    continue;
                for (const ColumnInfo& c : src.columns)
                    if (sameName(c.name, e.parts.back()))
                        local = true;
            }
            if (!local)
                return;
            X x = column(e, scope);
            fail(8120, QStringLiteral("Column '%1' is invalid in the %2 because it is not contained in either an aggregate function "
                                      "or the GROUP BY clause.").arg(x.sql.remove(QLatin1Char('"')), clause),
                 e.pos);
        }
        for (const auto& a : e.args)
            if (a)
                checkGrouped(*a, scope, grouped, clause);
    }

    static bool hasAggregateCall(const Expr& e)
    {
        if (e.kind == ExprKind::Function && e.parts.size() == 1) {
            const QString n = e.parts[0].toUpper();
            if (n == QLatin1String("SUM") || n == QLatin1String("COUNT") || n == QLatin1String("AVG") || n == QLatin1String("MIN")
                || n == QLatin1String("MAX"))
                return true;
        }
        if (e.kind == ExprKind::Subquery || e.kind == ExprKind::Exists)
            return false;
        for (const auto& a : e.args)
            if (a && hasAggregateCall(*a))
                return true;
        return false;
    }

    // A subquery that cannot return more than one row.
    static bool singleRow(const Select& s)
    {
        if (s.parts.size() != 1)
            return false;
        const QuerySpec& q = s.parts[0];
        if (q.from.empty())
            return true;
        if (q.top && q.top->kind == ExprKind::Literal && q.top->op == QLatin1String("1"))
            return true;
        if (q.groupBy.empty()) {
            for (const auto& item : q.items)
                if (item.expr && hasAggregateCall(*item.expr))
                    return true;
        }
        return false;
    }

    X caseExpr(const Expr& e, const Scope& scope, bool aggregates)
    {
        size_t i = 0;
        std::optional<X> operand;
        if (e.hasOperand)
            operand = value(*e.args[i++], scope, aggregates);
        std::vector<X> conditions;
        std::vector<X> results;
        const size_t pairsEnd = e.args.size() - (e.hasElse ? 1 : 0);
        bool aggregate = operand && operand->aggregate;
        for (; i + 1 < pairsEnd + 1 && i < pairsEnd; i += 2) {
            if (operand) {
                X w = value(*e.args[i], scope, aggregates);
                conditions.push_back(compare(*operand, QStringLiteral("="), w, e.args[i]->pos));
            } else {
                conditions.push_back(cond(*e.args[i], scope, aggregates));
            }
            results.push_back(value(*e.args[i + 1], scope, aggregates));
        }
        std::optional<X> otherwise;
        if (e.hasElse)
            otherwise = value(*e.args.back(), scope, aggregates);
        SqlType type = SqlType::null();
        for (const X& r : results)
            type = higherOf(type, r.type);
        if (otherwise)
            type = higherOf(type, otherwise->type);
        const bool anyText = [&] {
            for (const X& r : results)
                if (textual(r.type))
                    return true;
            return otherwise && textual(otherwise->type);
        }();
        QString sql = QStringLiteral("CASE");
        for (size_t k = 0; k < results.size(); ++k) {
            X r = results[k];
            if (anyText && !textual(type) && textual(r.type))
                r = convert(r, type, false);
            aggregate = aggregate || r.aggregate || conditions[k].aggregate;
            sql += QStringLiteral(" WHEN ") + conditions[k].sql + QStringLiteral(" THEN ") + r.sql;
        }
        if (otherwise) {
            X r = *otherwise;
            if (anyText && !textual(type) && textual(r.type))
                r = convert(r, type, false);
            aggregate = aggregate || r.aggregate;
            sql += QStringLiteral(" ELSE ") + r.sql;
        }
        sql += QStringLiteral(" END");
        X x;
        x.sql = sql;
        x.type = type.kind == Kind::Null ? SqlType::integer() : type;
        x.aggregate = aggregate;
        x.pos = e.pos;
        return x;
    }

    // ---- functions ------------------------------------------------------------------------
    void argumentCount(const Expr& e, size_t low, size_t high, const QString& name)
    {
        if (e.args.size() < low || e.args.size() > high)
            fail(err::WrongArgumentCount, QStringLiteral("The %1 function requires %2 argument(s).")
                                              .arg(name.toLower(), low == high ? QString::number(low)
                                                                               : QStringLiteral("%1 to %2").arg(low).arg(high)),
                 e.pos);
    }

    X call(const QString& sql, const SqlType& type, bool aggregate, int pos)
    {
        X x;
        x.sql = sql;
        x.type = type;
        x.aggregate = aggregate;
        x.pos = pos;
        return x;
    }

    DatePart datePartArgument(const Expr& e)
    {
        if (e.kind == ExprKind::Literal && e.literal == LiteralKind::String) {
            if (const auto p = datePartFromName(e.op))
                return *p;
        }
        fail(155, QStringLiteral("'%1' is not a recognized datepart option.").arg(e.op), e.pos);
    }

    X aggregate(const Expr& e, const QString& name, const Scope& scope, bool aggregates)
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

    X function(const Expr& e, const Scope& scope, bool aggregates)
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

    X numberArgument(X x)
    {
        if (textual(x.type))
            return convert(x, SqlType::floating(), false);
        return x;
    }

    X objectId(const Expr& e)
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

    X userFunction(const Expr& e, const Scope& scope, bool aggregates)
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

    // ---- SELECT -----------------------------------------------------------------------------
    struct SpecOut {
        QString sql;
        std::vector<OutColumn> columns;
        bool limited = false;
    };

    QString fromClause(const std::vector<TableRefPtr>& refs, Scope& scope)
    {
        QStringList parts;
        for (const auto& ref : refs)
            parts << tableRef(*ref, scope);
        return parts.join(QStringLiteral(", "));
    }

    void addSource(Scope& scope, Source source, int pos)
    {
        for (const Source& s : scope.sources)
            if (sameName(s.exposed, source.exposed))
                fail(1013, QStringLiteral("The objects \"%1\" and \"%2\" in the FROM clause have the same exposed names. Use "
                                          "correlation names to distinguish them.").arg(s.exposed, source.exposed),
                     pos);
        scope.sources.push_back(std::move(source));
    }

    QString tableRef(const TableRef& ref, Scope& scope)
    {
        switch (ref.kind) {
        case TableRef::Kind::Named: {
            const TableInfo* info = resolveTable(ref.name, true);
            Source s;
            s.exposed = ref.alias.isEmpty() ? ref.name.object : ref.alias;
            s.columns = info->columns;
            const QString sql = qualified(*info, ref.name.pos) + QStringLiteral(" AS ") + quoteIdentifier(s.exposed);
            addSource(scope, std::move(s), ref.pos);
            return sql;
        }
        case TableRef::Kind::Derived: {
            Translated t = selectStatement(*ref.derived, scope.outer);
            Source s;
            s.exposed = ref.alias;
            for (size_t i = 0; i < t.columns.size(); ++i) {
                const OutColumn& c = t.columns[i];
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
            const QString left = tableRef(*ref.left, scope);
            const QString right = tableRef(*ref.right, scope);
            if (ref.join == TableRef::Join::Cross)
                return left + QStringLiteral(" CROSS JOIN ") + right;
            X on = cond(*ref.on, scope, false);
            const char* kind = ref.join == TableRef::Join::Left ? " LEFT JOIN " : ref.join == TableRef::Join::Right ? " RIGHT JOIN " : " JOIN ";
            return left + QLatin1String(kind) + right + QStringLiteral(" ON ") + on.sql;
        }
        }
        return QString();
    }

    // One SELECT ... [ORDER BY] [LIMIT]. order: the ORDER BY of the statement when it has one part.
    SpecOut querySpec(const QuerySpec& q, const Scope* outer, const std::vector<OrderItem>* order, Aliases aliases,
                 bool collateText)
    {
        Scope scope;
        scope.outer = outer;
        const QString from = q.from.empty() ? QString() : fromClause(q.from, scope);

        SpecOut out;
        QStringList items;
        for (const SelectItem& item : q.items) {
            if (item.expr->kind == ExprKind::Star) {
                const QStringList& qualifier = item.expr->parts;
                bool matched = false;
                for (const Source& src : scope.sources) {
                    if (!qualifier.isEmpty() && !sameName(src.exposed, qualifier.back()))
                        continue;
                    matched = true;
                    for (const ColumnInfo& c : src.columns) {
                        QString sql = quoteIdentifier(src.exposed) + QLatin1Char('.') + quoteIdentifier(c.name);
                        if (collateText && textual(c.type))
                            sql += QStringLiteral(" COLLATE ") + QLatin1String(kCollation);
                        const QString alias = forcedAlias(aliases, out.columns.size(), c.name);
                        items << sql + QStringLiteral(" AS ") + quoteIdentifier(alias);
                        out.columns.push_back({c.name, c.type});
                    }
                }
                if (!matched) {
                    if (qualifier.isEmpty())
                        fail(263, QStringLiteral("Must specify table to select from."), item.pos);
                    fail(107, QStringLiteral("The column prefix '%1' does not match with a table name or alias name used in the query.")
                                  .arg(qualifier.join(QLatin1Char('.'))),
                         item.pos);
                }
                continue;
            }
            X x = value(*item.expr, scope, true);
            QString name = item.hasAlias ? item.alias : (item.expr->kind == ExprKind::Column ? item.expr->parts.back() : QString());
            QString sql = (collateText && textual(x.type)) ? collated(x) : x.sql;
            const QString alias = forcedAlias(aliases, out.columns.size(), name);
            if (!alias.isEmpty())
                sql += QStringLiteral(" AS ") + quoteIdentifier(alias);
            items << sql;
            out.columns.push_back({name, x.type.kind == Kind::Null ? SqlType::integer() : x.type});
        }

        QString sql = QStringLiteral("SELECT ");
        if (q.distinct)
            sql += QStringLiteral("DISTINCT ");
        sql += items.join(QStringLiteral(", "));
        if (!from.isEmpty())
            sql += QStringLiteral(" FROM ") + from;
        if (q.where) {
            X w = cond(*q.where, scope, false);
            sql += QStringLiteral(" WHERE ") + w.sql;
        }
        QStringList grouped;  // the SQLite text of each GROUP BY expression
        if (!q.groupBy.empty()) {
            QStringList groups;
            for (const auto& g : q.groupBy) {
                X x = value(*g, scope, false);
                if (x.aggregate)
                    fail(144, QStringLiteral("Cannot use an aggregate or a subquery in an expression used for the group by list of a "
                                             "GROUP BY clause."),
                         g->pos);
                grouped << x.sql;
                groups << (textual(x.type) ? collated(x) : x.sql);
            }
            sql += QStringLiteral(" GROUP BY ") + groups.join(QStringLiteral(", "));
        }
        if (q.having) {
            X h = cond(*q.having, scope, true);
            sql += QStringLiteral(" HAVING ") + h.sql;
        }
        // SQLite would return a value of any row of the group; SQL Server refuses.
        bool aggregated = !q.groupBy.empty() || q.having;
        for (const SelectItem& item : q.items)
            if (item.expr->kind != ExprKind::Star && hasAggregateCall(*item.expr))
                aggregated = true;
        if (aggregated) {
            for (const SelectItem& item : q.items) {
                if (item.expr->kind == ExprKind::Star)
                    fail(8120, QStringLiteral("Column '*' is invalid in the select list because it is not contained in either an "
                                              "aggregate function or the GROUP BY clause."),
                         item.pos);
                checkGrouped(*item.expr, scope, grouped, QStringLiteral("select list"));
            }
            if (q.having)
                checkGrouped(*q.having, scope, grouped, QStringLiteral("HAVING clause"));
        }
        if (order && !order->empty())
            sql += orderBy(*order, out.columns, &scope, q.distinct);
        if (q.top) {
            X t = value(*q.top, Scope(), false);
            if (t.constant && t.constant->type() == Type::Integer && t.constant->toInt64() < 0)
                fail(1060, QStringLiteral("The number of rows provided for a TOP or FETCH clauses row count parameter must be an integer."),
                     q.top->pos);
            sql += QStringLiteral(" LIMIT ") + t.sql;
            out.limited = true;
        }
        out.sql = sql;
        return out;
    }

    QString orderBy(const std::vector<OrderItem>& order, const std::vector<OutColumn>& columns, const Scope* scope, bool distinct)
    {
        QStringList terms;
        for (const OrderItem& item : order) {
            const Expr& e = *item.expr;
            QString term;
            int ordinal = 0;
            if (e.kind == ExprKind::Literal && e.literal == LiteralKind::Integer) {
                ordinal = e.op.toInt();
                if (ordinal < 1 || ordinal > static_cast<int>(columns.size()))
                    fail(108, QStringLiteral("The ORDER BY position number %1 is out of range of the number of items in the select list.").arg(e.op),
                         e.pos);
            } else if (e.kind == ExprKind::Column && e.parts.size() == 1) {
                for (size_t i = 0; i < columns.size(); ++i)
                    if (sameName(columns[i].name, e.parts[0])) {
                        ordinal = static_cast<int>(i) + 1;
                        break;
                    }
            }
            if (ordinal > 0) {
                term = QString::number(ordinal);
                if (textual(columns[ordinal - 1].type))
                    term += QStringLiteral(" COLLATE ") + QLatin1String(kCollation);
            } else {
                if (!scope)
                    fail(104, QStringLiteral("ORDER BY items must appear in the select list if the statement contains a UNION, "
                                             "INTERSECT or EXCEPT operator."),
                         e.pos);
                X x = value(e, *scope, !distinct);
                term = textual(x.type) ? collated(x) : x.sql;
            }
            if (item.descending)
                term += QStringLiteral(" DESC");
            terms << term;
        }
        return QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
    }

    Translated selectStatement(const Select& s, const Scope* outer, Aliases aliases = Aliases::Natural)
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

    // ---- statements ---------------------------------------------------------------------------
    X condition(const Expr& e)
    {
        return cond(e, Scope(), false);
    }

    X plainValue(const Expr& e)
    {
        return value(e, Scope(), false);
    }

    X scoped(const Expr& e, const Scope& scope) { return value(e, scope, false); }
    X scopedCondition(const Expr& e, const Scope& scope) { return cond(e, scope, false); }

    TranslationEnv& env_;
    const QString& text_;
    QString viewSchema_;
};

}  // namespace

// ---- helpers ---------------------------------------------------------------------------

QString quoteIdentifier(const QString& name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString quoteString(const QString& text)
{
    QString q = text;
    q.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

ObjectName parseNameText(const QString& text)
{
    QStringList parts;
    QString current;
    const QString t = text.trimmed();
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == QLatin1Char('[') || c == QLatin1Char('"')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('"');
            ++i;
            while (i < t.size()) {
                if (t[i] == close) {
                    if (i + 1 < t.size() && t[i + 1] == close) {
                        current += close;
                        i += 2;
                        continue;
                    }
                    break;
                }
                current += t[i++];
            }
            continue;
        }
        if (c == QLatin1Char('.')) {
            parts << current;
            current.clear();
            continue;
        }
        current += c;
    }
    parts << current;
    ObjectName n;
    n.written = text;
    n.object = parts.takeLast().trimmed();
    if (!parts.isEmpty())
        n.schema = parts.takeLast().trimmed();
    if (!parts.isEmpty())
        n.database = parts.takeLast().trimmed();
    if (!parts.isEmpty())
        n.server = parts.takeLast().trimmed();
    return n;
}

SqlType typeOfValue(const Value& v)
{
    switch (v.type()) {
    case Type::Null: return SqlType::null();
    case Type::Bit: return SqlType::bit();
    case Type::Integer: return SqlType::integer(8);
    case Type::Decimal: {
        const Decimal d = *v.toDecimal();
        return SqlType::decimal(std::max(18, d.scale() + 1), d.scale());
    }
    case Type::Double: return SqlType::floating();
    case Type::Text: return SqlType::text(std::max<int>(1, static_cast<int>(v.toString().size())), false, true);
    case Type::DateTime: return SqlType::dateTime();
    case Type::Binary: return SqlType::binary(static_cast<int>(v.toBinary().size()));
    }
    return SqlType::variant();
}

// ---- Translator ---------------------------------------------------------------------------

Translator::Translator(TranslationEnv& env, const QString& batchText) : env_(env), text_(batchText) {}

Translated Translator::select(const Select& select)
{
    Emitter e(env_, text_, viewSchema_);
    return e.selectStatement(select, nullptr);
}

QString Translator::condition(const Expr& condition)
{
    Emitter e(env_, text_, viewSchema_);
    X x = e.condition(condition);
    return QStringLiteral("SELECT CASE WHEN %1 THEN 1 ELSE 0 END").arg(x.sql);
}

const TableInfo* Translator::resolveTable(const ObjectName& name, bool required)
{
    Emitter e(env_, text_, viewSchema_);
    return e.resolveTable(name, required);
}

QString Translator::schemaFor(const ObjectName& name)
{
    Emitter e(env_, text_, viewSchema_);
    return e.schemaFor(name);
}

Translator::InsertTarget Translator::insertTarget(const Statement& s)
{
    Emitter e(env_, text_, viewSchema_);
    InsertTarget target;
    target.table = e.resolveTable(s.target, true);
    const TableInfo& t = *target.table;
    if (t.isView)
        e.fail(4405, QStringLiteral("View '%1' is not updatable in the embedded server.").arg(t.name), s.target.pos);
    if (s.columns.isEmpty()) {
        for (size_t i = 0; i < t.columns.size(); ++i)
            if (!t.columns[i].identity)
                target.columns.push_back(static_cast<int>(i));
        return target;
    }
    for (const QString& name : s.columns) {
        int found = -1;
        for (size_t i = 0; i < t.columns.size(); ++i)
            if (sameName(t.columns[i].name, name))
                found = static_cast<int>(i);
        if (found < 0)
            e.fail(err::InvalidColumn, QStringLiteral("Invalid column name '%1'.").arg(name), s.pos);
        if (std::find(target.columns.begin(), target.columns.end(), found) != target.columns.end())
            e.fail(264, QStringLiteral("The column name '%1' is specified more than once in the SET clause or column list of an INSERT.").arg(name),
                   s.pos);
        target.columns.push_back(found);
    }
    return target;
}

namespace {

QString columnList(const Translator::InsertTarget& target)
{
    QStringList names;
    for (int c : target.columns)
        names << quoteIdentifier(target.table->columns[c].name);
    return names.join(QStringLiteral(", "));
}

QString tableName(const TableInfo& t)
{
    return quoteIdentifier(t.schema) + QLatin1Char('.') + quoteIdentifier(t.name);
}

// The table an UPDATE or DELETE changes, with the scope its expressions see.
const TableInfo* changedTable(Emitter& e, const Statement& s, Scope& scope)
{
    const TableInfo* t = e.resolveTable(s.target, true);
    if (t->isView)
        e.fail(4405, QStringLiteral("View '%1' is not updatable in the embedded server.").arg(t->name), s.target.pos);
    Source src;
    src.exposed = s.target.object;
    src.columns = t->columns;
    scope.sources.push_back(src);
    return t;
}

}  // namespace

QString Translator::insertValues(const Statement& s)
{
    InsertTarget target = insertTarget(s);
    Emitter e(env_, text_, viewSchema_);
    QStringList rows;
    for (const auto& row : s.rows) {
        if (row.size() != target.columns.size()) {
            if (!s.columns.isEmpty() && row.size() < target.columns.size())
                e.fail(109, QStringLiteral("There are more columns in the INSERT statement than values specified in the VALUES clause. "
                                           "The number of values in the VALUES clause must match the number of columns specified in "
                                           "the INSERT statement."),
                       s.pos);
            if (!s.columns.isEmpty())
                e.fail(110, QStringLiteral("There are fewer columns in the INSERT statement than values specified in the VALUES clause. "
                                           "The number of values in the VALUES clause must match the number of columns specified in "
                                           "the INSERT statement."),
                       s.pos);
            e.fail(err::InsertColumnCount, QStringLiteral("Column name or number of supplied values does not match table definition."), s.pos);
        }
        QStringList values;
        for (size_t i = 0; i < row.size(); ++i) {
            X x = e.plainValue(*row[i]);
            values << e.convert(x, target.table->columns[target.columns[i]].type, true).sql;
        }
        rows << QLatin1Char('(') + values.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3").arg(tableName(*target.table), columnList(target), rows.join(QStringLiteral(", ")));
}

QString Translator::insertSelect(const Statement& s)
{
    InsertTarget target = insertTarget(s);
    Emitter e(env_, text_, viewSchema_);
    Translated q = e.selectStatement(*s.select, nullptr, Aliases::Numbered);
    if (q.columns.size() != target.columns.size())
        e.fail(err::InsertColumnCount,
               s.columns.isEmpty() ? QStringLiteral("Column name or number of supplied values does not match table definition.")
                                   : QStringLiteral("The select list for the INSERT statement contains %1 items than the insert list. The "
                                                    "number of SELECT values must match the number of INSERT columns.")
                                         .arg(q.columns.size() < target.columns.size() ? QStringLiteral("fewer") : QStringLiteral("more")),
               s.pos);
    bool convert = false;
    QStringList items;
    for (size_t i = 0; i < q.columns.size(); ++i) {
        X x;
        x.sql = QStringLiteral("\"_q\".\"c%1\"").arg(i + 1);
        x.type = q.columns[i].type;
        const SqlType& to = target.table->columns[target.columns[i]].type;
        if (needsConversion(x.type, to))
            convert = true;
        items << e.convert(x, to, true).sql;
    }
    if (!convert)
        return QStringLiteral("INSERT INTO %1 (%2) %3").arg(tableName(*target.table), columnList(target), q.sql);
    return QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM (%4) AS \"_q\"")
        .arg(tableName(*target.table), columnList(target), items.join(QStringLiteral(", ")), q.sql);
}

QString Translator::insertRows(const InsertTarget& target, const QList<Field>& fields)
{
    Emitter e(env_, text_, viewSchema_);
    QStringList values;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        X x;
        x.sql = QStringLiteral("?%1").arg(i + 1);
        const Field& f = fields[i];
        switch (f.type) {
        case Type::Null: x.type = SqlType::null(); break;
        case Type::Bit: x.type = SqlType::bit(); break;
        case Type::Integer: x.type = SqlType::integer(8); break;
        case Type::Decimal: x.type = SqlType::decimal(38, f.scale); break;
        case Type::Double: x.type = SqlType::floating(); break;
        case Type::Text: x.type = SqlType::text(f.size > 0 ? f.size : -1); break;
        case Type::DateTime: x.type = SqlType::dateTime(); break;
        case Type::Binary: x.type = SqlType::binary(-1); break;
        }
        values << e.convert(x, target.table->columns[target.columns[i]].type, true).sql;
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tableName(*target.table), columnList(target), values.join(QStringLiteral(", ")));
}

QString Translator::update(const Statement& s)
{
    Emitter e(env_, text_, viewSchema_);
    Scope scope;
    const TableInfo* t = changedTable(e, s, scope);
    QStringList sets;
    for (const Assignment& a : s.assignments) {
        if (a.column.size() > 1 && !sameName(a.column[a.column.size() - 2], s.target.object))
            e.fail(4104, QStringLiteral("The multi-part identifier \"%1\" could not be bound.").arg(a.column.join(QLatin1Char('.'))), a.pos);
        const ColumnInfo* column = nullptr;
        for (const ColumnInfo& c : t->columns)
            if (sameName(c.name, a.column.back()))
                column = &c;
        if (!column)
            e.fail(err::InvalidColumn, QStringLiteral("Invalid column name '%1'.").arg(a.column.back()), a.pos);
        X v = e.scoped(*a.value, scope);
        sets << quoteIdentifier(column->name) + QStringLiteral(" = ") + e.convert(v, column->type, true).sql;
    }
    QString sql = QStringLiteral("UPDATE %1 AS %2 SET %3").arg(tableName(*t), quoteIdentifier(s.target.object), sets.join(QStringLiteral(", ")));
    if (s.where)
        sql += QStringLiteral(" WHERE ") + e.scopedCondition(*s.where, scope).sql;
    return sql;
}

QString Translator::remove(const Statement& s)
{
    Emitter e(env_, text_, viewSchema_);
    Scope scope;
    const TableInfo* t = changedTable(e, s, scope);
    QString sql = QStringLiteral("DELETE FROM %1 AS %2").arg(tableName(*t), quoteIdentifier(s.target.object));
    if (s.where)
        sql += QStringLiteral(" WHERE ") + e.scopedCondition(*s.where, scope).sql;
    return sql;
}

QStringList Translator::truncate(const Statement& s)
{
    Emitter e(env_, text_, viewSchema_);
    const TableInfo* t = e.resolveTable(s.target, true);
    if (t->isView)
        e.fail(4405, QStringLiteral("Cannot truncate the view '%1'.").arg(t->name), s.target.pos);
    QStringList sql{QStringLiteral("DELETE FROM %1").arg(tableName(*t))};
    if (t->rowidIdentity)
        sql << QStringLiteral("DELETE FROM %1.sqlite_sequence WHERE name = %2").arg(quoteIdentifier(t->schema), quoteString(t->name));
    return sql;
}

QStringList Translator::createTable(const Statement& s, QString* schemaOut)
{
    Emitter e(env_, text_, viewSchema_);
    const QString schema = e.schemaFor(s.target);
    *schemaOut = schema;
    const QString name = s.target.object;
    if (env_.table(schema, name))
        e.fail(err::ObjectExists, QStringLiteral("There is already an object named '%1' in the database.").arg(name), s.target.pos);
    if (s.columnDefs.empty())
        e.fail(err::Syntax, QStringLiteral("Incorrect syntax near ')'."), s.end - 1);

    int identity = -1;
    bool otherKey = !s.primaryKeys.empty();
    for (size_t i = 0; i < s.columnDefs.size(); ++i) {
        const ColumnDef& c = s.columnDefs[i];
        for (size_t k = 0; k < i; ++k)
            if (sameName(s.columnDefs[k].name, c.name))
                e.fail(2705, QStringLiteral("Column names in each table must be unique. Column name '%1' in table '%2' is specified more than once.")
                                 .arg(c.name, name),
                       c.pos);
        if (c.identity) {
            if (identity >= 0)
                e.fail(2744, QStringLiteral("Multiple identity columns specified for table '%1'. Only one identity column per table is allowed.").arg(name),
                       c.pos);
            if (!(c.type.kind == Kind::Int || (c.type.kind == Kind::Decimal && c.type.scale == 0)))
                e.fail(2749, QStringLiteral("Identity column '%1' must be of data type int, bigint, smallint, tinyint, or decimal or numeric "
                                            "with a scale of 0, and constrained to be nonnullable.").arg(c.name),
                       c.pos);
            identity = static_cast<int>(i);
        } else if (c.primaryKey) {
            otherKey = true;
        }
    }
    const bool rowid = identity >= 0 && s.columnDefs[identity].increment == 1 && !otherKey;

    QStringList defs;
    for (size_t i = 0; i < s.columnDefs.size(); ++i) {
        const ColumnDef& c = s.columnDefs[i];
        QString def = quoteIdentifier(c.name) + QLatin1Char(' ');
        if (static_cast<int>(i) == identity && rowid) {
            def += QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
            defs << def;
            continue;
        }
        if (static_cast<int>(i) == identity) {
            def += c.type.name() + QStringLiteral(" identity(%1,%2)").arg(c.seed).arg(c.increment);
            defs << def;
            continue;
        }
        def += c.type.name();
        if (c.type.kind == Kind::Text)
            def += QStringLiteral(" COLLATE ") + QLatin1String(kCollation);
        if (c.notNull || c.primaryKey)
            def += QStringLiteral(" NOT NULL");
        if (c.primaryKey)
            def += QStringLiteral(" PRIMARY KEY");
        if (c.unique)
            def += QStringLiteral(" UNIQUE");
        if (c.defaultValue) {
            X d = e.plainValue(*c.defaultValue);
            d = e.convert(d, c.type, true);
            def += QStringLiteral(" DEFAULT ");
            def += (c.defaultValue->kind == ExprKind::Literal && d.constant) ? d.sql : QLatin1Char('(') + d.sql + QLatin1Char(')');
        }
        defs << def;
    }
    auto keyList = [&](const QStringList& cols) {
        QStringList q;
        for (const QString& col : cols) {
            bool known = false;
            for (const ColumnDef& c : s.columnDefs)
                if (sameName(c.name, col))
                    known = true;
            if (!known)
                e.fail(1911, QStringLiteral("Column name '%1' does not exist in the target table or view.").arg(col), s.pos);
            q << quoteIdentifier(col);
        }
        return q.join(QStringLiteral(", "));
    };
    for (const QStringList& pk : s.primaryKeys)
        defs << QStringLiteral("PRIMARY KEY (%1)").arg(keyList(pk));
    for (const QStringList& uq : s.uniqueKeys)
        defs << QStringLiteral("UNIQUE (%1)").arg(keyList(uq));

    QStringList sql;
    sql << QStringLiteral("CREATE TABLE %1.%2 (%3)").arg(quoteIdentifier(schema), quoteIdentifier(name), defs.join(QStringLiteral(", ")));
    if (identity >= 0) {
        const ColumnDef& c = s.columnDefs[identity];
        if (rowid) {
            if (c.seed != 1)
                sql << QStringLiteral("INSERT INTO %1.sqlite_sequence (name, seq) VALUES (%2, %3)")
                           .arg(quoteIdentifier(schema), quoteString(name))
                           .arg(c.seed - 1);
        } else {
            const QString col = quoteIdentifier(c.name);
            const QString table = quoteIdentifier(name);
            sql << QStringLiteral("CREATE TRIGGER %1.%2 AFTER INSERT ON %3 FOR EACH ROW WHEN NEW.%4 IS NULL BEGIN "
                                  "UPDATE %3 SET %4 = (SELECT coalesce(%5(%4), %6) + %7 FROM %3 WHERE rowid <> NEW.rowid) "
                                  "WHERE rowid = NEW.rowid; END")
                       .arg(quoteIdentifier(schema), quoteIdentifier(name + QStringLiteral("$identity")), table, col,
                            c.increment > 0 ? QStringLiteral("max") : QStringLiteral("min"))
                       .arg(c.seed - c.increment)
                       .arg(c.increment);
        }
    }
    return sql;
}

QString Translator::createView(const Statement& s, QString* schemaOut)
{
    Emitter outer(env_, text_, viewSchema_);
    if (s.target.isTemp())
        outer.fail(4508, QStringLiteral("Views or functions are not allowed on temporary tables."), s.target.pos);
    const QString schema = outer.schemaFor(s.target);
    *schemaOut = schema;
    if (env_.table(schema, s.target.object))
        outer.fail(err::ObjectExists, QStringLiteral("There is already an object named '%1' in the database.").arg(s.target.object), s.target.pos);
    Emitter e(env_, text_, schema);
    Translated q = e.selectStatement(*s.select, nullptr);
    QStringList types;
    for (size_t i = 0; i < q.columns.size(); ++i) {
        if (q.columns[i].name.isEmpty())
            e.fail(4511, QStringLiteral("Create View or Function failed because no column name was specified for column %1.").arg(i + 1),
                   s.select->pos);
        for (size_t k = 0; k < i; ++k)
            if (sameName(q.columns[k].name, q.columns[i].name))
                e.fail(4506, QStringLiteral("Column names in each view or function must be unique. Column name '%1' in view or function "
                                            "'%2' is specified more than once.").arg(q.columns[i].name, s.target.object),
                       s.select->pos);
        types << q.columns[i].type.name();
    }
    return QStringLiteral("CREATE VIEW %1.%2 AS %3%4*/ %5")
        .arg(quoteIdentifier(schema), quoteIdentifier(s.target.object), QLatin1String(kViewTypesMarker), types.join(QLatin1Char('|')), q.sql);
}

QString Translator::createIndex(const Statement& s, QString* schemaOut)
{
    Emitter e(env_, text_, viewSchema_);
    const TableInfo* t = e.resolveTable(s.target, true);
    *schemaOut = t->schema;
    QStringList cols;
    for (qsizetype i = 0; i < s.columns.size(); ++i) {
        const ColumnInfo* column = nullptr;
        for (const ColumnInfo& c : t->columns)
            if (sameName(c.name, s.columns[i]))
                column = &c;
        if (!column)
            e.fail(1911, QStringLiteral("Column name '%1' does not exist in the target table or view.").arg(s.columns[i]), s.pos);
        cols << quoteIdentifier(column->name) + (s.descending[i] ? QStringLiteral(" DESC") : QString());
    }
    return QStringLiteral("CREATE %1INDEX %2.%3 ON %4 (%5)")
        .arg(s.unique ? QStringLiteral("UNIQUE ") : QString(), quoteIdentifier(t->schema),
             quoteIdentifier(t->name + QLatin1Char('$') + s.indexName), quoteIdentifier(t->name), cols.join(QStringLiteral(", ")));
}

QStringList Translator::drop(const Statement& s, QStringList* schemas)
{
    Emitter e(env_, text_, viewSchema_);
    QStringList sql;
    if (s.kind == StatementKind::DropIndex) {
        const TableInfo* t = e.resolveTable(s.target, !s.ifExists);
        if (!t)
            return sql;
        *schemas << t->schema;
        sql << QStringLiteral("DROP INDEX %1%2.%3")
                   .arg(s.ifExists ? QStringLiteral("IF EXISTS ") : QString(), quoteIdentifier(t->schema),
                        quoteIdentifier(t->name + QLatin1Char('$') + s.indexName));
        return sql;
    }
    const bool view = s.kind == StatementKind::DropView;
    for (const ObjectName& n : s.names) {
        const TableInfo* t = nullptr;
        try {
            t = e.resolveTable(n, false);
        } catch (const db::Error& error) {
            if (error.nativeCode() != err::DatabaseMissing)
                throw;
        }
        if (!t || t->isView != view) {
            if (t && !view)
                e.fail(3705, QStringLiteral("Cannot use DROP TABLE with '%1' because '%1' is a view. Use DROP VIEW.").arg(n.written), n.pos);
            if (t && view)
                e.fail(3705, QStringLiteral("Cannot use DROP VIEW with '%1' because '%1' is a table. Use DROP TABLE.").arg(n.written), n.pos);
            if (s.ifExists)
                continue;
            e.fail(err::DropMissing, QStringLiteral("Cannot drop the %1 '%2', because it does not exist or you do not have permission.")
                                         .arg(view ? QStringLiteral("view") : QStringLiteral("table"), n.written),
                   n.pos);
        }
        *schemas << t->schema;
        sql << QStringLiteral("DROP %1 %2").arg(view ? QStringLiteral("VIEW") : QStringLiteral("TABLE"), tableName(*t));
    }
    return sql;
}

}  // namespace db::embedded
