#pragma once
// A grid as a workbook. Two forms: the export window's spreadsheet (the grid's own
// texts in a styled table, as the user asked for it), and the dressed workbook of a
// report run without its window, which keeps what the window shows: captions, number
// formats, bold and colours, merged cells, column widths, the outline of the totals
// (collapsed where the grid is), frozen captions and columns, right to left.

#include "platform/sheet/XlsxWriter.h"

#include <QString>

namespace platform::grid {
class GridData;
}

namespace platform::gridfile {

// The export window's spreadsheet. Sheet layout: row 1 and column A stay empty; grid
// row g, column c lands in sheet row g + 2, column c + 2 (B onwards), for the columns
// 0 .. TheCols_ − 1. Every row of the grid is carried, also beyond TheRows_ (rows past
// the grid are empty, so the table ends at the grid's last row). Cells whose own text
// is a plain number are numbers; everything else is text. A table in GridStyle_'s style
// covers the grid's part, its first row the header; columns fitted; right to left;
// the sheet is named WorkSheetName_ (made valid) unless that is empty.
bool SaveGridAsXlsx(const platform::grid::GridData& grid, const QString& path, qint32 TheRows_, int TheCols_,
                    int GridStyle_, const QString& WorkSheetName_, QString* error = nullptr);
// GridStyle_ codes: 0 none; 1–21 Light 1–21 (1, the plain light style, is what the
// windows pass); 101–128 Medium 1–28; 201–211 Dark 1–11; anything else Light 1.
platform::sheet::TableStyle TableStyleOf(int GridStyle_);

// The dressed sheet of a grid: from row 1 (sheet row index 0) the fixed rows, then
// every other row; hidden columns and empty fixed columns are left out; rows the
// user filtered away are left out, rows under a collapsed total are folded away in
// the sheet's outline. Numbers stay numbers with the grid's format as the sheet's.
platform::sheet::Sheet GridSheet(const platform::grid::GridData& grid, const QString& sheetName);
// GridSheet saved; false with the reason in error when it cannot be written.
bool SaveGridAsWorkbook(const platform::grid::GridData& grid, const QString& path, const QString& sheetName,
                        QString* error = nullptr);

}  // namespace platform::gridfile
