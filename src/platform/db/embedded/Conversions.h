#pragma once
// SQL Server's conversions between text, numbers and dates, shared by the SQL
// functions of the engine and by the binding of procedure arguments.

#include "platform/db/Value.h"
#include "platform/db/embedded/Types.h"

#include <QDate>
#include <QString>

#include <optional>

namespace db::embedded {

// A date and time without a time zone (SQL Server's datetime).
struct DateTime {
    QDate date;
    int msecs = 0;  // since midnight
    bool isValid() const { return date.isValid(); }
    friend bool operator==(const DateTime&, const DateTime&) = default;
};

namespace conv {

// "  42 " → 42; "" → 0 (as SQL Server converts to int); "4.2", "x" → nullopt.
std::optional<qint64> textToInteger(QStringView text);
// "1.5e3", " 12.5 "; "" → 0; nullopt when not a number.
std::optional<double> textToFloat(QStringView text);
// An exact decimal from text, rounded half away from zero to scale; nullopt when not a number.
std::optional<Decimal> textToDecimal(QStringView text, int scale);
// A double as the decimal it stands for, rounded half away from zero to scale (up to 18).
// The double's binary noise beyond 15 significant digits is ignored first.
std::optional<Decimal> doubleToDecimal(double value, int scale);
// ROUND of a double to places (negative: tens, hundreds), half away from zero or cut.
double roundNumber(double value, int places, bool truncate);
// Storage of an exact number in SQLite: an integer when whole and small enough, else the double.
double decimalToDouble(const Decimal& d);

// SQL Server's text forms.
QString floatToText(double value);              // float, style 0: at most 6 significant digits
QString decimalToText(double value, int scale); // every place of the scale: 12.50

// The storage form: "yyyy-MM-dd HH:mm:ss.zzz", or "yyyy-MM-dd" for date.
QString canonical(const DateTime& value, bool dateOnly = false);
// Reads the storage form (and anything textToDateTime reads) quickly.
std::optional<DateTime> parseStored(const char* utf8, int length);
// Text to date: style -1 reads the usual forms; otherwise the style's form.
std::optional<DateTime> textToDateTime(QStringView text, int style = -1);
// Date to text in a CONVERT style; nullopt for a style SQL Server does not have.
std::optional<QString> dateTimeToText(const DateTime& value, int style);

DateTime fromQDateTime(const QDateTime& value);
QDateTime toQDateTime(const DateTime& value);

// Converts a value to a declared type, as SQL Server converts a procedure argument.
// Throws db::Error (8114 or 245) when it cannot.
Value toDeclaredType(const Value& value, Type type, int size, int scale);

}  // namespace conv
}  // namespace db::embedded
