/*
 * Implements T-SQL behaviour that SQLite lacks, as SQLite functions and a collation that
 * registerFunctions installs on a connection. Scalar functions mostly return NULL when an argument
 * is NULL and report failures through fail, which encodes the T-SQL error number into SQLite's
 * error text for decodeFunctionError to recover. compareText, the collation, ignores trailing
 * spaces, folds case and reorders some Persian letters; LIKE uses the same folding over code
 * points and caches each compiled pattern as SQLite auxdata. tsql_sum and tsql_avg share one
 * aggregate state that keeps integer sums exact. Datetimes travel as canonical text from conv and
 * are read back by argDate.
 */
#include "platform/db/embedded/Functions.h"

#include "platform/db/embedded/Conversions.h"
#include "platform/db/embedded/Errors.h"
#include "platform/db/embedded/SqliteExtensions.h"
#include "platform/db/embedded/Types.h"
#include "platform/os/Clock.h"

#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace db::embedded {
namespace {

// ---- helpers ---------------------------------------------------------------------------

QString argText(sqlite3_value* v)
{
    // sqlite3_value_text is called before sqlite3_value_bytes, so the byte count measures the
    // UTF-8 form that was just produced.
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

void resultText(sqlite3_context* ctx, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is destroyed when
    // this returns.
    sqlite3_result_text(ctx, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

void fail(sqlite3_context* ctx, int code, const QString& message)
{
    const QByteArray e = encodeFunctionError(code, message);
    // The encoded text is passed with its explicit length, so SQLite takes the whole message
    // without searching for a terminator.
    sqlite3_result_error(ctx, e.constData(), static_cast<int>(e.size()));
}

// Callers return without setting a result when this is true, which SQLite reports as NULL.
bool anyNull(int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    return false;
}

double numeric(sqlite3_value* v)
{
    // Text is parsed with conv::textToFloat first. When that fails, or the value is not text,
    // SQLite's own double conversion is used instead.
    if (sqlite3_value_type(v) == SQLITE_TEXT) {
        if (const auto d = conv::textToFloat(argText(v)))
            return *d;
    }
    return sqlite3_value_double(v);
}

void resultNumber(sqlite3_context* ctx, double d)
{
    // Whole values become integers, so a floor of 2.5 comes back as integer 2. The 9.2e18 bound
    // stays below the 64-bit limit, so the cast cannot overflow. Infinity fails the bound and NaN
    // fails the equality, so both stay doubles.
    if (d == std::trunc(d) && std::fabs(d) < 9.2e18)
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(d));
    else
        sqlite3_result_double(ctx, d);
}

void resultDecimal(sqlite3_context* ctx, const Decimal& d)
{
    // p becomes 10^scale. For example, units 1500 at scale 2 divide evenly and give integer 15,
    // while 1550 gives the double 15.5.
    std::int64_t p = 1;
    for (int k = 0; k < d.scale(); ++k)
        p *= 10;
    if (d.units() % p == 0)
        sqlite3_result_int64(ctx, d.units() / p);
    else
        sqlite3_result_double(ctx, d.toDouble());
}

QString kindName(Kind k, int size = 4)
{
    // size chooses among the integer type names through SqlType::integer; it defaults to 4.
    switch (k) {
    case Kind::Bit: return QStringLiteral("bit");
    case Kind::Int: return SqlType::integer(size).name();
    case Kind::Decimal: return QStringLiteral("numeric");
    case Kind::Float: return QStringLiteral("float");
    case Kind::DateTime: return QStringLiteral("datetime");
    case Kind::Binary: return QStringLiteral("varbinary");
    default: return QStringLiteral("varchar");
    }
}

std::optional<DateTime> argDate(sqlite3_value* v)
{
    // Text is parsed with conv::parseStored. A number counts days from 1900-01-01, with the
    // fraction as time of day, so 1.5 means 1900-01-02 12:00.
    switch (sqlite3_value_type(v)) {
    case SQLITE_TEXT:
        return conv::parseStored(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
        // SQL Server reads a number as days since 1900-01-01; datetime ends in 9999.
        const double days = sqlite3_value_double(v);
        if (!std::isfinite(days) || std::fabs(days) > 3.0e6)
            return std::nullopt;
        const double whole = std::floor(days);
        DateTime r;
        r.date = QDate(1900, 1, 1).addDays(static_cast<qint64>(whole));
        r.msecs = static_cast<int>(std::llround((days - whole) * 86400000.0));
        // Rounding to whole milliseconds can reach a full day: 0.99999999999 rounds to 86400000 ms
        // and is carried into the next day at midnight.
        if (r.msecs >= 86400000) {
            r.date = r.date.addDays(1);
            r.msecs -= 86400000;
        }
        return r;
    }
    default: return std::nullopt;
    }
}

void dateFailed(sqlite3_context* ctx)
{
    fail(ctx, 241, QStringLiteral("Conversion failed when converting date and/or time from character string."));
}

// ---- collation ---------------------------------------------------------------------------

char32_t decodeUtf8(const unsigned char* s, int n, int& i)
{
    // Decodes one code point at i and advances i past it. A lead byte whose continuation bytes are
    // missing, or lie at or beyond n, is returned as itself and advances one byte, so decoding
    // never reads past n.
    const unsigned char c = s[i];
    auto cont = [&](int k) { return i + k < n && (s[i + k] & 0xC0) == 0x80; };
    // The four-byte lead is tested before the three- and two-byte leads because their lower bounds
    // overlap.
    if (c >= 0xF0 && cont(1) && cont(2) && cont(3)) {
        const char32_t cp = ((c & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3Fu);
        i += 4;
        return cp;
    }
    if (c >= 0xE0 && cont(1) && cont(2)) {
        const char32_t cp = ((c & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
        i += 3;
        return cp;
    }
    if (c >= 0xC0 && cont(1)) {
        const char32_t cp = ((c & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu);
        i += 2;
        return cp;
    }
    ++i;
    return c;
}

char32_t fold(char32_t cp)
{
    // ASCII is lowered directly; every other code point goes through Qt's single code point case
    // folding.
    if (cp < 0x80)
        return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
    return QChar::toCaseFolded(cp);
}

// Persian alphabetical order for the letters that Unicode places out of it.
std::uint64_t weight(char32_t cp)
{
    // Every other code point weighs cp*4, which leaves three free slots between neighbours. پ
    // takes 0x0628*4+1, just after ب; و takes 0x0647*4-2, just before ه.
    switch (cp) {
    case 0x067E: return 0x0628u * 4 + 1;  // پ after ب
    case 0x0686: return 0x062Cu * 4 + 1;  // چ after ج
    case 0x0698: return 0x0632u * 4 + 1;  // ژ after ز
    case 0x06A9: return 0x0643u * 4 + 1;  // ک beside ك
    case 0x06AF: return 0x0643u * 4 + 2;  // گ after ک
    case 0x06CC: return 0x064Au * 4 + 1;  // ی beside ي
    case 0x0648: return 0x0647u * 4 - 2;  // و before ه
    default: return static_cast<std::uint64_t>(cp) * 4;
    }
}

int collate(void*, int na, const void* pa, int nb, const void* pb)
{
    // Adapts compareText to SQLite's collation callback. The lengths are byte counts, and the user
    // pointer is unused.
    return compareText(static_cast<const char*>(pa), na, static_cast<const char*>(pb), nb);
}

// ---- LIKE ------------------------------------------------------------------------------

struct LikeItem {
    // Char is a literal code point, One is _, Any is %, and Set is a bracket list whose inclusive
    // ranges are inverted by negated for [^...].
    enum Kind { Char, One, Any, Set } kind = Char;
    char32_t ch = 0;
    std::vector<std::pair<char32_t, char32_t>> ranges;
    bool negated = false;
};

std::u32string foldedCodePoints(const unsigned char* s, int n)
{
    std::u32string out;
    // n bytes never hold more than n code points, so this reservation is enough.
    out.reserve(static_cast<size_t>(n));
    int i = 0;
    while (i < n)
        out.push_back(fold(decodeUtf8(s, n, i)));
    return out;
}

std::vector<LikeItem>* compileLike(const std::u32string& p, char32_t escape)
{
    // The vector is allocated on the heap and its ownership goes to the caller, which in likeFn
    // hands it to SQLite as auxdata. The pattern arrives already folded, so every comparison is
    // case-insensitive.
    auto* items = new std::vector<LikeItem>;
    for (size_t i = 0; i < p.size(); ++i) {
        const char32_t c = p[i];
        LikeItem item;
        // The escape makes the next code point literal. An escape at the very end has nothing to
        // make literal and is read like any other character.
        if (escape && c == escape && i + 1 < p.size()) {
            item.ch = p[++i];
        } else if (c == U'%') {
            // Consecutive % collapse into one Any item.
            if (!items->empty() && items->back().kind == LikeItem::Any)
                continue;
            item.kind = LikeItem::Any;
        } else if (c == U'_') {
            item.kind = LikeItem::One;
        } else if (c == U'[') {
            const size_t close = p.find(U']', i + 1);
            // A [ with no later ] is a literal bracket.
            if (close == std::u32string::npos) {
                item.ch = c;
            } else {
                item.kind = LikeItem::Set;
                size_t k = i + 1;
                if (k < close && p[k] == U'^') {
                    item.negated = true;
                    ++k;
                }
                for (; k < close; ++k) {
                    // a-c inside brackets becomes one range. In [a-] the dash stands just before
                    // ], so a and - are taken as single characters.
                    if (k + 2 < close && p[k + 1] == U'-') {
                        item.ranges.emplace_back(p[k], p[k + 2]);
                        k += 2;
                    } else {
                        item.ranges.emplace_back(p[k], p[k]);
                    }
                }
                // The loop's ++i then moves past the ].
                i = close;
            }
        } else {
            item.ch = c;
        }
        items->push_back(std::move(item));
    }
    return items;
}

bool matchesOne(const LikeItem& item, char32_t c)
{
    switch (item.kind) {
    case LikeItem::Char: return item.ch == c;
    case LikeItem::One: return true;
    case LikeItem::Set: {
        bool in = false;
        for (const auto& [lo, hi] : item.ranges)
            if (c >= lo && c <= hi)
                in = true;
        return in != item.negated;
    }
    // Any is handled by likeMatch and is never matched against one character here.
    case LikeItem::Any: return false;
    }
    return false;
}

bool likeMatch(const std::vector<LikeItem>& items, const std::u32string& s)
{
    // The match is greedy, with backtracking to the most recent %. starP and starI remember that %
    // and where it began; on a mismatch the item after it is retried one character further on.
    size_t p = 0, i = 0, starP = std::string::npos, starI = 0;
    while (i < s.size()) {
        if (p < items.size() && items[p].kind != LikeItem::Any && matchesOne(items[p], s[i])) {
            ++p;
            ++i;
        } else if (p < items.size() && items[p].kind == LikeItem::Any) {
            starP = p++;
            starI = i;
        } else if (starP != std::string::npos) {
            p = starP + 1;
            i = ++starI;
        } else {
            return false;
        }
    }
    // Trailing % items match the empty rest.
    while (p < items.size() && items[p].kind == LikeItem::Any)
        ++p;
    return p == items.size();
}

void likeFn(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // like(pattern, subject [, escape])
    if (anyNull(argc, argv))
        return;
    // The escape must fold to exactly one code point, else error 506 is raised.
    char32_t escape = 0;
    if (argc == 3) {
        const std::u32string e = foldedCodePoints(sqlite3_value_text(argv[2]), sqlite3_value_bytes(argv[2]));
        if (e.size() != 1) {
            fail(ctx, 506, QStringLiteral("The invalid escape character \"%1\" was specified in a LIKE predicate.").arg(argText(argv[2])));
            return;
        }
        escape = e[0];
    }
    // Auxdata slot 0 is tied to argument 0, so the pattern is compiled once for as long as SQLite
    // keeps that pattern value. sqlite3_set_auxdata may destroy the pointer at once, so it is read
    // back before use.
    auto* items = static_cast<std::vector<LikeItem>*>(sqlite3_get_auxdata(ctx, 0));
    if (!items) {
        items = compileLike(foldedCodePoints(sqlite3_value_text(argv[0]), sqlite3_value_bytes(argv[0])), escape);
        sqlite3_set_auxdata(ctx, 0, items, [](void* p) { delete static_cast<std::vector<LikeItem>*>(p); });
        items = static_cast<std::vector<LikeItem>*>(sqlite3_get_auxdata(ctx, 0));
        if (!items)
            return;  // out of memory: SQLite reports it
    }
    std::u32string subject = foldedCodePoints(sqlite3_value_text(argv[1]), sqlite3_value_bytes(argv[1]));
    bool ok = likeMatch(*items, subject);
    // A subject with trailing spaces is retried without them, so 'abc  ' LIKE 'abc' is true, while
    // a pattern that needs the spaces still matches on the first try.
    if (!ok && !subject.empty() && subject.back() == U' ') {
        while (!subject.empty() && subject.back() == U' ')
            subject.pop_back();
        ok = likeMatch(*items, subject);
    }
    sqlite3_result_int(ctx, ok ? 1 : 0);
}

// ---- conversion -------------------------------------------------------------------------

// tsql_cast(value, target, n1, n2, style, flags, sourceKind, sourceScale)
// flags: 1 assignment (a too long text is an error), 2 char(n) (padded), 4 date only,
// 8 the value is nvarchar (for messages).
void castFn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_value* v = argv[0];
    const int vt = sqlite3_value_type(v);
    // A NULL value is returned as NULL whatever the target.
    if (vt == SQLITE_NULL)
        return;
    const auto target = static_cast<CastTarget>(sqlite3_value_int(argv[1]));
    const int n1 = sqlite3_value_int(argv[2]);
    const int n2 = sqlite3_value_int(argv[3]);
    const int style = sqlite3_value_int(argv[4]);
    const int flags = sqlite3_value_int(argv[5]);
    const auto source = static_cast<Kind>(sqlite3_value_int(argv[6]));
    const int sourceScale = sqlite3_value_int(argv[7]);

    // This name only chooses the source type wording in error messages.
    const QString sourceText = (flags & 8) ? QStringLiteral("nvarchar") : QStringLiteral("varchar");
    auto conversionFailed = [&](const QString& typeName) {
        fail(ctx, err::Conversion,
             QStringLiteral("Conversion failed when converting the %1 value '%2' to data type %3.").arg(sourceText, argText(v), typeName));
    };

    switch (target) {
    case CastTarget::Bit: {
        // For text, true and false are accepted in any case, otherwise any number, so '0.5' gives
        // 1. Numbers and datetimes instead go through their double value.
        if (vt == SQLITE_TEXT && source != Kind::DateTime) {
            const QString t = argText(v).trimmed();
            if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
                sqlite3_result_int(ctx, 1);
            } else if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
                sqlite3_result_int(ctx, 0);
            } else if (const auto d = conv::textToFloat(t)) {
                sqlite3_result_int(ctx, *d != 0 ? 1 : 0);
            } else {
                conversionFailed(QStringLiteral("bit"));
            }
            return;
        }
        sqlite3_result_int(ctx, sqlite3_value_double(v) != 0 ? 1 : 0);
        return;
    }
    case CastTarget::Int: {
        qint64 i = 0;
        if (vt == SQLITE_INTEGER) {
            i = sqlite3_value_int64(v);
        } else if (vt == SQLITE_FLOAT) {
            const double d = sqlite3_value_double(v);
            if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) {
                fail(ctx, err::Overflow, QStringLiteral("Arithmetic overflow error converting expression to data type %1.").arg(kindName(Kind::Int, n1)));
                return;
            }
            // The static_cast truncates toward zero, so 2.9 becomes 2.
            i = static_cast<qint64>(d);
        } else if (source == Kind::DateTime) {
            const auto d = argDate(v);
            if (!d) {
                dateFailed(ctx);
                return;
            }
            // A datetime becomes days since 1900-01-01, rounded up from 12:00, so 1900-01-02 13:00
            // gives 2.
            i = QDate(1900, 1, 1).daysTo(d->date) + (d->msecs >= 43200000 ? 1 : 0);
        } else {
            const auto n = conv::textToInteger(argText(v));
            if (!n) {
                conversionFailed(kindName(Kind::Int, n1));
                return;
            }
            i = *n;
        }
        // n1 is the byte size: 1 gives 0..255, 2 gives 16-bit, 4 gives 32-bit and anything else
        // 64-bit. For example, casting 300 with n1 1 overflows.
        const qint64 limit = n1 == 1 ? 255 : n1 == 2 ? 32767 : n1 == 4 ? 2147483647LL : LLONG_MAX;
        const qint64 low = n1 == 1 ? 0 : n1 == 2 ? -32768 : n1 == 4 ? -2147483648LL : LLONG_MIN;
        if (i > limit || i < low) {
            fail(ctx, err::Overflow, QStringLiteral("Arithmetic overflow error converting expression to data type %1.").arg(kindName(Kind::Int, n1)));
            return;
        }
        sqlite3_result_int64(ctx, i);
        return;
    }
    case CastTarget::Decimal: {
        std::optional<Decimal> d;
        if (vt == SQLITE_INTEGER) {
            // An integer becomes units at n2 places, so 7 at scale 2 is 700 units.
            d = Decimal(sqlite3_value_int64(v), 0).rescaled(n2);
        } else if (vt == SQLITE_FLOAT) {
            const double x = sqlite3_value_double(v);
            d = conv::doubleToDecimal(x, n2);
            if (!d && std::isfinite(x) && std::fabs(x) < std::pow(10.0, n1 - n2)) {
                // Beyond 64-bit units: keep the double, rounded as well as it can be.
                sqlite3_result_double(ctx, conv::roundNumber(x, n2, false));
                return;
            }
        } else if (source != Kind::DateTime && source != Kind::Binary) {
            d = conv::textToDecimal(argText(v), n2);
            if (!d) {
                fail(ctx, err::ParameterConversion, QStringLiteral("Error converting data type %1 to numeric.").arg(sourceText));
                return;
            }
        }
        if (!d) {
            fail(ctx, err::Overflow, QStringLiteral("Arithmetic overflow error converting %1 to data type numeric.").arg(kindName(source)));
            return;
        }
        // Precision: at most n1 digits in all.
        if (n1 < 19) {
            std::int64_t limit = 1;
            for (int k = 0; k < n1; ++k)
                limit *= 10;
            if (d->units() >= limit || d->units() <= -limit) {
                fail(ctx, err::Overflow, QStringLiteral("Arithmetic overflow error converting %1 to data type numeric.").arg(kindName(source)));
                return;
            }
        }
        resultDecimal(ctx, *d);
        return;
    }
    case CastTarget::Float: {
        if (vt == SQLITE_TEXT && source != Kind::DateTime) {
            const auto d = conv::textToFloat(argText(v));
            if (!d) {
                fail(ctx, err::ParameterConversion, QStringLiteral("Error converting data type %1 to float.").arg(sourceText));
                return;
            }
            sqlite3_result_double(ctx, *d);
            return;
        }
        sqlite3_result_double(ctx, sqlite3_value_double(v));
        return;
    }
    case CastTarget::Text: {
        // The value is first rendered as text according to its source kind, then fitted to length
        // n1.
        QString text;
        bool number = false;
        switch (source) {
        case Kind::Bit: text = sqlite3_value_double(v) != 0 ? QStringLiteral("1") : QStringLiteral("0"); break;
        case Kind::Int:
            // An integer held as a float within 64-bit range is printed without a fraction.
            if (vt == SQLITE_FLOAT && std::fabs(sqlite3_value_double(v)) < 9.2e18)
                text = QString::number(static_cast<qint64>(sqlite3_value_double(v)));
            else
                text = argText(v);
            break;
        case Kind::Decimal:
            // Decimal text is kept as it is and doubles are formatted at sourceScale places. A
            // scale 0 integer keeps SQLite's own digits.
            text = vt == SQLITE_TEXT ? argText(v) : conv::decimalToText(sqlite3_value_double(v), sourceScale);
            if (vt == SQLITE_INTEGER && sourceScale == 0)
                text = argText(v);
            number = true;
            break;
        case Kind::Float:
            text = vt == SQLITE_TEXT ? argText(v) : conv::floatToText(sqlite3_value_double(v));
            number = true;
            break;
        case Kind::DateTime: {
            const auto d = argDate(v);
            if (!d) {
                text = argText(v);
                break;
            }
            // A date alone reads as yyyy-mm-dd by default, a datetime as style 0.
            const auto t = conv::dateTimeToText(*d, style >= 0 ? style : sourceScale == 1 ? 23 : 0);
            if (!t) {
                fail(ctx, 281, QStringLiteral("%1 is not a valid style number when converting from datetime to a character string.").arg(style));
                return;
            }
            text = *t;
            break;
        }
        case Kind::Binary:
            text = QString::fromUtf8(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
            break;
        default: text = argText(v); break;
        }
        // A negative n1 skips the length check. Too long integers and bits become *, so casting
        // 123 to length 2 gives *. Longer decimals and floats raise overflow, assignments raise
        // truncation, and anything else is cut to n1.
        if (n1 >= 0 && text.size() > n1) {
            if (source == Kind::Int || source == Kind::Bit) {
                text = QStringLiteral("*");
            } else if (number) {
                fail(ctx, err::Overflow, QStringLiteral("Arithmetic overflow error converting numeric to data type varchar."));
                return;
            } else if (flags & 1) {
                fail(ctx, err::Truncation, QStringLiteral("String or binary data would be truncated."));
                return;
            } else {
                text.truncate(n1);
            }
        }
        // For char(n), padding with spaces brings the text up to n1.
        if ((flags & 2) && n1 > 0 && text.size() < n1)
            text += QString(n1 - text.size(), QLatin1Char(' '));
        resultText(ctx, text);
        return;
    }
    case CastTarget::DateTime: {
        std::optional<DateTime> d;
        if (vt == SQLITE_TEXT && source != Kind::DateTime)
            d = conv::textToDateTime(argText(v), style);
        else
            d = argDate(v);
        // A number outside the datetime range raises overflow rather than error 241.
        if (!d && (vt == SQLITE_INTEGER || vt == SQLITE_FLOAT)) {
            fail(ctx, err::Overflow, QStringLiteral("Arithmetic overflow error converting expression to data type datetime."));
            return;
        }
        if (!d) {
            dateFailed(ctx);
            return;
        }
        // Flag 4 asks conv::canonical for the date alone.
        resultText(ctx, conv::canonical(*d, (flags & 4) != 0));
        return;
    }
    case CastTarget::Binary: {
        // A blob passes through unchanged; anything else becomes the UTF-8 bytes of its text.
        if (vt == SQLITE_BLOB) {
            sqlite3_result_value(ctx, v);
            return;
        }
        const QByteArray bytes = argText(v).toUtf8();
        sqlite3_result_blob(ctx, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        return;
    }
    }
}

// ---- arithmetic -------------------------------------------------------------------------

void divideByZero(sqlite3_context* ctx)
{
    fail(ctx, err::DivideByZero, QStringLiteral("Divide by zero error encountered."));
}

void divFn(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return;
    // The quotient is always a double, and a zero divisor, after text conversion, raises 8134.
    const double b = numeric(argv[1]);
    if (b == 0) {
        divideByZero(ctx);
        return;
    }
    sqlite3_result_double(ctx, numeric(argv[0]) / b);
}

void integerOverflow(sqlite3_context* ctx, int bytes)
{
    fail(ctx, err::Overflow, QStringLiteral("Arithmetic overflow error converting expression to data type %1.")
                                 .arg(bytes == 4 ? QStringLiteral("int") : QStringLiteral("bigint")));
}

// tsql_checkint(value, bytes): the value of an int (4) or bigint (8) operation, or SQL
// Server's overflow error. SQLite computes in 64 bits and turns a 64-bit overflow into a
// float, which no integer operation gives otherwise.
void checkIntFn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_value* v = argv[0];
    const int bytes = sqlite3_value_int(argv[1]);
    // Values that are neither integers nor floats pass through unchanged.
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: {
        const qint64 i = sqlite3_value_int64(v);
        if (bytes == 4 && (i > INT_MAX || i < INT_MIN)) {
            integerOverflow(ctx, bytes);
            return;
        }
        break;
    }
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(v);
        // The bounds are 2^31 or 2^63, and d < -limit lets exactly -2^31 or -2^63 through.
        const double limit = bytes == 4 ? 2147483648.0 : 9223372036854775808.0;
        if (!std::isfinite(d) || d >= limit || d < -limit) {
            integerOverflow(ctx, bytes);
            return;
        }
        break;
    }
    default: break;
    }
    sqlite3_result_value(ctx, v);
}

void idivFn(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return;
    // With two integers, C++ division truncates toward zero. LLONG_MIN / -1 has no 64-bit result,
    // so it is an overflow.
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
        const qint64 a = sqlite3_value_int64(argv[0]);
        const qint64 b = sqlite3_value_int64(argv[1]);
        if (b == 0) {
            divideByZero(ctx);
            return;
        }
        if (a == LLONG_MIN && b == -1) {
            integerOverflow(ctx, 8);
            return;
        }
        sqlite3_result_int64(ctx, a / b);
        return;
    }
    // Both operands are truncated before dividing, so 7.9 and 2.5 give 7/2 = 3. A divisor between
    // -1 and 1 truncates to 0 and divides by zero.
    const double b = numeric(argv[1]);
    if (std::trunc(b) == 0) {
        divideByZero(ctx);
        return;
    }
    resultNumber(ctx, std::trunc(std::trunc(numeric(argv[0])) / std::trunc(b)));
}

void modFn(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return;
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
        const qint64 a = sqlite3_value_int64(argv[0]);
        const qint64 b = sqlite3_value_int64(argv[1]);
        if (b == 0) {
            divideByZero(ctx);
            return;
        }
        // Any remainder by -1 is 0, and returning it directly avoids LLONG_MIN % -1, which C++
        // cannot compute.
        sqlite3_result_int64(ctx, b == -1 ? 0 : a % b);
        return;
    }
    const double b = numeric(argv[1]);
    if (b == 0) {
        divideByZero(ctx);
        return;
    }
    // fmod keeps the sign of the dividend, as integer % does.
    sqlite3_result_double(ctx, std::fmod(numeric(argv[0]), b));
}

void roundFn(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // Only the value and the places are checked for NULL; a NULL third argument just means
    // rounding rather than truncating.
    if (anyNull(2, argv))
        return;
    const int places = sqlite3_value_int(argv[1]);
    const bool truncate = argc > 2 && sqlite3_value_type(argv[2]) != SQLITE_NULL && sqlite3_value_int(argv[2]) != 0;
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
        const qint64 i = sqlite3_value_int64(argv[0]);
        // An integer is unchanged for places of zero or more. Negative places round it, so 1234 at
        // -2 gives 1200, which must still fit in 64 bits.
        if (places >= 0) {
            sqlite3_result_int64(ctx, i);
            return;
        }
        const double rounded = conv::roundNumber(static_cast<double>(i), places, truncate);
        if (!(std::fabs(rounded) < 9.2e18)) {
            fail(ctx, err::Overflow, QStringLiteral("Arithmetic overflow error converting expression to data type bigint."));
            return;
        }
        sqlite3_result_int64(ctx, static_cast<qint64>(rounded));
        return;
    }
    sqlite3_result_double(ctx, conv::roundNumber(numeric(argv[0]), places, truncate));
}

void floorFn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    // Integers pass through unchanged; other values are floored and returned as integers when they
    // fit.
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    resultNumber(ctx, std::floor(numeric(argv[0])));
}

void ceilingFn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    resultNumber(ctx, std::ceil(numeric(argv[0])));
}

void signFn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    // NaN compares neither above nor below 0, so its sign is 0.
    const double d = numeric(argv[0]);
    sqlite3_result_int(ctx, d > 0 ? 1 : d < 0 ? -1 : 0);
}

void powerFn(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return;
    resultNumber(ctx, std::pow(numeric(argv[0]), numeric(argv[1])));
}

void sqrtFn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    const double d = numeric(argv[0]);
    // A negative value raises 3623; NULL was already passed through.
    if (d < 0) {
        fail(ctx, 3623, QStringLiteral("An invalid floating point operation occurred."));
        return;
    }
    sqlite3_result_double(ctx, std::sqrt(d));
}

// Exact sums: integers as integers, fractions with compensated (Neumaier) summation.
// (SQLite's aggregate memory is only 8-byte aligned: no 128-bit members.)
struct SumState {
    // whole is the exact sum of integer inputs.
    qint64 whole = 0;
    // sum and compensation together hold the non-integer part, with compensation gathering the low
    // bits each addition loses.
    double sum = 0;
    double compensation = 0;
    // count counts non-NULL inputs; it is the divisor of the average, and zero gives NULL.
    qint64 count = 0;
    // anyFraction makes the sum come back as a double.
    bool anyFraction = false;
};

void addCompensated(SumState& s, double x)
{
    const double t = s.sum + x;
    // Neumaier's step: the term with the smaller magnitude is the one whose low bits were lost, so
    // its rounding error is the one recovered.
    if (std::fabs(s.sum) >= std::fabs(x))
        s.compensation += (s.sum - t) + x;
    else
        s.compensation += (x - t) + s.sum;
    s.sum = t;
}

void sumStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // sqlite3_aggregate_context zero-fills the state on first use and returns null when it cannot
    // allocate.
    auto* s = static_cast<SumState*>(sqlite3_aggregate_context(ctx, sizeof(SumState)));
    if (!s || sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    ++s->count;
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
        const qint64 v = sqlite3_value_int64(argv[0]);
        qint64 whole = 0;
        // __builtin_add_overflow is a GCC and Clang builtin that reports whether the 64-bit
        // addition wrapped.
        if (__builtin_add_overflow(s->whole, v, &whole)) {
            // Beyond 64 bits: this value joins the fractions; the integers stay as they were.
            s->anyFraction = true;
            addCompensated(*s, static_cast<double>(v));
        } else {
            s->whole = whole;
        }
    } else {
        s->anyFraction = true;
        addCompensated(*s, numeric(argv[0]));
    }
}

double total(SumState& s)
{
    // The integers are folded into a copy, so the state itself is not changed by a final call.
    SumState copy = s;
    addCompensated(copy, static_cast<double>(s.whole));
    return copy.sum + copy.compensation;
}

void sumFinal(sqlite3_context* ctx)
{
    auto* s = static_cast<SumState*>(sqlite3_aggregate_context(ctx, 0));
    if (!s || s->count == 0)
        return;
    // When every input was an integer that fit, the exact 64-bit sum is returned.
    if (!s->anyFraction) {
        sqlite3_result_int64(ctx, s->whole);
        return;
    }
    sqlite3_result_double(ctx, total(*s));
}

void avgFinal(sqlite3_context* ctx)
{
    auto* s = static_cast<SumState*>(sqlite3_aggregate_context(ctx, 0));
    if (!s || s->count == 0)
        return;
    // The average is always a double: 1 and 2 give 1.5.
    sqlite3_result_double(ctx, total(*s) / static_cast<double>(s->count));
}

// ---- text -------------------------------------------------------------------------------

// LEFT and RIGHT: the first or last n characters.
void sideFn(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool left)
{
    if (anyNull(argc, argv))
        return;
    // QString::left and right return the whole text when n exceeds its length, and they count
    // UTF-16 units.
    const qint64 n = sqlite3_value_int64(argv[1]);
    if (n < 0) {
        fail(ctx, 536, QStringLiteral("Invalid length parameter passed to the %1 function.")
                           .arg(left ? QStringLiteral("left") : QStringLiteral("right")));
        return;
    }
    const QString text = argText(argv[0]);
    resultText(ctx, left ? text.left(n) : text.right(n));
}

void leftFn(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    sideFn(ctx, argc, argv, true);
}

void rightFn(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    sideFn(ctx, argc, argv, false);
}

void substringFn(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return;
    // No text is longer than 2^40 characters: clamped there, the ends cannot overflow.
    constexpr qint64 kFar = qint64(1) << 40;
    const qint64 start = std::clamp<qint64>(sqlite3_value_int64(argv[1]), -kFar, kFar);
    const qint64 length = std::min<qint64>(sqlite3_value_int64(argv[2]), kFar);
    if (length < 0) {
        fail(ctx, 537, QStringLiteral("Invalid length parameter passed to the substring function."));
        return;
    }
    const QString s = argText(argv[0]);
    // For example, start -1 and length 4 on 'abcdef' give first 1 and last 2, so the result is
    // 'ab'.
    const qint64 first = std::max<qint64>(start, 1);
    const qint64 last = start + length - 1;  // inclusive, 1-based
    if (last < first || first > s.size()) {
        resultText(ctx, QString());
        return;
    }
    resultText(ctx, s.mid(first - 1, last - first + 1));
}

void lenFn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    QString s = argText(argv[0]);
    qsizetype n = s.size();
    // Trailing spaces are not counted but leading ones are, and length is measured in UTF-16
    // units.
    while (n > 0 && s[n - 1] == QLatin1Char(' '))
        --n;
    sqlite3_result_int64(ctx, n);
}

// tsql_datalength(value [, unit]): unit 0 (or none) the bytes as stored, 1 one per
// character, 2 two per UTF-16 unit, -n always n.
void dataLengthFn(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    const int unit = argc > 1 ? sqlite3_value_int(argv[1]) : 0;
    if (unit < 0) {
        sqlite3_result_int(ctx, -unit);
        return;
    }
    if (unit == 0) {
        sqlite3_result_int64(ctx, sqlite3_value_bytes(argv[0]));
        return;
    }
    const auto* s = sqlite3_value_text(argv[0]);
    const int n = sqlite3_value_bytes(argv[0]);
    qint64 length = 0;
    for (int i = 0; i < n; ++i) {
        if ((s[i] & 0xC0) == 0x80)
            continue;  // a continuation byte
        // For 'a€', unit 0 gives 4 bytes, unit 1 gives 2 and unit 2 gives 4.
        length += (unit == 2 && s[i] >= 0xF0) ? 4 : unit;  // beyond the BMP: a surrogate pair
    }
    sqlite3_result_int64(ctx, length);
}

void upperFn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    // Qt's case mapping handles the whole text, not just ASCII.
    resultText(ctx, argText(argv[0]).toUpper());
}

void lowerFn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    resultText(ctx, argText(argv[0]).toLower());
}

void replaceFn(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return;
    QString s = argText(argv[0]);
    const QString find = argText(argv[1]);
    // An empty search text leaves the input unchanged; matches are found regardless of case.
    if (!find.isEmpty())
        s.replace(find, argText(argv[2]), Qt::CaseInsensitive);
    resultText(ctx, s);
}

void charIndexFn(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return;
    const QString find = argText(argv[0]);
    const QString s = argText(argv[1]);
    // A start below 1 counts as 1, and indexOf returns -1 when nothing is found, so the result is
    // 0.
    qint64 start = argc > 2 ? sqlite3_value_int64(argv[2]) : 1;
    if (start < 1)
        start = 1;
    if (find.isEmpty()) {
        sqlite3_result_int64(ctx, 0);
        return;
    }
    sqlite3_result_int64(ctx, s.indexOf(find, start - 1, Qt::CaseInsensitive) + 1);
}

void spaceFn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    const qint64 n = sqlite3_value_int64(argv[0]);
    // A negative count gives NULL, and the result is capped at 8000 spaces.
    if (n < 0)
        return;
    resultText(ctx, QString(std::min<qint64>(n, 8000), QLatin1Char(' ')));
}

void replicateFn(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return;
    const qint64 n = sqlite3_value_int64(argv[1]);
    if (n < 0)
        return;
    const QString s = argText(argv[0]);
    // The repeat count is capped at 8000 / size + 1, so 'abc' repeats at most 2667 times. An empty
    // text repeats zero times.
    resultText(ctx, s.repeated(std::min<qint64>(n, s.isEmpty() ? 0 : 8000 / std::max<qsizetype>(s.size(), 1) + 1)));
}

void reverseFn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    QString s = argText(argv[0]);
    std::reverse(s.begin(), s.end());
    resultText(ctx, s);
}

void strFn(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    // char(8000) at most, as SQL Server's texts of STR.
    const int length = argc > 1 ? std::min(sqlite3_value_int(argv[1]), 8000) : 10;
    const int places = argc > 2 ? std::clamp(sqlite3_value_int(argv[2]), 0, 16) : 0;
    const QString digits = QString::number(conv::roundNumber(numeric(argv[0]), places, false), 'f', places);
    if (length <= 0 || digits.size() > length) {
        resultText(ctx, QString(std::max(length, 0), QLatin1Char('*')));
        return;
    }
    resultText(ctx, QString(length - digits.size(), QLatin1Char(' ')) + digits);
}

void isNumericFn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const int t = sqlite3_value_type(argv[0]);
    // Stored integers and floats count as numeric. Text counts when, once trimmed, it is not empty
    // and parses as a float; NULL and blobs give 0.
    if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) {
        sqlite3_result_int(ctx, 1);
        return;
    }
    if (t != SQLITE_TEXT) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    const QString s = argText(argv[0]).trimmed();
    sqlite3_result_int(ctx, !s.isEmpty() && conv::textToFloat(s) ? 1 : 0);
}

// tsql_top(n): the row count of TOP (n) as a bigint of zero or more.
void topFn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_value* v = argv[0];
    auto invalid = [&] { fail(ctx, err::TopValue, QStringLiteral("A TOP or FETCH clause contains an invalid value.")); };
    qint64 n = 0;
    // Accepts an integer, a whole finite float within 64 bits, or integer text. Any other type,
    // including NULL, and any negative count are invalid.
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: n = sqlite3_value_int64(v); break;
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(v);
        if (!std::isfinite(d) || d != std::trunc(d)) {
            fail(ctx, err::TopNotInteger,
                 QStringLiteral("The number of rows provided for a TOP or FETCH clauses row count parameter must be an integer."));
            return;
        }
        if (std::fabs(d) >= 9223372036854775808.0) {
            integerOverflow(ctx, 8);
            return;
        }
        n = static_cast<qint64>(d);
        break;
    }
    case SQLITE_TEXT: {
        const auto i = conv::textToInteger(argText(v));
        if (!i) {
            fail(ctx, err::Conversion,
                 QStringLiteral("Conversion failed when converting the varchar value '%1' to data type bigint.").arg(argText(v)));
            return;
        }
        n = *i;
        break;
    }
    default: invalid(); return;
    }
    if (n < 0) {
        invalid();
        return;
    }
    sqlite3_result_int64(ctx, n);
}

void raiseFn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const int code = sqlite3_value_int(argv[0]);
    // Only 512 has its full message here; every other code gets a generic text with its number.
    if (code == err::Subquery)
        fail(ctx, code, QStringLiteral("Subquery returned more than 1 value. This is not permitted when the subquery "
                                       "follows =, !=, <, <= , >, >= or when the subquery is used as an expression."));
    else
        fail(ctx, code, QStringLiteral("Error %1.").arg(code));
}

// ---- dates -------------------------------------------------------------------------------

constexpr qint64 kDayMs = 86400000;

qint64 totalMs(const DateTime& d)
{
    // Julian days times the milliseconds in a day, plus msecs, gives one linear count that
    // fromTotalMs inverts.
    return d.date.toJulianDay() * kDayMs + d.msecs;
}

DateTime fromTotalMs(qint64 ms)
{
    DateTime r;
    qint64 day = ms / kDayMs;
    qint64 rest = ms % kDayMs;
    // C++ division truncates toward zero, so a negative remainder is moved into the previous day.
    if (rest < 0) {
        rest += kDayMs;
        --day;
    }
    r.date = QDate::fromJulianDay(day);
    r.msecs = static_cast<int>(rest);
    return r;
}

qint64 weekIndex(const QDate& d)
{
    // Weeks start on Sunday; 1900-01-07 was a Sunday.
    const qint64 days = QDate(1900, 1, 7).daysTo(d);
    // Negative day counts are rounded toward minus infinity: 1900-01-06 is -1 and gives week -1.
    return days >= 0 ? days / 7 : (days - 6) / 7;
}

qint64 datePart(DatePart part, const DateTime& d)
{
    switch (part) {
    case DatePart::Year: return d.date.year();
    case DatePart::Quarter: return (d.date.month() - 1) / 3 + 1;
    case DatePart::Month: return d.date.month();
    case DatePart::DayOfYear: return d.date.dayOfYear();
    case DatePart::Day: return d.date.day();
    case DatePart::Week: {
        const QDate jan1(d.date.year(), 1, 1);
        // Weeks are counted within the year, with January 1 in week 1 and each new week starting
        // on Sunday.
        return weekIndex(d.date) - weekIndex(jan1) + 1;
    }
    // Qt numbers Monday 1 through Sunday 7, so this gives Sunday 1, Monday 2 and Saturday 7.
    case DatePart::Weekday: return d.date.dayOfWeek() % 7 + 1;
    case DatePart::Hour: return d.msecs / 3600000;
    case DatePart::Minute: return d.msecs / 60000 % 60;
    case DatePart::Second: return d.msecs / 1000 % 60;
    case DatePart::Millisecond: return d.msecs % 1000;
    }
    return 0;
}

void datePartFn(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return;
    const auto d = argDate(argv[1]);
    if (!d) {
        dateFailed(ctx);
        return;
    }
    sqlite3_result_int64(ctx, datePart(static_cast<DatePart>(sqlite3_value_int(argv[0])), *d));
}

void dateAddFn(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return;
    const auto part = static_cast<DatePart>(sqlite3_value_int(argv[0]));
    // The number is an int, as SQL Server converts it.
    const double number = std::trunc(numeric(argv[1]));
    // NaN also fails, because every comparison with NaN is false.
    if (!(std::fabs(number) <= 2147483647.0)) {
        fail(ctx, err::Overflow, QStringLiteral("Arithmetic overflow error converting expression to data type int."));
        return;
    }
    const qint64 n = static_cast<qint64>(number);
    auto d = argDate(argv[2]);
    if (!d) {
        dateFailed(ctx);
        return;
    }
    DateTime r = *d;
    switch (part) {
    case DatePart::Year: r.date = r.date.addYears(static_cast<int>(n)); break;
    // Past 100000 quarters the date is made invalid, which keeps n * 3 within int and leads to
    // error 517.
    case DatePart::Quarter: r.date = std::abs(n) > 100000 ? QDate() : r.date.addMonths(static_cast<int>(n * 3)); break;
    case DatePart::Month: r.date = r.date.addMonths(static_cast<int>(n)); break;
    case DatePart::DayOfYear:
    case DatePart::Day:
    case DatePart::Weekday: r.date = r.date.addDays(n); break;
    case DatePart::Week: r.date = r.date.addDays(n * 7); break;
    // Time parts move through total milliseconds, so a carry crosses day boundaries.
    case DatePart::Hour: r = fromTotalMs(totalMs(r) + n * 3600000); break;
    case DatePart::Minute: r = fromTotalMs(totalMs(r) + n * 60000); break;
    case DatePart::Second: r = fromTotalMs(totalMs(r) + n * 1000); break;
    case DatePart::Millisecond: r = fromTotalMs(totalMs(r) + n); break;
    }
    // Results outside the datetime years 1753..9999 raise 517.
    if (!r.date.isValid() || r.date.year() < 1753 || r.date.year() > 9999) {
        fail(ctx, 517, QStringLiteral("Adding a value to a 'datetime' column caused an overflow."));
        return;
    }
    resultText(ctx, conv::canonical(r));
}

void dateDiffFn(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return;
    const auto part = static_cast<DatePart>(sqlite3_value_int(argv[0]));
    const auto a = argDate(argv[1]);
    const auto b = argDate(argv[2]);
    if (!a || !b) {
        dateFailed(ctx);
        return;
    }
    qint64 r = 0;
    switch (part) {
    // The difference counts boundaries crossed, not time elapsed, so from 2020-12-31 to 2021-01-01
    // is 1 year.
    case DatePart::Year: r = b->date.year() - a->date.year(); break;
    case DatePart::Quarter:
        r = (b->date.year() * 4 + (b->date.month() - 1) / 3) - (a->date.year() * 4 + (a->date.month() - 1) / 3);
        break;
    case DatePart::Month: r = (b->date.year() * 12 + b->date.month()) - (a->date.year() * 12 + a->date.month()); break;
    case DatePart::DayOfYear:
    case DatePart::Day:
    case DatePart::Weekday: r = a->date.daysTo(b->date); break;
    case DatePart::Week: r = weekIndex(b->date) - weekIndex(a->date); break;
    case DatePart::Hour: r = totalMs(*b) / 3600000 - totalMs(*a) / 3600000; break;
    case DatePart::Minute: r = totalMs(*b) / 60000 - totalMs(*a) / 60000; break;
    case DatePart::Second: r = totalMs(*b) / 1000 - totalMs(*a) / 1000; break;
    case DatePart::Millisecond: r = totalMs(*b) - totalMs(*a); break;
    }
    sqlite3_result_int64(ctx, r);
}

void getDateFn(sqlite3_context* ctx, int, sqlite3_value**)
{
    auto* clock = static_cast<StatementClock*>(sqlite3_user_data(ctx));
    // Uses the clock's time when a clock is given and holds one, otherwise the platform clock.
    const QDateTime now = clock && clock->now ? *clock->now : platform::clock().now();
    resultText(ctx, conv::canonical(conv::fromQDateTime(now)));
}

// A name with several argument counts appears once per count and is registered once for each.
struct ScalarFunction {
    const char* name;
    int args;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
};

// registerFunctions registers every entry in this table with the same flags.
const ScalarFunction kScalars[] = {
    {"like", 2, likeFn},
    {"like", 3, likeFn},
    {"tsql_cast", 8, castFn},
    {"tsql_div", 2, divFn},
    {"tsql_idiv", 2, idivFn},
    {"tsql_checkint", 2, checkIntFn},
    {"tsql_top", 1, topFn},
    {"tsql_mod", 2, modFn},
    {"tsql_round", 2, roundFn},
    {"tsql_round", 3, roundFn},
    {"tsql_floor", 1, floorFn},
    {"tsql_ceiling", 1, ceilingFn},
    {"tsql_sign", 1, signFn},
    {"tsql_power", 2, powerFn},
    {"tsql_sqrt", 1, sqrtFn},
    {"tsql_left", 2, leftFn},
    {"tsql_right", 2, rightFn},
    {"tsql_substring", 3, substringFn},
    {"tsql_len", 1, lenFn},
    {"tsql_datalength", 1, dataLengthFn},
    {"tsql_datalength", 2, dataLengthFn},
    {"tsql_upper", 1, upperFn},
    {"tsql_lower", 1, lowerFn},
    {"tsql_replace", 3, replaceFn},
    {"tsql_charindex", 2, charIndexFn},
    {"tsql_charindex", 3, charIndexFn},
    {"tsql_space", 1, spaceFn},
    {"tsql_replicate", 2, replicateFn},
    {"tsql_reverse", 1, reverseFn},
    {"tsql_str", 1, strFn},
    {"tsql_str", 2, strFn},
    {"tsql_str", 3, strFn},
    {"tsql_isnumeric", 1, isNumericFn},
    {"tsql_raise", 1, raiseFn},
    {"tsql_datepart", 2, datePartFn},
    {"tsql_dateadd", 3, dateAddFn},
    {"tsql_datediff", 3, dateDiffFn},
};

}  // namespace

// Ignores trailing spaces and folds case, so 'abc ' equals 'ABC'. When one text is a prefix of the
// other, the longer sorts after. The result is -1, 0 or 1.
int compareText(const char* a, int na, const char* b, int nb)
{
    while (na > 0 && a[na - 1] == ' ')
        --na;
    while (nb > 0 && b[nb - 1] == ' ')
        --nb;
    const auto* ua = reinterpret_cast<const unsigned char*>(a);
    const auto* ub = reinterpret_cast<const unsigned char*>(b);
    int i = 0, j = 0;
    while (i < na && j < nb) {
        const unsigned char ca = ua[i], cb = ub[j];
        // When both bytes are ASCII a direct comparison is taken. An ASCII code point's weight is
        // its folded value times 4, so mixed pairs order the same way.
        if (ca < 0x80 && cb < 0x80) {
            const unsigned char fa = (ca >= 'A' && ca <= 'Z') ? ca + 32 : ca;
            const unsigned char fb = (cb >= 'A' && cb <= 'Z') ? cb + 32 : cb;
            if (fa != fb)
                return fa < fb ? -1 : 1;
            ++i;
            ++j;
            continue;
        }
        const std::uint64_t wa = weight(fold(decodeUtf8(ua, na, i)));
        const std::uint64_t wb = weight(fold(decodeUtf8(ub, nb, j)));
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    if (i < na)
        return 1;
    if (j < nb)
        return -1;
    return 0;
}

std::optional<DatePart> datePartFromName(const QString& name)
{
    // Names are matched regardless of case, and an unknown name gives nullopt.
    const QString n = name.toLower();
    static const std::pair<const char*, DatePart> names[] = {
        {"year", DatePart::Year},       {"yy", DatePart::Year},           {"yyyy", DatePart::Year},
        {"quarter", DatePart::Quarter}, {"qq", DatePart::Quarter},        {"q", DatePart::Quarter},
        {"month", DatePart::Month},     {"mm", DatePart::Month},          {"m", DatePart::Month},
        {"dayofyear", DatePart::DayOfYear}, {"dy", DatePart::DayOfYear},  {"y", DatePart::DayOfYear},
        {"day", DatePart::Day},         {"dd", DatePart::Day},            {"d", DatePart::Day},
        {"week", DatePart::Week},       {"wk", DatePart::Week},           {"ww", DatePart::Week},
        {"weekday", DatePart::Weekday}, {"dw", DatePart::Weekday},        {"w", DatePart::Weekday},
        {"hour", DatePart::Hour},       {"hh", DatePart::Hour},           {"minute", DatePart::Minute},
        {"mi", DatePart::Minute},       {"n", DatePart::Minute},          {"second", DatePart::Second},
        {"ss", DatePart::Second},       {"s", DatePart::Second},          {"millisecond", DatePart::Millisecond},
        {"ms", DatePart::Millisecond}};
    for (const auto& [text, part] : names)
        if (n == QLatin1String(text))
            return part;
    return std::nullopt;
}

int registerFunctions(sqlite3* db, StatementClock* clock)
{
    // Registers the collation, each scalar, tsql_getdate, then the two aggregates, returning the
    // first failing SQLite code. Earlier registrations stay in place after a failure.
    int rc = sqlite3_create_collation_v2(db, kCollation, SQLITE_UTF8, nullptr, collate, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    for (const auto& f : kScalars) {
        rc = sqlite3_create_function_v2(db, f.name, f.args, flags, nullptr, f.fn, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            return rc;
    }
    // tsql_getdate is registered without SQLITE_DETERMINISTIC, since its value changes between
    // calls. The clock is passed as its user data.
    rc = sqlite3_create_function_v2(db, "tsql_getdate", 0, SQLITE_UTF8 | SQLITE_INNOCUOUS, clock, getDateFn, nullptr,
                                    nullptr, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    // tsql_sum and tsql_avg share sumStep and differ only in their final step.
    rc = sqlite3_create_function_v2(db, "tsql_sum", 1, flags, nullptr, nullptr, sumStep, sumFinal, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    return sqlite3_create_function_v2(db, "tsql_avg", 1, flags, nullptr, nullptr, sumStep, avgFinal, nullptr);
}

int registerSqliteExtensions(sqlite3* db)
{
    // Without a clock, tsql_getdate always reads the platform clock.
    return registerFunctions(db, nullptr);
}

}  // namespace db::embedded
