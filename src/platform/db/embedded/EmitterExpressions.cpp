// Emitter: expressions, predicates, comparisons, IN, subqueries, CASE and grouping checks.

#include "platform/db/embedded/Emitter.h"

namespace db::embedded::translation {

// Translates e through expr and rejects predicates, since a condition such as a comparison cannot
// stand where a value is expected. When the node spans text, the error names the token at the
// operator position, that is, the end of its first operand; otherwise it names the token at its
// start.
TypedSql Emitter::value(const Expr& e, const Scope& scope, bool aggregates)
{
    TypedSql x = expr(e, scope, aggregates);
    if (x.predicate)
        fail(err::Syntax, QStringLiteral("Incorrect syntax near '%1'.").arg(near(e.end > e.pos ? predicateOperatorPos(e) : e.pos)),
             predicateOperatorPos(e));
    return x;
}

// Gives the position used to report a misplaced predicate: the end of the first argument, which is
// where the operator follows. For "a = b" that is the end of "a". Nodes without a first argument
// fall back to their own start.
int Emitter::predicateOperatorPos(const Expr& e) const
{
    if (!e.args.empty() && e.args[0])
        return e.args[0]->end;
    return e.pos;
}

// Counterpart of value: the result must be a predicate. A bare value, such as a lone column in
// WHERE, fails with NotCondition and names the last token of e.
TypedSql Emitter::cond(const Expr& e, const Scope& scope, bool aggregates)
{
    TypedSql x = expr(e, scope, aggregates);
    if (!x.predicate)
        fail(err::NotCondition,
             QStringLiteral("An expression of non-boolean type specified in a context where a condition is expected, "
                            "near '%1'.").arg(lastToken(e)),
             e.pos);
    return x;
}

// Every predicate is typed bit and flagged predicate, which is what lets value() reject it and
// cond() accept it. prec tells wrap whether an enclosing operator needs parentheses around this
// text.
TypedSql Emitter::predicate(const QString& sql, int prec, bool aggregate, int pos)
{
    TypedSql x;
    x.sql = sql;
    x.prec = prec;
    x.predicate = true;
    x.aggregate = aggregate;
    x.type = SqlType::bit();
    x.pos = pos;
    return x;
}

// harmonise runs first so both sides have met types before compareAsText decides. Text comparisons
// emit the right side through collated; otherwise both sides wrap at pCmp + 1, so an operand of
// equal precedence gets parentheses. Only = and <> take pEq; the other operators take pCmp.
TypedSql Emitter::compare(TypedSql a, const QString& op, TypedSql b, int pos)
{
    harmonise(a, b);
    QString right = compareAsText(a, b) ? collated(b) : wrap(b, pCmp + 1);
    return predicate(wrap(a, pCmp + 1) + QLatin1Char(' ') + op + QLatin1Char(' ') + right, op == QLatin1String("=") || op == QLatin1String("<>") ? pEq : pCmp,
                     a.aggregate || b.aggregate, pos);
}

// Maps a literal token to SQL text, a type and, where it can be computed, a constant value. Binary
// literals never get a constant.
TypedSql Emitter::literal(const Expr& e)
{
    TypedSql x;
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
        // Values that fit in 32 bits are typed integer(4); 2147483647 fits, while 2147483648 does
        // not and is typed by literalDecimalType. Such a value keeps an integer constant while it
        // still parses as qint64. Text too long for qint64 gets no constant.
        if (ok && v >= -2147483648LL && v <= 2147483647LL) {
            x.type = SqlType::integer(4);
            x.constant = Value::integer(v);
        } else {
            x.type = literalDecimalType(e.op);
            if (ok)
                x.constant = Value::integer(v);
        }
        x.sql = normalisedNumber(e.op);
        // A leading minus gives the literal unary precedence, so wrap parenthesises it wherever a
        // tighter operator surrounds it.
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
        // The text size is the character count, but at least 1, so an empty string is typed
        // text(1).
        x.type = SqlType::text(std::max<int>(1, static_cast<int>(e.op.size())), false, e.unicode);
        x.constant = Value::text(e.op);
        break;
    case LiteralKind::Binary: {
        // mid(2) drops the two-character prefix of the token. An odd digit count gets a leading
        // zero: "0xABC" gives hex "0ABC", SQL X'0ABC' and type binary(2).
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

// Searches scopes from the innermost outward through s->outer. The first scope with any match
// wins, so a local column shadows a column of the same name in an outer query.
TypedSql Emitter::column(const Expr& e, const Scope& scope)
{
    const QString name = e.parts.back();
    const QString qualifier = e.parts.size() >= 2 ? e.parts[e.parts.size() - 2] : QString();
    for (const Scope* s = &scope; s; s = s->outer) {
        const Source* found = nullptr;
        const ColumnInfo* foundColumn = nullptr;
        int matches = 0;
        // The break lets each source count at most one match, so matches counts the sources that
        // hold the name. Two sources in the same scope make the name ambiguous, whatever outer
        // scopes hold.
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
        // Ambiguity is checked per scope, before the find in that scope is accepted.
        if (matches > 1)
            fail(err::AmbiguousColumn, QStringLiteral("Ambiguous column name '%1'.").arg(name), e.pos);
        if (found) {
            TypedSql x;
            // The emitted name is built from the quoted exposed source name and the column name as
            // the source stores it, not the spelling used in the query.
            x.sql = quoteIdentifier(found->exposed) + QLatin1Char('.') + quoteIdentifier(foundColumn->name);
            x.type = foundColumn->type;
            x.pos = e.pos;
            return x;
        }
    }
    // When no scope matched, a qualifier that names no source in any scope is reported as an
    // unbound multi-part identifier. A known qualifier whose source lacks the column falls through
    // to Invalid column name.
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

// Entry point for translating any node. When translated_ is set, the SQL text of e is recorded
// under its address, which checkGrouped uses to match expressions against the GROUP BY texts.
TypedSql Emitter::expr(const Expr& e, const Scope& scope, bool aggregates)
{
    TypedSql x = translate(e, scope, aggregates);
    if (translated_)
        (*translated_)[&e] = x.sql;
    return x;
}

// One small function per kind, so that each level of a nested expression costs the
// stack little.
TypedSql Emitter::translate(const Expr& e, const Scope& scope, bool aggregates)
{
    // Variable and Star leave the switch without returning and are reported by notAnExpression.
    switch (e.kind) {
    case ExprKind::Literal: return literal(e);
    case ExprKind::Placeholder: return placeholder(e);
    case ExprKind::Column: return column(e, scope);
    case ExprKind::Unary: return unary(e, scope, aggregates);
    case ExprKind::Binary: return binary(e, scope, aggregates);
    case ExprKind::Compare: return comparison(e, scope, aggregates);
    case ExprKind::And:
    case ExprKind::Or: return logical(e, scope, aggregates);
    case ExprKind::Not: return negation(e, scope, aggregates);
    case ExprKind::IsNull: return isNull(e, scope, aggregates);
    case ExprKind::In: return in(e, scope, aggregates);
    case ExprKind::Between: return between(e, scope, aggregates);
    case ExprKind::Like: return like(e, scope, aggregates);
    case ExprKind::Exists: return exists(e, scope);
    case ExprKind::Subquery: return scalarSubquery(e, scope);
    case ExprKind::Function: return function(e, scope, aggregates);
    case ExprKind::Cast: return cast(e, scope, aggregates);
    case ExprKind::Case: return caseExpr(e, scope, aggregates);
    case ExprKind::Variable:
    case ExprKind::Star: break;
    }
    notAnExpression(e);
}

// Every path ends in fail. The specific messages for a variable and for a star are tried before
// the generic syntax error.
void Emitter::notAnExpression(const Expr& e) const
{
    if (e.kind == ExprKind::Variable)
        fail(err::MustDeclare, QStringLiteral("Must declare the scalar variable \"%1\".").arg(e.op), e.pos);
    if (e.kind == ExprKind::Star)
        fail(err::Syntax, QStringLiteral("Incorrect syntax near '*'."), e.pos);
    fail(err::Syntax, QStringLiteral("Incorrect syntax near '%1'.").arg(near(e.pos)), e.pos);
}

// e.index is zero based while the SQL placeholder is one based, so index 0 becomes ?1. The type
// comes from the value bound in env_, so a placeholder with no bound value fails here.
TypedSql Emitter::placeholder(const Expr& e)
{
    const Value* v = env_.parameter(e.index);
    if (!v)
        fail(err::Syntax, QStringLiteral("No value was given for placeholder %1.").arg(e.index + 1), e.pos);
    TypedSql x;
    x.sql = QStringLiteral("?%1").arg(e.index + 1);
    x.type = typeOfValue(*v);
    x.pos = e.pos;
    return x;
}

// Text operands are converted to float first. Unary plus returns the operand unchanged. A bit
// operand gives an integer result. Only minus goes through checkedInteger, since negating an
// integer can overflow its type.
TypedSql Emitter::unary(const Expr& e, const Scope& scope, bool aggregates)
{
    TypedSql a = requireValue(expr(*e.args[0], scope, aggregates), e.pos);
    if (textual(a.type))
        a = convert(a, SqlType::floating(), false);
    if (e.op == QLatin1String("+"))
        return a;
    TypedSql x;
    x.type = a.type.kind == Kind::Bit ? SqlType::integer() : a.type;
    x.aggregate = a.aggregate;
    x.pos = e.pos;
    x.prec = pUnary;
    x.sql = withSign(e.op, wrap(a, pUnary));
    return e.op == QLatin1String("-") ? checkedInteger(x) : x;
}

// A space is inserted when the operand already starts with a sign: "-" applied to "-1" gives "-
// -1".
QString Emitter::withSign(const QString& sign, const QString& operand)
{
    // "-" before "-1" would open an SQL comment.
    return operand.startsWith(QLatin1Char('-')) || operand.startsWith(QLatin1Char('+')) ? sign + QLatin1Char(' ') + operand : sign + operand;
}

// Both sides go through value, so a predicate used as an operand, as in (a = b) = c, is a syntax
// error.
TypedSql Emitter::comparison(const Expr& e, const Scope& scope, bool aggregates)
{
    TypedSql a = value(*e.args[0], scope, aggregates);
    TypedSql b = value(*e.args[1], scope, aggregates);
    return compare(a, e.op, b, e.pos);
}

// x = 1 OR x = 2 OR ... is ((x = 1 OR x = 2) OR ...): the left operands are followed in
// a loop, so that a long chain does not recurse as deep as it is long.
TypedSql Emitter::logical(const Expr& e, const Scope& scope, bool aggregates)
{
    // chain holds e and each left child that is itself an And or Or. The deepest left operand is
    // translated first, then the loop climbs back up adding each right operand. For (x AND y) OR
    // z, chain is [OR, AND], a starts as x, then becomes x AND y, then (x AND y) OR z.
    std::vector<const Expr*> chain{&e};
    while (chain.back()->args[0]->kind == ExprKind::And || chain.back()->args[0]->kind == ExprKind::Or)
        chain.push_back(chain.back()->args[0].get());
    TypedSql a = cond(*chain.back()->args[0], scope, aggregates);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Expr& node = **it;
        const TypedSql b = cond(*node.args[1], scope, aggregates);
        const int p = node.kind == ExprKind::And ? pAnd : pOr;
        // The left side wraps at p and the right side at p + 1. An equal-precedence right operand
        // is parenthesised, which keeps the grouping left-associative.
        a = predicate(wrap(a, p) + (node.kind == ExprKind::And ? QStringLiteral(" AND ") : QStringLiteral(" OR ")) + wrap(b, p + 1), p,
                      a.aggregate || b.aggregate, node.pos);
        // Inner nodes of the chain never pass through expr, so their text is recorded here. The
        // top node is recorded by expr when this returns.
        if (translated_ && &node != &e)
            (*translated_)[&node] = a.sql;
    }
    return a;
}

TypedSql Emitter::negation(const Expr& e, const Scope& scope, bool aggregates)
{
    TypedSql a = cond(*e.args[0], scope, aggregates);
    // The operand wraps at pNot, so a lower-precedence operand such as an OR chain is
    // parenthesised.
    return predicate(QStringLiteral("NOT ") + wrap(a, pNot), pNot, a.aggregate, e.pos);
}

TypedSql Emitter::isNull(const Expr& e, const Scope& scope, bool aggregates)
{
    TypedSql a = value(*e.args[0], scope, aggregates);
    // IS [NOT] NULL takes pEq, and its operand wraps at pEq + 1.
    return predicate(wrap(a, pEq + 1) + (e.negated ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL")), pEq, a.aggregate,
                     e.pos);
}

TypedSql Emitter::between(const Expr& e, const Scope& scope, bool aggregates)
{
    TypedSql a = value(*e.args[0], scope, aggregates);
    TypedSql lo = value(*e.args[1], scope, aggregates);
    TypedSql hi = value(*e.args[2], scope, aggregates);
    // All three pairs are harmonised. The test becomes a text comparison when either bound
    // compares as text with the value, and then only the tested value is collated.
    harmonise(a, lo);
    harmonise(a, hi);
    harmonise(lo, hi);
    const bool text = compareAsText(a, lo) || compareAsText(a, hi);
    const QString left = text ? collated(a) : wrap(a, pEq + 1);
    return predicate(left + (e.negated ? QStringLiteral(" NOT BETWEEN ") : QStringLiteral(" BETWEEN ")) + wrap(lo, pEq + 1)
                         + QStringLiteral(" AND ") + wrap(hi, pEq + 1),
                     pEq, a.aggregate || lo.aggregate || hi.aggregate, e.pos);
}

TypedSql Emitter::like(const Expr& e, const Scope& scope, bool aggregates)
{
    // The value, the pattern and the optional ESCAPE third argument are each made text through
    // toText. Only the value and the pattern feed the aggregate flag.
    TypedSql a = toText(value(*e.args[0], scope, aggregates));
    TypedSql p = toText(value(*e.args[1], scope, aggregates));
    QString sql = wrap(a, pEq + 1) + (e.negated ? QStringLiteral(" NOT LIKE ") : QStringLiteral(" LIKE ")) + wrap(p, pEq + 1);
    if (e.args.size() > 2)
        sql += QStringLiteral(" ESCAPE ") + wrap(toText(value(*e.args[2], scope, aggregates)), pEq + 1);
    return predicate(sql, pEq, a.aggregate || p.aggregate, e.pos);
}

TypedSql Emitter::exists(const Expr& e, const Scope& scope)
{
    // The subquery is translated with scope as its outer scope, so it can refer to columns of the
    // enclosing query. The result is atomic and never counts as aggregate.
    Translated sub = selectStatement(*e.subquery, &scope);
    return predicate(QStringLiteral("EXISTS (") + sub.sql + QLatin1Char(')'), pAtom, false, e.pos);
}

TypedSql Emitter::cast(const Expr& e, const Scope& scope, bool aggregates)
{
    TypedSql a = value(*e.args[0], scope, aggregates);
    int style = -1;
    // A second argument is a CONVERT style and must be an integer literal. For datetime to text,
    // the style is tried on a fixed sample date and rejected with 281 when conv::dateTimeToText
    // produces nothing.
    if (e.args.size() > 1) {
        const Expr& s = *e.args[1];
        if (s.kind != ExprKind::Literal || s.literal != LiteralKind::Integer)
            fail(err::Syntax, QStringLiteral("The style of CONVERT must be a number in the embedded server."), s.pos);
        style = s.op.toInt();
        if (a.type.kind == Kind::DateTime && e.castType.kind == Kind::Text && !conv::dateTimeToText(DateTime{QDate(2000, 1, 1), 0}, style))
            fail(281, QStringLiteral("%1 is not a valid style number when converting from datetime to a character string.").arg(style),
                 s.pos);
    }
    TypedSql r = convert(a, e.castType, false, style);
    // The result carries the type written in the CAST, whatever type convert reported.
    r.type = e.castType;
    return r;
}

TypedSql Emitter::toText(TypedSql x)
{
    // Text, null and variant pass through unchanged. Anything else converts to text(-1), a
    // negative size that operation treats as unsized when concatenating.
    if (textual(x.type) || x.type.kind == Kind::Null || x.type.kind == Kind::Variant)
        return x;
    return convert(x, SqlType::text(-1), false);
}

// a + b - c is (a + b) - c: the left operands are followed in a loop, so that a long
// chain does not recurse as deep as it is long.
TypedSql Emitter::binary(const Expr& e, const Scope& scope, bool aggregates)
{
    // Same loop shape as logical, here for chains of Binary nodes on the left. Each right operand
    // is translated after everything to its left.
    std::vector<const Expr*> chain{&e};
    while (chain.back()->args[0]->kind == ExprKind::Binary)
        chain.push_back(chain.back()->args[0].get());
    TypedSql a = value(*chain.back()->args[0], scope, aggregates);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Expr& node = **it;
        a = operation(node, std::move(a), value(*node.args[1], scope, aggregates));
        if (translated_ && &node != &e)
            (*translated_)[&node] = a.sql;
    }
    return a;
}

// Cases are tried in this order: concatenation, date arithmetic, text-to-number conversion,
// rejection of binary operands, arithmetic, then bitwise. The order matters: text + text is caught
// as concatenation before the both-text failure below.
TypedSql Emitter::operation(const Expr& e, TypedSql a, TypedSql b)
{
    const QString& op = e.op;
    TypedSql r;
    r.pos = e.pos;
    r.aggregate = a.aggregate || b.aggregate;
    const bool ta = textual(a.type), tb = textual(b.type);
    const bool la = ta || a.type.kind == Kind::Null || a.type.kind == Kind::Variant;
    const bool lb = tb || b.type.kind == Kind::Null || b.type.kind == Kind::Variant;
    // + concatenates when at least one side is text and the other is text, null or variant.
    // varchar(5) + varchar(7) gives size 12, capped at 8000. If either side is unsized or not
    // text, for example 'a' + NULL, the size is -1.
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
        const TypedSql& date = a.type.kind == Kind::DateTime ? a : b;
        TypedSql days = a.type.kind == Kind::DateTime ? b : a;
        if (textual(days.type))
            days = convert(days, SqlType::floating(), false);
        const QString count = wrap(days, pUnary);
        r.sql = QStringLiteral("tsql_dateadd(%1, %2, %3)")
                    .arg(static_cast<int>(DatePart::Day))
                    .arg(op == QLatin1String("-") ? withSign(QStringLiteral("-"), count) : count, date.sql);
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

    // Variant operands skip the overflow check. Otherwise bytes is the integer size of the result,
    // and integerOperand folds an already checked operand of that size. For int a + b + c, the
    // inner a + b is checkInt-wrapped, but the outer node reuses its unchecked text, giving
    // tsql_checkint(a + b + c, 4) with a single check.
    if (op == QLatin1String("+") || op == QLatin1String("-")) {
        r.type = addResult(a.type, b.type);
        if (a.type.kind == Kind::Variant || b.type.kind == Kind::Variant) {
            r.type = SqlType::variant();
            r.sql = wrap(a, pAdd) + QLatin1Char(' ') + op + QLatin1Char(' ') + wrap(b, pAdd + 1);
            r.prec = pAdd;
            return r;
        }
        const int bytes = r.type.kind == Kind::Int ? r.type.size : 0;
        r.sql = integerOperand(a, bytes, pAdd) + QLatin1Char(' ') + op + QLatin1Char(' ') + integerOperand(b, bytes, pAdd + 1);
        r.prec = pAdd;
        return checkedInteger(r);
    }
    if (op == QLatin1String("*")) {
        r.type = multiplyResult(a.type, b.type);
        const int bytes = r.type.kind == Kind::Int ? r.type.size : 0;
        r.sql = integerOperand(a, bytes, pMul) + QStringLiteral(" * ") + integerOperand(b, bytes, pMul + 1);
        r.prec = pMul;
        return checkedInteger(r);
    }
    // When both sides are int, bit or null, division is integral: it calls tsql_idiv and takes the
    // addResult type. Otherwise it calls tsql_div with divideResult. Operands are passed as bare
    // function arguments, so they need no wrapping.
    if (op == QLatin1String("/")) {
        r.type = divideResult(a.type, b.type);
        const bool integral = (a.type.kind == Kind::Int || a.type.kind == Kind::Bit || a.type.kind == Kind::Null)
                              && (b.type.kind == Kind::Int || b.type.kind == Kind::Bit || b.type.kind == Kind::Null);
        r.sql = QStringLiteral("%1(%2, %3)").arg(integral ? QStringLiteral("tsql_idiv") : QStringLiteral("tsql_div"), a.sql, b.sql);
        if (integral)
            r.type = addResult(a.type, b.type);
        return r;
    }
    // Modulo is always emitted as a tsql_mod call typed by addResult. Like division, it is not
    // passed through checkedInteger.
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

// Names an operator for error messages. Any operator not listed is named '^'.
QString Emitter::operatorName(const QString& op)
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

// Non-integer results pass through unchanged. Integer results are wrapped in tsql_checkint(sql,
// size), keeping the unwrapped text and its precedence so that integerOperand can fold chains into
// a single check.
TypedSql Emitter::checkedInteger(TypedSql r)
{
    if (r.type.kind != Kind::Int)
        return r;
    r.checkedBytes = r.type.size;
    r.unchecked = r.sql;
    r.uncheckedPrec = r.prec;
    r.sql = QStringLiteral("tsql_checkint(%1, %2)").arg(r.sql, QString::number(r.type.size));
    r.prec = pAtom;
    return r;
}

// The unchecked text is used only when the operand was checked at the same byte size. An operand
// checked at another size, or bytes 0, keeps its own check. The unchecked text is parenthesised
// when its precedence is below minPrec.
QString Emitter::integerOperand(const TypedSql& x, int bytes, int minPrec)
{
    if (bytes == 0 || x.checkedBytes != bytes)
        return wrap(x, minPrec);
    return x.uncheckedPrec < minPrec ? QLatin1Char('(') + x.unchecked + QLatin1Char(')') : x.unchecked;
}

// Handles both forms: IN with a subquery and IN with a list of values. Either form yields a pEq
// predicate whose aggregate flag comes from the tested value only.
TypedSql Emitter::in(const Expr& e, const Scope& scope, bool aggregates)
{
    TypedSql a = value(*e.args[0], scope, aggregates);
    const QString notIn = e.negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN (");
    if (e.subquery) {
        Translated sub = selectStatement(*e.subquery, &scope, Aliases::Value);
        // The subquery must yield exactly one column, otherwise error 116.
        if (sub.columns.size() != 1)
            fail(116, QStringLiteral("Only one expression can be specified in the select list when the subquery is not "
                                     "introduced with EXISTS."),
                 e.subquery->pos);
        const SqlType st = sub.columns[0].type;
        QString subSql = sub.sql;
        TypedSql probe;
        probe.type = st;
        // Text tested against a numeric column converts the tested value. A number tested against
        // a text column instead wraps the subquery in an outer SELECT that converts its single
        // column, read as "_s"."_v", to the number type.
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
    std::vector<TypedSql> items;
    for (size_t i = 1; i < e.args.size(); ++i)
        items.push_back(value(*e.args[i], scope, aggregates));
    // SQL Server compares a IN (x, y) as a = x OR a = y: types meet pairwise.
    bool anyNumber = false;
    bool allInt = true;
    bool anyDate = false;
    for (const TypedSql& x : items) {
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
    // Each item is harmonised with a in turn, and its text is taken afterwards. The tested value
    // is collated if any pair compares as text.
    for (TypedSql& x : items) {
        harmonise(a, x);
        if (compareAsText(a, x))
            text = true;
        list << x.sql;
    }
    return predicate((text ? collated(a) : wrap(a, pEq + 1)) + notIn + list.join(QStringLiteral(", ")) + QLatin1Char(')'), pEq,
                     a.aggregate, e.pos);
}

// The subquery must yield one column. If singleRow proves there is at most one row, it is simply
// parenthesised. Otherwise it runs with LIMIT 2: a second row raises err::Subquery through
// tsql_raise, one row gives its value through max("_v"), and no rows give NULL.
TypedSql Emitter::scalarSubquery(const Expr& e, const Scope& scope)
{
    Translated sub = selectStatement(*e.subquery, &scope, Aliases::Value);
    if (sub.columns.size() != 1)
        fail(116, QStringLiteral("Only one expression can be specified in the select list when the subquery is not "
                                 "introduced with EXISTS."),
             e.pos);
    TypedSql x;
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

// Walks the tree with an explicit stack. It skips literals, placeholders, subqueries, EXISTS, star
// and aggregate calls. A subtree without aggregates whose translated text appears in grouped is
// accepted whole, so GROUP BY a + b allows a + b in the select list. memo keeps each node's text
// across calls.
void Emitter::checkGrouped(const Expr& root, const Scope& scope, const QStringList& grouped, const QString& clause,
                           std::unordered_map<const Expr*, QString>& memo)
{
    // Depth first, left to right, without recursion: the first column at fault is named.
    std::vector<const Expr*> pending{&root};
    while (!pending.empty()) {
        const Expr& e = *pending.back();
        pending.pop_back();
        switch (e.kind) {
        case ExprKind::Literal:
        case ExprKind::Placeholder:
        case ExprKind::Subquery:
        case ExprKind::Exists:
        case ExprKind::Star: continue;
        case ExprKind::Function:
            if (e.parts.size() == 1 && isAggregateName(e.parts[0].toUpper()))
                continue;
            break;
        default: break;
        }
        if (!grouped.isEmpty() && !hasAggregateCall(e)) {
            auto known = memo.find(&e);
            if (known == memo.end()) {
                // Translating a node records the text of every node under it.
                std::unordered_map<const Expr*, QString>* const saved = translated_;
                translated_ = &memo;
                try {
                    expr(e, scope, false);
                } catch (...) {
                    translated_ = saved;
                    throw;
                }
                translated_ = saved;
                known = memo.find(&e);
            }
            if (grouped.contains(known->second))
                continue;
        }
        // Reaching a local column here means no enclosing group text matched. The name in the
        // message is the emitted text without its double quotes, so "t"."x" becomes t.x. ORDER BY
        // gets its own code and wording.
        if (e.kind == ExprKind::Column) {
            // A column of an outer query is one value for the whole group.
            if (!isLocalColumn(e, scope))
                continue;
            TypedSql x = column(e, scope);
            const QString name = x.sql.remove(QLatin1Char('"'));
            if (clause == QLatin1String("ORDER BY clause"))
                fail(err::NotGroupedOrder, QStringLiteral("Column \"%1\" is invalid in the ORDER BY clause because it is not contained in "
                                                          "either an aggregate function or the GROUP BY clause.").arg(name),
                     e.pos);
            fail(err::NotGrouped, QStringLiteral("Column '%1' is invalid in the %2 because it is not contained in either an aggregate "
                                                 "function or the GROUP BY clause.").arg(name, clause),
                 e.pos);
        }
        // Children are pushed in reverse so that the leftmost is popped first, keeping the first
        // fault in reading order.
        for (auto a = e.args.rbegin(); a != e.args.rend(); ++a)
            if (*a)
                pending.push_back(a->get());
    }
}

// Only one-part function names are tested, in upper case. The walk does not enter subqueries,
// because their aggregates belong to the inner query.
bool Emitter::hasAggregateCall(const Expr& e)
{
    if (e.kind == ExprKind::Function && e.parts.size() == 1 && isAggregateName(e.parts[0].toUpper()))
        return true;
    if (e.kind == ExprKind::Subquery || e.kind == ExprKind::Exists)
        return false;
    for (const auto& a : e.args)
        if (a && hasAggregateCall(*a))
            return true;
    return false;
}

// True for any node carrying a subquery at any depth, including an IN (SELECT ...) node through
// e.subquery.
bool Emitter::hasSubquery(const Expr& e)
{
    if (e.subquery || e.kind == ExprKind::Subquery || e.kind == ExprKind::Exists)
        return true;
    for (const auto& a : e.args)
        if (a && hasSubquery(*a))
            return true;
    return false;
}

// Looks only at the given scope, never at outer ones, and does not check for ambiguity. It uses
// the same qualifier rule as column.
bool Emitter::isLocalColumn(const Expr& e, const Scope& scope)
{
    const QString qualifier = e.parts.size() >= 2 ? e.parts[e.parts.size() - 2] : QString();
    for (const Source& src : scope.sources) {
        if (!qualifier.isEmpty() && !sameName(src.exposed, qualifier))
            continue;
        for (const ColumnInfo& c : src.columns)
            if (sameName(c.name, e.parts.back()))
                return true;
    }
    return false;
}

bool Emitter::hasLocalColumn(const Expr& e, const Scope& scope)
{
    // Recurses over all arguments, including those inside function calls and CASE.
    if (e.kind == ExprKind::Column)
        return isLocalColumn(e, scope);
    for (const auto& a : e.args)
        if (a && hasLocalColumn(*a, scope))
            return true;
    return false;
}

// True only for a select without set operations that has no FROM, a literal TOP 1, or, without
// GROUP BY, an aggregate in its select list. Any other query is treated as possibly returning
// several rows.
bool Emitter::singleRow(const Select& s)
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

TypedSql Emitter::caseExpr(const Expr& e, const Scope& scope, bool aggregates)
{
    // args hold an optional operand, then WHEN/THEN pairs, then an optional ELSE. The simple form
    // compares the operand with each WHEN through compare; the searched form requires each WHEN to
    // be a predicate.
    size_t i = 0;
    std::optional<TypedSql> operand;
    if (e.hasOperand)
        operand = value(*e.args[i++], scope, aggregates);
    std::vector<TypedSql> conditions;
    std::vector<TypedSql> results;
    // pairsEnd is the argument count without the ELSE. With an operand, two pairs and an ELSE,
    // args.size() is 6 and pairsEnd is 5, so the pairs start at i = 1 and i = 3.
    const size_t pairsEnd = e.args.size() - (e.hasElse ? 1 : 0);
    bool aggregate = operand && operand->aggregate;
    for (; i + 1 < pairsEnd + 1 && i < pairsEnd; i += 2) {
        if (operand) {
            TypedSql w = value(*e.args[i], scope, aggregates);
            conditions.push_back(compare(*operand, QStringLiteral("="), w, e.args[i]->pos));
        } else {
            conditions.push_back(cond(*e.args[i], scope, aggregates));
        }
        results.push_back(value(*e.args[i + 1], scope, aggregates));
    }
    std::optional<TypedSql> otherwise;
    if (e.hasElse)
        otherwise = value(*e.args.back(), scope, aggregates);
    // The result type is the highest of the branch types according to higherOf, starting from
    // null. If every branch is NULL, as in CASE WHEN c THEN NULL END, the result is typed integer.
    SqlType type = SqlType::null();
    for (const TypedSql& r : results)
        type = higherOf(type, r.type);
    if (otherwise)
        type = higherOf(type, otherwise->type);
    const bool anyText = [&] {
        for (const TypedSql& r : results)
            if (textual(r.type))
                return true;
        return otherwise && textual(otherwise->type);
    }();
    QString sql = QStringLiteral("CASE");
    for (size_t k = 0; k < results.size(); ++k) {
        TypedSql r = results[k];
        // When some branch is text but the combined type is not, the text branches are converted
        // to the combined type so that every branch yields the same kind.
        if (anyText && !textual(type) && textual(r.type))
            r = convert(r, type, false);
        // The CASE counts as aggregate if the operand, any condition or any branch does.
        aggregate = aggregate || r.aggregate || conditions[k].aggregate;
        sql += QStringLiteral(" WHEN ") + conditions[k].sql + QStringLiteral(" THEN ") + r.sql;
    }
    if (otherwise) {
        TypedSql r = *otherwise;
        if (anyText && !textual(type) && textual(r.type))
            r = convert(r, type, false);
        aggregate = aggregate || r.aggregate;
        sql += QStringLiteral(" ELSE ") + r.sql;
    }
    sql += QStringLiteral(" END");
    TypedSql x;
    x.sql = sql;
    x.type = type.kind == Kind::Null ? SqlType::integer() : type;
    x.aggregate = aggregate;
    x.pos = e.pos;
    return x;
}

}  // namespace db::embedded::translation
