// GridData: cell styles and the grid-wide settings.

#include "platform/grid/GridData.h"

#include <algorithm>
#include <array>
#include <ranges>

namespace platform::grid {

// ---------------------------------------------------------------- styles

std::size_t GridData::StyleHash::operator()(const Style& s) const
{
    // The mix is the common hash-combine step.
    auto mix = [](std::size_t h, std::size_t v) { return h ^ (v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2)); };
    std::size_t h = 0;
    // An unset field hashes as 0 and a set one as its value plus 1, so unset differs from a set
    // zero.
    h = mix(h, s.back ? std::size_t(s.back->rgba64()) + 1 : 0);
    h = mix(h, s.fore ? std::size_t(s.fore->rgba64()) + 1 : 0);
    h = mix(h, s.bold ? std::size_t(*s.bold) + 1 : 0);
    h = mix(h, s.alignment ? std::size_t(*s.alignment) + 1 : 0);
    h = mix(h, s.format ? qHash(*s.format) + 1 : 0);
    // Pixmaps are told apart by cache key, not by their pixels.
    return mix(h, std::size_t(s.picture.cacheKey()));
}

const GridData::Style* GridData::styleOf(int row, int col) const
{
    // Id 0 is the default style and maps to no Style at all.
    const std::uint16_t id = cellAt(row, col).style;
    if (id == 0)
        return nullptr;
    // Any id other than the overflow marker indexes the shared table directly.
    if (id != kOverflowStyle)
        return &styles_[id];
    // Overflow styles are kept per cell, keyed by the cell's position.
    const auto it = overflowStyles_.find(styleKey(row, col));
    return it == overflowStyles_.end() ? nullptr : &it->second;
}

// The shared index of a style; kOverflowStyle when every index is taken.
std::uint16_t GridData::internStyle(Style style)
{
    // The default style is never stored; every cell with it keeps id 0.
    if (style == Style())
        return 0;
    if (const auto it = styleIds_.find(style); it != styleIds_.end())
        return it->second;
    // Dropping unused styles scans every cell: worth it only once enough cells have
    // changed style to have left some unused.
    if (styles_.size() >= kOverflowStyle && restyledCells_ >= kOverflowStyle / 8) {
        dropUnusedStyles();
        if (const auto it = styleIds_.find(style); it != styleIds_.end())
            return it->second;
    }
    // With the table still full the caller must keep this style per cell.
    if (styles_.size() >= kOverflowStyle)
        return kOverflowStyle;
    // The parsed number format is stored with the style, so painting need not parse it again.
    style.parsed = style.format ? platform::format::NumberFormat::parse(*style.format) : std::nullopt;
    // New ids are the table size, so ids stay dense from 1; slot 0 holds the default.
    const auto id = static_cast<std::uint16_t>(styles_.size());
    styleIds_.emplace(style, id);
    styles_.push_back(std::move(style));
    return id;
}

// Renumbers the styles that cells still use; the others are forgotten.
void GridData::dropUnusedStyles()
{
    // remap first marks which ids any cell uses, then is overwritten with each used id's new
    // number.
    std::vector<std::uint16_t> remap(styles_.size(), 0);
    for (std::uint32_t s = 0; s < slots_; ++s) {
        const Cell* row = cells_.row(s);
        for (std::size_t c = 0; c < cols_.size(); ++c)
            if (row[c].style != 0 && row[c].style != kOverflowStyle)
                remap[row[c].style] = 1;
    }
    // kept starts with one default entry so id 0 keeps meaning the default.
    std::vector<Style> kept(1);
    styleIds_.clear();
    for (std::size_t id = 1; id < styles_.size(); ++id) {
        if (!remap[id])
            continue;
        // Used ids keep their order: with 1 and 3 used and 2 not, 1 stays 1 and 3 becomes 2.
        remap[id] = static_cast<std::uint16_t>(kept.size());
        styleIds_.emplace(styles_[id], remap[id]);
        kept.push_back(std::move(styles_[id]));
    }
    styles_ = std::move(kept);
    // The counter restarts so the next scan waits for another batch of restyled cells.
    restyledCells_ = 0;
    // Every cell is rewritten to the new ids; default and overflow markers are left as they are.
    for (std::uint32_t s = 0; s < slots_; ++s) {
        Cell* row = cells_.row(s);
        for (std::size_t c = 0; c < cols_.size(); ++c)
            if (row[c].style != 0 && row[c].style != kOverflowStyle)
                row[c].style = remap[row[c].style];
    }
}

// Applies a change to the cells of the given rows between two columns (clamped by the
// caller). Cells of one style become cells of one new style, so the change is worked
// out once per distinct style, not once per cell.
template <typename RowList, typename F> void GridData::restyle(const RowList& rows, int col1, int col2, F&& apply)
{
    // old id -> new id; the cells changed rarely hold more than a few styles
    std::array<std::pair<std::uint16_t, std::uint16_t>, 16> seen;
    // seen holds pairs of old and new id already worked out in this call.
    std::size_t seenCount = 0;
    for (const int r : rows) {
        for (int c = col1; c <= col2; ++c) {
            Cell& cell = cellAt(r, c);
            const std::uint16_t old = cell.style;
            // Counts cells whose previous style may now be left unused, which drives dropping
            // unused styles.
            if (old != 0)
                ++restyledCells_;
            // A per-cell style is taken out, changed and offered to the shared table; if that is
            // still full it goes back under the same key.
            if (old == kOverflowStyle) {
                const std::uint64_t key = styleKey(r, c);
                Style style = std::move(overflowStyles_[key]);
                overflowStyles_.erase(key);
                apply(style);
                cell.style = internStyle(style);
                if (cell.style == kOverflowStyle)
                    overflowStyles_[key] = std::move(style);
                continue;
            }
            // Cells sharing a style already handled in this call reuse its result without applying
            // the change again.
            const auto seenEnd = seen.begin() + seenCount;
            auto it = std::find_if(seen.begin(), seenEnd, [old](const auto& p) { return p.first == old; });
            if (it != seenEnd) {
                cell.style = it->second;
                continue;
            }
            Style style = styles_[old];
            apply(style);
            // internStyle may drop unused styles, which shrinks the table and renumbers ids, so
            // the cached old ids become stale.
            const std::size_t before = styles_.size();
            const std::uint16_t id = internStyle(style);
            if (styles_.size() < before)
                seenCount = 0;  // renumbered: earlier pairs no longer hold
            if (id == kOverflowStyle)
                overflowStyles_[styleKey(r, c)] = std::move(style);
            else if (seenCount < seen.size())
                seen[seenCount++] = {old, id};
            cell.style = id;
        }
    }
    changed(Change::Cells);
}

template <typename F> void GridData::forRange(int row1, int col1, int row2, int col2, F&& apply)
{
    // A negative end row or column means a single row or column.
    if (row2 < 0)
        row2 = row1;
    if (col2 < 0)
        col2 = col1;
    if (row1 > row2)
        std::swap(row1, row2);
    if (col1 > col2)
        std::swap(col1, col2);
    row1 = std::max(row1, 0);
    col1 = std::max(col1, 0);
    row2 = std::min(row2, Rows() - 1);
    col2 = std::min(col2, Cols() - 1);
    // Taking the larger of row1 and row2 + 1 as the end yields an empty range when clamping left
    // row2 below row1, as when row1 lies past the last row.
    restyle(std::views::iota(row1, std::max(row1, row2 + 1)), col1, col2, std::forward<F>(apply));
}

void GridData::styleRows(const std::vector<int>& rows, int col1, int col2, const QColor& back, const QColor& fore,
                         bool bold)
{
    col1 = std::max(col1, 0);
    col2 = std::min(col2, Cols() - 1);
    // Only given values are set: an invalid colour or a false bold leaves the cell's own.
    restyle(rows, col1, col2, [&](Style& s) {
        if (back.isValid())
            s.back = back;
        if (fore.isValid())
            s.fore = fore;
        if (bold)
            s.bold = true;
    });
}

void GridData::formatRows(const std::vector<int>& rows, int col, const QString& format)
{
    if (col < 0 || col >= Cols())
        return;
    restyle(rows, col, col, [&](Style& s) {
        if (format.isEmpty())
            s.format.reset();
        else
            s.format = format;
    });
}

// An invalid colour clears the cell's own background, so the default shows again.
void GridData::SetCellBackColor(int row1, int col1, int row2, int col2, WinColor color)
{
    const QColor q = ToQColor(color);
    forRange(row1, col1, row2, col2, [&](Style& s) {
        if (q.isValid())
            s.back = q;
        else
            s.back.reset();
    });
}

void GridData::SetCellForeColor(int row1, int col1, int row2, int col2, WinColor color)
{
    const QColor q = ToQColor(color);
    forRange(row1, col1, row2, col2, [&](Style& s) {
        if (q.isValid())
            s.fore = q;
        else
            s.fore.reset();
    });
}

void GridData::SetCellFontBold(int row1, int col1, int row2, int col2, bool bold)
{
    forRange(row1, col1, row2, col2, [&](Style& s) { s.bold = bold; });
}

void GridData::SetCellPicture(int row1, int col1, int row2, int col2, const QPixmap& picture)
{
    forRange(row1, col1, row2, col2, [&](Style& s) { s.picture = picture; });
}

void GridData::SetCellAlignment(int row1, int col1, int row2, int col2, int code)
{
    forRange(row1, col1, row2, col2, [&](Style& s) {
        // Codes from 0 to kAlignGeneral are kept; any other code clears the cell's alignment.
        if (code >= 0 && code <= kAlignGeneral)
            s.alignment = code;
        else
            s.alignment.reset();
    });
}

void GridData::SetCellFormat(int row1, int col1, int row2, int col2, const QString& format)
{
    forRange(row1, col1, row2, col2, [&](Style& s) {
        if (format.isEmpty())
            s.format.reset();
        else
            s.format = format;
    });
}

std::optional<QColor> GridData::CellBackColor(int row, int col) const
{
    if (!validCell(row, col))
        return std::nullopt;
    const Style* s = styleOf(row, col);
    return s ? s->back : std::nullopt;
}

std::optional<QColor> GridData::CellForeColor(int row, int col) const
{
    if (!validCell(row, col))
        return std::nullopt;
    const Style* s = styleOf(row, col);
    return s ? s->fore : std::nullopt;
}

bool GridData::CellFontBold(int row, int col) const
{
    if (!validCell(row, col))
        return false;
    const Style* s = styleOf(row, col);
    return s && s->bold.value_or(false);
}

QPixmap GridData::CellPicture(int row, int col) const
{
    if (!validCell(row, col))
        return QPixmap();
    const Style* s = styleOf(row, col);
    return s ? s->picture : QPixmap();
}

int GridData::CellAlignment(int row, int col) const
{
    if (!validCell(row, col))
        return kAlignGeneral;
    if (const Style* s = styleOf(row, col); s && s->alignment)
        return *s->alignment;
    // Without a cell alignment the column's alignment applies, its fixed-row alignment for header
    // rows.
    return row < fixedRows_ ? cols_[col].fixedAlignment : cols_[col].alignment;
}

// ---------------------------------------------------------------- grid-wide settings

void GridData::SetMergeCells(int mode)
{
    // Out-of-range modes are clamped rather than refused.
    mergeCells_ = std::clamp(mode, 0, int(kMergeFixedOnly));
    changed(Change::Cells);
}

void GridData::SetMergeCompare(int mode)
{
    mergeCompare_ = std::clamp(mode, 0, int(kCompareTrimNoCase));
    changed(Change::Cells);
}

void GridData::SetOutlineBar(int bar)
{
    outlineBar_ = std::clamp(bar, 0, int(kOutlineCompleteLeaf));
    changed(Change::Layout);
}

void GridData::SetOutlineCol(int col)
{
    outlineCol_ = std::max(col, 0);
    changed(Change::Layout);
}

}  // namespace platform::grid
