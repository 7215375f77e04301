#pragma once
// The translator's expression emitter, shared by its files: a translated expression
// (TypedSql: SQLite text with its SQL Server type), the scopes of names, and Emitter, which
// turns parsed expressions and SELECTs into SQLite text. Private to the embedded server.

#include "platform/db/embedded/Conversions.h"
#include "platform/db/embedded/EmbeddedServer.h"
#include "platform/db/embedded/Errors.h"
#include "platform/db/embedded/Functions.h"
#include "platform/db/embedded/Tokenizer.h"
#include "platform/db/embedded/Translator.h"

#include <optional>
#include <unordered_map>
#include <vector>

namespace db::embedded::translation {

// Precedence of SQLite's operators, loosest first.
enum Prec { pOr = 1, pAnd, pNot, pEq, pCmp, pBit, pAdd, pMul, pConcat, pCollate, pUnary, pAtom };

// An expression translated to SQLite text, with what the rest of the translation needs
// to know about it.
struct TypedSql {
    QString sql;
    SqlType type;                    // its SQL Server type
    int prec = pAtom;                // the loosest operator of sql, to know when to bracket it
    bool predicate = false;          // a condition (SQL Server has no boolean values)
    bool aggregate = false;          // holds an aggregate call
    std::optional<Value> constant;   // its value when known while translating (literals, their conversions)
    int pos = 0;                     // 0-based offset in the batch, for errors
    // Integer arithmetic is checked for overflow once, at the top of a chain such as
    // a + b - c: sql checks the range of checkedBytes (4 int, 8 bigint), and unchecked
    // (of precedence uncheckedPrec) is the same without the check, for the operation
    // that continues the chain. Checking every step would nest SQLite function calls
    // as deep as the chain is long.
    int checkedBytes = 0;
    QString unchecked;
    int uncheckedPrec = pAtom;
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

inline QString forcedAlias(Aliases aliases, size_t index, const QString& natural)
{
    switch (aliases) {
    case Aliases::Value: return index == 0 ? QStringLiteral("_v") : natural;
    case Aliases::Numbered: return QStringLiteral("c%1").arg(index + 1);
    default: return natural;
    }
}

inline bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

inline QString wrap(const TypedSql& x, int minPrec)
{
    return x.prec < minPrec ? QLatin1Char('(') + x.sql + QLatin1Char(')') : x.sql;
}

inline QString collated(const TypedSql& x)
{
    return wrap(x, pCollate) + QStringLiteral(" COLLATE ") + QLatin1String(kCollation);
}

// COUNT, SUM, AVG, MIN, MAX; name in upper case.
inline bool isAggregateName(const QString& name)
{
    return name == QLatin1String("COUNT") || name == QLatin1String("SUM") || name == QLatin1String("AVG") || name == QLatin1String("MIN")
           || name == QLatin1String("MAX");
}

inline bool textual(const SqlType& t)
{
    return t.kind == Kind::Text;
}

inline bool numericKind(const SqlType& t)
{
    return t.isNumeric();
}

inline SqlType literalDecimalType(const QString& digits)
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

inline QString normalisedNumber(QString text)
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

inline int castCode(const SqlType& to)
{
    return static_cast<int>(castTargetOf(to));
}

inline bool needsConversion(const SqlType& from, const SqlType& to)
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

    QString near(int pos) const;
    QString lastToken(const Expr& e) const;

    // ---- names --------------------------------------------------------------------------
    QString schemaFor(const ObjectName& n);
    const TableInfo* resolveTable(const ObjectName& n, bool required);
    QString qualified(const TableInfo& info, int pos) const;

    // ---- conversion ---------------------------------------------------------------------
    std::optional<TypedSql> foldConstant(const TypedSql& x, const SqlType& to, int style);
    TypedSql convert(const TypedSql& x, const SqlType& to, bool assignment, int style = -1);
    // The type text is converted to when it meets a number of type t.
    static SqlType numberFor(const SqlType& t);
    // Converts one side of a comparison so that both have comparable types.
    void harmonise(TypedSql& a, TypedSql& b);
    static bool compareAsText(const TypedSql& a, const TypedSql& b);
    TypedSql requireValue(TypedSql x, int pos) const;

    // ---- expressions ----------------------------------------------------------------------
    TypedSql value(const Expr& e, const Scope& scope, bool aggregates);
    int predicateOperatorPos(const Expr& e) const;
    TypedSql cond(const Expr& e, const Scope& scope, bool aggregates);
    TypedSql predicate(const QString& sql, int prec, bool aggregate, int pos);
    TypedSql compare(TypedSql a, const QString& op, TypedSql b, int pos);
    TypedSql literal(const Expr& e);
    TypedSql column(const Expr& e, const Scope& scope);
    TypedSql expr(const Expr& e, const Scope& scope, bool aggregates);
    TypedSql translate(const Expr& e, const Scope& scope, bool aggregates);
    [[noreturn]] void notAnExpression(const Expr& e) const;
    TypedSql placeholder(const Expr& e);
    TypedSql unary(const Expr& e, const Scope& scope, bool aggregates);
    // A sign before an operand, with a space between when the operand starts with a sign ("- -1", not the comment "--1").
    static QString withSign(const QString& sign, const QString& operand);
    TypedSql comparison(const Expr& e, const Scope& scope, bool aggregates);
    TypedSql logical(const Expr& e, const Scope& scope, bool aggregates);
    TypedSql negation(const Expr& e, const Scope& scope, bool aggregates);
    TypedSql isNull(const Expr& e, const Scope& scope, bool aggregates);
    TypedSql between(const Expr& e, const Scope& scope, bool aggregates);
    TypedSql like(const Expr& e, const Scope& scope, bool aggregates);
    TypedSql exists(const Expr& e, const Scope& scope);
    TypedSql cast(const Expr& e, const Scope& scope, bool aggregates);
    TypedSql toText(TypedSql x);
    TypedSql binary(const Expr& e, const Scope& scope, bool aggregates);
    // One operator of + - * / % & | ^ on its translated operands.
    TypedSql operation(const Expr& e, TypedSql a, TypedSql b);
    // r.sql (of precedence r.prec) with SQL Server's overflow check of its integer type.
    static TypedSql checkedInteger(TypedSql r);
    // x as an operand of an integer operation of the given size at minPrec.
    static QString integerOperand(const TypedSql& x, int bytes, int minPrec);
    static QString operatorName(const QString& op);
    TypedSql in(const Expr& e, const Scope& scope, bool aggregates);
    TypedSql scalarSubquery(const Expr& e, const Scope& scope);
    // Every column outside an aggregate must be a GROUP BY expression or part of one.
    // memo: the SQL of nodes already translated in this scope.
    void checkGrouped(const Expr& e, const Scope& scope, const QStringList& grouped, const QString& clause,
                      std::unordered_map<const Expr*, QString>& memo);
    static bool hasAggregateCall(const Expr& e);
    static bool hasSubquery(const Expr& e);
    // A column of the query's own FROM (not of an outer query).
    static bool isLocalColumn(const Expr& column, const Scope& scope);
    static bool hasLocalColumn(const Expr& e, const Scope& scope);
    // A subquery that cannot return more than one row.
    static bool singleRow(const Select& s);
    TypedSql caseExpr(const Expr& e, const Scope& scope, bool aggregates);

    // ---- functions ------------------------------------------------------------------------
    // Error 174 unless low <= count <= high (high: numeric_limits<size_t>::max() for no limit).
    void argumentCount(const Expr& e, size_t low, size_t high, const QString& name);
    TypedSql call(const QString& sql, const SqlType& type, bool aggregate, int pos);
    TypedSql aggregate(const Expr& e, const QString& name, const Scope& scope, bool aggregates);
    TypedSql function(const Expr& e, const Scope& scope, bool aggregates);
    TypedSql userFunction(const Expr& e, const Scope& scope, bool aggregates);

    // ---- SELECT -----------------------------------------------------------------------------
    struct SpecOut {
        QString sql;
        std::vector<OutColumn> columns;
        bool limited = false;
    };
    QString fromClause(const std::vector<TableRefPtr>& refs, Scope& scope);
    void addSource(Scope& scope, Source source, int pos);
    QString tableRef(const TableRef& ref, Scope& scope);
    // One SELECT ... [ORDER BY] [LIMIT]. order: the ORDER BY of the statement when it has one part.
    SpecOut querySpec(const QuerySpec& q, const Scope* outer, const std::vector<OrderItem>* order, Aliases aliases,
                 bool collateText);
    // The select-list column (from 1) an ORDER BY item names by ordinal or alias, else 0.
    int orderOrdinal(const Expr& e, const std::vector<OutColumn>& columns);
    // selected: the SQL of the select list's expressions, which a DISTINCT query's
    // ORDER BY must repeat.
    QString orderBy(const std::vector<OrderItem>& order, const std::vector<OutColumn>& columns, const Scope* scope, bool distinct,
                    const QStringList& selected = {});
    // The row count of TOP as SQLite's LIMIT takes it.
    QString topCount(const Expr& e);
    Translated selectStatement(const Select& s, const Scope* outer, Aliases aliases = Aliases::Natural);

    // ---- statements ---------------------------------------------------------------------------
    TypedSql condition(const Expr& e);
    TypedSql plainValue(const Expr& e);
    TypedSql scoped(const Expr& e, const Scope& scope) { return value(e, scope, false); }
    TypedSql scopedCondition(const Expr& e, const Scope& scope) { return cond(e, scope, false); }

    TranslationEnv& env_;
    const QString& text_;
    QString viewSchema_;
    // When set, expr() records the SQL of every node it translates.
    std::unordered_map<const Expr*, QString>* translated_ = nullptr;
};

}  // namespace db::embedded::translation
