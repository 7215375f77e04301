/*
 * Values and exact decimals of the database layer, converted between their kinds the way a caller
 * reading a field expects. Decimal keeps a signed 64-bit count of 10^-scale units. Its parsing,
 * rescaling and comparison share the power-of-ten table and refuse with nullopt rather than wrap
 * when a result leaves 64 bits. Value switches on the variant's active index, and its text
 * conversions go through Decimal::fromString. Every conversion reports failure through ok or
 * nullopt instead of throwing.
 */
#include "platform/db/Value.h"

#include <cmath>
#include <limits>

namespace db {
namespace {

// kPowers[i] is 10^i for i from 0 to 18, the largest power that fits in int64; scales are used as
// indices into it, so they must stay within 0..kMaxScale.
constexpr std::int64_t kPowers[] = {1LL,
                                    10LL,
                                    100LL,
                                    1000LL,
                                    10000LL,
                                    100000LL,
                                    1000000LL,
                                    10000000LL,
                                    100000000LL,
                                    1000000000LL,
                                    10000000000LL,
                                    100000000000LL,
                                    1000000000000LL,
                                    10000000000000LL,
                                    100000000000000LL,
                                    1000000000000000LL,
                                    10000000000000000LL,
                                    100000000000000000LL,
                                    1000000000000000000LL};
constexpr int kMaxScale = 18;

// The builtin returns true on overflow, so this is true when a*b fits; result is written either
// way, and callers give up when it returns false.
bool multiplyFits(std::int64_t a, std::int64_t b, std::int64_t& result)
{
    return !__builtin_mul_overflow(a, b, &result);
}

}  // namespace

// Example: O'Neil becomes 'O''Neil'; an empty text becomes ''.
QString SqlLiteral(const QString& text)
{
    QString inner = text;
    inner.replace(u'\'', QLatin1String("''"));
    return u'\'' + inner + u'\'';
}

QString typeName(Type type)
{
    // These are SQL Server's type names; a value outside the enum falls through to the empty text
    // after the switch.
    switch (type) {
    case Type::Null: return QStringLiteral("null");
    case Type::Bit: return QStringLiteral("bit");
    case Type::Integer: return QStringLiteral("int");
    case Type::Decimal: return QStringLiteral("decimal");
    case Type::Double: return QStringLiteral("float");
    case Type::Text: return QStringLiteral("varchar");
    case Type::DateTime: return QStringLiteral("datetime");
    case Type::Binary: return QStringLiteral("varbinary");
    }
    return QString();
}

// Takes an optional sign, then digits with at most one point; a second point is not a digit and
// rejects the text. "-" or "." alone has no digit and gives nullopt.
std::optional<Decimal> Decimal::fromString(QStringView text)
{
    text = text.trimmed();
    bool negative = false;
    if (!text.isEmpty() && (text.front() == QLatin1Char('-') || text.front() == QLatin1Char('+'))) {
        negative = text.front() == QLatin1Char('-');
        text = text.mid(1);
    }
    std::int64_t units = 0;
    int scale = 0;
    bool seenPoint = false;
    bool seenDigit = false;
    for (QChar c : text) {
        if (c == QLatin1Char('.') && !seenPoint) {
            seenPoint = true;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        seenDigit = true;
        if (seenPoint) {
            // Example: with 20 fractional digits, the last two are skipped, so the value is
            // truncated, not rounded, at scale 18.
            if (scale == kMaxScale)
                continue;  // digits beyond the finest scale are dropped
            ++scale;
        }
        // Each digit shifts units left by one decimal place; overflow at either step rejects the
        // text instead of wrapping.
        if (!multiplyFits(units, 10, units) || __builtin_add_overflow(units, c.unicode() - '0', &units))
            return std::nullopt;
    }
    if (!seenDigit)
        return std::nullopt;
    // units is never negative here, so negating it cannot overflow.
    return Decimal(negative ? -units : units, scale);
}

std::optional<Decimal> Decimal::rescaled(int scale) const
{
    if (scale < 0 || scale > kMaxScale)
        return std::nullopt;
    if (scale == scale_)
        return *this;
    // Lengthening multiplies by 10^(difference), e.g. (15, 1) to scale 3 gives (1500, 3), and
    // fails only if that leaves int64.
    if (scale > scale_) {
        std::int64_t units = 0;
        if (!multiplyFits(units_, kPowers[scale - scale_], units))
            return std::nullopt;
        return Decimal(units, scale);
    }
    const std::int64_t divisor = kPowers[scale_ - scale];
    std::int64_t quotient = units_ / divisor;
    const std::int64_t remainder = units_ % divisor;
    // Rounds half away from zero: (12345, 3) to scale 2 has quotient 1234 and remainder 5, and 5*2
    // >= 10 gives 1235; for -12345 the remainder is -5 and the quotient becomes -1235.
    if (std::abs(remainder) * 2 >= divisor)
        quotient += units_ < 0 ? -1 : 1;
    return Decimal(quotient, scale);
}

double Decimal::toDouble() const
{
    return static_cast<double>(units_) / static_cast<double>(kPowers[scale_]);
}

std::int64_t Decimal::toInteger() const
{
    // Integer division truncates towards zero: (-125, 1), i.e. -12.5, gives -12.
    return units_ / kPowers[scale_];
}

QString Decimal::toString() const
{
    // The magnitude is taken as unsigned so the most negative int64 can be printed too.
    QString digits = QString::number(units_ < 0 ? -static_cast<unsigned long long>(units_)
                                                : static_cast<unsigned long long>(units_));
    if (scale_ > 0) {
        // Pads so at least one digit precedes the point: (5, 3) gives "5", then "0005", then
        // "0.005".
        if (digits.size() <= scale_)
            digits.prepend(QString(scale_ - digits.size() + 1, QLatin1Char('0')));
        digits.insert(digits.size() - scale_, QLatin1Char('.'));
    }
    if (units_ < 0)
        digits.prepend(QLatin1Char('-'));
    return digits;
}

bool operator==(const Decimal& a, const Decimal& b)
{
    return (a <=> b) == std::partial_ordering::equivalent;
}

std::partial_ordering operator<=>(const Decimal& a, const Decimal& b)
{
    // Both sides are brought to the finer scale, so (15, 1) and (150, 2) compare as 150 against
    // 150 and are equal; if either rescale overflows, the comparison falls back to doubles.
    const int scale = std::max(a.scale_, b.scale_);
    const auto x = a.rescaled(scale);
    const auto y = b.rescaled(scale);
    if (x && y)
        return x->units_ <=> y->units_;
    return a.toDouble() <=> b.toDouble();
}

bool Value::toBool(bool* ok) const
{
    bool converted = true;
    bool result = false;
    switch (type()) {
    case Type::Null: converted = false; break;
    case Type::Bit: result = std::get<bool>(storage_); break;
    case Type::Integer: result = std::get<std::int64_t>(storage_) != 0; break;
    case Type::Decimal: result = std::get<Decimal>(storage_).units() != 0; break;
    case Type::Double: result = std::get<double>(storage_) != 0.0; break;
    // Besides true and false in any case, a text counts by the whole part of its number: "0.5"
    // truncates to 0, which is false, and text that is no number leaves ok false.
    case Type::Text: {
        const QString t = std::get<QString>(storage_).trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            result = true;
        else if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            result = false;
        else
            result = toInt64(&converted) != 0;
        break;
    }
    default: converted = false; break;
    }
    if (ok)
        *ok = converted;
    return result;
}

std::int64_t Value::toInt64(bool* ok) const
{
    bool converted = true;
    std::int64_t result = 0;
    switch (type()) {
    case Type::Null: converted = false; break;
    case Type::Bit: result = std::get<bool>(storage_) ? 1 : 0; break;
    case Type::Integer: result = std::get<std::int64_t>(storage_); break;
    case Type::Decimal: result = std::get<Decimal>(storage_).toInteger(); break;
    case Type::Double: {
        const double d = std::get<double>(storage_);
        // The bound stays just below int64's largest value, about 9.22e18, so the cast cannot
        // overflow; NaN and infinities are refused. The cast truncates towards zero.
        converted = std::isfinite(d) && std::abs(d) < 9.2e18;
        result = converted ? static_cast<std::int64_t>(d) : 0;
        break;
    }
    case Type::Text: {
        const auto d = Decimal::fromString(std::get<QString>(storage_));
        converted = d.has_value();
        result = converted ? d->toInteger() : 0;
        break;
    }
    default: converted = false; break;
    }
    if (ok)
        *ok = converted;
    return result;
}

double Value::toDouble(bool* ok) const
{
    bool converted = true;
    double result = 0;
    switch (type()) {
    case Type::Null: converted = false; break;
    case Type::Bit: result = std::get<bool>(storage_) ? 1 : 0; break;
    case Type::Integer: result = static_cast<double>(std::get<std::int64_t>(storage_)); break;
    case Type::Decimal: result = std::get<Decimal>(storage_).toDouble(); break;
    case Type::Double: result = std::get<double>(storage_); break;
    case Type::Text: result = std::get<QString>(storage_).trimmed().toDouble(&converted); break;
    default: converted = false; break;
    }
    if (ok)
        *ok = converted;
    return result;
}

std::optional<Decimal> Value::toDecimal() const
{
    switch (type()) {
    case Type::Bit: return Decimal::fromInteger(std::get<bool>(storage_) ? 1 : 0);
    case Type::Integer: return Decimal::fromInteger(std::get<std::int64_t>(storage_));
    case Type::Decimal: return std::get<Decimal>(storage_);
    // The double is written with six decimals, so 0.1 becomes (100000, 6); a magnitude whose value
    // times 10^6 leaves int64 gives nullopt.
    case Type::Double: return Decimal::fromString(QString::number(std::get<double>(storage_), 'f', 6));
    case Type::Text: return Decimal::fromString(std::get<QString>(storage_));
    default: return std::nullopt;
    }
}

QString Value::toString() const
{
    switch (type()) {
    case Type::Null: return QString();
    case Type::Bit: return std::get<bool>(storage_) ? QStringLiteral("True") : QStringLiteral("False");
    case Type::Integer: return QString::number(std::get<std::int64_t>(storage_));
    case Type::Decimal: return std::get<Decimal>(storage_).toString();
    case Type::Double: return QString::number(std::get<double>(storage_), 'g', 15);
    case Type::Text: return std::get<QString>(storage_);
    // Milliseconds are always shown, e.g. 2026-12-13 10:30:00.000.
    case Type::DateTime: return std::get<QDateTime>(storage_).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    case Type::Binary: return QString::fromLatin1(std::get<QByteArray>(storage_).toHex().toUpper());
    }
    return QString();
}

QDateTime Value::toDateTime() const
{
    if (type() == Type::DateTime)
        return std::get<QDateTime>(storage_);
    if (type() == Type::Text)
        return QDateTime::fromString(std::get<QString>(storage_).trimmed(), Qt::ISODateWithMs);
    return QDateTime();
}

QByteArray Value::toBinary() const
{
    if (type() == Type::Binary)
        return std::get<QByteArray>(storage_);
    // Other kinds become the UTF-8 bytes of their text form; null gives an empty array.
    return toString().toUtf8();
}

}  // namespace db
