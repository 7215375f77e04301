#pragma once
// A grid as the rows of a banded report: the grid as shown (shown rows only, hidden
// and collapsed ones left out; shown columns; DisplayText; total rows in their
// colours; a merged run printed once; Boolean cells and cell pictures), its caption
// rows as labels of a header band that repeats on every page, and a text box per
// column in the detail band, filled row by row through FetchData. Widths come in
// twips (a window passes ColumnPixels × 15) and are scaled down to the page when the
// grid is wider; columns run from the right.

#include "platform/report/Report.h"

#include <QPointer>
#include <QString>

#include <vector>

namespace platform::grid {

class GridData;

// A column of the printout: the grid's column, its caption, its width in twips and
// whether it is printed (the design window's choice).
struct PrintColumn {
    int col = 0;
    QString caption;
    int twips = 0;
    bool print = true;
};

class GridPrintout {
public:
    // The columns the grid shows, with widths of ColumnPixels × 15 twips.
    static std::vector<PrintColumn> ShownColumns(const GridData& grid);

    explicit GridPrintout(const GridData* grid = nullptr) : grid_(grid) {}
    void SetGrid(const GridData* grid) { grid_ = grid; }
    std::vector<PrintColumn>& Columns() { return columns_; }
    void SetColumns(std::vector<PrintColumn> columns) { columns_ = std::move(columns); }

    // Puts the captions into header (repeated on every page) and a text box per
    // printed column into detail, for a page of printWidth twips; starts at the
    // first row.
    void Prepare(platform::report::Band& header, platform::report::Band& detail, int printWidth);
    // Fills the detail band's boxes with the next shown row; eof when none is left.
    void FetchData(platform::report::Band& detail, bool& eof);
    // The grid rows that print, in order.
    const std::vector<int>& PrintedRows() const { return rows_; }

private:
    const GridData* grid_;
    std::vector<PrintColumn> columns_;
    std::vector<int> rows_;
    std::vector<int> printed_;  // indexes into columns_
    std::vector<int> lefts_, widths_;
    std::vector<platform::report::Control*> boxes_, pictures_;  // per printed column
    std::size_t next_ = 0;
    int previousRow_ = -1;
};

// The report FlexGrid::PrintGrid prints: the header parts of docName, the grid's
// captions and rows, "صفحه n از m" below every page. Laid out by Run.
std::unique_ptr<platform::report::Report> MakeGridReport(const GridData& grid, GridPrintout& printout,
                                                         const QString& docName, int orientation, int marginLR,
                                                         int marginTB);

}  // namespace platform::grid
