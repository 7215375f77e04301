#pragma once
// The flex grid's content and rules, without any window: cells, fixed rows and
// columns, column settings, formats, styles, subtotals, the outline and merging.
// Every operation is O(rows) or better per call. docs/grid.md lists every code.

#include "platform/grid/GridCodes.h"
#include "platform/format/NumberFormat.h"

#include <QColor>
#include <QFont>
#include <QDateTime>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <memory>
#include <vector>

namespace platform::grid {

// What a change touched, so that the view repaints or rebuilds only what it must.
enum class Change { Cells, Layout, Structure };

// Whether a number's text has more significant digits than a double keeps (15).
bool NeedsExactText(QStringView text);

class GridData {
public:
    GridData();

    // ---- size
    int Rows() const { return static_cast<int>(rows_.size()); }
    void SetRows(int rows);
    int Cols() const { return static_cast<int>(cols_.size()); }
    void SetCols(int cols);
    int FixedRows() const { return fixedRows_; }
    void SetFixedRows(int rows);
    int FixedCols() const { return fixedCols_; }
    void SetFixedCols(int cols);
    int FrozenCols() const { return frozenCols_; }
    void SetFrozenCols(int cols);

    // ---- cells. TextMatrix reads the cell's own text, unformatted: numbers in plain
    // form ("1234.5"), a Boolean cell "-1" or "0", a date "yyyy/MM/dd" (with the time
    // when it has one). Writing a text that reads as a number into a column of a
    // numeric data type stores the number.
    QString TextMatrix(int row, int col) const;
    void SetTextMatrix(int row, int col, const QString& text);
    // The text as the grid shows it: formatted by the cell's or the column's format.
    QString DisplayText(int row, int col) const;
    // The numeric value of the cell: numbers, Booleans (-1/0) and numeric texts; 0
    // for anything else.
    double ValueMatrix(int row, int col) const;
    bool IsNumberCell(int row, int col) const;
    // Whether the cell holds a number itself (not a text that reads as one).
    bool HoldsNumber(int row, int col) const;
    // The number format that applies to the cell: its own, else its column's (fixed
    // cells have none of their column's).
    QString CellFormat(int row, int col) const { return validCell(row, col) ? cellFormat(row, col) : QString(); }
    bool IsEmptyCell(int row, int col) const;
    void SetNumber(int row, int col, double value);
    // A number given as its plain text ("9007199254740993", "-12.5000"): stored as a
    // number when a double holds it exactly enough (15 significant digits), else kept
    // as its text, so that keys and amounts of 16 digits and more come back unaltered.
    void SetExactNumber(int row, int col, const QString& text);
    void SetBool(int row, int col, bool value);
    void SetDate(int row, int col, const QDateTime& value);
    void SetEmpty(int row, int col);
    bool BoolValue(int row, int col) const { return ValueMatrix(row, col) != 0; }

    // Bulk loading: rows of cells written through the setters above while the grid
    // announces one change at the end.
    void BeginUpdate();
    void EndUpdate();

    // "a<TAB>b<TAB>c" as a new row at the end (row < 0) or before row.
    void AddItem(const QString& tabbedText, int row = -1);
    void RemoveItem(int row);
    // Empties the scrollable cells, keeps the fixed ones (Clear(true) empties all).
    void Clear(bool fixedToo = false);

    // ---- columns
    QString ColKey(int col) const;
    void SetColKey(int col, const QString& key);
    // -1 when no column has the key (compared without regard to case).
    int ColIndex(const QString& key) const;
    // The same without the -1: the setters read -1 as every column, so a key that is
    // missing must skip the setting, not spread it. Nothing when no column has the key.
    std::optional<int> FindCol(const QString& key) const;
    // Widths and heights in twips (15 per pixel); -1 is the default.
    int ColWidth(int col) const;
    void SetColWidth(int col, int twips);  // col -1: every column
    int RowHeight(int row) const;
    void SetRowHeight(int row, int twips);  // row -1: every row
    int DefaultRowHeight() const { return defaultRowHeight_; }
    bool HasOwnRowHeight(int row) const { return row >= 0 && row < Rows() && rows_[row].height >= 0; }
    // The texts of a column that are likely the widest when shown: the longest text,
    // the largest and smallest numbers formatted, of the data rows and of the total
    // rows (within each number format). One pass.
    QStringList WidestTexts(int col) const;
    int ColAlignment(int col) const;
    void SetColAlignment(int col, int code);  // col -1: every column
    int FixedAlignment(int col) const;
    void SetFixedAlignment(int col, int code);
    QString ColFormat(int col) const;
    void SetColFormat(int col, const QString& format);  // col -1: every column
    int ColDataType(int col) const;
    void SetColDataType(int col, int type);
    bool ColHidden(int col) const;
    void SetColHidden(int col, bool hidden);
    bool RowHidden(int row) const;
    void SetRowHidden(int row, bool hidden);
    bool MergeCol(int col) const;
    void SetMergeCol(int col, bool merge);  // col -1: every column
    bool MergeRow(int row) const;
    void SetMergeRow(int row, bool merge);
    // The widths and heights in pixels that a window shows and a file or a printout
    // keeps: the own width, else the default of a fixed or a scrollable column.
    int ColumnPixels(int col) const;
    int RowPixels(int row) const;

    // ---- sizing by the contents, measured with the grid's font. A grid without a
    // window computes the same widths as the window that shows it.
    // The font the texts are measured with; the application's font when none is set
    // (the control keeps its own font here).
    QFont Font() const;
    void SetFont(const QFont& font);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wrap);
    // Whether a fill fits the column widths to the new rows.
    bool AutoResize() const { return autoResize_; }
    void SetAutoResize(bool on) { autoResize_ = on; }
    int AutoSizeMode() const { return autoSizeMode_; }
    void SetAutoSizeMode(int mode) { autoSizeMode_ = mode; }
    // Fits the widths of columns col1..col2 (or the heights of the fixed rows in mode
    // 1) to their contents; col2 < 0 means col1 alone.
    void AutoSize(int col1, int col2 = -1);

    // Moves a column with all its cells and settings to another position.
    void MoveColumn(int from, int to);

    // "|" or TAB between columns; a leading "<", "^" or ">" aligns the column left,
    // centre or right. Writes the captions into row 0 and never drops a column that
    // holds data: the grid keeps max(its columns, the items).
    void SetFormatString(const QString& format);
    QString FormatString() const { return formatString_; }

    // ---- cell styles (colours are Windows colours, see WinColor)
    void SetCellBackColor(int row1, int col1, int row2, int col2, WinColor color);
    void SetCellForeColor(int row1, int col1, int row2, int col2, WinColor color);
    void SetCellFontBold(int row1, int col1, int row2, int col2, bool bold);
    void SetCellPicture(int row1, int col1, int row2, int col2, const QPixmap& picture);
    void SetCellAlignment(int row1, int col1, int row2, int col2, int code);
    void SetCellFormat(int row1, int col1, int row2, int col2, const QString& format);
    std::optional<QColor> CellBackColor(int row, int col) const;
    std::optional<QColor> CellForeColor(int row, int col) const;
    bool CellFontBold(int row, int col) const;
    QPixmap CellPicture(int row, int col) const;
    // The code that applies to the cell: its own, else the column's (fixed cells use
    // FixedAlignment).
    int CellAlignment(int row, int col) const;

    // ---- grid-wide settings
    int MergeCells() const { return mergeCells_; }
    void SetMergeCells(int mode);
    int MergeCompare() const { return mergeCompare_; }
    void SetMergeCompare(int mode);
    int SubtotalPosition() const { return subtotalPosition_; }
    void SetSubtotalPosition(int position) { subtotalPosition_ = position == 1 ? 1 : 0; }
    int OutlineBar() const { return outlineBar_; }
    void SetOutlineBar(int bar);
    int OutlineCol() const { return outlineCol_; }
    void SetOutlineCol(int col);

    // ---- merging. True when the cell joins the one above (vertical) or before it
    // (horizontal) under MergeCells, MergeCol/MergeRow and MergeCompare. prevRow is
    // the row shown above (the view skips hidden rows).
    bool MergesWithRow(int row, int prevRow, int col) const;
    bool MergesWithCol(int row, int col, int prevCol) const;
    // The rows of the merged run that holds the cell, over the given row order.
    std::pair<int, int> MergedRange(int row, int col) const;

    // ---- subtotals
    // aggregate: Aggregate codes; groupOn: column whose change starts a group, -1 for a
    // grand total; totalOn: the column totalled. Returns false when the call was
    // skipped (a column beyond the last).
    bool Subtotal(int aggregate, int groupOn = -1, int totalOn = 0, const QString& format = QString(),
                  WinColor backColor = kNoColor, WinColor foreColor = kNoColor, bool bold = false,
                  const QString& caption = QString(), int matchFrom = -1, bool totalOnly = false);
    bool IsSubtotal(int row) const;
    // Subtotal rows: their group-on column (-1 for a grand total). Data rows: one level
    // below the deepest total level, 0 without subtotals.
    int RowOutlineLevel(int row) const;
    void SetRowOutlineLevel(int row, int level);
    void SetIsSubtotal(int row, bool isSubtotal);
    // The first total row, -1 when there is none.
    int FirstSubtotalRow() const;

    // ---- outline
    bool IsCollapsed(int row) const;
    // Collapses or expands one node; false when the row is not a subtotal row.
    bool SetCollapsed(int row, bool collapsed);
    // Nodes of level >= level collapse, the others expand; level < 0 expands all.
    void Outline(int level);
    // Whether the row is shown: not hidden, and no node above it collapsed.
    bool IsRowVisible(int row) const;
    // The node a row belongs to (its parent in the outline), -1 at the top.
    int ParentNode(int row) const;
    bool HasChildren(int row) const;
    // Scrollable rows in display order that are shown.
    const std::vector<int>& VisibleRows() const;

    // ---- searching and sorting
    // The first row from startRow whose cell in col holds the text; -1 when none.
    int FindRow(const QString& text, int startRow, int col, bool caseSensitive, bool fullMatch) const;
    // Sorts the data rows by the column; total rows keep their places and every run of
    // data rows between them is sorted on its own, so the totals stay true.
    void Sort(int col, bool ascending);

    // ---- saving. Format 4 is tab-separated displayed text, CR LF between rows,
    // UTF-8 with a byte-order mark; fixedCells includes the fixed rows and columns.
    // Hidden columns are left out, and so are the rows the grid does not show (filtered
    // away, folded under a collapsed total, of no height). Written to a temporary file and renamed into
    // place, so a failure leaves nothing half-written. false and a reason on failure.
    bool SaveGrid(const QString& path, int format, bool fixedCells, QString* error = nullptr) const;
    QString TabText(bool fixedCells) const;

    // Called after every change (set by the view).
    std::function<void(Change)> onChange;

private:
    enum class Kind : std::uint8_t { Empty, Text, Number, Bool, Date };
    struct Cell {
        double number = 0;
        std::uint32_t text = 0;
        Kind kind = Kind::Empty;
        // Index into styles_ (0: none; kOverflowStyle: in overflowStyles_). Sits in the
        // padding, so a cell stays 16 bytes.
        std::uint16_t style = 0;
    };
    // The cells of every slot, a row of Cols() cells each, in chunks of a fixed number
    // of slots: growing by a row never moves the cells already there, so a grid filled
    // row by row from a large result never holds two copies of its cells.
    class CellStore {
    public:
        CellStore() = default;
        CellStore(const CellStore& other) { *this = other; }
        CellStore& operator=(const CellStore& other)
        {
            if (this == &other)
                return *this;
            reset(other.cols_, other.slots_);
            for (std::size_t s = 0; s < slots_; ++s)
                std::copy(other.row(s), other.row(s) + cols_, row(s));
            return *this;
        }
        CellStore(CellStore&&) noexcept = default;
        CellStore& operator=(CellStore&&) noexcept = default;

        // Empty cells for that many slots of that many columns.
        void reset(std::size_t cols, std::size_t slotCount)
        {
            chunks_.clear();
            cols_ = cols;
            slots_ = 0;
            grow(slotCount);
        }
        void grow(std::size_t slotCount)
        {
            while (chunks_.size() * kSlotsPerChunk < slotCount)
                chunks_.push_back(std::make_unique<Cell[]>(kSlotsPerChunk * std::max<std::size_t>(cols_, 1)));
            slots_ = std::max(slots_, slotCount);
        }
        Cell* row(std::size_t slot) { return chunks_[slot / kSlotsPerChunk].get() + (slot % kSlotsPerChunk) * cols_; }
        const Cell* row(std::size_t slot) const
        {
            return chunks_[slot / kSlotsPerChunk].get() + (slot % kSlotsPerChunk) * cols_;
        }
        Cell& at(std::size_t slot, std::size_t col) { return row(slot)[col]; }
        const Cell& at(std::size_t slot, std::size_t col) const { return row(slot)[col]; }

    private:
        static constexpr std::size_t kSlotsPerChunk = 1024;
        std::vector<std::unique_ptr<Cell[]>> chunks_;
        std::size_t cols_ = 0;
        std::size_t slots_ = 0;
    };
    struct RowInfo {
        std::uint32_t slot = 0;
        std::int32_t height = -1;
        std::int16_t level = 0;
        std::int16_t set = -1;  // subtotal set of a total row
        bool subtotal = false;
        bool hidden = false;
        bool collapsed = false;
        bool merge = false;
    };
    struct ColInfo {
        QString key;
        int width = -1;
        int alignment = kAlignGeneral;
        int fixedAlignment = kAlignGeneral;
        QString format;
        std::optional<platform::format::NumberFormat> parsed;  // of format
        int dataType = kTypeEmpty;
        bool hidden = false;
        bool merge = false;
    };
    struct Style {
        std::optional<QColor> back;
        std::optional<QColor> fore;
        std::optional<bool> bold;
        std::optional<int> alignment;
        std::optional<QString> format;
        QPixmap picture;
        std::optional<platform::format::NumberFormat> parsed;  // of format, set when interned
        bool operator==(const Style& o) const
        {
            return back == o.back && fore == o.fore && bold == o.bold && alignment == o.alignment &&
                   format == o.format && picture.cacheKey() == o.picture.cacheKey();
        }
    };
    struct StyleHash {
        std::size_t operator()(const Style& s) const;
    };
    // Distinct styles are shared: a cell holds a 16-bit index. Past that many in use
    // at once (after dropping unused ones), a cell's style is kept apart by position.
    static constexpr std::uint16_t kOverflowStyle = 0xFFFF;
    struct SubtotalSet {
        int groupOn = -1;
        int matchFrom = 0;
        QString caption;  // trimmed
        int position = 0;
        int order = 0;
        std::vector<std::pair<int, int>> groups;  // over the data rows, as last computed
        std::uint64_t version = 0;                // dataVersion_ of groups
    };

    bool validCell(int row, int col) const;
    Cell& cellAt(int row, int col) { return cells_.at(rows_[row].slot, std::size_t(col)); }
    const Cell& cellAt(int row, int col) const { return cells_.at(rows_[row].slot, std::size_t(col)); }
    std::uint32_t newSlot();
    void setText(Cell& cell, const QString& text);
    QString cellText(const Cell& cell) const;
    QString cellFormat(int row, int col) const;
    std::uint64_t styleKey(int row, int col) const
    {
        return (std::uint64_t(rows_[row].slot) << 20) | std::uint32_t(col);
    }
    const Style* styleOf(int row, int col) const;
    template <typename RowList, typename F> void restyle(const RowList& rows, int col1, int col2, F&& apply);
    template <typename F> void forRange(int row1, int col1, int row2, int col2, F&& apply);
    std::uint16_t internStyle(Style style);
    void dropUnusedStyles();
    // Back colour, fore colour and bold of the cells of a list of rows (valid, any
    // order) in one pass, and a format for one column of them.
    void styleRows(const std::vector<int>& rows, int col1, int col2, const QColor& back, const QColor& fore, bool bold);
    void formatRows(const std::vector<int>& rows, int col, const QString& format);
    // Applies to one column, or to every column for col -1; false for any other col.
    template <typename F> bool eachColumn(int col, F&& apply);
    void changed(Change change);
    void rebuildTree() const;
    bool sameForMerge(int rowA, int colA, int rowB, int colB) const;
    std::vector<int> dataRows() const;
    bool sameValue(int rowA, int rowB, int col) const;
    std::vector<std::pair<int, int>> groupsOf(const std::vector<int>& data, int groupOn, int matchFrom) const;
    void compact();
    void touchData(int row)
    {
        if (!rows_[row].subtotal)
            ++dataVersion_;
    }
    std::vector<int> savedCols(bool fixedCells) const;
    bool savedRow(int row) const;
    void appendRowText(QString& out, int row, const std::vector<int>& cols) const;
    void layoutSubtotals(const std::vector<int>& data);
    void clearSubtotals();

    CellStore cells_;
    std::vector<QString> texts_;
    std::vector<std::uint32_t> freeTexts_;
    std::vector<RowInfo> rows_;
    std::vector<ColInfo> cols_;
    std::uint32_t slots_ = 0;
    std::vector<Style> styles_ = std::vector<Style>(1);  // [0]: no style
    std::unordered_map<Style, std::uint16_t, StyleHash> styleIds_;
    std::unordered_map<std::uint64_t, Style> overflowStyles_;  // by styleKey
    std::size_t restyledCells_ = 0;  // cells that left a shared style since the last drop
    std::vector<SubtotalSet> sets_;
    int fixedRows_ = 1;
    int fixedCols_ = 1;
    int frozenCols_ = 0;
    int defaultRowHeight_ = 300;
    int mergeCells_ = 0;
    int mergeCompare_ = 0;
    int subtotalPosition_ = 0;
    int outlineBar_ = 0;
    int outlineCol_ = 0;
    bool wordWrap_ = false;
    bool autoResize_ = false;
    int autoSizeMode_ = 0;
    std::optional<QFont> font_;
    int updating_ = 0;
    std::uint64_t dataVersion_ = 1;
    Change pending_ = Change::Cells;
    bool anyPending_ = false;
    QString formatString_;

    // Derived outline state, rebuilt lazily.
    mutable bool treeValid_ = false;
    mutable std::vector<int> visible_;
    mutable std::vector<int> parent_;
    mutable std::vector<char> hasChildren_;
    mutable std::vector<char> shown_;
};

}  // namespace platform::grid
