#pragma once
// Handing a grid's contents to the user as files for a spreadsheet program
// (docs/export.md): the direct export of a window's "EXCEL" button (SaveGridAsTabText)
// and the export window's four formats (Frm_ExportToExcel, opened by ShowExportWindow).

#include "platform/grid/GridCodes.h"
#include "platform/sheet/XlsxWriter.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QWidget;

namespace platform::grid {
class GridData;
class FlexGrid;
}  // namespace platform::grid

namespace grids {

// ---- file names
// The main window's file-name question: aFilter in the program's form
// ("Excel Format (*.xls)|*.xls"), aDefaultExt added when the user typed none, the open
// or the save dialog, aFileName proposed. Empty when the user cancelled. It goes
// through the FileDialogs service; the main window's own GetFileName_PJ forwards here.
QString GetFileName_PJ(const QString& aFilter, const QString& aDefaultExt, bool aShowOpen, const QString& aFileName);

// ---- the direct export (format I of the export window too)
// Asks for a file name and has the grid write itself there as tab-separated text
// (SaveGrid format 4: fixed rows and columns included, UTF-8 with a byte-order mark,
// CR LF), then says "فايل ذخيره شد". A cancelled question ends it without a word; a
// file that cannot be written gives the write-failure message and leaves nothing.
void SaveGridAsTabText(const platform::grid::GridData& grid);
namespace detail {
// The same, with or without the hourglass of its own (format I runs under the export
// window's hourglass).
void SaveTabText(const platform::grid::GridData& grid, bool hourglass);
// A message through the system object's message box, with the normal pointer.
int Message(const QString& prompt, int flags, const QString& title);
}  // namespace detail

// ---- the HTML table (formats II and III)
// Writes the rows and columns the grid shows as an HTML table in Windows-1256, CR LF
// after every line; characters the code page lacks become numeric references. False
// (with the reason in error) when the file cannot be written; then nothing is left at
// path. Written to a temporary file and renamed into place.
bool SaveGridAsHtml(const platform::grid::FlexGrid& grid, const QString& path, QString* error = nullptr);
// "&" → "&amp;", then "<" → "&lt;", then ">" → "&gt;"; an empty result is "&nbsp;".
QString HtmlEscape(const QString& text);
// After trimming: only "0123456789,." with at most one "."; no sign. Empty counts.
bool IsNumberText(const QString& text);
// Replaces every occurrence, scanning left to right and going on after each inserted
// replacement (so a replacement that holds find is not replaced again). An empty find
// changes nothing.
void ReplaceAll(QString& text, const QString& find, const QString& replacement);
// "#RRGGBB" in quote marks. A system colour (high bit set) is first resolved to the
// desktop's current colour of that index.
QString HtmlColor(platform::grid::WinColor color);
// The text in Windows-1256; every character the code page lacks is written as a
// decimal numeric reference ("&#1740;" for ی, "&#128512;" for 😀).
QByteArray ToWindows1256(const QString& text);

// ---- the spreadsheet (format IV)
// Sheet layout of the export window's spreadsheet: row 1 and column A stay empty; grid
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

// The spreadsheet program of the desktop, or empty when none is installed. By default
// the first of libreoffice, soffice, localc, gnumeric, onlyoffice-desktopeditors found
// on the PATH. Tests replace the lookup; an empty function restores the default. The
// previous lookup is returned.
using SpreadsheetProgramLookup = std::function<QString()>;
QString FindSpreadsheetProgram();
SpreadsheetProgramLookup SetSpreadsheetProgramLookup(SpreadsheetProgramLookup lookup);

// Asks the desktop to open the file with its default program ("xdg-open" through the
// process service). When that cannot be started the user is told the file was saved
// but not opened. True when it started.
bool OpenWithDefaultProgram(const QString& path);

// The message after a failed write: "ذخيره فايل ممكن نيست", a line break, the reason.
void ShowWriteFailure(const QString& reason);

// ---- the export window
// Calls Frm_ExportToExcel's inti with the arguments and shows the window modally.
void ShowExportWindow(QWidget* owner, platform::grid::FlexGrid* grid, qint32 TheRows_, int TheCols_, int GridStyle_,
                      const QString& WorkSheetName_);

// The hourglass for long work; restored when it goes out of scope, on every path.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace grids
