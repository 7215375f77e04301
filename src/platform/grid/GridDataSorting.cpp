// GridData: searching, sorting and the widest texts of a column.

#include "platform/grid/GridData.h"

#include "platform/format/NumberFormat.h"

#include <algorithm>

namespace platform::grid {

using platform::format::ParseNumber;

// ---------------------------------------------------------------- searching and sorting

int GridData::FindRow(const QString& text, int startRow, int col, bool caseSensitive, bool fullMatch) const
{
    if (col < 0 || col >= Cols())
        return -1;
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (int r = std::max(startRow, 0); r < Rows(); ++r) {
        const QString cell = cellText(cellAt(r, col));
        if (fullMatch ? cell.compare(text, cs) == 0 : cell.contains(text, cs))
            return r;
    }
    return -1;
}

void GridData::Sort(int col, bool ascending)
{
    ++dataVersion_;
    if (col < 0 || col >= Cols())
        return;
    // In a numeric column, numbers kept as their text (beyond a double's digits) sort
    // among the numbers, by their value.
    const bool numericColumn = IsNumericType(cols_[col].dataType);
    auto numberOf = [&](const Cell& c, double* value) {
        if (c.kind != Kind::Text) {
            *value = c.number;
            return true;
        }
        if (!numericColumn)
            return false;
        const auto n = ParseNumber(texts_[c.text]);
        *value = n.value_or(0);
        return n.has_value();
    };
    auto less = [&](const RowInfo& a, const RowInfo& b) {
        const Cell& x = cells_.at(a.slot, std::size_t(col));
        const Cell& y = cells_.at(b.slot, std::size_t(col));
        const bool xe = x.kind == Kind::Empty;
        const bool ye = y.kind == Kind::Empty;
        if (xe || ye)
            return !xe && ye;  // empty cells last in either direction
        double xv = 0, yv = 0;
        const bool xn = numberOf(x, &xv);
        const bool yn = numberOf(y, &yv);
        int order;
        if (xn && yn && xv == yv && x.kind == Kind::Text && y.kind == Kind::Text)
            order = QString::compare(texts_[x.text], texts_[y.text]);  // equal as doubles
        else if (xn && yn)
            order = xv < yv ? -1 : (xv > yv ? 1 : 0);
        else if (xn != yn)
            order = xn ? -1 : 1;
        else
            order = QString::compare(texts_[x.text], texts_[y.text], Qt::CaseInsensitive);
        return ascending ? order < 0 : order > 0;
    };
    int r = fixedRows_;
    while (r < Rows()) {
        if (rows_[r].set >= 0) {
            ++r;
            continue;
        }
        int end = r;
        while (end < Rows() && rows_[end].set < 0)
            ++end;
        std::stable_sort(rows_.begin() + r, rows_.begin() + end, less);
        r = end;
    }
    changed(Change::Structure);
}

QStringList GridData::WidestTexts(int col) const
{
    QStringList out;
    if (col < 0 || col >= Cols())
        return out;
    // Candidates among the data rows and, apart, among the total rows: the longest
    // text and the largest and smallest numbers. Total rows may show their numbers
    // through formats of their own, so their numbers are compared within each format.
    struct Extremes {
        int longestRow = -1;
        qsizetype longest = -1;
        int maxRow = -1;
        int minRow = -1;
    };
    Extremes data;
    std::vector<std::pair<QString, Extremes>> totals;  // by the cell's format; few
    for (int r = fixedRows_; r < Rows(); ++r) {
        const Cell& cell = cellAt(r, col);
        Extremes* e = &data;
        if (rows_[r].subtotal) {
            const QString format = cellFormat(r, col);
            auto it = std::find_if(totals.begin(), totals.end(), [&](const auto& t) { return t.first == format; });
            if (it == totals.end()) {
                totals.emplace_back(format, Extremes());
                it = totals.end() - 1;
            }
            e = &it->second;
        }
        if (cell.kind == Kind::Text) {
            if (texts_[cell.text].size() > e->longest) {
                e->longest = texts_[cell.text].size();
                e->longestRow = r;
            }
        } else if (cell.kind == Kind::Number || cell.kind == Kind::Date) {
            if (e->maxRow < 0 || cell.number > cellAt(e->maxRow, col).number)
                e->maxRow = r;
            if (e->minRow < 0 || cell.number < cellAt(e->minRow, col).number)
                e->minRow = r;
        }
    }
    auto add = [&](const Extremes& e) {
        for (int r : {e.longestRow, e.maxRow, e.minRow})
            if (r >= 0)
                out << DisplayText(r, col);
    };
    for (const auto& [format, e] : totals)
        add(e);
    add(data);
    return out;
}

}  // namespace platform::grid
