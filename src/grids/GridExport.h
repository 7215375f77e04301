#pragma once
// Handing a grid's contents to the user as files for a spreadsheet program
// (docs/export.md): the direct export of a window's "EXCEL" button (SaveGridAsTabText)
// and the export window's four formats (Frm_ExportToExcel, opened by ShowExportWindow).

#include "platform/grid/GridCodes.h"
#include "platform/gridfile/GridHtml.h"
#include "platform/gridfile/GridWorkbook.h"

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

// ---- the HTML table (formats II and III) and the spreadsheet (format IV): written by
// platform/gridfile; the screen grid's HTML takes the control's font and colours.
bool SaveGridAsHtml(const platform::grid::FlexGrid& grid, const QString& path, QString* error = nullptr);
using platform::gridfile::HtmlColor;
using platform::gridfile::HtmlEscape;
using platform::gridfile::IsNumberText;
using platform::gridfile::ReplaceAll;
using platform::gridfile::SaveGridAsXlsx;
using platform::gridfile::TableStyleOf;
using platform::gridfile::ToWindows1256;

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
