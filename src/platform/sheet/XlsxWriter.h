#pragma once
// A small .xlsx writer, independent of the grid: one sheet of text and number cells,
// cell styles (number format, bold, colours, alignment), merged ranges, column widths
// (set, or fitted to the longest text) and hidden columns, row outline levels, frozen
// panes, one table with a table style over a range, and the right-to-left sheet view
// of Persian sheets. It writes the workbook's XML parts itself, straight from its
// cells into the zip container: a report of a hundred thousand rows is saved in well
// under a second.
// Save writes a temporary file beside the target and renames it into place, so a
// failure never leaves a half-written workbook under the target's name.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace platform::sheet {

// What a spreadsheet holds at most.
inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxCols = 16384;
inline constexpr int kMaxTextLength = 32767;  // characters in one cell
inline constexpr int kMaxSheetNameLength = 31;
inline constexpr double kDefaultColumnWidth = 8.43;  // characters
inline constexpr double kMaxColumnWidth = 255;

// The spreadsheet's name of a column (0-based): 0 "A", 25 "Z", 26 "AA", 51 "AZ",
// 52 "BA", 701 "ZZ", 702 "AAA". Empty for a negative column.
QString ColumnName(int column);

// A name a spreadsheet accepts for a sheet: [ ] : * ? / \ become "_", leading and
// trailing apostrophes go, the name is cut to 31 characters (never inside a surrogate
// pair), and the reserved name "History" becomes "History_". Empty when nothing is left.
QString ValidSheetName(const QString& wanted);

// Table styles as the spreadsheet names them: Light 1–21, Medium 1–28, Dark 1–11.
// kind None (or number 0) draws no style at all.
struct TableStyle {
    enum Kind { None, Light, Medium, Dark };
    Kind kind = Medium;
    int number = 9;
    bool operator==(const TableStyle&) const = default;
};

// Whether the spreadsheet has that style (Light 0 is "no style", as None is).
bool IsKnownTableStyle(TableStyle style);

// How a cell looks. Colours are 0xRRGGBB; an empty number format is the spreadsheet's
// general one.
struct CellStyle {
    enum Align { General, Left, Center, Right };
    bool bold = false;
    std::optional<std::uint32_t> fill;  // 0xRRGGBB
    std::optional<std::uint32_t> font;
    QString numberFormat;
    Align align = General;
    bool wrap = false;
    bool operator==(const CellStyle&) const = default;
};

// How the sheet prints: orientation, gridlines, rows and columns repeated on every
// page (print titles) and the centre header and footer. Header and footer texts are
// written as given, with the spreadsheet's codes ("&P" the page, "&N" the pages); a
// text of the user's goes through HeaderFooterText first, so that its "&" prints.
// Each is cut to the 255 characters a spreadsheet takes, never leaving half a code.
struct PageSetup {
    enum Orientation { Default, Portrait, Landscape };
    Orientation orientation = Default;
    bool gridlines = false;
    int titleRows = 0;     // rows 1..n repeat at the top of each page
    int titleColumns = 0;  // columns A.. repeat at the left (the right in a right-to-left sheet)
    QString centerHeader;
    QString centerFooter;
    bool operator==(const PageSetup&) const = default;
};

// A literal text for a header or footer: "&" doubled.
QString HeaderFooterText(const QString& literal);
inline constexpr int kMaxHeaderFooterLength = 255;

class Sheet {
public:
    // The sheet's name, made valid with ValidSheetName; empty keeps the default.
    void SetName(const QString& name);
    const QString& Name() const { return name_; }
    void SetRightToLeft(bool on) { rightToLeft_ = on; }
    bool RightToLeft() const { return rightToLeft_; }

    // Cells, 0-based. A text longer than a cell holds is cut to kMaxTextLength; an
    // empty text clears the cell; a number that is not finite is written as its text.
    // A cell beyond kMaxRows or kMaxCols makes Save fail with a reason.
    void SetText(int row, int col, const QString& text);
    void SetNumber(int row, int col, double value);
    // One past the last row / column that holds a cell.
    int RowCount() const { return int(rows_.size()); }
    int ColumnCount() const { return colCount_; }

    // The cell's style (0-based); a cell without one has the general look. Styles
    // are kept once each, however many cells share them.
    void SetCellStyle(int row, int col, const CellStyle& style);
    CellStyle CellStyleAt(int row, int col) const;
    // The number under which a style is kept, for SetCellStyleId: a writer that styles
    // many cells with few styles looks each style up once instead of at every cell.
    // 0 is the general look.
    int StyleId(const CellStyle& style);
    void SetCellStyleId(int row, int col, int id);
    // One cell over the range: the top-left cell's value and style show over all of it.
    // Ranges must not overlap (a later one that does is ignored).
    void Merge(int firstRow, int firstCol, int lastRow, int lastCol);
    struct Range {
        int firstRow = 0, firstCol = 0, lastRow = 0, lastCol = 0;
    };
    const std::vector<Range>& Merges() const { return merges_; }
    // Rows above and columns before these stay in place when the sheet scrolls.
    void FreezePanes(int row, int col);
    // Outline of rows: level 0 none, 1.. grouped; a hidden row is folded away under a
    // collapsed row. summaryBelow says on which side of its group a summary row stands.
    void SetRowOutline(int row, int level, bool hidden, bool collapsed);
    void SetOutlineSummaryBelow(bool below) { summaryBelow_ = below; }
    void SetPageSetup(const PageSetup& setup) { pageSetup_ = setup; }
    const PageSetup& GetPageSetup() const { return pageSetup_; }
    void SetColumnHidden(int col, bool hidden);

    // Widths in characters of the default font; -1 is the spreadsheet's default.
    void SetColumnWidth(int col, double width);
    double ColumnWidth(int col) const;
    // Each column that holds a cell takes the width of its longest text (numbers as
    // written) plus one character, at least the default and at most kMaxColumnWidth. A
    // table's header cell counts two characters more for its filter button.
    void AutofitColumns();

    // One table over the range; its first row is the header row. The header captions
    // are the texts of that row, made unique (a repeated caption gets "2", "3", …, an
    // empty one "ستون" and its place in the table), as a table requires. A table of
    // a header row alone gets one empty row below it.
    void SetTable(int firstRow, int firstCol, int lastRow, int lastCol, TableStyle style);

    // Writes the workbook. False, with a reason in error, when it could not be written
    // (also for a table style the spreadsheet does not have);
    // then nothing is left at path (an existing file there is kept as it was).
    bool Save(const QString& path, QString* error = nullptr) const;

private:
    enum class Kind : std::uint8_t { Empty, Text, Number };
    struct Cell {
        double number = 0;
        std::uint32_t text = 0;   // index into texts_
        std::uint32_t style = 0;  // index into styles_, 0 the general look
        Kind kind = Kind::Empty;
    };
    struct RowOutline {
        int level = 0;
        bool hidden = false;
        bool collapsed = false;
    };
    struct TableRange {
        int firstRow = 0, firstCol = 0, lastRow = 0, lastCol = 0;
        TableStyle style;
    };

    struct Parts;  // the workbook's parts as Save writes them

    Cell* cellFor(int row, int col);
    const Cell* cellAt(int row, int col) const;
    QString cellText(const Cell& cell) const;
    std::vector<QString> tableHeaders() const;

    QString name_;
    bool rightToLeft_ = false;
    std::vector<std::vector<Cell>> rows_;
    std::vector<QByteArray> texts_;  // each distinct text once, UTF-8 as the file wants them
    QHash<QString, std::uint32_t> textIndex_;
    int colCount_ = 0;
    bool outOfRange_ = false;
    std::vector<double> widths_;
    std::vector<bool> hiddenColumns_;
    std::optional<TableRange> table_;
    std::vector<CellStyle> styles_{CellStyle()};
    std::vector<Range> merges_;
    // The column spans merged in each row, so that a new range is checked against its
    // own rows only (a report's workbook has thousands of ranges).
    QHash<int, std::vector<std::pair<int, int>>> mergedInRow_;
    std::vector<RowOutline> outline_;
    bool summaryBelow_ = true;
    PageSetup pageSetup_;
    int freezeRow_ = 0;
    int freezeCol_ = 0;
};

}  // namespace platform::sheet
