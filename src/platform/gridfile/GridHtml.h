#pragma once
// A grid as an HTML table for a spreadsheet program: Windows-1256 text, CR LF after
// every line, the rows and columns the grid shows, merged cells spanned, the cells'
// own colours and bold. The helpers are the export's own rules for texts and colours.

#include "platform/grid/GridCodes.h"

#include <QByteArray>
#include <QColor>
#include <QString>

namespace platform::grid {
class GridData;
}

namespace platform::gridfile {

// What the table takes from the control that shows the grid; the defaults are the
// control's own.
struct HtmlLook {
    QString fontFamily;
    QColor back = QColor(0xFF, 0xFF, 0xFF);
    QColor grid = QColor(0xC8, 0xC8, 0xC8);
    QColor backFixed = QColor(0xEC, 0xEC, 0xEC);
    QColor foreFixed = QColor(0, 0, 0);
    QColor gridFixed = QColor(0xA0, 0xA0, 0xA0);
};

// Writes the rows and columns the grid shows as an HTML table in Windows-1256, CR LF
// after every line; characters the code page lacks become numeric references. False
// (with the reason in error) when the file cannot be written; then nothing is left at
// path. Written to a temporary file and renamed into place.
bool SaveGridAsHtml(const platform::grid::GridData& grid, const HtmlLook& look, const QString& path,
                    QString* error = nullptr);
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

}  // namespace platform::gridfile
