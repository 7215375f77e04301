#pragma once
// Number formats of grids, pivots and printed reports ("#,#", "#,#.##", "(#,#.000)"),
// the plain text of a number and the reading of a number from a cell text.

#include <QString>

#include <optional>

namespace platform::format {

// A column or cell number format such as "#,#", "#,#.##", "(#,#.000)" or "0.00".
// The rules (docs/grid.md, "Number formats"):
// - An optional literal prefix and suffix made of "(", ")", "%", "-" and blanks is
//   copied around the number; "%" does not multiply.
// - The digit pattern is made of "#", "0", "," and one ".". A "," anywhere in the
//   whole part groups thousands by three. The count of "0" in the whole part is the
//   least number of whole digits; "#" alone asks for none, so 0 shows as an empty cell
//   under "#,#" and "#".
// - After the point, "0" digits are always shown, "#" digits only when not zero; the
//   value is rounded half away from zero to that many places. When decimals remain and
//   no whole digit is asked for, a "0" stands before the point ("0.5", never ".5").
// - A negative number puts "-" right before its digits, inside the literals: "(-1,234)".
// - Anything else (letters, two points, an empty pattern) is not a number format:
//   the text is shown as it stands.
class NumberFormat {
public:
    // nullopt when the text is not a number format of the grid.
    static std::optional<NumberFormat> parse(const QString& pattern);

    QString format(double value) const;
    // A spreadsheet number format that shows this value as format() does: the same
    // digits, grouping, decimals and literals ("%" as a literal, never a percentage),
    // the minus inside the literals, nothing at all where format() gives nothing.
    QString spreadsheetFormat(double value) const;

    int decimals() const { return maxDecimals_; }

private:
    QString prefix_;
    QString suffix_;
    bool grouping_ = false;
    int minWhole_ = 0;
    int minDecimals_ = 0;
    int maxDecimals_ = 0;
};

// Formats the value with the pattern; an unknown pattern gives the plain number.
QString FormatNumber(double value, const QString& pattern);

// The shortest plain text of a number: "1234.5", "-3", "0.125".
QString PlainNumber(double value);

// The numeric value of a cell text as the grid reads it: blanks trimmed, thousands
// separators ignored, a value in parentheses negative, Persian and Arabic-Indic
// digits accepted, a trailing "%" ignored. nullopt for text that is not a number.
std::optional<double> ParseNumber(const QString& text);

}  // namespace platform::format
