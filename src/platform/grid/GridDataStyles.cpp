// GridData: cell styles and the grid-wide settings.

#include "platform/grid/GridData.h"

namespace platform::grid {

// ---------------------------------------------------------------- styles

const GridData::Style* GridData::styleOf(int row, int col) const
{
    if (styles_.empty())
        return nullptr;
    const auto it = styles_.find(styleKey(row, col));
    return it == styles_.end() ? nullptr : &it->second;
}

template <typename F> void GridData::forRange(int row1, int col1, int row2, int col2, F&& apply)
{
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
    for (int r = row1; r <= row2; ++r)
        for (int c = col1; c <= col2; ++c)
            apply(styles_[styleKey(r, c)]);
    changed(Change::Cells);
}

void GridData::styleRange(int row1, int col1, int row2, int col2, const QColor& back, const QColor& fore, bool bold)
{
    forRange(row1, col1, row2, col2, [&](Style& s) {
        if (back.isValid())
            s.back = back;
        if (fore.isValid())
            s.fore = fore;
        if (bold)
            s.bold = true;
    });
}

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
    return row < fixedRows_ ? cols_[col].fixedAlignment : cols_[col].alignment;
}

// ---------------------------------------------------------------- grid-wide settings

void GridData::SetMergeCells(int mode)
{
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
