#pragma once
// A grid as a PDF document, for reports run without a window: the rows the grid
// shows (collapsed totals stay folded), the caption rows repeated on every page, the
// cells' formats, colours and bold, merged runs drawn as one cell, columns from the
// right; landscape when the table is wider than a portrait page, and scaled down when
// it is wider than a landscape one; a title on the first page and "صفحه n از m" below
// every page. Needs a GUI application (the offscreen platform will do) for its fonts.

#include <QString>

namespace platform::grid {
class GridData;
}

namespace platform::gridfile {

// False with the reason in error when the file cannot be written; then nothing is
// left at path.
bool SaveGridAsPdf(const platform::grid::GridData& grid, const QString& path, const QString& title,
                   QString* error = nullptr);

}  // namespace platform::gridfile
