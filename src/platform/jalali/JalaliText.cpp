/*
 * Reads Jalali dates written as digits. readDigitDate first rewrites the text into Latin digits
 * and "/" as far as the DigitForm allows. It then splits the text either at the separators or by
 * fixed widths, reads each part with digitsValue, and widens a two-digit year with
 * expandTwoDigitYear. The month and the day are taken as written, without checking their range.
 */
#include "platform/jalali/JalaliText.h"

#include <QStringList>

namespace jalali {

namespace {

// The value of a run of 1..maxLength digits, or -1.
int digitsValue(const QString& part, int maxLength)
{
    // An empty run or one that is too long fails, so a year part of five digits gives -1.
    if (part.isEmpty() || part.size() > maxLength)
        return -1;
    int value = 0;
    for (QChar c : part) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

}  // namespace

std::optional<DigitDate> readDigitDate(const QString& text, DigitForm form)
{
    // Latin digits and "/" only, from whatever the form allows.
    QString plain;
    plain.reserve(text.size());
    for (QChar c : text) {
        // Any character outside the allowed set rejects the whole text; it is not skipped.
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            plain += c;
        else if (form.nativeDigits && c.isDigit())
            plain += QChar(u'0' + c.digitValue());
        else if (form.separators && (c == QLatin1Char('/') || c == QLatin1Char('.') || c == QChar(0x066B)))
            plain += QLatin1Char('/');
        else
            return std::nullopt;
    }
    DigitDate date;
    int year = -1;
    if (plain.contains(QLatin1Char('/'))) {
        const QStringList parts = plain.split(QLatin1Char('/'));
        // There must be exactly three parts, so "405/9/3" fails on its year. An empty month or day
        // such as "1405//3" passes here and fails in digitsValue.
        if (parts.size() != 3 || (parts[0].size() != 2 && parts[0].size() != 4))
            return std::nullopt;
        date.yearDigits = int(parts[0].size());
        year = digitsValue(parts[0], 4);
        date.month = digitsValue(parts[1], 2);
        date.day = digitsValue(parts[2], 2);
    } else if (plain.size() == 6 || plain.size() == 8) {
        // For example, "050923" gives yearDigits 2, year 5, month 9 and day 23, and the year then
        // becomes 1405.
        date.yearDigits = plain.size() == 8 ? 4 : 2;
        year = digitsValue(plain.left(date.yearDigits), 4);
        date.month = digitsValue(plain.mid(date.yearDigits, 2), 2);
        date.day = digitsValue(plain.right(2), 2);
    } else {
        return std::nullopt;
    }
    if (year < 0 || date.month < 0 || date.day < 0)
        return std::nullopt;
    date.year = date.yearDigits == 2 ? expandTwoDigitYear(year) : year;
    return date;
}

}  // namespace jalali
