// GridData: storage of the cells, the size, the cells and the columns.

#include "platform/grid/GridData.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace platform::grid {

using platform::format::NumberFormat;
using platform::format::ParseNumber;
using platform::format::PlainNumber;

namespace {

// Accepts "true", "-1" and "1" as true, empty, "false" and "0" as false, and any other number as
// true when nonzero; other text returns false and leaves value unset.
bool parseBool(const QString& text, bool* value)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QLatin1String("-1") ||
        t == QLatin1String("1")) {
        *value = true;
        return true;
    }
    if (t.isEmpty() || t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0")) {
        *value = false;
        return true;
    }
    if (const auto n = ParseNumber(t)) {
        *value = *n != 0;
        return true;
    }
    return false;
}

}  // namespace

GridData::GridData()
{
    // Columns are set first, while there are no slots, so the rows then allocate their slots at
    // the final width.
    SetCols(2);
    SetRows(2);
}

// ---------------------------------------------------------------- storage

bool GridData::validCell(int row, int col) const
{
    return row >= 0 && row < Rows() && col >= 0 && col < Cols();
}

std::uint32_t GridData::newSlot()
{
    // Each row points to a slot, a row of the cell store; slots are only appended, and rows
    // removed or cut off keep theirs until compact runs.
    const std::uint32_t slot = slots_++;
    cells_.grow(slots_);
    return slot;
}

// Text cells overwrite their string in place; others reuse the most recently freed text index or
// append one. Callers send the change notification.
void GridData::setText(Cell& cell, const QString& text)
{
    if (cell.kind == Kind::Text) {
        texts_[cell.text] = text;
        return;
    }
    if (!freeTexts_.empty()) {
        cell.text = freeTexts_.back();
        freeTexts_.pop_back();
        texts_[cell.text] = text;
    } else {
        cell.text = static_cast<std::uint32_t>(texts_.size());
        texts_.push_back(text);
    }
    cell.kind = Kind::Text;
}

QString GridData::cellText(const Cell& cell) const
{
    switch (cell.kind) {
    case Kind::Empty: return QString();
    case Kind::Text: return texts_[cell.text];
    case Kind::Number: return PlainNumber(cell.number);
    case Kind::Bool: return cell.number != 0 ? QStringLiteral("-1") : QStringLiteral("0");
    case Kind::Date: {
        // Dates are milliseconds since the epoch read as UTC; midnight shows the date alone.
        const QDateTime t = QDateTime::fromMSecsSinceEpoch(qint64(cell.number), Qt::UTC);
        return t.time() == QTime(0, 0) ? t.toString(QStringLiteral("yyyy/MM/dd"))
                                       : t.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    }
    }
    return QString();
}

// Rebuilds the store so row r uses slot r, renumbers texts in row order and rekeys overflow
// styles, whose keys are the slot shifted left 20 bits with the column in the low 20 bits.
void GridData::compact()
{
    // Drops the cells, texts and styles of removed rows.
    CellStore cells;
    cells.reset(cols_.size(), rows_.size());
    std::vector<QString> texts;
    std::unordered_map<std::uint64_t, Style> styles;
    const std::size_t nc = cols_.size();
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        const std::uint32_t old = rows_[r].slot;
        for (std::size_t c = 0; c < nc; ++c) {
            Cell cell = cells_.at(old, c);
            if (cell.kind == Kind::Text) {
                texts.push_back(std::move(texts_[cell.text]));
                cell.text = static_cast<std::uint32_t>(texts.size() - 1);
            }
            cells.at(r, c) = cell;
            if (cell.style == kOverflowStyle)
                if (const auto it = overflowStyles_.find((std::uint64_t(old) << 20) | std::uint32_t(c));
                    it != overflowStyles_.end())
                    styles.emplace((std::uint64_t(r) << 20) | std::uint32_t(c), std::move(it->second));
        }
        rows_[r].slot = static_cast<std::uint32_t>(r);
    }
    cells_ = std::move(cells);
    texts_ = std::move(texts);
    freeTexts_.clear();
    overflowStyles_ = std::move(styles);
    slots_ = static_cast<std::uint32_t>(rows_.size());
}

void GridData::changed(Change change)
{
    if (change == Change::Structure)
        treeValid_ = false;
    if (updating_ > 0) {
        // During an update only the pending change with the largest enum value is kept, so a batch
        // sends one notification.
        if (!anyPending_ || int(change) > int(pending_))
            pending_ = change;
        anyPending_ = true;
        return;
    }
    if (onChange)
        onChange(change);
}

void GridData::BeginUpdate()
{
    ++updating_;
}

void GridData::EndUpdate()
{
    // An unmatched EndUpdate is ignored; the outermost one delivers the pending change once.
    if (updating_ == 0)
        return;
    if (--updating_ == 0 && anyPending_) {
        anyPending_ = false;
        changed(pending_);
    }
}

// ---------------------------------------------------------------- size

void GridData::SetRows(int rows)
{
    // Shrinking keeps the orphaned slots; the subtotal sets go when no remaining row belongs to
    // one, and the store is compacted once slots exceed twice the rows plus 1024, e.g. 5000 slots
    // at 100 rows.
    ++dataVersion_;
    rows = std::max(rows, 0);
    const int old = Rows();
    if (rows == old)
        return;
    if (rows > old) {
        rows_.reserve(rows);
        for (int r = old; r < rows; ++r) {
            RowInfo info;
            info.slot = newSlot();
            rows_.push_back(info);
        }
    } else {
        rows_.resize(rows);
        bool anySubtotal = false;
        for (const RowInfo& r : rows_)
            anySubtotal |= r.set >= 0;
        if (!anySubtotal)
            sets_.clear();
        if (slots_ > 2 * std::uint32_t(rows) + 1024)
            compact();
    }
    fixedRows_ = std::min(fixedRows_, rows);
    changed(Change::Structure);
}

void GridData::SetCols(int cols)
{
    ++dataVersion_;
    cols = std::max(cols, 0);
    const int old = Cols();
    if (cols == old)
        return;
    CellStore cells;
    // Every slot, orphaned ones too, is copied into a store of the new width; text indexes of
    // dropped columns go to the free list.
    cells.reset(std::size_t(cols), slots_);
    const int keep = std::min(cols, old);
    for (std::uint32_t s = 0; s < slots_; ++s) {
        for (int c = 0; c < old; ++c) {
            const Cell& cell = cells_.at(s, std::size_t(c));
            if (c < keep)
                cells.at(s, std::size_t(c)) = cell;
            else if (cell.kind == Kind::Text)
                freeTexts_.push_back(cell.text);
        }
    }
    cells_ = std::move(cells);
    cols_.resize(cols);
    fixedCols_ = std::min(fixedCols_, cols);
    // Overflow styles of removed columns are erased by their low 20 key bits.
    for (auto it = overflowStyles_.begin(); it != overflowStyles_.end();) {
        if (int(it->first & 0xFFFFF) >= cols)
            it = overflowStyles_.erase(it);
        else
            ++it;
    }
    changed(Change::Structure);
}

void GridData::SetFixedRows(int rows)
{
    ++dataVersion_;
    rows = std::max(rows, 0);
    // Asking for more fixed rows than exist adds rows first.
    if (rows > Rows())
        SetRows(rows);
    fixedRows_ = rows;
    changed(Change::Structure);
}

void GridData::SetFixedCols(int cols)
{
    ++dataVersion_;
    cols = std::max(cols, 0);
    if (cols > Cols())
        SetCols(cols);
    fixedCols_ = cols;
    changed(Change::Structure);
}

void GridData::SetFrozenCols(int cols)
{
    // Frozen columns are clamped to the non-fixed columns, e.g. 0..9 with 10 columns and one
    // fixed.
    frozenCols_ = std::clamp(cols, 0, std::max(0, Cols() - fixedCols_));
    changed(Change::Layout);
}

// ---------------------------------------------------------------- cells

QString GridData::TextMatrix(int row, int col) const
{
    if (!validCell(row, col))
        return QString();
    return cellText(cellAt(row, col));
}

void GridData::SetTextMatrix(int row, int col, const QString& text)
{
    if (!validCell(row, col))
        return;
    Cell& cell = cellAt(row, col);
    // Fixed rows always store text; empty text becomes an empty cell that keeps its style.
    const int type = row >= fixedRows_ ? cols_[col].dataType : kTypeString;
    if (text.isEmpty()) {
        SetEmpty(row, col);
        return;
    }
    // Unparsable boolean or numeric text is stored as text; other column types always keep text.
    if (type == kTypeBoolean) {
        bool value = false;
        if (parseBool(text, &value)) {
            SetBool(row, col, value);
            return;
        }
    } else if (IsNumericType(type)) {
        // A number with more digits than a double holds (a 19-digit key) stays its own
        // text, so that it comes back exactly; it still reads as a number.
        if (const auto n = ParseNumber(text); n && !NeedsExactText(text)) {
            SetNumber(row, col, *n);
            return;
        }
    }
    setText(cell, text);
    touchData(row);
    changed(Change::Cells);
}

bool NeedsExactText(QStringView text)
{
    int digits = 0;
    bool leading = true;
    for (QChar c : text) {
        if (c.isDigit()) {
            // Zeros before the first nonzero digit are not significant, including those after a
            // point: "0.000123" has 3 digits. Signs and separators are not counted.
            if (leading && c == u'0')
                continue;
            leading = false;
            ++digits;
        }
    }
    // Trailing zeros after a point carry no digits of their own.
    if (text.contains(u'.')) {
        // Example: "12345678901234.50000" counts 19 digits, the four trailing zeros bring it to
        // 15, so it is stored as a number.
        for (qsizetype i = text.size() - 1; i >= 0 && (text[i] == u'0' || text[i] == u'.'); --i) {
            if (text[i] == u'.')
                break;
            --digits;
        }
    }
    return digits > 15;
}

void GridData::SetExactNumber(int row, int col, const QString& text)
{
    if (!validCell(row, col))
        return;
    // Ignores the column type: any text that fits a double becomes a number, anything else is
    // stored verbatim.
    if (!NeedsExactText(text)) {
        if (const auto n = ParseNumber(text)) {
            SetNumber(row, col, *n);
            return;
        }
    }
    setText(cellAt(row, col), text);
    touchData(row);
    changed(Change::Cells);
}

void GridData::SetEmpty(int row, int col)
{
    if (!validCell(row, col))
        return;
    Cell& cell = cellAt(row, col);
    if (cell.kind == Kind::Text) {
        // The string is cleared before its index is freed, releasing its memory until the index is
        // reused.
        texts_[cell.text].clear();
        freeTexts_.push_back(cell.text);
    }
    const std::uint16_t style = cell.style;  // a style belongs to the cell, not its value
    cell = Cell();
    cell.style = style;
    touchData(row);
    changed(Change::Cells);
}

void GridData::SetNumber(int row, int col, double value)
{
    if (!validCell(row, col))
        return;
    Cell& cell = cellAt(row, col);
    if (cell.kind == Kind::Text) {
        texts_[cell.text].clear();
        freeTexts_.push_back(cell.text);
    }
    cell.kind = Kind::Number;
    cell.number = value;
    touchData(row);
    changed(Change::Cells);
}

void GridData::SetBool(int row, int col, bool value)
{
    // Stored as -1 or 0, the values cellText and ValueMatrix return; the kind is changed after
    // SetNumber has already notified.
    SetNumber(row, col, value ? -1 : 0);
    if (validCell(row, col))
        cellAt(row, col).kind = Kind::Bool;
}

void GridData::SetDate(int row, int col, const QDateTime& value)
{
    if (!value.isValid()) {
        SetEmpty(row, col);
        return;
    }
    // Kept as the wall-clock time it was read with.
    QDateTime utc(value.date(), value.time(), Qt::UTC);
    SetNumber(row, col, double(utc.toMSecsSinceEpoch()));
    if (validCell(row, col))
        cellAt(row, col).kind = Kind::Date;
}

QString GridData::cellFormat(int row, int col) const
{
    // A cell style's format wins even in fixed cells; otherwise fixed cells have no format.
    if (const Style* s = styleOf(row, col); s && s->format)
        return *s->format;
    if (row < fixedRows_ || col < fixedCols_)
        return QString();
    return cols_[col].format;
}

QString GridData::DisplayText(int row, int col) const
{
    if (!validCell(row, col))
        return QString();
    const Cell& cell = cellAt(row, col);
    if (cell.kind == Kind::Empty || cell.kind == Kind::Bool || cell.kind == Kind::Date)
        return cellText(cell);
    const Style* s = styleOf(row, col);
    const NumberFormat* format = nullptr;
    // A style format that failed to parse gives no formatting at all, without falling back to the
    // column format.
    if (s && s->format) {
        if (s->parsed)
            format = &*s->parsed;
    } else if (row >= fixedRows_ && col >= fixedCols_ && cols_[col].parsed) {
        format = &*cols_[col].parsed;
    }
    if (!format)
        return cellText(cell);
    if (cell.kind == Kind::Number)
        return format->format(cell.number);
    // Text that parses as a number is formatted too; other text is shown as stored.
    if (const auto n = ParseNumber(texts_[cell.text]))
        return format->format(*n);
    return texts_[cell.text];
}

double GridData::ValueMatrix(int row, int col) const
{
    if (!validCell(row, col))
        return 0;
    const Cell& cell = cellAt(row, col);
    switch (cell.kind) {
    // Booleans read as -1 or 0 and dates as epoch milliseconds; text is parsed, or 0.
    case Kind::Number: case Kind::Bool: case Kind::Date: return cell.number;
    case Kind::Text: return ParseNumber(texts_[cell.text]).value_or(0);
    case Kind::Empty: return 0;
    }
    return 0;
}

bool GridData::HoldsNumber(int row, int col) const
{
    // Only stored numbers count here; IsNumberCell also counts numeric text such as a 19-digit key
    // kept exactly.
    return validCell(row, col) && cellAt(row, col).kind == Kind::Number;
}

bool GridData::IsNumberCell(int row, int col) const
{
    if (!validCell(row, col))
        return false;
    const Cell& cell = cellAt(row, col);
    return cell.kind == Kind::Number || (cell.kind == Kind::Text && ParseNumber(texts_[cell.text]).has_value());
}

bool GridData::IsEmptyCell(int row, int col) const
{
    if (!validCell(row, col))
        return true;
    const Cell& cell = cellAt(row, col);
    // Out-of-range cells and empty text both count as empty.
    return cell.kind == Kind::Empty || (cell.kind == Kind::Text && texts_[cell.text].isEmpty());
}

void GridData::AddItem(const QString& tabbedText, int row)
{
    ++dataVersion_;
    RowInfo info;
    info.slot = newSlot();
    // A negative or too-large row appends; parts beyond the column count are dropped, and fewer
    // parts leave the rest empty.
    int at = row < 0 || row > Rows() ? Rows() : row;
    rows_.insert(rows_.begin() + at, info);
    const QStringList parts = tabbedText.split(u'\t');
    // The batch merges each cell's notification with the structure change into one.
    BeginUpdate();
    for (int c = 0; c < std::min<int>(parts.size(), Cols()); ++c)
        SetTextMatrix(at, c, parts[c]);
    changed(Change::Structure);
    EndUpdate();
}

void GridData::RemoveItem(int row)
{
    ++dataVersion_;
    if (row < 0 || row >= Rows())
        return;
    // The row's slot stays in the store until a later compact.
    rows_.erase(rows_.begin() + row);
    if (row < fixedRows_)
        --fixedRows_;
    changed(Change::Structure);
}

void GridData::Clear(bool fixedToo)
{
    BeginUpdate();
    // Without fixedToo only the non-fixed rows and columns are emptied; styles stay because
    // SetEmpty keeps them.
    for (int r = fixedToo ? 0 : fixedRows_; r < Rows(); ++r)
        for (int c = 0; c < Cols(); ++c)
            if (fixedToo || (r >= fixedRows_ && c >= fixedCols_))
                SetEmpty(r, c);
    EndUpdate();
}

// ---------------------------------------------------------------- columns

QString GridData::ColKey(int col) const
{
    return col >= 0 && col < Cols() ? cols_[col].key : QString();
}

void GridData::SetColKey(int col, const QString& key)
{
    if (col >= 0 && col < Cols())
        cols_[col].key = key;
}

int GridData::ColIndex(const QString& key) const
{
    // Keys match case-insensitively; the first match wins and none gives -1.
    for (int c = 0; c < Cols(); ++c)
        if (cols_[c].key.compare(key, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

std::optional<int> GridData::FindCol(const QString& key) const
{
    const int col = ColIndex(key);
    return col >= 0 ? std::optional<int>(col) : std::nullopt;
}

int GridData::ColWidth(int col) const
{
    return col >= 0 && col < Cols() ? cols_[col].width : -1;
}

template <typename F> bool GridData::eachColumn(int col, F&& apply)
{
    // Column -1 applies to every column; any other out-of-range column is refused so no
    // notification is sent.
    if (col == -1) {
        for (ColInfo& c : cols_)
            apply(c);
        return true;
    }
    if (col < 0 || col >= Cols())
        return false;
    apply(cols_[col]);
    return true;
}

void GridData::SetColWidth(int col, int twips)
{
    if (eachColumn(col, [&](ColInfo& c) { c.width = twips; }))
        changed(Change::Layout);
}

int GridData::RowHeight(int row) const
{
    if (row < 0 || row >= Rows())
        return defaultRowHeight_;
    // A negative stored height means the row follows the default height.
    return rows_[row].height < 0 ? defaultRowHeight_ : rows_[row].height;
}

void GridData::SetRowHeight(int row, int twips)
{
    // Row -1 sets the default and resets every row to follow it; negative heights become 0.
    if (row == -1) {
        defaultRowHeight_ = std::max(twips, 0);
        for (RowInfo& r : rows_)
            r.height = -1;
    } else if (row >= 0 && row < Rows()) {
        rows_[row].height = std::max(twips, 0);
    } else {
        return;
    }
    changed(Change::Layout);
}

int GridData::ColAlignment(int col) const
{
    return col >= 0 && col < Cols() ? cols_[col].alignment : kAlignGeneral;
}

void GridData::SetColAlignment(int col, int code)
{
    // Codes outside 0..9 become general.
    if (code < 0 || code > kAlignGeneral)
        code = kAlignGeneral;
    eachColumn(col, [&](ColInfo& c) { c.alignment = code; });
    changed(Change::Cells);
}

int GridData::FixedAlignment(int col) const
{
    return col >= 0 && col < Cols() ? cols_[col].fixedAlignment : kAlignGeneral;
}

void GridData::SetFixedAlignment(int col, int code)
{
    if (code < 0 || code > kAlignGeneral)
        code = kAlignGeneral;
    eachColumn(col, [&](ColInfo& c) { c.fixedAlignment = code; });
    changed(Change::Cells);
}

QString GridData::ColFormat(int col) const
{
    return col >= 0 && col < Cols() ? cols_[col].format : QString();
}

void GridData::SetColFormat(int col, const QString& format)
{
    // The format is parsed once and cached; a format that fails to parse leaves the column's text
    // unformatted.
    const std::optional<NumberFormat> parsed = NumberFormat::parse(format);
    eachColumn(col, [&](ColInfo& c) {
        c.format = format;
        c.parsed = parsed;
    });
    changed(Change::Cells);
}

int GridData::ColDataType(int col) const
{
    return col >= 0 && col < Cols() ? cols_[col].dataType : kTypeEmpty;
}

void GridData::SetColDataType(int col, int type)
{
    if (col >= 0 && col < Cols())
        cols_[col].dataType = type;
    // Only later SetTextMatrix calls use the new type; stored cells are not converted.
    changed(Change::Cells);
}

bool GridData::ColHidden(int col) const
{
    return col >= 0 && col < Cols() && cols_[col].hidden;
}

void GridData::SetColHidden(int col, bool hidden)
{
    if (col >= 0 && col < Cols() && cols_[col].hidden != hidden) {
        cols_[col].hidden = hidden;
        changed(Change::Layout);
    }
}

bool GridData::RowHidden(int row) const
{
    return row >= 0 && row < Rows() && rows_[row].hidden;
}

void GridData::SetRowHidden(int row, bool hidden)
{
    if (row >= 0 && row < Rows() && rows_[row].hidden != hidden) {
        rows_[row].hidden = hidden;
        // Hiding a row is a structure change, hiding a column only a layout one.
        changed(Change::Structure);
    }
}

bool GridData::MergeCol(int col) const
{
    return col >= 0 && col < Cols() && cols_[col].merge;
}

void GridData::SetMergeCol(int col, bool merge)
{
    eachColumn(col, [&](ColInfo& c) { c.merge = merge; });
    changed(Change::Cells);
}

bool GridData::MergeRow(int row) const
{
    return row >= 0 && row < Rows() && rows_[row].merge;
}

void GridData::SetMergeRow(int row, bool merge)
{
    if (row == -1) {
        for (RowInfo& r : rows_)
            r.merge = merge;
    } else if (row >= 0 && row < Rows()) {
        rows_[row].merge = merge;
    }
    changed(Change::Cells);
}

void GridData::MoveColumn(int from, int to)
{
    ++dataVersion_;
    const int n = Cols();
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return;
    for (std::uint32_t s = 0; s < slots_; ++s) {
        Cell* row = cells_.row(s);
        // The rotation moves from to to and shifts the columns between by one: moving 1 to 3 turns
        // 0,1,2,3,4 into 0,2,3,1,4.
        if (from < to)
            std::rotate(row + from, row + from + 1, row + to + 1);
        else
            std::rotate(row + to, row + from, row + from + 1);
    }
    if (from < to)
        std::rotate(cols_.begin() + from, cols_.begin() + from + 1, cols_.begin() + to + 1);
    else
        std::rotate(cols_.begin() + to, cols_.begin() + from, cols_.begin() + from + 1);
    // Maps an old column index to its new one, for the overflow style keys, the subtotal columns
    // and the outline column; a negative groupOn is kept.
    auto moved = [&](int c) {
        if (c == from)
            return to;
        if (from < to && c > from && c <= to)
            return c - 1;
        if (to < from && c >= to && c < from)
            return c + 1;
        return c;
    };
    std::unordered_map<std::uint64_t, Style> styles;
    for (auto& [key, style] : overflowStyles_)
        styles.emplace((key & ~std::uint64_t(0xFFFFF)) | std::uint32_t(moved(int(key & 0xFFFFF))), std::move(style));
    overflowStyles_ = std::move(styles);
    for (SubtotalSet& set : sets_) {
        if (set.groupOn >= 0)
            set.groupOn = moved(set.groupOn);
        set.matchFrom = moved(set.matchFrom);
    }
    if (outlineCol_ >= 0 && outlineCol_ < n)
        outlineCol_ = moved(outlineCol_);
    changed(Change::Structure);
}

void GridData::SetFormatString(const QString& format)
{
    formatString_ = format;
    QString unified = format;
    // Tabs and pipes both separate items; the columns only grow to fit, and at least one row and
    // one fixed row are ensured.
    unified.replace(u'\t', u'|');
    const QStringList items = unified.split(u'|');
    if (items.size() > Cols())
        SetCols(int(items.size()));
    if (Rows() == 0)
        SetRows(1);
    if (fixedRows_ == 0)
        fixedRows_ = 1;
    BeginUpdate();
    for (int c = 0; c < items.size(); ++c) {
        QString caption = items[c];
        int alignment = -1;
        // A leading <, ^ or > sets left, centre or right alignment, vertically centred, and is
        // stripped: "<Name|>Amount" gives a left "Name" and a right "Amount".
        if (caption.startsWith(u'<'))
            alignment = kAlignLeftCenter;
        else if (caption.startsWith(u'^'))
            alignment = kAlignCenterCenter;
        else if (caption.startsWith(u'>'))
            alignment = kAlignRightCenter;
        if (alignment >= 0) {
            caption.remove(0, 1);
            SetColAlignment(c, alignment);
        }
        // Row 0 is fixed, so captions are stored as text whatever the column type.
        SetTextMatrix(0, c, caption);
    }
    changed(Change::Structure);
    EndUpdate();
}

}  // namespace platform::grid
