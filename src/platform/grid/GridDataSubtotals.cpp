// GridData: subtotal rows, their groups and aggregates.

#include "platform/grid/GridData.h"

#include <algorithm>
#include <cmath>

namespace platform::grid {

// ---------------------------------------------------------------- subtotals

std::vector<int> GridData::dataRows() const
{
    // Data rows are those past the fixed rows that belong to no subtotal set, in their current
    // order.
    std::vector<int> data;
    data.reserve(rows_.size());
    for (int r = fixedRows_; r < Rows(); ++r)
        if (rows_[r].set < 0)
            data.push_back(r);
    return data;
}

// Two texts compare as strings, cells of different kinds by their shown text, same non-text kinds
// by number; two empty cells are equal.
bool GridData::sameValue(int rowA, int rowB, int col) const
{
    const Cell& a = cellAt(rowA, col);
    const Cell& b = cellAt(rowB, col);
    if (a.kind == Kind::Text && b.kind == Kind::Text)
        return texts_[a.text] == texts_[b.text];
    if (a.kind != b.kind)
        return cellText(a) == cellText(b);
    return a.kind == Kind::Empty || a.number == b.number;
}

// Groups are inclusive index ranges into data, not row numbers.
std::vector<std::pair<int, int>> GridData::groupsOf(const std::vector<int>& data, int groupOn, int matchFrom) const
{
    std::vector<std::pair<int, int>> groups;
    const int n = static_cast<int>(data.size());
    if (n == 0)
        return groups;
    // No grouping column makes one group over all data.
    if (groupOn < 0) {
        groups.emplace_back(0, n - 1);
        return groups;
    }
    int start = 0;
    // A group ends wherever any column from matchFrom to groupOn changes: values A, A, B, A give
    // (0,1), (2,2), (3,3).
    for (int i = 1; i < n; ++i) {
        bool same = true;
        for (int c = matchFrom; c <= groupOn && same; ++c)
            same = sameValue(data[i], data[i - 1], c);
        if (!same) {
            groups.emplace_back(start, i - 1);
            start = i;
        }
    }
    groups.emplace_back(start, n - 1);
    return groups;
}

// Keeps the fixed and data rows in their order and drops every total row.
void GridData::clearSubtotals()
{
    std::vector<RowInfo> kept;
    kept.reserve(rows_.size());
    for (int r = 0; r < Rows(); ++r)
        if (r < fixedRows_ || rows_[r].set < 0)
            kept.push_back(rows_[r]);
    rows_ = std::move(kept);
    sets_.clear();
    // Storage is compacted only once slots exceed twice the rows plus 1024, so repeated clears
    // don't compact each time.
    if (slots_ > 2 * std::uint32_t(rows_.size()) + 1024)
        compact();
}

// Rebuilds rows_ as the fixed rows followed by the data rows with every set's total rows placed at
// its groups.
void GridData::layoutSubtotals(const std::vector<int>& data)
{
    struct Event {
        int dataIndex;
        int phase;  // 0 before the data row, 1 after it
        int k1;
        int k2;
        int rowIndex;
    };
    // The total rows of every set, in their current order.
    std::vector<std::vector<int>> rowsOfSet(sets_.size());
    // Total rows in grid order give each set's rows in group order, since layout placed them so.
    for (int r = fixedRows_; r < Rows(); ++r)
        if (rows_[r].set >= 0)
            rowsOfSet[rows_[r].set].push_back(r);
    std::vector<Event> events;
    std::vector<RowInfo> extra;  // total rows made for groups that had none
    for (std::size_t s = 0; s < sets_.size(); ++s) {
        const SubtotalSet& set = sets_[s];
        const auto groups = set.version == dataVersion_ ? set.groups : groupsOf(data, set.groupOn, set.matchFrom);
        for (std::size_t g = 0; g < groups.size(); ++g) {
            int rowIndex;
            // Group g reuses the set's g-th existing total row; a set's existing rows beyond its
            // group count are left out of the new order.
            if (g < rowsOfSet[s].size()) {
                rowIndex = rowsOfSet[s][g];
            } else {
                RowInfo info;
                info.slot = newSlot();
                info.subtotal = true;
                info.set = std::int16_t(s);
                info.level = std::int16_t(set.groupOn);
                extra.push_back(info);
                // New rows are referred to by negative numbers, -1 for extra[0], -2 for extra[1].
                rowIndex = -int(extra.size());
            }
            // Totals above go before the group's first row, outer levels first; totals below go
            // after its last row, keyed by minus groupOn so inner totals come first: groups on
            // cols 0 and 1 ending on one row put the col-1 total before the col-0 total.
            if (set.position == kSubtotalAbove)
                events.push_back({groups[g].first, 0, set.groupOn, set.order, rowIndex});
            else
                events.push_back({groups[g].second, 1, -set.groupOn, set.order, rowIndex});
        }
    }
    // Within one level ties fall to the set's order of creation.
    std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return std::tie(a.dataIndex, a.phase, a.k1, a.k2) < std::tie(b.dataIndex, b.phase, b.k1, b.k2);
    });
    std::vector<RowInfo> rows;
    // The reserved size fits every fixed, data and total row of the new order.
    rows.reserve(fixedRows_ + data.size() + events.size());
    for (int r = 0; r < fixedRows_; ++r)
        rows.push_back(rows_[r]);
    std::size_t e = 0;
    auto put = [&](const Event& ev) {
        // Negative numbers are decoded back into extra.
        rows.push_back(ev.rowIndex >= 0 ? rows_[ev.rowIndex] : extra[-ev.rowIndex - 1]);
    };
    for (int i = 0; i < int(data.size()); ++i) {
        while (e < events.size() && events[e].dataIndex == i && events[e].phase == 0)
            put(events[e++]);
        rows.push_back(rows_[data[i]]);
        while (e < events.size() && events[e].dataIndex == i && events[e].phase == 1)
            put(events[e++]);
    }
    rows_ = std::move(rows);
}

bool GridData::Subtotal(int aggregate, int groupOn, int totalOn, const QString& format, WinColor backColor,
                        WinColor foreColor, bool bold, const QString& caption, int matchFrom, bool totalOnly)
{
    if (aggregate == kAggClear) {
        clearSubtotals();
        changed(Change::Structure);
        return true;
    }
    // groupOn -1 means no grouping; totalOn must be a real column.
    if (aggregate < kAggNone || aggregate > kAggVar || groupOn < -1 || groupOn >= Cols() || totalOn < 0 ||
        totalOn >= Cols())
        return false;
    std::vector<int> data = dataRows();
    // No data rows is success with nothing to do.
    if (data.empty())
        return true;
    // The trimmed caption is the key that tells sets with the same groupOn apart.
    const QString key = caption.trimmed();
    // Matching starts at matchFrom, or at the first non-fixed column, and never past groupOn.
    int mf = matchFrom >= 0 ? matchFrom : fixedCols_;
    if (groupOn >= 0)
        mf = std::min(mf, groupOn);

    int setIndex = -1;
    for (std::size_t s = 0; s < sets_.size(); ++s) {
        // An empty caption takes the first set with this groupOn whatever its caption.
        if (sets_[s].groupOn == groupOn && (key.isEmpty() || sets_[s].caption == key)) {
            setIndex = int(s);
            break;
        }
    }
    // Paired with EndUpdate at the end; no return comes between them.
    BeginUpdate();
    // Groups depend only on the data rows: a level made again over the same rows (one
    // call per measure column) reuses them.
    std::vector<std::pair<int, int>> groups;
    // Groups are reused while the set's version equals dataVersion_, which Sort increments.
    if (setIndex >= 0 && sets_[setIndex].version == dataVersion_)
        groups = sets_[setIndex].groups;
    else
        groups = groupsOf(data, groupOn, mf);
    bool fresh = setIndex < 0;
    if (!fresh) {
        int count = 0;
        // How many total rows the set has now, compared with the groups wanted.
        for (int r = fixedRows_; r < Rows(); ++r)
            count += rows_[r].set == setIndex;
        if (count != int(groups.size()) || sets_[setIndex].groups != groups) {
            // The groups changed since this level was made (also when only their
            // bounds moved and their number stayed): make its rows again.
            std::vector<RowInfo> kept;
            for (const RowInfo& info : rows_)
                if (info.set != setIndex)
                    kept.push_back(info);
            rows_ = std::move(kept);
            // The data rows stand elsewhere now (the same rows, in the same order).
            data = dataRows();
            fresh = true;
        }
    } else {
        // A new set records the current subtotal position and its creation index as order.
        SubtotalSet set;
        set.groupOn = groupOn;
        set.matchFrom = mf;
        set.caption = key;
        set.position = subtotalPosition_;
        set.order = static_cast<int>(sets_.size());
        sets_.push_back(set);
        setIndex = static_cast<int>(sets_.size() - 1);
    }
    if (fresh) {
        // Laying out again places rows for every set; reused total rows keep their contents.
        layoutSubtotals(data);
    }
    sets_[setIndex].groups = groups;
    sets_[setIndex].version = dataVersion_;
    // The set's rows, in group order.
    std::vector<int> totals;
    totals.reserve(groups.size());
    for (int r = fixedRows_; r < Rows(); ++r)
        if (rows_[r].set == setIndex)
            totals.push_back(r);
    // Where data rows are now.
    const std::vector<int> nowData = dataRows();

    // The total rows' colours, once for every row (an invalid colour leaves a cell's own).
    const QColor back = backColor != kNoColor ? ToQColor(backColor) : QColor();
    const QColor fore = foreColor != kNoColor ? ToQColor(foreColor) : QColor();

    double grand = 0;
    // The grand total sums every numeric cell of the data rows in totalOn.
    if (aggregate == kAggPercent)
        for (int r : nowData)
            if (IsNumberCell(r, totalOn))
                grand += ValueMatrix(r, totalOn);

    std::vector<int> styled;
    styled.reserve(std::min(groups.size(), totals.size()));
    for (std::size_t g = 0; g < groups.size() && g < totals.size(); ++g) {
        const int t = totals[g];
        // The row number of the group's first data row, the source of its captions.
        const int first = nowData[groups[g].first];
        // Captions are written only for freshly made rows and only when not asked for totals
        // alone.
        if (fresh && !totalOnly) {
            if (groupOn >= 0) {
                // Key columns before groupOn are copied from the first row into empty cells, so a
                // total row carries the outer keys.
                for (int c = mf; c < groupOn; ++c)
                    if (c != totalOn)
                        cellAt(t, c).kind == Kind::Empty ? SetTextMatrix(t, c, TextMatrix(first, c)) : void();
                const QString value = TextMatrix(first, groupOn);
                // A caption has %s replaced by the group's value, and no caption shows the value
                // itself: "Total %s" with "East" gives "Total East".
                QString text = key.isEmpty() ? value : caption;
                text.replace(QLatin1String("%s"), value);
                // The caption never overwrites the aggregate column unless there is no aggregate.
                if (groupOn != totalOn || aggregate == kAggNone)
                    SetTextMatrix(t, groupOn, text);
            } else if (!key.isEmpty()) {
                // With no grouping the caption goes in the first non-fixed column, or the last
                // column when there is none.
                const int at = std::min(fixedCols_, Cols() - 1);
                if (at != totalOn || aggregate == kAggNone)
                    SetTextMatrix(t, at, caption);
            }
        }
        styled.push_back(t);
        if (aggregate == kAggNone)
            continue;
        double sum = 0, sumSq = 0, mn = 0, mx = 0;
        int numbers = 0, filled = 0;
        for (int i = groups[g].first; i <= groups[g].second; ++i) {
            const int r = nowData[i];
            // Rows flagged as subtotals through SetIsSubtotal are left out of every aggregate.
            if (rows_[r].subtotal)
                continue;
            // filled counts every non-empty cell, text included; numbers counts numeric cells
            // only.
            if (!IsEmptyCell(r, totalOn))
                ++filled;
            if (!IsNumberCell(r, totalOn))
                continue;
            const double v = ValueMatrix(r, totalOn);
            if (numbers == 0)
                mn = mx = v;
            mn = std::min(mn, v);
            mx = std::max(mx, v);
            sum += v;
            sumSq += v * v;
            ++numbers;
        }
        std::optional<double> result;
        switch (aggregate) {
        case kAggSum: if (numbers) result = sum; break;
        // Percent is the group's share of the grand total, 25 of 200 giving 12.5, and 0 when the
        // grand total is 0.
        case kAggPercent: if (numbers) result = grand != 0 ? sum / grand * 100.0 : 0.0; break;
        case kAggCount: result = filled; break;
        case kAggAverage: if (numbers) result = sum / numbers; break;
        case kAggMax: if (numbers) result = mx; break;
        case kAggMin: if (numbers) result = mn; break;
        case kAggStd:
        case kAggVar:
            if (numbers > 1) {
                // Sample variance from the running sums, floored at 0 against rounding: 2, 4, 6
                // give (56 - 48) / 2 = 4 and a deviation of 2.
                const double var = std::max(0.0, (sumSq - sum * sum / numbers) / (numbers - 1));
                result = aggregate == kAggVar ? var : std::sqrt(var);
            }
            break;
        default: break;
        }
        // No result, as with no numbers or fewer than two for variance, leaves the total cell
        // empty.
        if (result)
            SetNumber(t, totalOn, *result);
        else
            SetEmpty(t, totalOn);
    }
    // The rows' colours and the totals' format, in one pass each.
    if (backColor != kNoColor || foreColor != kNoColor || bold)
        styleRows(styled, std::min(fixedCols_, Cols() - 1), Cols() - 1, back, fore, bold);
    // A format applies only when there is an aggregate to format.
    if (!format.isEmpty() && aggregate != kAggNone)
        formatRows(styled, totalOn, format);
    changed(Change::Structure);
    EndUpdate();
    return true;
}

bool GridData::IsSubtotal(int row) const
{
    return row >= 0 && row < Rows() && rows_[row].subtotal;
}

void GridData::SetIsSubtotal(int row, bool isSubtotal)
{
    if (row >= 0 && row < Rows()) {
        // Only flips the flag; level and set membership stay as they are.
        rows_[row].subtotal = isSubtotal;
        changed(Change::Structure);
    }
}

int GridData::RowOutlineLevel(int row) const
{
    if (row < 0 || row >= Rows())
        return 0;
    // A subtotal row reports its stored level, the groupOn of its set.
    if (rows_[row].subtotal)
        return rows_[row].level;
    // Other rows sit one below the deepest set: a set on col 2 gives 3, a set with no grouping
    // gives 0, and no sets also give 0.
    int deepest = -2;
    for (const SubtotalSet& s : sets_)
        deepest = std::max(deepest, s.groupOn);
    return deepest == -2 ? 0 : deepest + 1;
}

void GridData::SetRowOutlineLevel(int row, int level)
{
    if (row >= 0 && row < Rows()) {
        // The level is stored as a 16-bit integer.
        rows_[row].level = std::int16_t(level);
        changed(Change::Structure);
    }
}

int GridData::FirstSubtotalRow() const
{
    // Any subtotal row counts, including ones flagged through SetIsSubtotal.
    for (int r = fixedRows_; r < Rows(); ++r)
        if (rows_[r].subtotal)
            return r;
    return -1;
}

}  // namespace platform::grid
