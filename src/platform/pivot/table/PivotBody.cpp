/*
 * Draws a PivotTable's grid in a scroll area, with row headers frozen at the start edge, column
 * headers frozen at the top and the data cells scrolling under both. reload() measures the row
 * height and the column widths from a sample of rows into headerWidths_ and dataLeft_.
 * updateScrollBars, hitTest and paintEvent all read those two, so reload must run after the grid
 * changes and before painting. The vertical scroll value counts rows, while the horizontal one
 * counts pixels. Clicks, double-clicks, the context menu and tooltips all map a point through
 * hitTest, and expanding or collapsing goes to table_.setExpanded. Right-to-left layout mirrors x
 * through toScreen and toLogicalX.
 */
#include "platform/pivot/table/PivotParts.h"
#include "platform/pivot/table/PivotTable.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTextOption>
#include <QToolTip>

#include <algorithm>
#include <array>
#include <string_view>

namespace platform::pivot::table {

namespace {

// Inset of cell text from each side of its cell.
constexpr int kPad = 4;
constexpr int kToggle = 11;  // the ± box
// Cap on autofit widths for both header and data columns; 40 is the floor.
constexpr int kMaxColumnWidth = 400;
// A view with at most this many rows is measured whole. A larger one measures 1000 leading rows,
// 200 trailing rows and about 1800 evenly spread rows between them.
constexpr int kSampledRows = 3000;
const QColor kLine(0xB0, 0xC4, 0xDE);

// Empty text is 0 without asking the metrics.
int textWidth(const QFontMetrics& m, const QString& text)
{
    return text.isEmpty() ? 0 : m.horizontalAdvance(text);
}

// Widths of formatted numbers from their characters' advances: digits and the few
// signs of a number format need no shaping, and autofit measures thousands of them.
class NumberWidths {
public:
    // Caches the advance of each character of a number format, indexed by its ASCII code; every
    // other entry stays zero.
    explicit NumberWidths(const QFontMetrics& m) : metrics_(m)
    {
        for (char c : std::string_view("0123456789,.-%() "))
            advance_[size_t(c)] = m.horizontalAdvance(QLatin1Char(c));
    }
    // Sums the cached advances; at the first character that is non-ASCII or has no cached advance,
    // it measures the whole text with the font metrics instead. For example, "-1,234" is
    // advance('-') + advance('1') + advance(',') + ...
    int operator()(const QString& text) const
    {
        int w = 0;
        for (QChar c : text) {
            const ushort u = c.unicode();
            if (u >= 128 || advance_[u] == 0)
                return textWidth(metrics_, text);
            w += advance_[u];
        }
        return w;
    }

private:
    // Held by reference, so the QFontMetrics must outlive this object; in reload both live in the
    // same block.
    const QFontMetrics& metrics_;
    // Zero-initialised, so zero marks a character that was not cached.
    std::array<int, 128> advance_{};
};

}  // namespace

// The step of 1 matches a vertical scroll value that is a row index rather than a pixel offset.
PivotBody::PivotBody(PivotTable& table) : QAbstractScrollArea(&table), table_(table)
{
    setObjectName(QStringLiteral("PivotBody"));
    setFrameShape(QFrame::StyledPanel);
    viewport()->setMouseTracking(true);
    verticalScrollBar()->setSingleStep(1);
    setFocusPolicy(Qt::StrongFocus);
}

// Sum of the row header columns' widths, which is the logical x where the data area begins.
int PivotBody::headerWidth() const
{
    int w = 0;
    for (int x : headerWidths_)
        w += x;
    return w;
}

// One rowHeight_ per column header row.
int PivotBody::columnHeaderHeight() const
{
    return table_.grid().columnHeaderRows() * rowHeight_;
}

// The vertical scroll value is the index of the top data row.
int PivotBody::firstVisibleRow() const
{
    return verticalScrollBar()->value();
}

void PivotBody::scrollToRow(int row)
{
    verticalScrollBar()->setValue(row);
}

void PivotBody::reload()
{
    const PivotGrid& g = table_.grid();
    const QFontMetrics data(table_.dataStyle().font), member(table_.memberStyle().font),
        subtotal(table_.subtotalStyle().font), header(table_.headerStyle().font);
    // The tallest of the four fonts plus 6 px, so text in any style fits a row.
    rowHeight_ = std::max({data.height(), member.height(), subtotal.height(), header.height()}) + 6;
    // Each row header column starts at 60 px, which remains its width when the grid is empty.
    headerWidths_.assign(size_t(g.rowHeaderColumns()), 60);
    // dataLeft_ ends with columns + 1 entries: entry i is data column i's left edge in content
    // pixels, and the last entry is the total data width.
    dataLeft_.assign(1, 0);
    if (!g.isEmpty()) {
        // Autofit on a sample of the rows: all of a small view, the first and last
        // rows and an even spread of a large one (the grand total is last).
        std::vector<int> sample;
        const int n = g.rows();
        if (n <= kSampledRows) {
            for (int r = 0; r < n; ++r)
                sample.push_back(r);
        } else {
            for (int r = 0; r < 1000; ++r)
                sample.push_back(r);
            for (int r = n - 200; r < n; ++r)
                sample.push_back(r);
            // Example: for 18,000 rows the step is 18000 / 1800 = 10, which adds about 1,680
            // middle rows.
            const int step = std::max(1, n / (kSampledRows - 1200));
            for (int r = 1000; r < n - 200; r += step)
                sample.push_back(r);
        }
        for (int c = 0; c < g.rowHeaderColumns(); ++c) {
            int w = textWidth(header, g.rowFieldCaption(c));
            for (int r : sample) {
                const bool plain = g.rowKind(r) == PivotGrid::Kind::Member;
                w = std::max(w, textWidth(plain ? member : subtotal, g.rowHeaderText(r, c, true)));
            }
            // Leaves room for padding on both sides plus the toggle box and its gap; for example,
            // 100 px of text gives 100 + 8 + 11 + 4 = 123.
            headerWidths_[size_t(c)] = std::clamp(w + 2 * kPad + kToggle + kPad, 40, kMaxColumnWidth);
        }
        const int columns = g.dataColumns();
        const NumberWidths dataWidth(data), subtotalWidth(subtotal);
        // Data columns start at the 40 px floor.
        std::vector<int> widths(size_t(columns), 40);
        // Headers of one column each; wider spans are handled below (span by span, so
        // a thousand columns under one member cost a thousand steps, not a million).
        for (int hr = 0; hr < g.columnHeaderRows(); ++hr) {
            for (int dc = 0; dc < columns;) {
                // columnSpan gives the first and last data columns covered by the header cell at
                // (hr, dc). The loop jumps past each span, so every header cell is visited once.
                const auto [first, last] = g.columnSpan(hr, dc);
                if (first == last)
                    widths[size_t(dc)] = std::max(
                        widths[size_t(dc)],
                        textWidth(hr == g.columnHeaderRows() - 1 ? header : member, g.columnHeaderText(hr, dc)) +
                            2 * kPad);
                dc = last + 1;
            }
        }
        for (int dc = 0; dc < columns; ++dc) {
            // Padding is taken off here so w compares with bare text widths; it is added back when
            // the width is stored.
            int w = widths[size_t(dc)] - 2 * kPad;
            // A column's cells share one number format, under which a number's text
            // grows with its size: only the greatest and the least value of the members'
            // rows and of the subtotals' are formatted and measured.
            int widest[2][2] = {{-1, -1}, {-1, -1}};  // [subtotal][least, greatest] → row
            double bounds[2][2] = {{0, 0}, {0, 0}};
            for (int r : sample) {
                const CellValue& v = g.value(r, dc);
                if (v.isEmpty())
                    continue;
                const int kind = g.rowKind(r) == PivotGrid::Kind::Member ? 0 : 1;
                const double x = v.toDouble();
                // The first non-empty value sets both bounds; later values replace a bound only
                // when they exceed it.
                if (widest[kind][0] < 0 || x < bounds[kind][0]) {
                    widest[kind][0] = r;
                    bounds[kind][0] = x;
                }
                if (widest[kind][1] < 0 || x > bounds[kind][1]) {
                    widest[kind][1] = r;
                    bounds[kind][1] = x;
                }
            }
            for (int kind = 0; kind < 2; ++kind)
                for (int r : widest[kind])
                    if (r >= 0)
                        w = std::max(w, (kind == 0 ? dataWidth : subtotalWidth)(g.valueText(r, dc)));
            // Example: greatest text 70 px gives 70 + 8 = 78, kept within 40..400.
            widths[size_t(dc)] = std::clamp(w + 2 * kPad, 40, kMaxColumnWidth);
        }
        // A spanned header wider than its columns widens them evenly.
        for (int hr = 0; hr + 1 < g.columnHeaderRows(); ++hr) {
            for (int dc = 0; dc < columns;) {
                const auto [first, last] = g.columnSpan(hr, dc);
                const int need = textWidth(member, g.columnHeaderText(hr, dc)) + 2 * kPad;
                int have = 0;
                for (int c = first; c <= last; ++c)
                    have += widths[size_t(c)];
                if (need > have) {
                    // The extra width is rounded up so the columns cover the header. Example: need
                    // 131, have 100 over 3 columns gives (31 + 2) / 3 = 11 each, so the columns
                    // total 133. A span of one column receives the whole shortfall.
                    const int extra = (need - have + (last - first)) / (last - first + 1);
                    for (int c = first; c <= last; ++c)
                        widths[size_t(c)] += extra;
                }
                dc = last + 1;
            }
        }
        // Prefix sums of the widths give each column's left edge.
        for (int w : widths)
            dataLeft_.push_back(dataLeft_.back() + w);
    }
    // New widths and row height change the scroll ranges, so they are recomputed before the
    // repaint.
    updateScrollBars();
    viewport()->update();
}

void PivotBody::updateScrollBars()
{
    const PivotGrid& g = table_.grid();
    // Rows that fit below the column headers, at least 1; max(1, rowHeight_) guards against
    // division by zero before reload has run. Example: 100 rows with 20 visible give a range of
    // 0..80, so the last row can reach the bottom.
    const int visibleRows = std::max(1, (viewport()->height() - columnHeaderHeight()) / std::max(1, rowHeight_));
    verticalScrollBar()->setPageStep(visibleRows);
    verticalScrollBar()->setRange(0, std::max(0, g.rows() - visibleRows));
    // The horizontal range is in pixels: total data width minus the visible data width, never
    // negative.
    const int dataWidth = std::max(0, viewport()->width() - headerWidth());
    horizontalScrollBar()->setPageStep(dataWidth);
    horizontalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setRange(0, std::max(0, dataLeft_.back() - dataWidth));
}

void PivotBody::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

// Painting reads the scroll values directly, so a repaint is all that scrolling needs.
void PivotBody::scrollContentsBy(int, int)
{
    viewport()->update();
}

// Takes x measured from the start edge; in right-to-left layout the rectangle is mirrored about
// the viewport's width.
QRect PivotBody::toScreen(int x, int y, int w, int h) const
{
    if (layoutDirection() == Qt::RightToLeft)
        return QRect(viewport()->width() - x - w, y, w, h);
    return QRect(x, y, w, h);
}

int PivotBody::toLogicalX(int screenX) const
{
    // Mirrors a pixel so that screen x 0 maps to width - 1.
    return layoutDirection() == Qt::RightToLeft ? viewport()->width() - 1 - screenX : screenX;
}

// logicalX is in content pixels from the data area's left edge, scroll offset included. Returns -1
// outside the data or when there are no data columns. Example: with dataLeft_ {0, 50, 120}, x 60
// has its upper bound at index 2, so the column is 1.
int PivotBody::dataColumnAt(int logicalX) const
{
    if (logicalX < 0 || dataLeft_.size() < 2 || logicalX >= dataLeft_.back())
        return -1;
    const auto it = std::upper_bound(dataLeft_.begin(), dataLeft_.end(), logicalX);
    return int(it - dataLeft_.begin()) - 1;
}

// Maps a row header column to the shown layout's item for that level's field set; null when the
// column has no level.
const AxisFieldSet* PivotBody::rowItem(int level) const
{
    const CellSet* cells = table_.grid().cells();
    if (!cells || level >= int(cells->rowLevels.size()))
        return nullptr;
    return table_.shownLayout_.axisItem(cells->rowLevels[size_t(level)].fieldSet);
}

// Returns 1 where a member can be opened, -1 where it is open and 0 where no toggle is shown. A
// toggle requires that the level's level equals the item's levels, that the cube field set has
// more fields than that, and that the header is not a total and has a non-negative member at this
// level.
int PivotBody::toggleState(int row, int level) const
{
    const PivotGrid& g = table_.grid();
    const CellSet* cells = g.cells();
    if (!cells || row < 0 || row >= g.rows() || level >= int(cells->rowLevels.size()) || !table_.cube())
        return 0;
    const AxisLevel& axisLevel = cells->rowLevels[size_t(level)];
    const AxisFieldSet* item = rowItem(level);
    const CubeFieldSet* set = table_.cube()->fieldSet(axisLevel.fieldSet);
    if (!item || !set || axisLevel.level != item->levels || int(set->fields.size()) <= item->levels)
        return 0;
    const Header& h = cells->rows[size_t(row)];
    if (h.total || h.depth <= level || h.members[size_t(level)] < 0)
        return 0;
    const QString& key = axisLevel.members[size_t(h.members[size_t(level)])].key;
    return item->expanded.contains(key) ? -1 : 1;
}

// Relies on toggleState's checks before indexing. State 1 opens the member and -1 closes it.
void PivotBody::toggle(int row, int level)
{
    const int state = toggleState(row, level);
    if (state == 0)
        return;
    const CellSet* cells = table_.grid().cells();
    const AxisLevel& axisLevel = cells->rowLevels[size_t(level)];
    const Header& h = cells->rows[size_t(row)];
    table_.setExpanded(axisLevel.fieldSet, axisLevel.members[size_t(h.members[size_t(level)])].key, state == 1);
}

// The column counterpart of toggleState. A header row indexes columnLevels, and columnOf maps the
// data column to its header in cells->columns.
int PivotBody::columnToggleState(int headerRow, int dataColumn) const
{
    const PivotGrid& g = table_.grid();
    const CellSet* cells = g.cells();
    if (!cells || !table_.cube() || headerRow >= int(cells->columnLevels.size()) || dataColumn < 0 ||
        dataColumn >= g.dataColumns())
        return 0;
    const Header& h = cells->columns[size_t(g.columnOf(dataColumn))];
    if (h.total || h.depth <= headerRow || h.members[size_t(headerRow)] < 0)
        return 0;
    const AxisLevel& axisLevel = cells->columnLevels[size_t(headerRow)];
    const AxisFieldSet* item = table_.shownLayout_.axisItem(axisLevel.fieldSet);
    const CubeFieldSet* set = table_.cube()->fieldSet(axisLevel.fieldSet);
    if (!item || !set || axisLevel.level != item->levels || int(set->fields.size()) <= item->levels)
        return 0;
    return item->expanded.contains(axisLevel.members[size_t(h.members[size_t(headerRow)])].key) ? -1 : 1;
}

void PivotBody::toggleColumn(int headerRow, int dataColumn)
{
    const int state = columnToggleState(headerRow, dataColumn);
    if (state == 0)
        return;
    const CellSet* cells = table_.grid().cells();
    const Header& h = cells->columns[size_t(table_.grid().columnOf(dataColumn))];
    const AxisLevel& axisLevel = cells->columnLevels[size_t(headerRow)];
    table_.setExpanded(axisLevel.fieldSet, axisLevel.members[size_t(h.members[size_t(headerRow)])].key, state == 1);
}

// Maps a viewport point to an area, a row or header row and a column, and tells whether the point
// lies on a toggle. An empty grid gives the default Hit.
PivotBody::Hit PivotBody::hitTest(const QPoint& p) const
{
    Hit hit;
    const PivotGrid& g = table_.grid();
    if (g.isEmpty())
        return hit;
    const int x = toLogicalX(p.x()), y = p.y();
    const int head = headerWidth(), top = columnHeaderHeight();
    int headerColumn = -1, left = 0;
    // After the loop, left is the start of the row header column hit, or the full header width
    // when none is hit.
    for (size_t c = 0; c < headerWidths_.size(); ++c) {
        if (x >= left && x < left + headerWidths_[c]) {
            headerColumn = int(c);
            break;
        }
        left += headerWidths_[c];
    }
    // Adds the horizontal scroll so the data column is found in content pixels.
    const int dataColumn = x >= head ? dataColumnAt(x - head + horizontalScrollBar()->value()) : -1;
    if (y < top) {
        hit.headerRow = y / rowHeight_;
        if (headerColumn >= 0) {
            hit.area = Hit::Corner;
            hit.column = headerColumn;
        } else if (dataColumn >= 0) {
            hit.area = Hit::ColumnHeader;
            hit.column = dataColumn;
            // The toggle is drawn at the start of its span's first column, so both the box
            // position and the toggle state come from that column.
            const int first = table_.grid().columnSpan(hit.headerRow, dataColumn).first;
            const int boxLeft = head + dataLeft_[size_t(first)] - horizontalScrollBar()->value();
            // The clickable strip is the first kToggle + kPad = 15 px of the cell, covering both
            // the gap and the box.
            hit.onToggle = x - boxLeft < kToggle + kPad && columnToggleState(hit.headerRow, first) != 0;
        }
        return hit;
    }
    // Rows are counted from the top visible row, in whole row heights below the column headers.
    const int row = firstVisibleRow() + (y - top) / rowHeight_;
    if (row >= g.rows())
        return hit;
    hit.row = row;
    if (headerColumn >= 0) {
        hit.area = Hit::RowHeader;
        hit.column = headerColumn;
        // Here left is the hit column's start, so the same 15 px strip applies.
        hit.onToggle = x - left < kToggle + kPad && toggleState(row, headerColumn) != 0;
    } else if (dataColumn >= 0) {
        hit.area = Hit::Data;
        hit.column = dataColumn;
    }
    return hit;
}

// Paints in four passes: data cells, then the frozen row headers, then the frozen column headers,
// then the corner. An error strip goes over the grid when there is data; with an empty grid, the
// error text alone is drawn at the top.
void PivotBody::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    const PivotGrid& g = table_.grid();
    p.fillRect(viewport()->rect(), table_.dataStyle().background);
    // Counts the data rows drawn by this paint.
    paintedRows_ = 0;
    if (g.isEmpty()) {
        if (!table_.lastError().isEmpty()) {
            p.setPen(Qt::darkRed);
            p.drawText(viewport()->rect().adjusted(8, 8, -8, -8), Qt::AlignTop | Qt::TextWordWrap, table_.lastError());
        }
        return;
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int vw = viewport()->width(), vh = viewport()->height();
    const int head = headerWidth(), top = columnHeaderHeight(), rh = rowHeight_;
    const int hx = horizontalScrollBar()->value();
    const int first = firstVisibleRow();
    const int columns = g.dataColumns();
    // The column under the scroll offset; when dataColumnAt returns -1, painting starts from
    // column 0.
    const int firstColumn = std::max(0, dataColumnAt(hx));
    const auto& dataStyle = table_.dataStyle();
    const auto& memberStyle = table_.memberStyle();
    const auto& subtotalStyle = table_.subtotalStyle();
    const auto& headerStyle = table_.headerStyle();

    // AlignAbsolute makes Left and Right mean physical sides, so captions sit at the start edge in
    // either direction.
    QTextOption textOption(Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
    textOption.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    textOption.setWrapMode(QTextOption::NoWrap);
    QTextOption centred(Qt::AlignCenter);
    centred.setTextDirection(textOption.textDirection());
    centred.setWrapMode(QTextOption::NoWrap);
    // Numbers read left to right ("-1,234" stays whole), aligned at the cell's right.
    QTextOption numberOption(Qt::AlignVCenter | Qt::AlignRight | Qt::AlignAbsolute);
    numberOption.setTextDirection(Qt::LeftToRight);
    numberOption.setWrapMode(QTextOption::NoWrap);

    // Fills the cell and draws a 1 px border kept inside its rectangle.
    auto cell = [&](const QRect& r, const QColor& background) {
        p.fillRect(r, background);
        p.setPen(kLine);
        p.drawRect(r.adjusted(0, 0, -1, -1));
    };
    // Draws a minus always and a vertical bar only for state 1, which makes a plus for a member
    // that can be opened.
    auto drawToggle = [&](const QRect& box, int state) {
        p.setPen(Qt::darkGray);
        p.setBrush(Qt::white);
        p.drawRect(box.adjusted(0, 0, -1, -1));
        p.drawLine(box.left() + 2, box.center().y(), box.right() - 2, box.center().y());
        if (state > 0)
            p.drawLine(box.center().x(), box.top() + 2, box.center().x(), box.bottom() - 2);
        p.setBrush(Qt::NoBrush);
    };
    // Empty text returns before any font or pen change.
    auto text = [&](const QRect& r, const QString& t, const PivotTable::CellStyle& style, const QTextOption& option) {
        if (t.isEmpty())
            return;
        p.setFont(style.font);
        p.setPen(style.text);
        p.drawText(QRectF(r.adjusted(kPad, 0, -kPad, 0)), t, option);
    };

    // Data cells, clipped to the area right of (or left of, in RTL) the row headers.
    p.save();
    // Keeps scrolled data cells from drawing under the row headers or the column headers.
    p.setClipRect(toScreen(head, top, std::max(0, vw - head), std::max(0, vh - top)));
    int row = first;
    for (int y = top; y < vh && row < g.rows(); y += rh, ++row) {
        const bool plain = g.rowKind(row) == PivotGrid::Kind::Member;
        const auto& style = plain ? dataStyle : subtotalStyle;
        for (int dc = firstColumn; dc < columns; ++dc) {
            // Columns ascend in x, so the loop stops at the first one past the viewport.
            const int x = head + dataLeft_[size_t(dc)] - hx;
            if (x >= vw)
                break;
            const bool totalColumn = g.columnKind(dc) != PivotGrid::Kind::Member;
            const QRect r = toScreen(x, y, dataLeft_[size_t(dc) + 1] - dataLeft_[size_t(dc)], rh);
            // Only a cell whose row and column are both members gets the data background; any
            // total row or total column gets the subtotal background. Text style follows the row
            // alone.
            cell(r, plain && !totalColumn ? dataStyle.background : subtotalStyle.background);
            text(r, g.valueText(row, dc), style, numberOption);
        }
        ++paintedRows_;
    }
    p.restore();

    // Row headers (frozen at the start edge).
    row = first;
    for (int y = top; y < vh && row < g.rows(); y += rh, ++row) {
        const PivotGrid::Kind kind = g.rowKind(row);
        const auto& style = kind == PivotGrid::Kind::Member ? memberStyle : subtotalStyle;
        const Header& h = g.cells()->rows[size_t(row)];
        // A total row's caption spans from the column at depth - 1 to the end of the header area;
        // depth 0 gives column 0.
        const int spanFrom = kind == PivotGrid::Kind::Member ? -1 : std::max(0, h.depth - 1);
        int x = 0;
        for (int c = 0; c < g.rowHeaderColumns(); ++c) {
            const int w = headerWidths_[size_t(c)];
            if (spanFrom >= 0 && c == spanFrom) {
                // "جمع …" over the rest of the row header columns.
                const QRect r = toScreen(x, y, head - x, rh);
                cell(r, style.background);
                text(r, g.rowHeaderText(row, c), style, textOption);
                break;
            }
            const QRect r = toScreen(x, y, w, rh);
            cell(r, style.background);
            // The third argument is true only for the top visible row.
            const QString caption = g.rowHeaderText(row, c, row == first);
            // Empty captions get no toggle.
            const int toggle = caption.isEmpty() ? 0 : toggleState(row, c);
            if (toggle != 0)
                drawToggle(toScreen(x + kPad, y + (rh - kToggle) / 2, kToggle, kToggle), toggle);
            // Text starts after the toggle's space whether or not a toggle was drawn, so captions
            // in a column line up.
            text(toScreen(x + kToggle + kPad, y, w - kToggle - kPad, rh), caption, style, textOption);
            x += w;
        }
    }

    // Column headers (frozen at the top).
    p.save();
    // Clipped to the data area's width so scrolled header cells stay off the corner.
    p.setClipRect(toScreen(head, 0, std::max(0, vw - head), top));
    for (int hr = 0; hr < g.columnHeaderRows(); ++hr) {
        const bool totalsRow = hr == g.columnHeaderRows() - 1;
        for (int dc = firstColumn; dc < columns;) {
            // A span can begin left of firstColumn, giving a negative x; the clip trims the part
            // that is off-screen.
            const auto [from, to] = g.columnSpan(hr, dc);
            const int x = head + dataLeft_[size_t(from)] - hx;
            if (x >= vw)
                break;
            const QRect r = toScreen(x, hr * rh, dataLeft_[size_t(to) + 1] - dataLeft_[size_t(from)], rh);
            const bool total = g.columnKind(from) != PivotGrid::Kind::Member;
            // The last header row uses the header style; above it, total columns use the subtotal
            // style and member columns use the member style.
            const auto& style = totalsRow ? headerStyle : total ? subtotalStyle : memberStyle;
            cell(r, style.background);
            const int toggle = totalsRow ? 0 : columnToggleState(hr, from);
            if (toggle != 0) {
                drawToggle(toScreen(x + kPad, hr * rh + (rh - kToggle) / 2, kToggle, kToggle), toggle);
                text(toScreen(x + kToggle + kPad, hr * rh, r.width() - kToggle - kPad, rh),
                     g.columnHeaderText(hr, from), style, textOption);
            } else {
                // Captions in the totals row are centred.
                text(r, g.columnHeaderText(hr, from), style, totalsRow ? centred : textOption);
            }
            dc = to + 1;
        }
    }
    p.restore();

    // The corner: the row fields' captions in the last header row.
    for (int hr = 0; hr < g.columnHeaderRows(); ++hr) {
        int x = 0;
        for (int c = 0; c < g.rowHeaderColumns(); ++c) {
            const QRect r = toScreen(x, hr * rh, headerWidths_[size_t(c)], rh);
            cell(r, headerStyle.background);
            if (hr == g.columnHeaderRows() - 1)
                text(r, g.rowFieldCaption(c), headerStyle, textOption);
            x += headerWidths_[size_t(c)];
        }
    }

    if (!table_.lastError().isEmpty()) {
        // A strip one row tall (plus 4 px) along the viewport's bottom, over the grid.
        const QRect strip(0, vh - rh - 4, vw, rh + 4);
        p.fillRect(strip, QColor(0xFF, 0xE4, 0xE1));
        p.setPen(Qt::darkRed);
        p.drawText(strip.adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignRight, table_.lastError());
    }
}

void PivotBody::mousePressEvent(QMouseEvent* event)
{
    // Taking focus on click gives the StrongFocus policy effect for mouse presses here.
    setFocus();
    const Hit hit = hitTest(event->pos());
    if (event->button() == Qt::LeftButton && hit.area == Hit::RowHeader && hit.onToggle) {
        toggle(hit.row, hit.column);
        return;
    }
    if (event->button() == Qt::LeftButton && hit.area == Hit::ColumnHeader && hit.onToggle) {
        toggleColumn(hit.headerRow, hit.column);
        return;
    }
    // Presses that are not on a toggle go to the base scroll area.
    QAbstractScrollArea::mousePressEvent(event);
}

// A double-click anywhere in a header cell toggles it, and cells without a toggle do nothing
// because their state is 0. Column headers use their span's first column, as hitTest does.
void PivotBody::mouseDoubleClickEvent(QMouseEvent* event)
{
    const Hit hit = hitTest(event->pos());
    if (hit.area == Hit::RowHeader) {
        toggle(hit.row, hit.column);
        return;
    }
    if (hit.area == Hit::ColumnHeader)
        toggleColumn(hit.headerRow, table_.grid().columnSpan(hit.headerRow, hit.column).first);
}

// Builds the menu from the clicked header's field set: a row header or corner column maps to
// rowLevels, and a column header row maps to columnLevels. Other areas get only the grid-wide
// actions.
void PivotBody::contextMenuEvent(QContextMenuEvent* event)
{
    const Hit hit = hitTest(event->pos());
    const CellSet* cells = table_.grid().cells();
    QMenu menu(this);
    QString fieldSet;
    // Stays Rows unless the click was on a column header.
    Axis axis = Axis::Rows;
    if (cells && (hit.area == Hit::RowHeader || hit.area == Hit::Corner) && hit.column < int(cells->rowLevels.size()))
        fieldSet = cells->rowLevels[size_t(hit.column)].fieldSet;
    if (cells && hit.area == Hit::ColumnHeader && hit.headerRow < int(cells->columnLevels.size())) {
        fieldSet = cells->columnLevels[size_t(hit.headerRow)].fieldSet;
        axis = Axis::Columns;
    }
    if (!fieldSet.isEmpty()) {
        // Lambdas capture fieldSet and axis by value, since the menu's locals are gone before the
        // table runs the action.
        menu.addAction(QStringLiteral("باز كردن همه"), this, [this, fieldSet] { table_.expandAll(fieldSet); });
        menu.addAction(QStringLiteral("بستن همه"), this, [this, fieldSet] { table_.collapseAll(fieldSet); });
        menu.addSeparator();
        menu.addAction(QStringLiteral("مرتب سازي بر اساس عنوان"), this,
                       [this, axis] { table_.setSort(axis, std::nullopt); });
        // Each total adds a pair of sort actions.
        for (const QString& total : table_.totals()) {
            const QString caption = table_.totalCaption(total);
            menu.addAction(QStringLiteral("مرتب سازي نزولي بر اساس ") + caption, this, [this, axis, total] {
                table_.setSort(axis, AxisSort{total, true});
            });
            menu.addAction(QStringLiteral("مرتب سازي صعودي بر اساس ") + caption, this, [this, axis, total] {
                table_.setSort(axis, AxisSort{total, false});
            });
        }
        menu.addSeparator();
        menu.addAction(QStringLiteral("حذف ") + table_.fieldSetCaption(fieldSet), this,
                       [this, fieldSet] { table_.removeFieldSet(fieldSet); });
        menu.addSeparator();
    }
    menu.addAction(QStringLiteral("باز كردن همه سرفصلها"), this, [this] { table_.expandAll(); });
    menu.addAction(QStringLiteral("بستن همه سرفصلها"), this, [this] { table_.collapseAll(); });
    menu.addAction(QStringLiteral("كپي"), this, [this] { table_.copy(); });
    // exec blocks until the menu closes, so the stack-allocated menu outlives its use.
    menu.exec(event->globalPos());
}

// Tooltip text for a point; empty when the grid is empty or the point is outside every area.
QString PivotBody::toolTipAt(const QPoint& point) const
{
    const Hit hit = hitTest(point);
    const PivotGrid& g = table_.grid();
    if (g.isEmpty())
        return {};
    // A header of depth 0 shows its own caption. A deeper header joins its members' captions level
    // by level with " / " and takes a prefix when it is a total.
    auto path = [](const std::vector<AxisLevel>& levels, const Header& h) {
        if (h.depth == 0)
            return h.caption;
        QStringList parts;
        for (int l = 0; l < h.depth; ++l)
            parts << levels[size_t(l)].members[size_t(h.members[size_t(l)])].caption;
        return (h.total ? QStringLiteral("جمع ") : QString()) + parts.join(QStringLiteral(" / "));
    };
    const CellSet* cells = g.cells();
    switch (hit.area) {
    case Hit::Data: {
        // Names the value's total from the last column header row, and stays empty when the cell
        // set has no totals.
        const QString total =
            cells->totals.isEmpty() ? QString() : g.columnHeaderText(g.columnHeaderRows() - 1, hit.column);
        return path(cells->rowLevels, cells->rows[size_t(hit.row)]) + QStringLiteral("\n") +
            path(cells->columnLevels, cells->columns[size_t(g.columnOf(hit.column))]) + QStringLiteral("\n") + total +
            QStringLiteral(": ") + g.valueText(hit.row, hit.column);
    }
    case Hit::RowHeader: return path(cells->rowLevels, cells->rows[size_t(hit.row)]);
    // Uses the span's first column, whose caption the painted header shows.
    case Hit::ColumnHeader: return g.columnHeaderText(hit.headerRow, g.columnSpan(hit.headerRow, hit.column).first);
    case Hit::Corner: return g.rowFieldCaption(hit.column);
    case Hit::None: break;
    }
    return {};
}

// The viewport receives ToolTip events, so they are answered here; an empty tip hides any tooltip
// already shown.
bool PivotBody::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = toolTipAt(help->pos());
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport());
        // The event is consumed either way.
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

}  // namespace platform::pivot::table
