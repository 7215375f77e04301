#include "platform/grid/GridData.h"

#include <QDateTime>
#include <QSaveFile>
#include <QTimeZone>
#include <QStringConverter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform::grid {

namespace {

constexpr std::int16_t kLeafLevel = std::numeric_limits<std::int16_t>::max();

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
    const std::uint32_t slot = slots_++;
    cells_.resize(std::size_t(slots_) * cols_.size());
    return slot;
}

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
        const QDateTime t = QDateTime::fromMSecsSinceEpoch(qint64(cell.number), Qt::UTC);
        return t.time() == QTime(0, 0) ? t.toString(QStringLiteral("yyyy/MM/dd"))
                                       : t.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    }
    }
    return QString();
}

void GridData::compact()
{
    // Drops the cells, texts and styles of removed rows.
    std::vector<Cell> cells;
    cells.reserve(rows_.size() * cols_.size());
    std::vector<QString> texts;
    std::unordered_map<std::uint64_t, Style> styles;
    const std::size_t nc = cols_.size();
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        const std::uint32_t old = rows_[r].slot;
        for (std::size_t c = 0; c < nc; ++c) {
            Cell cell = cells_[old * nc + c];
            if (cell.kind == Kind::Text) {
                texts.push_back(std::move(texts_[cell.text]));
                cell.text = static_cast<std::uint32_t>(texts.size() - 1);
            }
            cells.push_back(cell);
            const auto it = styles_.find((std::uint64_t(old) << 20) | std::uint32_t(c));
            if (it != styles_.end())
                styles.emplace((std::uint64_t(r) << 20) | std::uint32_t(c), std::move(it->second));
        }
        rows_[r].slot = static_cast<std::uint32_t>(r);
    }
    cells_ = std::move(cells);
    texts_ = std::move(texts);
    freeTexts_.clear();
    styles_ = std::move(styles);
    slots_ = static_cast<std::uint32_t>(rows_.size());
}

void GridData::changed(Change change)
{
    if (change == Change::Structure)
        treeValid_ = false;
    if (updating_ > 0) {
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
    ++dataVersion_;
    rows = std::max(rows, 0);
    const int old = Rows();
    if (rows == old)
        return;
    if (rows > old) {
        rows_.reserve(rows);
        cells_.reserve(std::size_t(slots_ + (rows - old)) * cols_.size());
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
    std::vector<Cell> cells(std::size_t(slots_) * cols);
    const int keep = std::min(cols, old);
    for (std::uint32_t s = 0; s < slots_; ++s) {
        for (int c = 0; c < old; ++c) {
            const Cell& cell = cells_[std::size_t(s) * old + c];
            if (c < keep)
                cells[std::size_t(s) * cols + c] = cell;
            else if (cell.kind == Kind::Text)
                freeTexts_.push_back(cell.text);
        }
    }
    cells_ = std::move(cells);
    cols_.resize(cols);
    fixedCols_ = std::min(fixedCols_, cols);
    for (auto it = styles_.begin(); it != styles_.end();) {
        if (int(it->first & 0xFFFFF) >= cols)
            it = styles_.erase(it);
        else
            ++it;
    }
    changed(Change::Structure);
}

void GridData::SetFixedRows(int rows)
{
    ++dataVersion_;
    rows = std::max(rows, 0);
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
    const int type = row >= fixedRows_ ? cols_[col].dataType : kTypeString;
    if (text.isEmpty()) {
        SetEmpty(row, col);
        return;
    }
    if (type == kTypeBoolean) {
        bool value = false;
        if (parseBool(text, &value)) {
            SetBool(row, col, value);
            return;
        }
    } else if (IsNumericType(type)) {
        if (const auto n = ParseNumber(text)) {
            SetNumber(row, col, *n);
            return;
        }
    }
    setText(cell, text);
    touchData(row);
    changed(Change::Cells);
}

void GridData::SetEmpty(int row, int col)
{
    if (!validCell(row, col))
        return;
    Cell& cell = cellAt(row, col);
    if (cell.kind == Kind::Text) {
        texts_[cell.text].clear();
        freeTexts_.push_back(cell.text);
    }
    cell = Cell();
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
    std::optional<NumberFormat> own;
    if (s && s->format) {
        own = NumberFormat::parse(*s->format);
        if (own)
            format = &*own;
    } else if (row >= fixedRows_ && col >= fixedCols_ && cols_[col].parsed) {
        format = &*cols_[col].parsed;
    }
    if (!format)
        return cellText(cell);
    if (cell.kind == Kind::Number)
        return format->format(cell.number);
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
    case Kind::Number: case Kind::Bool: case Kind::Date: return cell.number;
    case Kind::Text: return ParseNumber(texts_[cell.text]).value_or(0);
    case Kind::Empty: return 0;
    }
    return 0;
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
    return cell.kind == Kind::Empty || (cell.kind == Kind::Text && texts_[cell.text].isEmpty());
}

void GridData::AddItem(const QString& tabbedText, int row)
{
    ++dataVersion_;
    RowInfo info;
    info.slot = newSlot();
    int at = row < 0 || row > Rows() ? Rows() : row;
    rows_.insert(rows_.begin() + at, info);
    const QStringList parts = tabbedText.split(u'\t');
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
    rows_.erase(rows_.begin() + row);
    if (row < fixedRows_)
        --fixedRows_;
    changed(Change::Structure);
}

void GridData::Clear(bool fixedToo)
{
    BeginUpdate();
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
    for (int c = 0; c < Cols(); ++c)
        if (cols_[c].key.compare(key, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

int GridData::ColWidth(int col) const
{
    return col >= 0 && col < Cols() ? cols_[col].width : -1;
}

template <typename F> bool GridData::eachColumn(int col, F&& apply)
{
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
    return rows_[row].height < 0 ? defaultRowHeight_ : rows_[row].height;
}

void GridData::SetRowHeight(int row, int twips)
{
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
        Cell* row = &cells_[std::size_t(s) * n];
        if (from < to)
            std::rotate(row + from, row + from + 1, row + to + 1);
        else
            std::rotate(row + to, row + from, row + from + 1);
    }
    if (from < to)
        std::rotate(cols_.begin() + from, cols_.begin() + from + 1, cols_.begin() + to + 1);
    else
        std::rotate(cols_.begin() + to, cols_.begin() + from, cols_.begin() + from + 1);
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
    for (auto& [key, style] : styles_)
        styles.emplace((key & ~std::uint64_t(0xFFFFF)) | std::uint32_t(moved(int(key & 0xFFFFF))), std::move(style));
    styles_ = std::move(styles);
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
        SetTextMatrix(0, c, caption);
    }
    changed(Change::Structure);
    EndUpdate();
}

// ---------------------------------------------------------------- styles

const GridData::Style* GridData::styleOf(int row, int col) const
{
    if (styles_.empty())
        return nullptr;
    const auto it = styles_.find(styleKey(row, col));
    return it == styles_.end() ? nullptr : &it->second;
}

template <typename F> void GridData::forRange(int row1, int col1, int row2, int col2, F&& apply)
{
    if (row2 < 0)
        row2 = row1;
    if (col2 < 0)
        col2 = col1;
    if (row1 > row2)
        std::swap(row1, row2);
    if (col1 > col2)
        std::swap(col1, col2);
    row1 = std::max(row1, 0);
    col1 = std::max(col1, 0);
    row2 = std::min(row2, Rows() - 1);
    col2 = std::min(col2, Cols() - 1);
    for (int r = row1; r <= row2; ++r)
        for (int c = col1; c <= col2; ++c)
            apply(styles_[styleKey(r, c)]);
    changed(Change::Cells);
}

void GridData::SetCellBackColor(int row1, int col1, int row2, int col2, WinColor color)
{
    const QColor q = ToQColor(color);
    forRange(row1, col1, row2, col2, [&](Style& s) {
        if (q.isValid())
            s.back = q;
        else
            s.back.reset();
    });
}

void GridData::SetCellForeColor(int row1, int col1, int row2, int col2, WinColor color)
{
    const QColor q = ToQColor(color);
    forRange(row1, col1, row2, col2, [&](Style& s) {
        if (q.isValid())
            s.fore = q;
        else
            s.fore.reset();
    });
}

void GridData::SetCellFontBold(int row1, int col1, int row2, int col2, bool bold)
{
    forRange(row1, col1, row2, col2, [&](Style& s) { s.bold = bold; });
}

void GridData::SetCellPicture(int row1, int col1, int row2, int col2, const QPixmap& picture)
{
    forRange(row1, col1, row2, col2, [&](Style& s) { s.picture = picture; });
}

void GridData::SetCellAlignment(int row1, int col1, int row2, int col2, int code)
{
    forRange(row1, col1, row2, col2, [&](Style& s) {
        if (code >= 0 && code <= kAlignGeneral)
            s.alignment = code;
        else
            s.alignment.reset();
    });
}

void GridData::SetCellFormat(int row1, int col1, int row2, int col2, const QString& format)
{
    forRange(row1, col1, row2, col2, [&](Style& s) {
        if (format.isEmpty())
            s.format.reset();
        else
            s.format = format;
    });
}

std::optional<QColor> GridData::CellBackColor(int row, int col) const
{
    if (!validCell(row, col))
        return std::nullopt;
    const Style* s = styleOf(row, col);
    return s ? s->back : std::nullopt;
}

std::optional<QColor> GridData::CellForeColor(int row, int col) const
{
    if (!validCell(row, col))
        return std::nullopt;
    const Style* s = styleOf(row, col);
    return s ? s->fore : std::nullopt;
}

bool GridData::CellFontBold(int row, int col) const
{
    if (!validCell(row, col))
        return false;
    const Style* s = styleOf(row, col);
    return s && s->bold.value_or(false);
}

QPixmap GridData::CellPicture(int row, int col) const
{
    if (!validCell(row, col))
        return QPixmap();
    const Style* s = styleOf(row, col);
    return s ? s->picture : QPixmap();
}

int GridData::CellAlignment(int row, int col) const
{
    if (!validCell(row, col))
        return kAlignGeneral;
    if (const Style* s = styleOf(row, col); s && s->alignment)
        return *s->alignment;
    return row < fixedRows_ ? cols_[col].fixedAlignment : cols_[col].alignment;
}

// ---------------------------------------------------------------- grid-wide settings

void GridData::SetMergeCells(int mode)
{
    mergeCells_ = std::clamp(mode, 0, int(kMergeFixedOnly));
    changed(Change::Cells);
}

void GridData::SetMergeCompare(int mode)
{
    mergeCompare_ = std::clamp(mode, 0, int(kCompareTrimNoCase));
    changed(Change::Cells);
}

void GridData::SetOutlineBar(int bar)
{
    outlineBar_ = std::clamp(bar, 0, int(kOutlineCompleteLeaf));
    changed(Change::Layout);
}

void GridData::SetOutlineCol(int col)
{
    outlineCol_ = std::max(col, 0);
    changed(Change::Layout);
}

// ---------------------------------------------------------------- merging

bool GridData::sameForMerge(int rowA, int colA, int rowB, int colB) const
{
    const Cell& a = cellAt(rowA, colA);
    const Cell& b = cellAt(rowB, colB);
    if (a.kind == Kind::Empty || b.kind == Kind::Empty)
        return false;
    if (a.kind != Kind::Text && a.kind == b.kind)
        return a.number == b.number;
    QString scratchA, scratchB;
    QStringView va = a.kind == Kind::Text ? QStringView(texts_[a.text]) : QStringView(scratchA = cellText(a));
    QStringView vb = b.kind == Kind::Text ? QStringView(texts_[b.text]) : QStringView(scratchB = cellText(b));
    if (mergeCompare_ == kCompareTrimNoCase) {
        va = va.trimmed();
        vb = vb.trimmed();
    }
    if (va.isEmpty())
        return false;
    return va.compare(vb, mergeCompare_ == kCompareExact ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

bool GridData::MergesWithRow(int row, int prevRow, int col) const
{
    if (mergeCells_ == kMergeNever || !validCell(row, col) || !validCell(prevRow, col))
        return false;
    const bool fixedCell = row < fixedRows_ || col < fixedCols_;
    if (mergeCells_ == kMergeFixedOnly && !fixedCell)
        return false;
    if (!cols_[col].merge || (row < fixedRows_) != (prevRow < fixedRows_))
        return false;
    if (!sameForMerge(row, col, prevRow, col))
        return false;
    if (mergeCells_ == kMergeRestrictCols || mergeCells_ == kMergeRestrictAll) {
        for (int p = col - 1; p >= 0; --p) {
            if (cols_[p].merge && (p < fixedCols_) == (col < fixedCols_))
                return MergesWithRow(row, prevRow, p);
        }
    }
    return true;
}

bool GridData::MergesWithCol(int row, int col, int prevCol) const
{
    if (mergeCells_ == kMergeNever || !validCell(row, col) || !validCell(row, prevCol))
        return false;
    const bool fixedCell = row < fixedRows_ || col < fixedCols_;
    if (mergeCells_ == kMergeFixedOnly && !fixedCell)
        return false;
    if (!rows_[row].merge || (col < fixedCols_) != (prevCol < fixedCols_))
        return false;
    if (!sameForMerge(row, col, row, prevCol))
        return false;
    if ((mergeCells_ == kMergeRestrictRows || mergeCells_ == kMergeRestrictAll) && row > 0 &&
        (row - 1 < fixedRows_) == (row < fixedRows_) && rows_[row - 1].merge) {
        // Only where the row above merges the same pair.
        if (!sameForMerge(row - 1, col, row - 1, prevCol))
            return false;
    }
    return true;
}

std::pair<int, int> GridData::MergedRange(int row, int col) const
{
    const std::vector<int>& order = VisibleRows();
    const auto it = std::lower_bound(order.begin(), order.end(), row,
                                     [&](int a, int b) { return a < b; });
    if (it == order.end() || *it != row)
        return {row, row};
    qsizetype i = it - order.begin();
    qsizetype first = i;
    qsizetype last = i;
    while (first > 0 && MergesWithRow(order[first], order[first - 1], col))
        --first;
    while (last + 1 < qsizetype(order.size()) && MergesWithRow(order[last + 1], order[last], col))
        ++last;
    return {order[first], order[last]};
}

// ---------------------------------------------------------------- subtotals

std::vector<int> GridData::dataRows() const
{
    std::vector<int> data;
    data.reserve(rows_.size());
    for (int r = fixedRows_; r < Rows(); ++r)
        if (rows_[r].set < 0)
            data.push_back(r);
    return data;
}

bool GridData::sameValue(int rowA, int rowB, int col) const
{
    const Cell& a = cellAt(rowA, col);
    const Cell& b = cellAt(rowB, col);
    if (a.kind == Kind::Text && b.kind == Kind::Text)
        return texts_[a.text] == texts_[b.text];
    if (a.kind != b.kind)
        return cellText(a) == cellText(b);
    return a.kind == Kind::Empty || a.number == b.number;
}

std::vector<std::pair<int, int>> GridData::groupsOf(const std::vector<int>& data, int groupOn, int matchFrom) const
{
    std::vector<std::pair<int, int>> groups;
    const int n = static_cast<int>(data.size());
    if (n == 0)
        return groups;
    if (groupOn < 0) {
        groups.emplace_back(0, n - 1);
        return groups;
    }
    int start = 0;
    for (int i = 1; i < n; ++i) {
        bool same = true;
        for (int c = matchFrom; c <= groupOn && same; ++c)
            same = sameValue(data[i], data[i - 1], c);
        if (!same) {
            groups.emplace_back(start, i - 1);
            start = i;
        }
    }
    groups.emplace_back(start, n - 1);
    return groups;
}

void GridData::clearSubtotals()
{
    std::vector<RowInfo> kept;
    kept.reserve(rows_.size());
    for (int r = 0; r < Rows(); ++r)
        if (r < fixedRows_ || rows_[r].set < 0)
            kept.push_back(rows_[r]);
    rows_ = std::move(kept);
    sets_.clear();
    if (slots_ > 2 * std::uint32_t(rows_.size()) + 1024)
        compact();
}

void GridData::layoutSubtotals(const std::vector<int>& data)
{
    struct Event {
        int dataIndex;
        int phase;  // 0 before the data row, 1 after it
        int k1;
        int k2;
        int rowIndex;
    };
    // The total rows of every set, in their current order.
    std::vector<std::vector<int>> rowsOfSet(sets_.size());
    for (int r = fixedRows_; r < Rows(); ++r)
        if (rows_[r].set >= 0)
            rowsOfSet[rows_[r].set].push_back(r);
    std::vector<Event> events;
    std::vector<RowInfo> extra;  // total rows made for groups that had none
    for (std::size_t s = 0; s < sets_.size(); ++s) {
        const SubtotalSet& set = sets_[s];
        const auto groups = set.version == dataVersion_ ? set.groups : groupsOf(data, set.groupOn, set.matchFrom);
        for (std::size_t g = 0; g < groups.size(); ++g) {
            int rowIndex;
            if (g < rowsOfSet[s].size()) {
                rowIndex = rowsOfSet[s][g];
            } else {
                RowInfo info;
                info.slot = newSlot();
                info.subtotal = true;
                info.set = std::int16_t(s);
                info.level = std::int16_t(set.groupOn);
                extra.push_back(info);
                rowIndex = -int(extra.size());
            }
            if (set.position == kSubtotalAbove)
                events.push_back({groups[g].first, 0, set.groupOn, set.order, rowIndex});
            else
                events.push_back({groups[g].second, 1, -set.groupOn, set.order, rowIndex});
        }
    }
    std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return std::tie(a.dataIndex, a.phase, a.k1, a.k2) < std::tie(b.dataIndex, b.phase, b.k1, b.k2);
    });
    std::vector<RowInfo> rows;
    rows.reserve(fixedRows_ + data.size() + events.size());
    for (int r = 0; r < fixedRows_; ++r)
        rows.push_back(rows_[r]);
    std::size_t e = 0;
    auto put = [&](const Event& ev) {
        rows.push_back(ev.rowIndex >= 0 ? rows_[ev.rowIndex] : extra[-ev.rowIndex - 1]);
    };
    for (int i = 0; i < int(data.size()); ++i) {
        while (e < events.size() && events[e].dataIndex == i && events[e].phase == 0)
            put(events[e++]);
        rows.push_back(rows_[data[i]]);
        while (e < events.size() && events[e].dataIndex == i && events[e].phase == 1)
            put(events[e++]);
    }
    rows_ = std::move(rows);
}

bool GridData::Subtotal(int aggregate, int groupOn, int totalOn, const QString& format, WinColor backColor,
                        WinColor foreColor, bool bold, const QString& caption, int matchFrom, bool totalOnly)
{
    if (aggregate == kAggClear) {
        clearSubtotals();
        changed(Change::Structure);
        return true;
    }
    if (aggregate < kAggNone || aggregate > kAggVar || groupOn < -1 || groupOn >= Cols() || totalOn < 0 ||
        totalOn >= Cols())
        return false;
    const std::vector<int> data = dataRows();
    if (data.empty())
        return true;
    const QString key = caption.trimmed();
    int mf = matchFrom >= 0 ? matchFrom : fixedCols_;
    if (groupOn >= 0)
        mf = std::min(mf, groupOn);

    int setIndex = -1;
    for (std::size_t s = 0; s < sets_.size(); ++s) {
        if (sets_[s].groupOn == groupOn && (key.isEmpty() || sets_[s].caption == key)) {
            setIndex = int(s);
            break;
        }
    }
    BeginUpdate();
    // Groups depend only on the data rows: a level made again over the same rows (one
    // call per measure column) reuses them.
    std::vector<std::pair<int, int>> groups;
    if (setIndex >= 0 && sets_[setIndex].version == dataVersion_)
        groups = sets_[setIndex].groups;
    else
        groups = groupsOf(data, groupOn, mf);
    bool fresh = setIndex < 0;
    if (!fresh) {
        int count = 0;
        for (int r = fixedRows_; r < Rows(); ++r)
            count += rows_[r].set == setIndex;
        if (count != int(groups.size())) {
            // The rows changed since this level was made: make its rows again.
            std::vector<RowInfo> kept;
            for (const RowInfo& info : rows_)
                if (info.set != setIndex)
                    kept.push_back(info);
            rows_ = std::move(kept);
            fresh = true;
        }
    } else {
        SubtotalSet set;
        set.groupOn = groupOn;
        set.matchFrom = mf;
        set.caption = key;
        set.position = subtotalPosition_;
        set.order = static_cast<int>(sets_.size());
        sets_.push_back(set);
        setIndex = static_cast<int>(sets_.size() - 1);
    }
    if (fresh) {
        layoutSubtotals(data);
    }
    sets_[setIndex].groups = groups;
    sets_[setIndex].version = dataVersion_;
    // The set's rows, in group order.
    std::vector<int> totals;
    totals.reserve(groups.size());
    for (int r = fixedRows_; r < Rows(); ++r)
        if (rows_[r].set == setIndex)
            totals.push_back(r);
    // Where data rows are now.
    const std::vector<int> nowData = dataRows();

    double grand = 0;
    if (aggregate == kAggPercent)
        for (int r : nowData)
            if (IsNumberCell(r, totalOn))
                grand += ValueMatrix(r, totalOn);

    for (std::size_t g = 0; g < groups.size() && g < totals.size(); ++g) {
        const int t = totals[g];
        const int first = nowData[groups[g].first];
        if (fresh && !totalOnly) {
            if (groupOn >= 0) {
                for (int c = mf; c < groupOn; ++c)
                    if (c != totalOn)
                        cellAt(t, c).kind == Kind::Empty ? SetTextMatrix(t, c, TextMatrix(first, c)) : void();
                const QString value = TextMatrix(first, groupOn);
                QString text = key.isEmpty() ? value : caption;
                text.replace(QLatin1String("%s"), value);
                if (groupOn != totalOn || aggregate == kAggNone)
                    SetTextMatrix(t, groupOn, text);
            } else if (!key.isEmpty()) {
                const int at = std::min(fixedCols_, Cols() - 1);
                if (at != totalOn || aggregate == kAggNone)
                    SetTextMatrix(t, at, caption);
            }
        }
        const int firstCol = std::min(fixedCols_, Cols() - 1);
        if (backColor != kNoColor)
            SetCellBackColor(t, firstCol, t, Cols() - 1, backColor);
        if (foreColor != kNoColor)
            SetCellForeColor(t, firstCol, t, Cols() - 1, foreColor);
        if (bold)
            SetCellFontBold(t, firstCol, t, Cols() - 1, true);
        if (aggregate == kAggNone)
            continue;
        double sum = 0, sumSq = 0, mn = 0, mx = 0;
        int numbers = 0, filled = 0;
        for (int i = groups[g].first; i <= groups[g].second; ++i) {
            const int r = nowData[i];
            if (rows_[r].subtotal)
                continue;
            if (!IsEmptyCell(r, totalOn))
                ++filled;
            if (!IsNumberCell(r, totalOn))
                continue;
            const double v = ValueMatrix(r, totalOn);
            if (numbers == 0)
                mn = mx = v;
            mn = std::min(mn, v);
            mx = std::max(mx, v);
            sum += v;
            sumSq += v * v;
            ++numbers;
        }
        std::optional<double> result;
        switch (aggregate) {
        case kAggSum: if (numbers) result = sum; break;
        case kAggPercent: if (numbers) result = grand != 0 ? sum / grand * 100.0 : 0.0; break;
        case kAggCount: result = filled; break;
        case kAggAverage: if (numbers) result = sum / numbers; break;
        case kAggMax: if (numbers) result = mx; break;
        case kAggMin: if (numbers) result = mn; break;
        case kAggStd:
        case kAggVar:
            if (numbers > 1) {
                const double var = std::max(0.0, (sumSq - sum * sum / numbers) / (numbers - 1));
                result = aggregate == kAggVar ? var : std::sqrt(var);
            }
            break;
        default: break;
        }
        if (result)
            SetNumber(t, totalOn, *result);
        else
            SetEmpty(t, totalOn);
        if (!format.isEmpty())
            SetCellFormat(t, totalOn, t, totalOn, format);
    }
    changed(Change::Structure);
    EndUpdate();
    return true;
}

bool GridData::IsSubtotal(int row) const
{
    return row >= 0 && row < Rows() && rows_[row].subtotal;
}

void GridData::SetIsSubtotal(int row, bool isSubtotal)
{
    if (row >= 0 && row < Rows()) {
        rows_[row].subtotal = isSubtotal;
        changed(Change::Structure);
    }
}

int GridData::RowOutlineLevel(int row) const
{
    if (row < 0 || row >= Rows())
        return 0;
    if (rows_[row].subtotal)
        return rows_[row].level;
    int deepest = -2;
    for (const SubtotalSet& s : sets_)
        deepest = std::max(deepest, s.groupOn);
    return deepest == -2 ? 0 : deepest + 1;
}

void GridData::SetRowOutlineLevel(int row, int level)
{
    if (row >= 0 && row < Rows()) {
        rows_[row].level = std::int16_t(level);
        changed(Change::Structure);
    }
}

int GridData::FirstSubtotalRow() const
{
    for (int r = fixedRows_; r < Rows(); ++r)
        if (rows_[r].subtotal)
            return r;
    return -1;
}

// ---------------------------------------------------------------- outline

void GridData::rebuildTree() const
{
    const int n = Rows();
    parent_.assign(n, -1);
    hasChildren_.assign(n, 0);
    shown_.assign(n, 0);
    std::vector<char> chain(n, 1);
    const int position = sets_.empty() ? subtotalPosition_ : sets_.front().position;
    std::vector<int> stack;
    auto visit = [&](int r) {
        const RowInfo& info = rows_[r];
        const int level = info.subtotal ? info.level : kLeafLevel;
        while (!stack.empty() && rows_[stack.back()].level >= level)
            stack.pop_back();
        const int p = stack.empty() ? -1 : stack.back();
        parent_[r] = p;
        if (p >= 0) {
            hasChildren_[p] = 1;
            chain[r] = chain[p] && !rows_[p].collapsed;
        }
        shown_[r] = chain[r] && !info.hidden;
        if (info.subtotal)
            stack.push_back(r);
    };
    if (position == kSubtotalAbove) {
        for (int r = fixedRows_; r < n; ++r)
            visit(r);
    } else {
        for (int r = n - 1; r >= fixedRows_; --r)
            visit(r);
    }
    visible_.clear();
    visible_.reserve(n);
    for (int r = fixedRows_; r < n; ++r)
        if (shown_[r])
            visible_.push_back(r);
    treeValid_ = true;
}

const std::vector<int>& GridData::VisibleRows() const
{
    if (!treeValid_)
        rebuildTree();
    return visible_;
}

bool GridData::IsRowVisible(int row) const
{
    if (row < fixedRows_ || row >= Rows())
        return row >= 0 && row < fixedRows_;
    if (!treeValid_)
        rebuildTree();
    return shown_[row];
}

int GridData::ParentNode(int row) const
{
    if (row < 0 || row >= Rows())
        return -1;
    if (!treeValid_)
        rebuildTree();
    return parent_[row];
}

bool GridData::HasChildren(int row) const
{
    if (row < 0 || row >= Rows())
        return false;
    if (!treeValid_)
        rebuildTree();
    return hasChildren_[row];
}

bool GridData::IsCollapsed(int row) const
{
    return row >= 0 && row < Rows() && rows_[row].collapsed;
}

bool GridData::SetCollapsed(int row, bool collapsed)
{
    if (row < fixedRows_ || row >= Rows() || !rows_[row].subtotal)
        return false;
    if (rows_[row].collapsed != collapsed) {
        rows_[row].collapsed = collapsed;
        changed(Change::Structure);
    }
    return true;
}

void GridData::Outline(int level)
{
    for (int r = fixedRows_; r < Rows(); ++r)
        if (rows_[r].subtotal)
            rows_[r].collapsed = level >= 0 && rows_[r].level >= level;
    changed(Change::Structure);
}

// ---------------------------------------------------------------- searching and sorting

int GridData::FindRow(const QString& text, int startRow, int col, bool caseSensitive, bool fullMatch) const
{
    if (col < 0 || col >= Cols())
        return -1;
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (int r = std::max(startRow, 0); r < Rows(); ++r) {
        const QString cell = cellText(cellAt(r, col));
        if (fullMatch ? cell.compare(text, cs) == 0 : cell.contains(text, cs))
            return r;
    }
    return -1;
}

void GridData::Sort(int col, bool ascending)
{
    ++dataVersion_;
    if (col < 0 || col >= Cols())
        return;
    auto less = [&](const RowInfo& a, const RowInfo& b) {
        const Cell& x = cells_[std::size_t(a.slot) * cols_.size() + col];
        const Cell& y = cells_[std::size_t(b.slot) * cols_.size() + col];
        const bool xe = x.kind == Kind::Empty;
        const bool ye = y.kind == Kind::Empty;
        if (xe || ye)
            return !xe && ye;  // empty cells last in either direction
        const bool xn = x.kind != Kind::Text;
        const bool yn = y.kind != Kind::Text;
        int order;
        if (xn && yn)
            order = x.number < y.number ? -1 : (x.number > y.number ? 1 : 0);
        else if (xn != yn)
            order = xn ? -1 : 1;
        else
            order = QString::compare(texts_[x.text], texts_[y.text], Qt::CaseInsensitive);
        return ascending ? order < 0 : order > 0;
    };
    int r = fixedRows_;
    while (r < Rows()) {
        if (rows_[r].set >= 0) {
            ++r;
            continue;
        }
        int end = r;
        while (end < Rows() && rows_[end].set < 0)
            ++end;
        std::stable_sort(rows_.begin() + r, rows_.begin() + end, less);
        r = end;
    }
    changed(Change::Structure);
}

QStringList GridData::WidestTexts(int col) const
{
    QStringList out;
    if (col < 0 || col >= Cols())
        return out;
    int longestRow = -1;
    qsizetype longest = -1;
    int maxRow = -1;
    int minRow = -1;
    for (int r = fixedRows_; r < Rows(); ++r) {
        const Cell& cell = cellAt(r, col);
        if (rows_[r].subtotal) {
            out << DisplayText(r, col);
        } else if (cell.kind == Kind::Text) {
            if (texts_[cell.text].size() > longest) {
                longest = texts_[cell.text].size();
                longestRow = r;
            }
        } else if (cell.kind == Kind::Number || cell.kind == Kind::Date) {
            if (maxRow < 0 || cell.number > cellAt(maxRow, col).number)
                maxRow = r;
            if (minRow < 0 || cell.number < cellAt(minRow, col).number)
                minRow = r;
        }
    }
    for (int r : {longestRow, maxRow, minRow})
        if (r >= 0)
            out << DisplayText(r, col);
    return out;
}

// ---------------------------------------------------------------- saving

std::vector<int> GridData::savedCols(bool fixedCells) const
{
    std::vector<int> cols;
    for (int c = fixedCells ? 0 : fixedCols_; c < Cols(); ++c)
        if (!cols_[c].hidden)
            cols.push_back(c);
    return cols;
}

void GridData::appendRowText(QString& out, int row, const std::vector<int>& cols) const
{
    for (std::size_t i = 0; i < cols.size(); ++i) {
        if (i)
            out += u'\t';
        QString text = DisplayText(row, cols[i]);
        // A tab or line break inside a cell would start another cell or row.
        for (QChar& ch : text)
            if (ch == u'\t' || ch == u'\r' || ch == u'\n')
                ch = u' ';
        out += text;
    }
    out += QLatin1String("\r\n");
}

QString GridData::TabText(bool fixedCells) const
{
    QString out;
    const std::vector<int> cols = savedCols(fixedCells);
    for (int r = fixedCells ? 0 : fixedRows_; r < Rows(); ++r)
        appendRowText(out, r, cols);
    return out;
}

bool GridData::SaveGrid(const QString& path, int format, bool fixedCells, QString* error) const
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (format != kSaveTabText)
        return fail(QStringLiteral("Unsupported save format %1").arg(format));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    file.write("\xEF\xBB\xBF");
    // Written in slices so that a large grid never needs its whole text at once.
    const std::vector<int> cols = savedCols(fixedCells);
    QString chunk;
    for (int r = fixedCells ? 0 : fixedRows_; r < Rows(); ++r) {
        appendRowText(chunk, r, cols);
        if (chunk.size() > (1 << 20)) {
            file.write(chunk.toUtf8());
            chunk.clear();
        }
    }
    file.write(chunk.toUtf8());
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

}  // namespace platform::grid
