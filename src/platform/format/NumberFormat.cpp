/*
 * Turns grid number patterns into a prefix, a suffix, a grouping flag and three digit counts, then
 * renders doubles with them. spreadsheetFormat works from the text format() actually produced, so
 * its decimals, minus and blank case match that text. FormatNumber parses the pattern on each call
 * and falls back to PlainNumber when parse rejects it. ParseNumber goes the other way: it maps
 * digits and separators to ASCII, strips the percent and parentheses, and checks the characters
 * before converting.
 */
#include "platform/format/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <charconv>

namespace platform::format {

namespace {

bool isLiteral(QChar c)
{
    // parse() strips runs of these from both ends, so one of them between digit characters makes
    // the pattern invalid.
    return c == u'(' || c == u')' || c == u'%' || c == u'-' || c == u' ';
}

QString groupThousands(const QString& digits)
{
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A comma goes before each digit whose count of remaining digits is a multiple of three.
        // For "1234567" (n = 7) commas land before i = 1 and i = 4, giving "1,234,567".
        if (i > 0 && (n - i) % 3 == 0)
            out += u',';
        out += digits[i];
    }
    return out;
}

}  // namespace

std::optional<NumberFormat> NumberFormat::parse(const QString& pattern)
{
    qsizetype begin = 0;
    qsizetype end = pattern.size();
    while (begin < end && isLiteral(pattern[begin]))
        ++begin;
    while (end > begin && isLiteral(pattern[end - 1]))
        --end;
    // A pattern made only of literals, such as "()", leaves nothing and is rejected.
    if (begin >= end)
        return std::nullopt;
    NumberFormat f;
    f.prefix_ = pattern.left(begin);
    f.suffix_ = pattern.mid(end);
    bool afterPoint = false;
    bool anyDigit = false;
    for (qsizetype i = begin; i < end; ++i) {
        const QChar c = pattern[i];
        if (c == u'.') {
            if (afterPoint)
                return std::nullopt;
            afterPoint = true;
        } else if (c == u',') {
            // A comma after the point is accepted but has no effect.
            if (!afterPoint)
                f.grouping_ = true;
        } else if (c == u'#' || c == u'0') {
            anyDigit = true;
            if (afterPoint) {
                ++f.maxDecimals_;
                // minDecimals_ becomes the position of the last '0' after the point. "0.#0" gives
                // max 2 and min 2; "0.0#" gives max 2 and min 1.
                if (c == u'0')
                    f.minDecimals_ = f.maxDecimals_;
            } else if (c == u'0') {
                // Each '0' in the whole part counts, wherever it stands: "#0,0" gives 2.
                ++f.minWhole_;
            }
        } else {
            return std::nullopt;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    return f;
}

QString NumberFormat::format(double value) const
{
    // Infinities and NaN skip the pattern and its literals.
    if (!std::isfinite(value))
        return PlainNumber(value);
    const double scale = std::pow(10.0, maxDecimals_);
    // Rounding the absolute value gives half away from zero: 2.5 with no decimals becomes 3, and
    // -2.5 becomes 3 with the sign added back later.
    double rounded = std::round(std::fabs(value) * scale) / scale;
    // -0.004 under "#.##" rounds to 0, so no minus is shown.
    const bool negative = value < 0 && rounded != 0;
    char buffer[400];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, maxDecimals_);
    // If to_chars fails, the text is empty and the method returns an empty string below.
    QString text = QString::fromLatin1(buffer, written.ec == std::errc() ? written.ptr - buffer : 0);
    QString whole = text;
    QString fraction;
    if (const qsizetype point = text.indexOf(u'.'); point >= 0) {
        whole = text.left(point);
        fraction = text.mid(point + 1);
    }
    // Trailing zeros go down to minDecimals_: 1.5 printed as "1.50" shows "1.5" under "#.##" but
    // keeps "1.50" under "#.#0".
    while (fraction.size() > minDecimals_ && fraction.endsWith(u'0'))
        fraction.chop(1);
    // Leading zeros of the whole part go unless the pattern asks for them.
    qsizetype strip = 0;
    // This only strips zeros; it never pads. 0.5 under "#.#" has whole "0", which is stripped to
    // empty and then restored as "0" below.
    while (strip < whole.size() && whole[strip] == u'0' && whole.size() - strip > minWhole_)
        ++strip;
    whole = whole.mid(strip);
    if (whole.isEmpty() && !fraction.isEmpty())
        whole = QStringLiteral("0");
    // 0 under "#,#" ends here with no literals either, so the cell is blank.
    if (whole.isEmpty() && fraction.isEmpty())
        return QString();
    if (grouping_)
        whole = groupThousands(whole);
    QString number = fraction.isEmpty() ? whole : whole + u'.' + fraction;
    if (negative)
        number.prepend(u'-');
    return prefix_ + number + suffix_;
}

QString NumberFormat::spreadsheetFormat(double value) const
{
    const QString shown = format(value);
    if (shown.isEmpty())
        return QStringLiteral(";;;");
    // The number as shown, including any leading '-'.
    const QString number = shown.mid(prefix_.size(), shown.size() - prefix_.size() - suffix_.size());
    const qsizetype point = number.indexOf(u'.');
    // Decimals counted from the shown text make the spreadsheet format fixed for this value: 1.5
    // under "#.##" gives one decimal.
    const int decimals = point < 0 ? 0 : int(number.size() - point - 1);
    const int wholeDigits = std::max(minWhole_, decimals > 0 ? 1 : 0);
    QString digits;
    if (grouping_) {
        // The three '#' slots are filled with '0' from the right; a fourth whole digit or more is
        // inserted after "#,". With four whole digits, "#,##0" becomes "#,000" and then "#,0000".
        digits = QStringLiteral("#,###");
        for (int i = 0; i < wholeDigits; ++i) {
            if (i < 3)
                digits[digits.size() - 1 - i] = u'0';
            else
                digits.insert(2, u'0');
        }
    } else {
        digits = wholeDigits > 0 ? QString(wholeDigits, u'0') : QStringLiteral("#");
    }
    if (decimals > 0)
        digits += u'.' + QString(decimals, u'0');
    auto literal = [](const QString& text) {
        // Literals are quoted so the spreadsheet shows "(", "%" and blanks as text.
        return text.isEmpty() ? QString() : u'"' + text + u'"';
    };
    const QString positive = literal(prefix_) + digits + literal(suffix_);
    // The negative section shows the absolute value, so the minus is a literal there;
    // a negative that rounds to nothing shows no minus, as format() does.
    const bool minus = number.startsWith(u'-');
    const QString negative = minus ? literal(prefix_ + u'-') + digits + literal(suffix_) : positive;
    return positive + u';' + negative;
}

QString FormatNumber(double value, const QString& pattern)
{
    if (const auto f = NumberFormat::parse(pattern))
        return f->format(value);
    return PlainNumber(value);
}

QString PlainNumber(double value)
{
    if (value == 0)
        return QStringLiteral("0");
    // Integral values below 1e15 fit a qint64 exactly and print without an exponent or a trailing
    // ".0".
    if (std::isfinite(value) && std::fabs(value) < 1e15 && value == std::trunc(value))
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', 15);
}

std::optional<double> ParseNumber(const QString& text)
{
    QString t;
    t.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // Each of the two ten-code-point digit ranges maps to 0-9 by its offset from its first
        // code point.
        if (u >= 0x06F0 && u <= 0x06F9)
            t += QChar(u'0' + (u - 0x06F0));
        else if (u >= 0x0660 && u <= 0x0669)
            t += QChar(u'0' + (u - 0x0660));
        else if (u == u',' || u == 0x066C)
            continue;
        else if (u == 0x066B)
            t += u'.';
        else
            t += c;
    }
    t = t.trimmed();
    // The percent sign is dropped before the parentheses are checked, so "(5)%" reads as -5, while
    // "(5%)" keeps its '%' and is rejected below.
    if (t.endsWith(u'%'))
        t.chop(1);
    bool negative = false;
    if (t.size() >= 2 && t.startsWith(u'(') && t.endsWith(u')')) {
        t = t.mid(1, t.size() - 2).trimmed();
        negative = true;
    }
    if (t.isEmpty())
        return std::nullopt;
    for (QChar c : t) {
        if (!(c.isDigit() || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E'))
            return std::nullopt;
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    // Parentheses negate whatever was inside, so "(-5)" reads as 5.
    return negative ? -v : v;
}

}  // namespace platform::format
