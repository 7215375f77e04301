// GridData: which cells merge with their neighbours.

#include "platform/grid/GridData.h"

namespace platform::grid {

// ---------------------------------------------------------------- merging

bool GridData::sameForMerge(int rowA, int colA, int rowB, int colB) const
{
    // Empty cells never merge, so two blank cells stay apart even in a run of equal neighbours.
    const Cell& a = cellAt(rowA, colA);
    const Cell& b = cellAt(rowB, colB);
    if (a.kind == Kind::Empty || b.kind == Kind::Empty)
        return false;
    // Two non-text cells of the same kind compare by exact number, whatever mergeCompare_ says.
    if (a.kind != Kind::Text && a.kind == b.kind)
        return a.number == b.number;
    // The scratch strings live for the whole function because the views below point into them.
    QString scratchA, scratchB;
    QStringView va = a.kind == Kind::Text ? QStringView(texts_[a.text]) : QStringView(scratchA = cellText(a));
    QStringView vb = b.kind == Kind::Text ? QStringView(texts_[b.text]) : QStringView(scratchB = cellText(b));
    // Only the trim-and-ignore-case mode drops surrounding blanks before comparing.
    if (mergeCompare_ == kCompareTrimNoCase) {
        va = va.trimmed();
        vb = vb.trimmed();
    }
    // A cell whose text is empty, or only blanks once trimmed, never merges.
    if (va.isEmpty())
        return false;
    // kCompareExact compares case-sensitively; every other mode ignores case.
    return va.compare(vb, mergeCompare_ == kCompareExact ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

bool GridData::MergesWithRow(int row, int prevRow, int col) const
{
    if (mergeCells_ == kMergeNever || !validCell(row, col) || !validCell(prevRow, col))
        return false;
    const bool fixedCell = row < fixedRows_ || col < fixedCols_;
    if (mergeCells_ == kMergeFixedOnly && !fixedCell)
        return false;
    // Both rows must lie on the same side of the fixed-row boundary, so a header never merges into
    // data.
    if (!cols_[col].merge || (row < fixedRows_) != (prevRow < fixedRows_))
        return false;
    if (!sameForMerge(row, col, prevRow, col))
        return false;
    // In the restricted modes a cell merges only if the nearest mergeable column to its left, in
    // the same zone, also merges for these rows; the recursion walks left, so with cols 1 and 2
    // mergeable, col 3 needs col 2, which needs col 1.
    if (mergeCells_ == kMergeRestrictCols || mergeCells_ == kMergeRestrictAll) {
        for (int p = col - 1; p >= 0; --p) {
            if (cols_[p].merge && (p < fixedCols_) == (col < fixedCols_))
                return MergesWithRow(row, prevRow, p);
        }
    }
    // Also reached when no mergeable column lies to the left.
    return true;
}

bool GridData::MergesWithCol(int row, int col, int prevCol) const
{
    if (mergeCells_ == kMergeNever || !validCell(row, col) || !validCell(row, prevCol))
        return false;
    const bool fixedCell = row < fixedRows_ || col < fixedCols_;
    if (mergeCells_ == kMergeFixedOnly && !fixedCell)
        return false;
    if (!rows_[row].merge || (col < fixedCols_) != (prevCol < fixedCols_))
        return false;
    if (!sameForMerge(row, col, row, prevCol))
        return false;
    // Only the row directly above is checked, and only for equal values there, not through its own
    // merge rules.
    if ((mergeCells_ == kMergeRestrictRows || mergeCells_ == kMergeRestrictAll) && row > 0 &&
        (row - 1 < fixedRows_) == (row < fixedRows_) && rows_[row - 1].merge) {
        // Only where the row above merges the same pair.
        if (!sameForMerge(row - 1, col, row - 1, prevCol))
            return false;
    }
    return true;
}

std::pair<int, int> GridData::MergedRange(int row, int col) const
{
    const std::vector<int>& order = VisibleRows();
    // lower_bound needs visible_ ascending, which rebuildTree keeps.
    const auto it = std::lower_bound(order.begin(), order.end(), row,
                                     [&](int a, int b) { return a < b; });
    // A row that is not shown, fixed rows included, is a range of just itself.
    if (it == order.end() || *it != row)
        return {row, row};
    qsizetype i = it - order.begin();
    qsizetype first = i;
    qsizetype last = i;
    // Neighbours are taken in visible order, so rows hidden between two shown rows do not break a
    // run.
    while (first > 0 && MergesWithRow(order[first], order[first - 1], col))
        --first;
    while (last + 1 < qsizetype(order.size()) && MergesWithRow(order[last + 1], order[last], col))
        ++last;
    return {order[first], order[last]};
}

}  // namespace platform::grid
