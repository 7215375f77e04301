// GridData: the outline over the subtotal rows (nodes, collapsing, the rows shown).

#include "platform/grid/GridData.h"

#include <limits>

namespace platform::grid {

namespace {

// Non-subtotal rows get the largest level, so a leaf pops no subtotal off the stack and takes the
// innermost open one as parent.
constexpr std::int16_t kLeafLevel = std::numeric_limits<std::int16_t>::max();

}  // namespace

// ---------------------------------------------------------------- outline

void GridData::rebuildTree() const
{
    const int n = Rows();
    parent_.assign(n, -1);
    hasChildren_.assign(n, 0);
    shown_.assign(n, 0);
    // chain[r] holds whether every ancestor of r is expanded.
    std::vector<char> chain(n, 1);
    const int position = sets_.empty() ? subtotalPosition_ : sets_.front().position;
    std::vector<int> stack;
    auto visit = [&](int r) {
        const RowInfo& info = rows_[r];
        const int level = info.subtotal ? info.level : kLeafLevel;
        // A subtotal closes every open subtotal of its own level or deeper, so its parent is the
        // nearest shallower one.
        while (!stack.empty() && rows_[stack.back()].level >= level)
            stack.pop_back();
        const int p = stack.empty() ? -1 : stack.back();
        parent_[r] = p;
        if (p >= 0) {
            hasChildren_[p] = 1;
            chain[r] = chain[p] && !rows_[p].collapsed;
        }
        shown_[r] = chain[r] && !info.hidden;
        if (info.subtotal)
            stack.push_back(r);
    };
    // Totals above their group are met top-down and totals below bottom-up, so each total is
    // visited before the rows it covers.
    if (position == kSubtotalAbove) {
        for (int r = fixedRows_; r < n; ++r)
            visit(r);
    } else {
        for (int r = n - 1; r >= fixedRows_; --r)
            visit(r);
    }
    // visible_ is filled in ascending order whatever the walking direction.
    visible_.clear();
    visible_.reserve(n);
    for (int r = fixedRows_; r < n; ++r)
        if (shown_[r])
            visible_.push_back(r);
    treeValid_ = true;
}

const std::vector<int>& GridData::VisibleRows() const
{
    if (!treeValid_)
        rebuildTree();
    return visible_;
}

bool GridData::IsRowVisible(int row) const
{
    // Fixed rows are always visible; rows outside the grid never are.
    if (row < fixedRows_ || row >= Rows())
        return row >= 0 && row < fixedRows_;
    if (!treeValid_)
        rebuildTree();
    return shown_[row];
}

int GridData::ParentNode(int row) const
{
    if (row < 0 || row >= Rows())
        return -1;
    if (!treeValid_)
        rebuildTree();
    return parent_[row];
}

bool GridData::HasChildren(int row) const
{
    if (row < 0 || row >= Rows())
        return false;
    if (!treeValid_)
        rebuildTree();
    return hasChildren_[row];
}

bool GridData::IsCollapsed(int row) const
{
    // Reads the flag directly, so it needs no rebuilt tree.
    return row >= 0 && row < Rows() && rows_[row].collapsed;
}

bool GridData::SetCollapsed(int row, bool collapsed)
{
    // Only non-fixed subtotal rows can collapse; asking for the current state still returns true.
    if (row < fixedRows_ || row >= Rows() || !rows_[row].subtotal)
        return false;
    if (rows_[row].collapsed != collapsed) {
        rows_[row].collapsed = collapsed;
        changed(Change::Structure);
    }
    return true;
}

void GridData::Outline(int level)
{
    // Collapses each subtotal at the given level or deeper and expands the rest; a negative level
    // expands all. With level 1, level-0 totals open and levels 1 and 2 fold.
    for (int r = fixedRows_; r < Rows(); ++r)
        if (rows_[r].subtotal)
            rows_[r].collapsed = level >= 0 && rows_[r].level >= level;
    changed(Change::Structure);
}

}  // namespace platform::grid
