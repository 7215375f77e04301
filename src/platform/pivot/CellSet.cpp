/*
 * Builds cell values, reads them as doubles and writes exact 128-bit values as decimal text digit
 * by digit, since the standard conversions do not take __int128.
 */
#include "platform/pivot/CellSet.h"

#include <cmath>

namespace platform::pivot {

CellValue CellValue::exact(__int128 units, int scale)
{
    CellValue v;
    v.kind_ = Kind::Exact;
    v.units_ = units;
    v.scale_ = scale;
    return v;
}

CellValue CellValue::real(double value)
{
    CellValue v;
    // A NaN or an infinity is left as an empty cell.
    if (std::isfinite(value)) {
        v.kind_ = Kind::Real;
        v.real_ = value;
    }
    return v;
}

double CellValue::toDouble() const
{
    switch (kind_) {
    case Kind::Empty: return 0;
    case Kind::Real: return real_;
    case Kind::Exact: break;
    }
    // Units 1250 at scale 2 give 1250 / 100 = 12.5.
    return double(units_) / std::pow(10.0, scale_);
}

QString int128ToString(__int128 value)
{
    if (value == 0)
        return QStringLiteral("0");
    const bool negative = value < 0;
    // Digits of the magnitude, taken from the negative side so the smallest value fits.
    QString digits;
    __int128 v = negative ? value : -value;
    while (v != 0) {
        // Remainders of a negative value are zero or negative, so -(v % 10) is the digit: -120
        // yields 0, then -12 yields 2, then -1 yields 1, read as "120".
        digits.prepend(QChar(u'0' + int(-(v % 10))));
        v /= 10;
    }
    return negative ? u'-' + digits : digits;
}

QString CellValue::toString() const
{
    switch (kind_) {
    case Kind::Empty: return QString();
    case Kind::Real: return QString::number(real_, 'g', 15);
    case Kind::Exact: break;
    }
    QString digits = int128ToString(units_ < 0 ? -units_ : units_);
    if (scale_ > 0) {
        // Units 5 at scale 2: "5" is padded to "005", then the point goes before the last two
        // digits, giving "0.05".
        if (digits.size() <= scale_)
            digits = QString(scale_ - digits.size() + 1, u'0') + digits;
        digits.insert(digits.size() - scale_, u'.');
    }
    return units_ < 0 ? u'-' + digits : digits;
}

QString unknownMemberCaption()
{
    return QStringLiteral("(نامشخص)");
}

QString grandTotalCaption()
{
    return QStringLiteral("جمع كل");
}

}  // namespace platform::pivot
