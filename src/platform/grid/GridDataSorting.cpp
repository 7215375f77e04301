// GridData: searching, sorting and the widest texts of a column.

#include "platform/grid/GridData.h"

#include <algorithm>

namespace platform::grid {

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
    auto less = [&](const RowInfo& a, const RowInfo& b) {
        const Cell& x = cells_[std::size_t(a.slot) * cols_.size() + col];
        const Cell& y = cells_[std::size_t(b.slot) * cols_.size() + col];
        const bool xe = x.kind == Kind::Empty;
        const bool ye = y.kind == Kind::Empty;
        if (xe || ye)
            return !xe && ye;  // empty cells last in either direction
        const bool xn = x.kind != Kind::Text;
        const bool yn = y.kind != Kind::Text;
        int order;
        if (xn && yn)
            order = x.number < y.number ? -1 : (x.number > y.number ? 1 : 0);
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
    int longestRow = -1;
    qsizetype longest = -1;
    int maxRow = -1;
    int minRow = -1;
    for (int r = fixedRows_; r < Rows(); ++r) {
        const Cell& cell = cellAt(r, col);
        if (rows_[r].subtotal) {
            out << DisplayText(r, col);
        } else if (cell.kind == Kind::Text) {
            if (texts_[cell.text].size() > longest) {
                longest = texts_[cell.text].size();
                longestRow = r;
            }
        } else if (cell.kind == Kind::Number || cell.kind == Kind::Date) {
            if (maxRow < 0 || cell.number > cellAt(maxRow, col).number)
                maxRow = r;
            if (minRow < 0 || cell.number < cellAt(minRow, col).number)
                minRow = r;
        }
    }
    for (int r : {longestRow, maxRow, minRow})
        if (r >= 0)
            out << DisplayText(r, col);
    return out;
}

}  // namespace platform::grid
