/*
 * Lays a grid out as the bands of a report. Prepare clears all per-run state, then sets the
 * printed columns right to left across the print width, scaled down when the grid is wider. It
 * puts a label for each fixed row and column into the header band, a text box and a hidden picture
 * for each column into the detail band, and lists the rows to print. FetchData is then called
 * repeatedly, each call filling the detail controls from the next listed row and setting eof after
 * the last. Prepare must run first, and the Control pointers it keeps live in the detail band.
 */
#include "platform/grid/GridPrintout.h"

#include "platform/grid/GridData.h"

#include <algorithm>

namespace platform::grid {

using platform::report::Band;
using platform::report::Control;
using platform::report::ControlKind;

namespace {

// The detail row height floor, in twips.
constexpr int kMinRowHeight = 300;

// code / 3 gives the horizontal part (0 left, 1 centre, 2 right) and code % 3 the vertical one (0
// top, 1 middle, 2 bottom). For example, 7 gives right and middle. Codes out of range print right
// and middle.
int alignmentOf(int code)
{
    if (code < 0 || code > kAlignRightBottom)
        return Qt::AlignRight | Qt::AlignVCenter;
    const int h = code / 3 == 0 ? Qt::AlignLeft : (code / 3 == 1 ? Qt::AlignHCenter : Qt::AlignRight);
    const int v = code % 3 == 0 ? Qt::AlignTop : (code % 3 == 1 ? Qt::AlignVCenter : Qt::AlignBottom);
    return h | v;
}

// Stable names let FetchData find the controls by name when its saved pointers no longer match the
// band.
QString cellName(int col) { return QStringLiteral("txtCol%1").arg(col); }
QString pictureName(int col) { return QStringLiteral("picCol%1").arg(col); }

}  // namespace

std::vector<PrintColumn> GridPrintout::ShownColumns(const GridData& grid)
{
    std::vector<PrintColumn> columns;
    for (int c = 0; c < grid.Cols(); ++c) {
        if (grid.ColHidden(c) || grid.ColumnPixels(c) <= 0)
            continue;
        // A fixed column prints only when it holds something (not the selector).
        bool keep = c >= grid.FixedCols();
        for (int r = 0; r < grid.Rows() && !keep; ++r)
            keep = !grid.IsEmptyCell(r, c);
        if (!keep)
            continue;
        PrintColumn column;
        column.col = c;
        // The caption is the column's text in the last fixed row, or empty when there are no fixed
        // rows.
        column.caption = grid.FixedRows() > 0 ? grid.TextMatrix(grid.FixedRows() - 1, c) : QString();
        column.twips = grid.ColumnPixels(c) * kTwipsPerPixel;
        columns.push_back(column);
    }
    return columns;
}

void GridPrintout::Prepare(Band& header, Band& detail, int printWidth)
{
    header.Clear();
    detail.Clear();
    rows_.clear();
    printed_.clear();
    boxes_.clear();
    pictures_.clear();
    lefts_.clear();
    widths_.clear();
    next_ = 0;
    previousRow_ = -1;
    // Without a grid both bands stay empty and rows_ stays empty, so FetchData reports eof at
    // once.
    if (!grid_)
        return;
    const GridData& grid = *grid_;
    // Columns are computed only when none have been set, so a list given through SetColumns
    // survives repeated Prepare calls.
    if (columns_.empty())
        columns_ = ShownColumns(grid);
    int total = 0;
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].print && columns_[i].col < grid.Cols()) {
            printed_.push_back(int(i));
            total += std::max(0, columns_[i].twips);
        }
    // For example, 12000 twips on a 9000-twip page gives scale 0.75. A narrower grid keeps scale 1
    // and is never enlarged.
    const double scale = total > printWidth && total > 0 ? double(printWidth) / total : 1.0;
    // From the right edge of the page's print width.
    double right = printWidth;
    // Columns run leftward from the right edge. At scale 1 on 9000 twips, widths 3000 and 2000 get
    // lefts 6000 and 4000.
    for (int i : printed_) {
        const double width = columns_[std::size_t(i)].twips * scale;
        lefts_.push_back(int(right - width));
        widths_.push_back(int(width));
        right -= width;
    }
    // The 8-point font shrinks with the columns but not below 5: scale 0.75 gives 6, and scale 0.5
    // gives 5.
    const double fontSize = std::max(5.0, 8 * std::min(1.0, scale));

    // The caption rows (the last fixed row carries the design window's captions).
    int top = 0;
    for (int r = 0; r < grid.FixedRows(); ++r) {
        if (grid.RowHidden(r) || grid.RowHeight(r) == 0)
            continue;
        // Caption rows are at least 360 twips high; hidden and zero-height fixed rows take no
        // space at all.
        const int height = std::max(360, grid.RowPixels(r) * kTwipsPerPixel);
        for (std::size_t k = 0; k < printed_.size(); ++k) {
            const PrintColumn& column = columns_[std::size_t(printed_[k])];
            Control& label = header.Add(ControlKind::Label, QStringLiteral("lblCol%1_%2").arg(column.col).arg(r),
                                        lefts_[k], top, widths_[k], height);
            // The last fixed row prints the PrintColumn caption, which may differ from the grid's
            // text; the other fixed rows print the grid's text.
            label.text = r == grid.FixedRows() - 1 ? column.caption : grid.TextMatrix(r, column.col);
            label.bold = true;
            label.fontSize = fontSize;
            label.wordWrap = true;
            label.border = true;
            label.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
            label.backColor = QColor(0xEC, 0xEC, 0xEC);
        }
        top += height;
    }
    // The header height is the larger of the band's current height and the caption rows' total.
    header.height = std::max(header.height, top);
    header.repeat = true;
    header.canGrow = false;

    for (std::size_t k = 0; k < printed_.size(); ++k) {
        const PrintColumn& column = columns_[std::size_t(printed_[k])];
        Control& box = detail.Add(ControlKind::TextBox, cellName(column.col), lefts_[k], 0, widths_[k], kMinRowHeight);
        box.fontSize = fontSize;
        box.border = true;
        Control& picture =
            detail.Add(ControlKind::Picture, pictureName(column.col), lefts_[k], 0, widths_[k], kMinRowHeight);
        picture.visible = false;
        // These pointers stay valid only while the detail band keeps these controls, which
        // FetchData checks before using them.
        boxes_.push_back(&box);
        pictures_.push_back(&picture);
    }
    detail.canGrow = false;

    // Fixed rows are left out, as are hidden rows, zero-height rows and rows under a collapsed
    // node.
    for (int r = grid.FixedRows(); r < grid.Rows(); ++r)
        if (!grid.RowHidden(r) && grid.RowHeight(r) != 0 && grid.IsRowVisible(r))
            rows_.push_back(r);
}

void GridPrintout::FetchData(Band& detail, bool& eof)
{
    // Every call after the last row also reports eof.
    if (!grid_ || next_ >= rows_.size()) {
        eof = true;
        return;
    }
    eof = false;
    const GridData& grid = *grid_;
    const int r = rows_[next_++];
    // With 15 twips a pixel, a 24-pixel row is 360 twips high, while a 10-pixel row is raised to
    // 300.
    const int height = std::max(kMinRowHeight, grid.RowPixels(r) * kTwipsPerPixel);
    detail.height = height;
    const bool merging = grid.MergeCells() != kMergeNever;
    // The boxes Prepare made, unless the band was emptied since.
    const bool ours = !boxes_.empty() && detail.Controls().size() == 2 * boxes_.size() &&
                      detail.Controls().front().get() == boxes_.front();
    for (std::size_t k = 0; k < printed_.size(); ++k) {
        const int c = columns_[std::size_t(printed_[k])].col;
        Control* box = ours ? boxes_[k] : detail.control(cellName(c));
        Control* picture = ours ? pictures_[k] : detail.control(pictureName(c));
        if (!box)
            continue;
        box->height = height;
        QString text;
        // Boolean cells outside subtotal rows print a tick or nothing.
        if (grid.ColDataType(c) == kTypeBoolean && !grid.IsSubtotal(r))
            text = grid.BoolValue(r, c) ? QStringLiteral("✓") : QString();
        else
            text = grid.DisplayText(r, c);
        // A merged run prints once, on its first row.
        if (merging && previousRow_ >= 0 && grid.MergesWithRow(r, previousRow_, c))
            text.clear();
        box->text = text;
        box->alignment = alignmentOf(grid.CellAlignment(r, c));
        // A cell without its own back colour gets an invalid QColor; the fore colour falls back to
        // black.
        box->backColor = grid.CellBackColor(r, c).value_or(QColor());
        box->foreColor = grid.CellForeColor(r, c).value_or(QColor(Qt::black));
        box->bold = grid.CellFontBold(r, c);
        if (picture) {
            const QPixmap pixmap = grid.CellPicture(r, c);
            picture->visible = !pixmap.isNull();
            if (!pixmap.isNull()) {
                picture->picture = pixmap.toImage();
                // The picture at its own size (pixels of 15 twips), within the cell.
                picture->width = std::min(box->width, pixmap.width() * kTwipsPerPixel);
                picture->height = std::min(height, pixmap.height() * kTwipsPerPixel);
                picture->left = box->left + box->width - picture->width;
            }
        }
    }
    // This row is kept for the merge test on the next call.
    previousRow_ = r;
}

}  // namespace platform::grid
