/*
 * Describes SQL Server column types as SqlType values: it reads them from declared type text,
 * names them, maps them to value and cast kinds, and ranks them by precedence. It also derives the
 * type that mixes two types or results from adding, multiplying and dividing them. Decimal results
 * follow SQL Server's precision and scale formulas and pass through reduced, which caps precision
 * at 38 by giving up scale. numericPrecision and numericScale let integer and bit operands take
 * part in those decimal formulas.
 */
#include "platform/db/embedded/Types.h"

#include <QRegularExpression>

#include <algorithm>

namespace db::embedded {
namespace {

constexpr int kMaxPrecision = 38;

// SQL Server's rule for a result precision above 38: keep the integral digits, give
// up decimal places, but not below min(scale, 6).
SqlType reduced(int precision, int scale)
{
    if (precision > kMaxPrecision) {
        const int integral = precision - scale;
        // For example, precision 45 with scale 20 has 25 integral digits, so the scale becomes
        // max(6, 38 - 25) = 13, giving decimal(38,13).
        scale = std::max(std::min(scale, 6), kMaxPrecision - integral);
        scale = std::min(scale, kMaxPrecision);
        precision = kMaxPrecision;
    }
    return SqlType::decimal(precision, std::max(scale, 0));
}

// Kinds whose values are exact numbers and can widen into a decimal.
bool exact(const SqlType& t)
{
    return t.kind == Kind::Bit || t.kind == Kind::Int || t.kind == Kind::Decimal;
}

}  // namespace

// Sizes other than 1, 2 and 8 name the integer as int. Text names are built from n for unicode,
// char or varchar, and a size or (max) when the size is negative, so a unicode, non-fixed text of
// size 10 is nvarchar(10).
QString SqlType::name() const
{
    switch (kind) {
    case Kind::Null: return QStringLiteral("null");
    case Kind::Bit: return QStringLiteral("bit");
    case Kind::Int:
        switch (size) {
        case 1: return QStringLiteral("tinyint");
        case 2: return QStringLiteral("smallint");
        case 8: return QStringLiteral("bigint");
        default: return QStringLiteral("int");
        }
    case Kind::Decimal: return QStringLiteral("decimal(%1,%2)").arg(precision).arg(scale);
    case Kind::Float: return QStringLiteral("float");
    case Kind::Text: {
        QString base = QLatin1String(unicode ? "n" : "") + QLatin1String(fixed ? "char" : "varchar");
        return base + (size < 0 ? QStringLiteral("(max)") : QStringLiteral("(%1)").arg(size));
    }
    case Kind::DateTime: return dateOnly ? QStringLiteral("date") : QStringLiteral("datetime");
    case Kind::Binary:
        return QLatin1String(fixed ? "binary" : "varbinary") + (size < 0 ? QStringLiteral("(max)") : QStringLiteral("(%1)").arg(size));
    case Kind::Variant: return QStringLiteral("sql_variant");
    }
    return QString();
}

Type SqlType::valueType() const
{
    switch (kind) {
    // A bare NULL is carried as an integer value, and sql_variant as text.
    case Kind::Null: return Type::Integer;
    case Kind::Bit: return Type::Bit;
    case Kind::Int: return Type::Integer;
    case Kind::Decimal: return Type::Decimal;
    case Kind::Float: return Type::Double;
    case Kind::Text: return Type::Text;
    case Kind::DateTime: return Type::DateTime;
    case Kind::Binary: return Type::Binary;
    case Kind::Variant: return Type::Text;
    }
    return Type::Text;
}

int SqlType::numericPrecision() const
{
    switch (kind) {
    case Kind::Null:
    case Kind::Bit: return 1;
    // The digits each integer size can hold: tinyint 3, smallint 5, int 10 and bigint 19. Kinds
    // without a precision of their own count as 18.
    case Kind::Int: return size == 1 ? 3 : size == 2 ? 5 : size == 8 ? 19 : 10;
    case Kind::Decimal: return precision;
    default: return 18;
    }
}

int SqlType::precedence() const
{
    switch (kind) {
    case Kind::Variant: return 100;
    case Kind::DateTime: return 90;
    case Kind::Float: return 80;
    case Kind::Decimal: return 70;
    // Integer ranks run from 61 for tinyint to 68 for bigint, all below decimal's 70.
    case Kind::Int: return 60 + size;  // bigint > int > smallint > tinyint
    case Kind::Bit: return 50;
    // Within text, unicode outranks non-unicode and varying outranks fixed, so nvarchar 43 > nchar
    // 42 > varchar 41 > char 40.
    case Kind::Text: return 40 + (unicode ? 2 : 0) + (fixed ? 0 : 1);
    case Kind::Binary: return 30;
    case Kind::Null: return 0;
    }
    return 0;
}

SqlType parseDeclaredType(QStringView declared, bool* identity)
{
    // Captures, in order, a lazily matched base name of letters, underscores and spaces, an
    // optional (n), (max) or (n,m), and an optional identity tail. For example, decimal(10, 2)
    // identity(1,1) gives base decimal, 10 and 2, and sets identity.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*([A-Za-z_ ]*?)\\s*(?:\\(\\s*(max|\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\))?\\s*(identity.*)?$"),
        QRegularExpression::CaseInsensitiveOption);
    if (identity)
        *identity = false;
    const QString text = declared.toString();
    const auto m = pattern.match(text);
    if (!m.hasMatch())
        return SqlType::variant();
    const QString base = m.captured(1).trimmed().toLower();
    const QString first = m.captured(2).toLower();
    const bool hasFirst = !first.isEmpty();
    // (max) becomes size -1, the unbounded size that name() prints as (max).
    const int n1 = first == QLatin1String("max") ? -1 : first.toInt();
    const int n2 = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    if (identity && !m.captured(4).isEmpty())
        *identity = true;

    // A text that does not match the pattern or has no base name becomes sql_variant, as do
    // unknown names below.
    if (base.isEmpty())
        return SqlType::variant();
    if (base == QLatin1String("bit") || base == QLatin1String("boolean") || base == QLatin1String("bool"))
        return SqlType::bit();
    if (base == QLatin1String("tinyint"))
        return SqlType::integer(1);
    if (base == QLatin1String("smallint"))
        return SqlType::integer(2);
    if (base == QLatin1String("bigint") || base == QLatin1String("integer"))
        return SqlType::integer(8);
    if (base == QLatin1String("int"))
        return SqlType::integer(4);
    // A missing or zero precision falls back to 18, and a scale is read only when a precision was
    // given.
    if (base == QLatin1String("decimal") || base == QLatin1String("numeric") || base == QLatin1String("dec"))
        return SqlType::decimal(hasFirst && n1 > 0 ? n1 : 18, hasFirst ? n2 : 0);
    if (base == QLatin1String("money"))
        return SqlType::decimal(19, 4);
    if (base == QLatin1String("smallmoney"))
        return SqlType::decimal(10, 4);
    if (base == QLatin1String("float") || base == QLatin1String("real") || base == QLatin1String("double")
        || base == QLatin1String("double precision"))
        return SqlType::floating();
    if (base == QLatin1String("char") || base == QLatin1String("character"))
        return SqlType::text(hasFirst ? n1 : 1, true);
    if (base == QLatin1String("varchar") || base == QLatin1String("character varying"))
        return SqlType::text(hasFirst ? n1 : 1);
    if (base == QLatin1String("nchar"))
        return SqlType::text(hasFirst ? n1 : 1, true, true);
    if (base == QLatin1String("nvarchar"))
        return SqlType::text(hasFirst ? n1 : 1, false, true);
    // These types are all carried as unbounded non-unicode text.
    if (base == QLatin1String("text") || base == QLatin1String("clob") || base == QLatin1String("sysname")
        || base == QLatin1String("uniqueidentifier") || base == QLatin1String("time") || base == QLatin1String("xml"))
        return SqlType::text(-1);
    if (base == QLatin1String("ntext"))
        return SqlType::text(-1, false, true);
    if (base == QLatin1String("datetime") || base == QLatin1String("smalldatetime") || base == QLatin1String("datetime2")
        || base == QLatin1String("timestamp without time zone"))
        return SqlType::dateTime();
    if (base == QLatin1String("date")) {
        SqlType t = SqlType::dateTime();
        t.dateOnly = true;
        return t;
    }
    // varbinary without a size is unbounded, while binary without one is fixed at 1.
    if (base == QLatin1String("varbinary") || base == QLatin1String("blob") || base == QLatin1String("image"))
        return SqlType::binary(hasFirst ? n1 : -1);
    if (base == QLatin1String("binary")) {
        SqlType t = SqlType::binary(hasFirst ? n1 : 1);
        t.fixed = true;
        return t;
    }
    return SqlType::variant();
}

SqlType higherOf(const SqlType& a, const SqlType& b)
{
    // NULL yields to the other type, so NULL mixed with int gives int.
    if (a.kind == Kind::Null)
        return b;
    if (b.kind == Kind::Null)
        return a;
    // Keeps the larger scale and the larger count of integral digits. For example, decimal(10,2)
    // with int (10 digits) gives decimal(12,2).
    if (a.kind == Kind::Decimal && exact(b))
        return reduced(std::max(a.scale, b.numericScale()) + std::max(a.precision - a.scale, b.numericPrecision() - b.numericScale()),
                       std::max(a.scale, b.numericScale()));
    if (b.kind == Kind::Decimal && exact(a))
        return higherOf(b, a);
    // The higher-precedence text kind wins, with the larger size, or max if either is unbounded.
    // For example, varchar(10) with nvarchar(5) gives nvarchar(10).
    if (a.kind == Kind::Text && b.kind == Kind::Text) {
        SqlType t = a.precedence() >= b.precedence() ? a : b;
        t.size = (a.size < 0 || b.size < 0) ? -1 : std::max(a.size, b.size);
        return t;
    }
    return a.precedence() >= b.precedence() ? a : b;
}

SqlType addResult(const SqlType& a, const SqlType& b)
{
    if (a.kind == Kind::Float || b.kind == Kind::Float)
        return SqlType::floating();
    // One extra digit allows for the carry. For example, decimal(5,2) + decimal(7,3) gives scale 3
    // and integral max(3, 4) = 4, so decimal(8,3).
    if (a.kind == Kind::Decimal || b.kind == Kind::Decimal) {
        const int s = std::max(a.numericScale(), b.numericScale());
        const int integral = std::max(a.numericPrecision() - a.numericScale(), b.numericPrecision() - b.numericScale());
        return reduced(s + integral + 1, s);
    }
    if (a.kind == Kind::Null && b.kind == Kind::Null)
        return SqlType::integer();
    // Takes the largest integer size, counting any non-integer operand and the result as at least
    // 4, so tinyint + smallint gives int.
    return SqlType::integer(std::max({a.kind == Kind::Int ? a.size : 4, b.kind == Kind::Int ? b.size : 4, 4}));
}

SqlType multiplyResult(const SqlType& a, const SqlType& b)
{
    if (a.kind == Kind::Float || b.kind == Kind::Float)
        return SqlType::floating();
    // Precisions and scales add. For example, decimal(5,2) * decimal(7,3) gives decimal(13,5).
    if (a.kind == Kind::Decimal || b.kind == Kind::Decimal)
        return reduced(a.numericPrecision() + b.numericPrecision() + 1, a.numericScale() + b.numericScale());
    return addResult(a, b);
}

SqlType divideResult(const SqlType& a, const SqlType& b)
{
    if (a.kind == Kind::Float || b.kind == Kind::Float)
        return SqlType::floating();
    if (a.kind == Kind::Decimal || b.kind == Kind::Decimal) {
        // The scale is at least 6. For example, decimal(5,2) / decimal(7,3) gives s = max(6, 2 + 7
        // + 1) = 10 and precision 3 + 3 + 10 = 16, so decimal(16,10).
        const int s = std::max(6, a.numericScale() + b.numericPrecision() + 1);
        return reduced(a.numericPrecision() - a.numericScale() + b.numericScale() + s, s);
    }
    return addResult(a, b);
}

CastTarget castTargetOf(const SqlType& t)
{
    switch (t.kind) {
    case Kind::Bit: return CastTarget::Bit;
    case Kind::Int: return CastTarget::Int;
    case Kind::Decimal: return CastTarget::Decimal;
    case Kind::Float: return CastTarget::Float;
    case Kind::DateTime: return CastTarget::DateTime;
    case Kind::Binary: return CastTarget::Binary;
    // Text, NULL and sql_variant are all cast as text.
    default: return CastTarget::Text;
    }
}

}  // namespace db::embedded
