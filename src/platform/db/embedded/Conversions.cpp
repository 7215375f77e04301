/*
 * Converts values between SQL Server's text forms and the engine's numbers and dates. Text is
 * parsed by small readers that each take a QStringView by reference and move it past what they
 * consume; a reader fails by returning false or nullopt rather than throwing. Doubles become exact
 * decimals by printing them to 15 significant digits, so ROUND and numeric casts work on the
 * digits a user sees. Dates are read per CONVERT style or, with style -1, by guessing the layout
 * from the first characters. toDeclaredType ties these together for procedure arguments and is the
 * only part that throws.
 */
#include "platform/db/embedded/Conversions.h"

#include "platform/db/embedded/Errors.h"

#include <QHash>
#include <QTimeZone>

#include <cmath>
#include <cstdio>

namespace db::embedded::conv {
namespace {

// Three-letter English month names, used both to read month-name dates and to write style 0; index
// 0 is month 1.
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Only space, tab, CR and LF count as blanks here, unlike QChar::isSpace, which also accepts other
// Unicode spaces.
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

QStringView trimBlanks(QStringView s)
{
    while (!s.isEmpty() && isBlank(s.front()))
        s = s.mid(1);
    while (!s.isEmpty() && isBlank(s.back()))
        s.chop(1);
    return s;
}

// "%.15g" without an exponent, so that Decimal::fromString reads it.
QString plainDigits(double value)
{
    // %.15g keeps the digits a double reliably holds and drops the binary noise after them.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    QString text = QString::fromLatin1(buf);
    // Without an exponent the text is already plain and is returned as printed.
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    if (e < 0)
        return text;
    const int exponent = text.mid(e + 1).toInt();
    QString mantissa = text.left(e);
    bool negative = mantissa.startsWith(QLatin1Char('-'));
    if (negative)
        mantissa.remove(0, 1);
    qsizetype point = mantissa.indexOf(QLatin1Char('.'));
    QString digits = mantissa;
    if (point >= 0)
        digits.remove(point, 1);
    else
        point = mantissa.size();
    // Moving the decimal point by the exponent: 1.5e-07 gives digits "15", point 1, newPoint -6,
    // so six zeros are prepended and the result is "0.00000015"; 1.5e+20 appends zeros instead and
    // has no fraction part.
    qsizetype newPoint = point + exponent;
    if (newPoint <= 0) {
        digits.prepend(QString(-newPoint, QLatin1Char('0')));
        newPoint = 0;
    } else if (newPoint >= digits.size()) {
        digits.append(QString(newPoint - digits.size(), QLatin1Char('0')));
    }
    QString result = digits.left(newPoint);
    // A point at the very front leaves no integer digits, so a single "0" stands before the
    // fraction.
    if (result.isEmpty())
        result = QStringLiteral("0");
    if (newPoint < digits.size())
        result += QLatin1Char('.') + digits.mid(newPoint);
    return negative ? QLatin1Char('-') + result : result;
}

int twoDigitYear(int yy)
{
    // Two-digit years below 50 go to the 2000s, and 50 and up go to the 1900s.
    return yy < 50 ? 2000 + yy : 1900 + yy;
}

// Reads an unsigned number of 1..maxDigits digits; advances.
bool readNumber(QStringView& s, int maxDigits, int* value, int* digits = nullptr)
{
    int n = 0;
    int v = 0;
    // isDigit alone also accepts non-ASCII digits, so the check below 128 keeps only '0' to '9'.
    // The digit limit lets "1230" be read as two numbers of two digits each.
    while (n < s.size() && n < maxDigits && s[n].isDigit() && s[n].unicode() < 128) {
        v = v * 10 + (s[n].unicode() - '0');
        ++n;
    }
    // No digit consumes nothing and leaves s and the out-values untouched.
    if (n == 0)
        return false;
    s = s.mid(n);
    *value = v;
    if (digits)
        *digits = n;
    return true;
}

bool readChar(QStringView& s, QChar c)
{
    if (!s.isEmpty() && s.front() == c) {
        s = s.mid(1);
        return true;
    }
    return false;
}

// hh:mi[:ss[.fff]][AM|PM], the whole rest of the text.
bool readTime(QStringView s, int* msecs)
{
    s = trimBlanks(s);
    int h = 0, m = 0, sec = 0, ms = 0;
    if (!readNumber(s, 2, &h) || !readChar(s, QLatin1Char(':')) || !readNumber(s, 2, &m))
        return false;
    if (readChar(s, QLatin1Char(':'))) {
        if (!readNumber(s, 2, &sec))
            return false;
        // Either '.' or ':' may introduce the fraction, and up to nine digits are read.
        if (readChar(s, QLatin1Char('.')) || readChar(s, QLatin1Char(':'))) {
            int frac = 0, digits = 0;
            if (!readNumber(s, 9, &frac, &digits))
                return false;
            // The fraction is brought to exactly three digits: ".5" has frac 5 and digits 1 and
            // becomes 500 ms, while ".1234" loses its last digit to give 123 ms, cut rather than
            // rounded.
            while (digits > 3) {
                frac /= 10;
                --digits;
            }
            while (digits < 3) {
                frac *= 10;
                ++digits;
            }
            ms = frac;
        }
    }
    s = trimBlanks(s);
    // The AM/PM suffix must be the whole remainder: "10:20PM" gives 22:20, "12:05AM" gives 00:05,
    // and "12:05PM" stays 12:05.
    if (s.compare(QLatin1String("PM"), Qt::CaseInsensitive) == 0) {
        if (h < 12)
            h += 12;
        s = {};
    } else if (s.compare(QLatin1String("AM"), Qt::CaseInsensitive) == 0) {
        if (h == 12)
            h = 0;
        s = {};
    }
    // Leftover text or an out-of-range field rejects the time. An hour like 13 with AM is kept as
    // 13.
    if (!s.isEmpty() || h > 23 || m > 59 || sec > 59)
        return false;
    *msecs = ((h * 60 + m) * 60 + sec) * 1000 + ms;
    return true;
}

enum class Order { YMD, MDY, DMY };

// Three numbers with one kind of separator, then an optional time.
std::optional<DateTime> readSeparated(QStringView s, QChar sep, Order order)
{
    // The middle number is limited to two digits; the outer ones may have up to four, and da and
    // dc record how many they had so the year can be told from the day.
    int a = 0, b = 0, c = 0, da = 0, dc = 0;
    if (!readNumber(s, 4, &a, &da) || !readChar(s, sep) || !readNumber(s, 2, &b) || !readChar(s, sep)
        || !readNumber(s, 4, &c, &dc))
        return std::nullopt;
    int y = 0, m = 0, d = 0;
    switch (order) {
    case Order::YMD:
        // In year-first order a year of one or two digits is widened by twoDigitYear. The trailing
        // day must then have at most two digits.
        y = da <= 2 ? twoDigitYear(a) : a;
        m = b;
        d = c;
        if (dc > 2)
            return std::nullopt;
        break;
    case Order::MDY:
        m = a;
        d = b;
        y = dc <= 2 ? twoDigitYear(c) : c;
        if (da > 2)
            return std::nullopt;
        break;
    case Order::DMY:
        d = a;
        m = b;
        y = dc <= 2 ? twoDigitYear(c) : c;
        if (da > 2)
            return std::nullopt;
        break;
    }
    DateTime r;
    // QDate rejects impossible months and days, such as month 13 or the 31st of a 30-day month,
    // and that invalid date is turned into a failed parse.
    r.date = QDate(y, m, d);
    if (!r.date.isValid())
        return std::nullopt;
    if (!s.isEmpty()) {
        // Exactly one blank or 'T' separates the date from the time; readTime trims any further
        // blanks.
        if (!isBlank(s.front()) && s.front() != QLatin1Char('T'))
            return std::nullopt;
        if (!readTime(s.mid(1), &r.msecs))
            return std::nullopt;
    }
    return r;
}

std::optional<DateTime> readCompact(QStringView s, bool twoDigit)
{
    // Six digits mean yymmdd and eight mean yyyymmdd. The month always sits four digits from the
    // end of the block and the day in its last two.
    const int len = twoDigit ? 6 : 8;
    if (s.size() < len)
        return std::nullopt;
    for (int i = 0; i < len; ++i)
        if (!s[i].isDigit() || s[i].unicode() >= 128)
            return std::nullopt;
    const QString digits = s.left(len).toString();
    int y = twoDigit ? twoDigitYear(digits.left(2).toInt()) : digits.left(4).toInt();
    const int m = digits.mid(len - 4, 2).toInt();
    const int d = digits.right(2).toInt();
    DateTime r;
    r.date = QDate(y, m, d);
    if (!r.date.isValid())
        return std::nullopt;
    s = s.mid(len);
    if (!s.isEmpty()) {
        if (!isBlank(s.front()) && s.front() != QLatin1Char('T'))
            return std::nullopt;
        if (!readTime(s.mid(1), &r.msecs))
            return std::nullopt;
    }
    return r;
}

std::optional<DateTime> readMonthName(QStringView s)
{
    // mon dd yyyy [hh:mi[:ss][AM|PM]]
    if (s.size() < 3)
        return std::nullopt;
    int month = 0;
    for (int i = 0; i < 12; ++i)
        if (s.left(3).compare(QLatin1String(kMonths[i]), Qt::CaseInsensitive) == 0)
            month = i + 1;
    if (month == 0)
        return std::nullopt;
    s = s.mid(3);
    // The rest of a full month name is skipped, so both "Sep" and "September" are read.
    while (!s.isEmpty() && s.front().isLetter())
        s = s.mid(1);
    s = trimBlanks(s);
    int d = 0, y = 0, dy = 0;
    if (!readNumber(s, 2, &d))
        return std::nullopt;
    // The comma after the day is optional, so its result is not checked.
    readChar(s, QLatin1Char(','));
    s = trimBlanks(s);
    if (!readNumber(s, 4, &y, &dy))
        return std::nullopt;
    DateTime r;
    r.date = QDate(dy <= 2 ? twoDigitYear(y) : y, month, d);
    if (!r.date.isValid())
        return std::nullopt;
    s = trimBlanks(s);
    if (!s.isEmpty() && !readTime(s, &r.msecs))
        return std::nullopt;
    return r;
}

QString pad2(int v)
{
    // Zero-pads a number to at least two digits: 5 gives "05".
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

}  // namespace

std::optional<qint64> textToInteger(QStringView text)
{
    text = trimBlanks(text);
    // Empty or blank text converts to 0, as SQL Server converts an empty string to int.
    if (text.isEmpty())
        return 0;
    bool negative = false;
    if (text.front() == QLatin1Char('-') || text.front() == QLatin1Char('+')) {
        negative = text.front() == QLatin1Char('-');
        text = text.mid(1);
        // Blanks may also stand between the sign and the digits.
        text = trimBlanks(text);
    }
    if (text.isEmpty())
        return std::nullopt;
    qint64 v = 0;
    for (QChar c : text) {
        if (c.unicode() < '0' || c.unicode() > '9')
            return std::nullopt;
        // The overflow builtins reject any value beyond qint64 range instead of letting it wrap.
        if (__builtin_mul_overflow(v, 10, &v) || __builtin_add_overflow(v, c.unicode() - '0', &v))
            return std::nullopt;
    }
    return negative ? -v : v;
}

std::optional<double> textToFloat(QStringView text)
{
    text = trimBlanks(text);
    if (text.isEmpty())
        return 0.0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || u == '.' || u == '-' || u == '+' || u == 'e' || u == 'E'))
            return std::nullopt;
    }
    bool ok = false;
    const double v = text.toDouble(&ok);
    // A literal too large for a double, such as "1e999", comes back as infinite and is rejected.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<Decimal> textToDecimal(QStringView text, int scale)
{
    const auto d = Decimal::fromString(trimBlanks(text));
    if (!d)
        return std::nullopt;
    // Scales are clamped to 0..18 here and in every function below that takes one.
    return d->rescaled(std::clamp(scale, 0, 18));
}

std::optional<Decimal> doubleToDecimal(double value, int scale)
{
    if (!std::isfinite(value))
        return std::nullopt;
    scale = std::clamp(scale, 0, 18);
    // Whole values below 2^53 are exact in a double and go straight into a Decimal; other values
    // pass through plainDigits, so 0.1 becomes 0.1 and not the longer binary expansion.
    if (value == std::trunc(value) && std::fabs(value) < 9007199254740992.0)
        return Decimal(static_cast<std::int64_t>(value), 0).rescaled(scale);
    const auto d = Decimal::fromString(plainDigits(value));
    if (!d)
        return std::nullopt;
    return d->rescaled(scale);
}

double roundNumber(double value, int places, bool truncate)
{
    if (!std::isfinite(value))
        return value;
    // Rounding works on the 15-digit decimal form. A value that Decimal cannot read comes back
    // unchanged.
    const auto exact = Decimal::fromString(plainDigits(value));
    if (!exact)
        return value;
    if (places >= 0) {
        // A value with no more places than asked needs no rounding and is returned as is.
        if (places >= exact->scale())
            return value;
        if (truncate) {
            // Integer division drops one place per step toward zero: 2.567 has units 2567 and
            // scale 3; cut to one place it becomes 256, then 25, which is 2.5.
            std::int64_t units = exact->units();
            for (int k = exact->scale(); k > places; --k)
                units /= 10;
            return Decimal(units, places).toDouble();
        }
        const auto r = exact->rescaled(places);
        return r ? r->toDouble() : value;
    }
    // For negative places the value is first made whole, either cut or rescaled, and then rounded
    // by powers of ten.
    const auto whole = truncate ? Decimal(exact->toInteger(), 0) : exact->rescaled(0);
    if (!whole)
        return value;
    const int digits = -places;
    // More than 18 places to the left exceeds any qint64 magnitude, so the result is 0.
    if (digits > 18)
        return 0.0;
    std::int64_t p = 1;
    for (int k = 0; k < digits; ++k)
        p *= 10;
    std::int64_t q = whole->units() / p;
    const std::int64_t r = whole->units() % p;
    // Half away from zero: 1250 at -2 gives p 100, q 12 and r 50; 50 * 2 >= 100, so q becomes 13
    // and the result is 1300. At -1250, q moves to -13 and the result is -1300.
    if (!truncate && std::llabs(r) * 2 >= p)
        q += whole->units() < 0 ? -1 : 1;
    return static_cast<double>(q) * static_cast<double>(p);
}

double decimalToDouble(const Decimal& d)
{
    return d.toDouble();
}

QString floatToText(double value)
{
    // Zero is written as "0" without going through printf.
    if (value == 0)
        return QStringLiteral("0");
    char buf[64];
    // The exponent is widened to three digits: 1234567 prints as "1.23457e+06" and becomes
    // "1.23457e+006".
    std::snprintf(buf, sizeof buf, "%.6g", value);
    QString text = QString::fromLatin1(buf);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        const QChar sign = text[e + 1];
        QString digits = text.mid(e + 2);
        while (digits.size() < 3)
            digits.prepend(QLatin1Char('0'));
        text = text.left(e + 1) + sign + digits;
    }
    return text;
}

QString decimalToText(double value, int scale)
{
    if (const auto d = doubleToDecimal(value, scale))
        return d->toString();
    // When no decimal can be built, the double is printed in fixed notation at the clamped scale.
    return QString::number(value, 'f', std::clamp(scale, 0, 18));
}

QString canonical(const DateTime& value, bool dateOnly)
{
    char buf[40];
    const QDate& d = value.date;
    if (dateOnly) {
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year(), d.month(), d.day());
    } else {
        const int ms = value.msecs;
        // msecs since midnight are split into hours, minutes, seconds and milliseconds; values
        // outside one day are not reduced first.
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", d.year(), d.month(), d.day(),
                      ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
    }
    return QString::fromLatin1(buf);
}

std::optional<DateTime> parseStored(const char* p, int n)
{
    // digit() checks the index against n, so the fast path never reads past the buffer.
    auto digit = [&](int i) { return i < n && p[i] >= '0' && p[i] <= '9'; };
    auto num = [&](int i, int len) {
        int v = 0;
        for (int k = 0; k < len; ++k)
            v = v * 10 + (p[i + k] - '0');
        return v;
    };
    // The fast path accepts only yyyy-mm-dd, optionally followed by ' ' or 'T' and hh:mm:ss with
    // an optional fraction. Anything else, including blanks, is handed to textToDateTime.
    if (n >= 10 && digit(0) && digit(1) && digit(2) && digit(3) && p[4] == '-' && digit(5) && digit(6) && p[7] == '-'
        && digit(8) && digit(9)) {
        DateTime r;
        r.date = QDate(num(0, 4), num(5, 2), num(8, 2));
        if (!r.date.isValid())
            return std::nullopt;
        if (n == 10)
            return r;
        if (n >= 19 && (p[10] == ' ' || p[10] == 'T') && digit(11) && digit(12) && p[13] == ':' && digit(14)
            && digit(15) && p[16] == ':' && digit(17) && digit(18)) {
            int ms = 0;
            int i = 19;
            if (i < n && p[i] == '.') {
                ++i;
                int digits = 0;
                // Fraction digits after the third are consumed but ignored, and fewer than three
                // are padded: ".5" gives 500 and ".12345" gives 123.
                while (i < n && digit(i)) {
                    if (digits < 3)
                        ms = ms * 10 + (p[i] - '0');
                    ++digits;
                    ++i;
                }
                for (int k = digits; k < 3; ++k)
                    ms *= 10;
            }
            // Only a time that ends the text exactly is taken here; trailing characters fall
            // through to the general parser.
            if (i == n) {
                const int h = num(11, 2), m = num(14, 2), s = num(17, 2);
                if (h > 23 || m > 59 || s > 59)
                    return std::nullopt;
                r.msecs = ((h * 60 + m) * 60 + s) * 1000 + ms;
                return r;
            }
        }
    }
    return textToDateTime(QString::fromUtf8(p, n));
}

std::optional<DateTime> textToDateTime(QStringView text, int style)
{
    text = trimBlanks(text);
    // Empty text converts to midnight on the code's base day, as SQL Server does.
    if (text.isEmpty()) {
        DateTime r;
        r.date = QDate(1900, 1, 1);
        return r;
    }
    // Styles of 100 and up are read with the same layout as their two-digit-year style;
    // readSeparated and readCompact tell the year length from the digit counts.
    const int base = style >= 100 ? style - 100 : style;
    switch (base) {
    case 1: return readSeparated(text, QLatin1Char('/'), Order::MDY);
    case 3: return readSeparated(text, QLatin1Char('/'), Order::DMY);
    case 4: return readSeparated(text, QLatin1Char('.'), Order::DMY);
    case 5: return readSeparated(text, QLatin1Char('-'), Order::DMY);
    case 10: return readSeparated(text, QLatin1Char('-'), Order::MDY);
    case 11: return readSeparated(text, QLatin1Char('/'), Order::YMD);
    case 2: return readSeparated(text, QLatin1Char('.'), Order::YMD);
    // Style 12 reads a six-digit yymmdd only when it is asked for as style 12 and the text is
    // exactly six characters; otherwise it expects eight digits.
    case 12: return readCompact(text, style < 100 && text.size() == 6);
    case 8: {
        DateTime r;
        r.date = QDate(1900, 1, 1);
        // Style 8 is a time alone, placed on the base day.
        if (!readTime(text, &r.msecs))
            return std::nullopt;
        return r;
    }
    default: break;
    }
    // The usual forms.
    if (text.size() >= 8 && text[0].isDigit() && text[1].isDigit() && text[2].isDigit() && text[3].isDigit()) {
        if (text.size() > 4 && text[4] == QLatin1Char('-'))
            return readSeparated(text, QLatin1Char('-'), Order::YMD);
        if (text.size() > 4 && text[4] == QLatin1Char('/'))
            return readSeparated(text, QLatin1Char('/'), Order::YMD);
        if (text.size() > 4 && text[4] == QLatin1Char('.'))
            return readSeparated(text, QLatin1Char('.'), Order::YMD);
        return readCompact(text, false);
    }
    // Other text that starts with a digit is read month first when it contains a '/' or '-' after
    // the first character, or as a time alone when it has a ':'.
    if (!text.isEmpty() && text[0].isDigit()) {
        if (text.indexOf(QLatin1Char('/')) > 0)
            return readSeparated(text, QLatin1Char('/'), Order::MDY);
        if (text.indexOf(QLatin1Char('-')) > 0)
            return readSeparated(text, QLatin1Char('-'), Order::MDY);
        if (text.indexOf(QLatin1Char(':')) > 0) {
            DateTime r;
            r.date = QDate(1900, 1, 1);
            if (!readTime(text, &r.msecs))
                return std::nullopt;
            return r;
        }
        return std::nullopt;
    }
    // Text that does not start with a digit can only be a month name.
    return readMonthName(text);
}

std::optional<QString> dateTimeToText(const DateTime& v, int style)
{
    const QDate& d = v.date;
    const int ms = v.msecs;
    // The time parts are split out once for all styles; f is the millisecond part.
    const int h = ms / 3600000, mi = ms / 60000 % 60, s = ms / 1000 % 60, f = ms % 1000;
    const QString yyyy = QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
    const QString yy = pad2(d.year() % 100);
    const QString mm = pad2(d.month());
    const QString dd = pad2(d.day());
    const QString time = pad2(h) + QLatin1Char(':') + pad2(mi) + QLatin1Char(':') + pad2(s);
    const QString millis = QStringLiteral("%1").arg(f, 3, 10, QLatin1Char('0'));
    const bool century = style >= 100;
    // Styles below 100 write a two-digit year and their 100-based twins a four-digit one. Styles
    // 0/100, 20/120, 21/25/121, 23 and 126 always use four digits.
    const QString y = century ? yyyy : yy;
    switch (style) {
    case 0:
    case 100: {
        // Style 0 writes a 12-hour clock with the day and hour space-padded: 49530000 ms is
        // 13:45:30 and is written as " 1:45PM", without seconds.
        const int h12 = h % 12 == 0 ? 12 : h % 12;
        return QStringLiteral("%1 %2 %3 %4:%5%6")
            .arg(QLatin1String(kMonths[d.month() - 1]))
            .arg(d.day(), 2, 10, QLatin1Char(' '))
            .arg(yyyy)
            .arg(h12, 2, 10, QLatin1Char(' '))
            .arg(pad2(mi))
            .arg(h < 12 ? QLatin1String("AM") : QLatin1String("PM"));
    }
    case 1:
    case 101: return mm + QLatin1Char('/') + dd + QLatin1Char('/') + y;
    case 2:
    case 102: return y + QLatin1Char('.') + mm + QLatin1Char('.') + dd;
    case 3:
    case 103: return dd + QLatin1Char('/') + mm + QLatin1Char('/') + y;
    case 4:
    case 104: return dd + QLatin1Char('.') + mm + QLatin1Char('.') + y;
    case 5:
    case 105: return dd + QLatin1Char('-') + mm + QLatin1Char('-') + y;
    case 8:
    case 108: return time;
    case 10:
    case 110: return mm + QLatin1Char('-') + dd + QLatin1Char('-') + y;
    case 11:
    case 111: return y + QLatin1Char('/') + mm + QLatin1Char('/') + dd;
    case 12:
    case 112: return y + mm + dd;
    case 20:
    case 120: return yyyy + QLatin1Char('-') + mm + QLatin1Char('-') + dd + QLatin1Char(' ') + time;
    case 21:
    case 25:
    case 121: return yyyy + QLatin1Char('-') + mm + QLatin1Char('-') + dd + QLatin1Char(' ') + time + QLatin1Char('.') + millis;
    case 23: return yyyy + QLatin1Char('-') + mm + QLatin1Char('-') + dd;
    case 126: return yyyy + QLatin1Char('-') + mm + QLatin1Char('-') + dd + QLatin1Char('T') + time + QLatin1Char('.') + millis;
    // A style with no case here gives nullopt, and callers decide how to report it.
    default: return std::nullopt;
    }
}

DateTime fromQDateTime(const QDateTime& value)
{
    DateTime r;
    r.date = value.date();
    r.msecs = value.time().msecsSinceStartOfDay();
    return r;
}

QDateTime toQDateTime(const DateTime& value)
{
    // A local QDateTime asks the C library for the zone on every construction, which
    // costs more than reading the row; the offset of an hour is asked once.
    const QTime time = QTime::fromMSecsSinceStartOfDay(value.msecs);
    const qint64 hour = value.date.toJulianDay() * 24 + value.msecs / 3600000;
    // thread_local gives each thread its own cache, so lookups need no lock.
    thread_local QHash<qint64, int> offsets;
    const auto known = offsets.constFind(hour);
    if (known != offsets.cend())
        return QDateTime(value.date, time, Qt::OffsetFromUTC, *known);
    const QDateTime local(value.date, time);
    // A date and time that do not form a valid local time are returned as is and not cached.
    if (!local.isValid())
        return local;
    // The cache is emptied once it passes 100000 hours so that it cannot grow without bound.
    if (offsets.size() > 100000)
        offsets.clear();
    offsets.insert(hour, local.offsetFromUtc());
    return QDateTime(value.date, time, Qt::OffsetFromUTC, local.offsetFromUtc());
}

Value toDeclaredType(const Value& value, Type type, int size, int scale)
{
    // NULL passes through unchanged whatever the declared type.
    if (value.isNull())
        return value;
    // The message names text values as varchar and others by typeName.
    auto fail = [&](const char* target) -> db::Error {
        return makeError(err::ParameterConversion,
                         QStringLiteral("Error converting data type %1 to %2.")
                             .arg(value.type() == Type::Text ? QStringLiteral("varchar") : typeName(value.type()))
                             .arg(QLatin1String(target)));
    };
    switch (type) {
    case Type::Null: return value;
    case Type::Bit:
        if (value.type() == Type::Text) {
            const QString t = value.toString().trimmed();
            // For bit, the words true and false are accepted without case; other text must be a
            // number, and any nonzero number gives 1.
            if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                return Value::bit(true);
            if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                return Value::bit(false);
            const auto n = textToFloat(t);
            if (!n)
                throw fail("bit");
            return Value::bit(*n != 0);
        }
        if (value.type() == Type::DateTime || value.type() == Type::Binary)
            throw fail("bit");
        return Value::bit(value.toDouble() != 0);
    case Type::Integer:
        switch (value.type()) {
        case Type::Bit:
        case Type::Integer:
        case Type::Decimal: return Value::integer(value.toInt64());
        case Type::Double: {
            const double d = value.toDouble();
            // Finite doubles at or beyond ±9.2e18 are rejected because they are too close to the
            // qint64 limit to convert; smaller ones are truncated toward zero by the cast.
            if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
                throw fail("int");
            return Value::integer(static_cast<qint64>(d));
        }
        case Type::Text: {
            const auto n = textToInteger(value.toString());
            if (!n)
                throw fail("int");
            return Value::integer(*n);
        }
        default: throw fail("int");
        }
    case Type::Decimal: {
        std::optional<Decimal> d;
        switch (value.type()) {
        case Type::Bit: d = Decimal(value.toBool() ? 1 : 0, 0).rescaled(scale); break;
        case Type::Integer: d = Decimal(value.toInt64(), 0).rescaled(scale); break;
        case Type::Decimal: d = value.toDecimal()->rescaled(scale); break;
        // Doubles become exact decimals through doubleToDecimal, so 0.1 keeps its 15-digit meaning
        // at the target scale.
        case Type::Double: d = doubleToDecimal(value.toDouble(), scale); break;
        case Type::Text: d = textToDecimal(value.toString(), scale); break;
        // Any other source type leaves d empty, and the conversion fails below.
        default: break;
        }
        if (!d)
            throw fail("numeric");
        return Value::decimal(*d);
    }
    case Type::Double:
        if (value.type() == Type::Text) {
            const auto n = textToFloat(value.toString());
            if (!n)
                throw fail("float");
            return Value::real(*n);
        }
        if (value.type() == Type::DateTime || value.type() == Type::Binary)
            throw fail("float");
        return Value::real(value.toDouble());
    case Type::Text: {
        QString text;
        switch (value.type()) {
        case Type::Bit: text = value.toBool() ? QStringLiteral("1") : QStringLiteral("0"); break;
        case Type::Double: text = floatToText(value.toDouble()); break;
        // A datetime argument becomes text in style 0, the "Mon dd yyyy hh:miAM" form.
        case Type::DateTime: text = *dateTimeToText(fromQDateTime(value.toDateTime()), 0); break;
        default: text = value.toString(); break;
        }
        // A positive size cuts longer text to that many characters; a size of 0 or below leaves it
        // whole.
        if (size > 0 && text.size() > size)
            text.truncate(size);
        return Value::text(text);
    }
    case Type::DateTime: {
        if (value.type() == Type::DateTime)
            return value;
        if (value.type() == Type::Text) {
            // Text for a datetime is read with the usual forms (style -1) and converted to a local
            // QDateTime.
            const auto d = textToDateTime(value.toString());
            if (!d)
                throw makeError(241, QStringLiteral("Conversion failed when converting date and/or time from character string."));
            return Value::dateTime(toQDateTime(*d));
        }
        throw fail("datetime");
    }
    // Binary conversion is delegated to the value itself, with no checks here.
    case Type::Binary: return Value::binary(value.toBinary());
    }
    return value;
}

}  // namespace db::embedded::conv
