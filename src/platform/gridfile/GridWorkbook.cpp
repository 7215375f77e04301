#include "platform/gridfile/GridWorkbook.h"

#include "platform/format/NumberFormat.h"
#include "platform/grid/GridData.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

namespace platform::gridfile {

using platform::grid::GridData;
using platform::sheet::CellStyle;
using platform::sheet::Sheet;

namespace {

// A cell goes into the spreadsheet as a number when its own text is a plain number,
// so that the spreadsheet can add it up; a code such as "0012" or "1,200" written as
// text stays text, digits and all.
bool isPlainNumber(const QString& text, double* value)
{
    const std::optional<double> parsed = platform::format::ParseNumber(text);
    if (!parsed || platform::format::PlainNumber(*parsed) != text)
        return false;
    *value = *parsed;
    return true;
}

// Whether the character can stand in a number's text as ParseNumber reads it (Latin,
// Persian and Arabic digits, separators, sign, exponent, percent, parentheses, blanks).
// A text with any other character is no number, and is not read as one.
bool numberCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= 0x06F0 && u <= 0x06F9) || (u >= 0x0660 && u <= 0x066C) || u == u',' ||
        u == u'.' || u == u'-' || u == u'+' || u == u'e' || u == u'E' || u == u'%' || u == u'(' || u == u')' ||
        c.isSpace();
}

// A text cell that may be a plain number: the quick look before the reading.
bool mayBeNumber(const QString& text)
{
    return std::all_of(text.begin(), text.end(), numberCharacter);
}

// A number cell's own text is PlainNumber(x); the number that text goes into the sheet
// as, found without writing and reading the text where the answer is certain: whole
// numbers are written with every digit, others with 15 significant digits, which read
// back as x itself whenever x needs no more. nullopt: let the text decide.
std::optional<double> numberOfOwnText(double x)
{
    if (!std::isfinite(x))
        return std::nullopt;
    if (x == 0)
        return 0.0;  // "0", also for a negative zero
    if (std::fabs(x) < 1e15 && x == std::trunc(x))
        return x;
    char buffer[32];
    const char* end = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::general, 15).ptr;
    double y = 0;
    const auto parsed = std::from_chars(buffer, end, y);
    if (parsed.ec == std::errc() && parsed.ptr == end && y == x)
        return x;
    return std::nullopt;
}

std::uint32_t rgb(const QColor& color)
{
    return std::uint32_t(color.rgb() & 0xFFFFFF);
}

CellStyle::Align alignOf(int code)
{
    if (code < 0 || code > platform::grid::kAlignRightBottom)
        return CellStyle::General;
    switch (code / 3) {
    case 0: return CellStyle::Left;
    case 1: return CellStyle::Center;
    default: return CellStyle::Right;
    }
}

// Depth of a row in the grid's outline: the totals above it.
int depthOf(const GridData& grid, int row)
{
    int depth = 0;
    for (int p = grid.ParentNode(row); p >= 0; p = grid.ParentNode(p))
        ++depth;
    return depth;
}

}  // namespace

platform::sheet::TableStyle TableStyleOf(int GridStyle_)
{
    using platform::sheet::TableStyle;
    if (GridStyle_ == 0)
        return {TableStyle::None, 0};
    if (GridStyle_ >= 1 && GridStyle_ <= 21)
        return {TableStyle::Light, GridStyle_};
    if (GridStyle_ >= 101 && GridStyle_ <= 128)
        return {TableStyle::Medium, GridStyle_ - 100};
    if (GridStyle_ >= 201 && GridStyle_ <= 211)
        return {TableStyle::Dark, GridStyle_ - 200};
    return {TableStyle::Light, 1};
}

bool SaveGridAsXlsx(const GridData& grid, const QString& path, qint32 TheRows_, int TheCols_, int GridStyle_,
                    const QString& WorkSheetName_, QString* error)
{
    // TheRows_ is what the caller expects to need; rows past it are carried all the
    // same (never cut short), and rows past the grid would only be empty.
    Q_UNUSED(TheRows_);
    Sheet sheet;
    if (!WorkSheetName_.isEmpty())
        sheet.SetName(WorkSheetName_);
    sheet.SetRightToLeft(true);
    const int cols = std::min(std::max(TheCols_, 0), platform::sheet::kMaxCols - 1);
    const int gridCols = std::min(cols, grid.Cols());
    for (int g = 0; g < grid.Rows(); ++g) {
        for (int c = 0; c < gridCols; ++c) {
            if (grid.HoldsNumber(g, c)) {
                if (const std::optional<double> own = numberOfOwnText(grid.ValueMatrix(g, c))) {
                    sheet.SetNumber(g + 1, c + 1, *own);
                    continue;
                }
            }
            const QString text = grid.TextMatrix(g, c);
            if (text.isEmpty())
                continue;
            double value = 0;
            if (mayBeNumber(text) && isPlainNumber(text, &value))
                sheet.SetNumber(g + 1, c + 1, value);
            else
                sheet.SetText(g + 1, c + 1, text);
        }
    }
    if (cols > 0)
        sheet.SetTable(1, 1, std::max(grid.Rows(), 1), cols, TableStyleOf(GridStyle_));
    sheet.AutofitColumns();
    return sheet.Save(path, error);
}

Sheet GridSheet(const GridData& grid, const QString& sheetName)
{
    Sheet sheet;
    sheet.SetName(sheetName);
    sheet.SetRightToLeft(true);

    std::vector<int> rows;
    for (int r = 0; r < grid.Rows(); ++r)
        if (!grid.RowHidden(r) && grid.RowHeight(r) != 0)
            rows.push_back(r);
    std::vector<int> cols;
    for (int c = 0; c < grid.Cols(); ++c) {
        if (grid.ColHidden(c))
            continue;
        bool keep = c >= grid.FixedCols();
        for (int r : rows)
            keep = keep || !grid.IsEmptyCell(r, c);
        if (keep)
            cols.push_back(c);
    }

    const QColor fixedBack(0xEC, 0xEC, 0xEC);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int r = rows[i];
        for (std::size_t j = 0; j < cols.size(); ++j) {
            const int c = cols[j];
            const bool fixed = r < grid.FixedRows() || c < grid.FixedCols();
            CellStyle style;
            style.bold = grid.CellFontBold(r, c) || r < grid.FixedRows();
            if (const std::optional<QColor> back = grid.CellBackColor(r, c))
                style.fill = rgb(*back);
            else if (fixed)
                style.fill = rgb(fixedBack);
            if (const std::optional<QColor> fore = grid.CellForeColor(r, c))
                style.font = rgb(*fore);
            if (r < grid.FixedRows()) {
                style.align = CellStyle::Center;
                style.wrap = true;
            } else {
                style.align = alignOf(grid.CellAlignment(r, c));
            }
            const int row = int(i);
            const int col = int(j);
            if (!fixed && grid.HoldsNumber(r, c)) {
                const double value = grid.ValueMatrix(r, c);
                if (const auto format = platform::format::NumberFormat::parse(grid.CellFormat(r, c)))
                    style.numberFormat = format->spreadsheetFormat(value);
                sheet.SetNumber(row, col, value);
            } else if (!fixed && grid.ColDataType(c) == platform::grid::kTypeBoolean && !grid.IsSubtotal(r)) {
                sheet.SetText(row, col, grid.BoolValue(r, c) ? QStringLiteral("✓") : QString());
            } else {
                sheet.SetText(row, col, grid.DisplayText(r, c));
            }
            if (!(style == CellStyle()))
                sheet.SetCellStyle(row, col, style);
        }
    }

    // The outline of the totals, folded where the grid is collapsed.
    if (grid.FirstSubtotalRow() >= 0) {
        sheet.SetOutlineSummaryBelow(grid.SubtotalPosition() == platform::grid::kSubtotalBelow);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const int r = rows[i];
            if (r < grid.FixedRows())
                continue;
            sheet.SetRowOutline(int(i), depthOf(grid, r), !grid.IsRowVisible(r),
                                grid.IsSubtotal(r) && grid.IsCollapsed(r));
        }
    }

    // Merged runs: down the columns first, then along the rows where cells are free.
    if (grid.MergeCells() != platform::grid::kMergeNever) {
        for (std::size_t j = 0; j < cols.size(); ++j) {
            for (std::size_t i = 0; i < rows.size();) {
                std::size_t end = i;
                while (end + 1 < rows.size() && grid.MergesWithRow(rows[end + 1], rows[end], cols[j]))
                    ++end;
                if (end > i)
                    sheet.Merge(int(i), int(j), int(end), int(j));
                i = end + 1;
            }
        }
        for (std::size_t i = 0; i < rows.size(); ++i) {
            for (std::size_t j = 0; j < cols.size();) {
                std::size_t end = j;
                while (end + 1 < cols.size() && grid.MergesWithCol(rows[i], cols[end + 1], cols[end]))
                    ++end;
                if (end > j)
                    sheet.Merge(int(i), int(j), int(i), int(end));
                j = end + 1;
            }
        }
    }

    // Widths in characters of the sheet's default font (7 pixels each, 5 of padding).
    for (std::size_t j = 0; j < cols.size(); ++j)
        sheet.SetColumnWidth(int(j), std::max(1.0, (grid.ColumnPixels(cols[j]) - 5) / 7.0));
    int fixedRows = 0;
    for (int r : rows)
        fixedRows += r < grid.FixedRows();
    int frozen = 0;
    for (int c : cols)
        frozen += c < grid.FixedCols() + grid.FrozenCols();
    sheet.FreezePanes(fixedRows, frozen);
    return sheet;
}

bool SaveGridAsWorkbook(const GridData& grid, const QString& path, const QString& sheetName, QString* error)
{
    return GridSheet(grid, sheetName).Save(path, error);
}

}  // namespace platform::gridfile
