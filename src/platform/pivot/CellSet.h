#pragma once
// The answer to a CubeQuery: one header tree per axis and a value per (row, column,
// total). A cell with no facts is empty, which is not 0.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace platform::pivot {

// A cell's value: empty, an exact number (128-bit units at a scale) or a double
// (averages and calculated totals).
class CellValue {
public:
    CellValue() = default;
    static CellValue exact(__int128 units, int scale);
    static CellValue real(double value);

    bool isEmpty() const { return kind_ == Kind::Empty; }
    bool isExact() const { return kind_ == Kind::Exact; }
    __int128 units() const { return units_; }
    int scale() const { return scale_; }
    double toDouble() const;
    // Every digit, no separators: "9300000000000003", "12.50", "0.333333333333"; empty
    // for an empty cell.
    QString toString() const;

    friend bool operator==(const CellValue& a, const CellValue& b) = default;

private:
    enum class Kind { Empty, Exact, Real } kind_ = Kind::Empty;
    __int128 units_ = 0;
    int scale_ = 0;
    double real_ = 0;
};

QString int128ToString(__int128 value);

// One header of an axis. `members` holds, per shown level of the axis (field sets in
// order, each from its top level), the member's index in CellSet::levels' member
// list, or -1 where the header stands for all of that level (a subtotal).
struct HeaderMember {
    QString key;      // the key's text; empty for the unknown member
    QString caption;
};

struct AxisLevel {
    QString fieldSet;
    QString field;
    int level = 1;
    std::vector<HeaderMember> members;  // in the members' order
};

struct Header {
    std::vector<int> members;  // one per axis level; -1 = all
    int depth = 0;             // the levels fixed from the left (0 = the grand total)
    int parent = -1;           // index of the enclosing header; -1 for the grand total
    bool total = false;        // a subtotal or the grand total (its children come before it)
    QString caption;           // the deepest fixed member's caption, or "جمع كل"
};

struct CellSet {
    std::vector<AxisLevel> rowLevels;
    std::vector<AxisLevel> columnLevels;
    std::vector<Header> rows;     // in display order, each subtotal after its children
    std::vector<Header> columns;
    QStringList totals;           // the data area's totals, in order
    QStringList numberFormats;    // one per total
    std::vector<CellValue> values;  // (row * columns + column) * totals + total

    const CellValue& value(size_t row, size_t column, size_t total) const
    {
        return values[(row * columns.size() + column) * size_t(totals.size()) + total];
    }
};

// The caption of a member whose key is null or not in its field set's table.
QString unknownMemberCaption();
QString grandTotalCaption();

}  // namespace platform::pivot
