// FlexGrid: construction, refreshing the screen, geometry, properties and the current cell.

#include "platform/grid/FlexGrid.h"

#include "platform/grid/FlexGridParts.h"
#include "platform/grid/GridDelegate.h"
#include "platform/grid/GridHeaders.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace platform::grid {

// ---------------------------------------------------------------- FlexGrid

FlexGrid::FlexGrid(QWidget* parent) : QWidget(parent)
{
    backColor_ = QColor(Qt::white);
    backColorFixed_ = QColor(0xEC, 0xEC, 0xEC);
    foreColorFixed_ = QColor(Qt::black);
    // The selection colour follows the widget palette; the other defaults are fixed values.
    backColorSel_ = palette().color(QPalette::Highlight);
    gridColor_ = QColor(0xC8, 0xC8, 0xC8);

    // The model exists before the view and delegate, which take it. The horizontal header draws
    // the fixed rows and the vertical header draws the fixed and frozen columns.
    model_ = new GridModel(this);
    view_ = new GridView(this, model_);
    view_->setModel(model_);
    view_->setItemDelegate(new GridDelegate(this, model_));
    view_->setHorizontalHeader(new FixedRowsHeader(this));
    view_->setVerticalHeader(new FixedColsHeader(this, model_));
    view_->setShowGrid(false);
    view_->setWordWrap(false);
    view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    view_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    // applyLayout later switches both headers to Interactive when AllowUserResizing permits.
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->horizontalHeader()->setMinimumSectionSize(0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);

    connect(view_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { headerClicked(c); });
    connect(view_->horizontalHeader(), &QHeaderView::sectionMoved, this,
            [this](int logical, int from, int to) { headerMoved(logical, from, to); });
    connect(view_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        const int col = gridCol(logical);
        // Only user drags reach GridData: applyLayout blocks this header's signals while it sizes
        // sections. Size 0 (a hidden section) and hidden grid columns are ignored, and pixels are
        // stored as twips.
        if (size > 0 && !ColHidden(col) && view_->horizontalHeader()->sectionResizeMode(logical) == QHeaderView::Interactive &&
            (allowResizing_ & kAllowColumns))
            GridData::SetColWidth(col, PixelsToTwips(size));
    });
    // The grid's eventFilter receives the corner button's events.
    if (auto* corner = view_->findChild<QAbstractButton*>())
        corner->installEventFilter(this);

    // The font is set before the first applyStructure so that widths are measured with it.
    // onChange routes every GridData change to onDataChange.
    GridData::SetFont(font());
    onChange = [this](Change change) { onDataChange(change); };
    SetRowHeight(-1, 300);
    SetEllipsis(kEllipsisNone);
    applyStructure();
}

FlexGrid::~FlexGrid()
{
    // Clearing the hook keeps GridData's own destruction, which runs after this destructor, from
    // calling back into the half-destroyed widget.
    onChange = nullptr;
}

QTableView* FlexGrid::view() const
{
    return view_;
}

// ---------------------------------------------------------------- refresh

void FlexGrid::onDataChange(Change change)
{
    // Changes only raise flags; Structure outranks Layout, and Cells alone just repaints.
    switch (change) {
    case Change::Structure: pendingStructure_ = true; break;
    case Change::Layout: pendingLayout_ = true; break;
    case Change::Cells: pendingCells_ = true; break;
    }
    schedule();
}

void FlexGrid::schedule()
{
    // At most one queued refresh exists at a time. While redraw is off nothing is queued;
    // SetRedraw, showEvent or an explicit Refresh flushes the flags later.
    if (scheduled_ || redraw_ == kRedrawOff)
        return;
    scheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        // An explicit Refresh in the meantime clears scheduled_, so the queued call then does
        // nothing.
        if (scheduled_)
            Refresh();
    });
}

void FlexGrid::Refresh()
{
    scheduled_ = false;
    // applyStructure runs applyLayout itself, so one of the two is enough.
    if (pendingStructure_)
        applyStructure();
    else if (pendingLayout_)
        applyLayout();
    pendingStructure_ = pendingLayout_ = pendingCells_ = false;
    view_->viewport()->update();
    view_->horizontalHeader()->viewport()->update();
    view_->verticalHeader()->viewport()->update();
}

void FlexGrid::changeEvent(QEvent* event)
{
    // Widths computed without the window measure with the font the window shows.
    if (event->type() == QEvent::FontChange)
        GridData::SetFont(font());
    QWidget::changeEvent(event);
}

void FlexGrid::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Work deferred while redraw was off is applied before the first paint.
    if (pendingStructure_ || pendingLayout_)
        Refresh();
}

void FlexGrid::applyStructure()
{
    // The remembered cell is read before reload() resets the view. It is restored as current with
    // NoUpdate, leaving the selection alone; if its row is no longer shown, nothing is set.
    const int row = lastRow_;
    const int col = lastCol_;
    model_->reload();
    applyLayout();
    if (row >= 0) {
        const int vr = viewRowOf(row);
        // A missing column falls back to the first scrollable column.
        const int vc = viewCol(col >= 0 ? col : FixedCols());
        if (vr >= 0 && vc >= 0)
            view_->selectionModel()->setCurrentIndex(model_->index(vr, vc), QItemSelectionModel::NoUpdate);
    }
}

void FlexGrid::applyLayout()
{
    QHeaderView* top = view_->horizontalHeader();
    QHeaderView* side = view_->verticalHeader();
    const int frozenEnd = FixedCols() + FrozenCols();
    for (int vc = 0; vc < model_->columnCount(); ++vc) {
        const int col = gridCol(vc);
        // Frozen columns stay in the model but are hidden here because the row header paints them.
        // With 1 fixed and 2 frozen columns, view columns 0 and 1 (grid 1 and 2) are hidden.
        const bool hide = ColHidden(col) || col < frozenEnd;
        view_->setColumnHidden(vc, hide);
        if (!hide) {
            // Blocking keeps the sectionResized handler from writing these widths back as user
            // widths.
            QSignalBlocker block(top);
            top->resizeSection(vc, ColumnPixels(col));
        }
    }
    top->setSectionResizeMode((allowResizing_ & kAllowColumns) ? QHeaderView::Interactive : QHeaderView::Fixed);
    top->setStretchLastSection(extendLastCol_);
    top->setSectionsMovable(explorerBar_ & kExplorerMove);
    // The column header is exactly as tall as the fixed rows and disappears when there are none.
    top->setFixedHeight(fixedRowsHeight());
    top->setVisible(FixedRows() > 0);

    // Rows without their own height use the default row height, at least 1 pixel; the loop below
    // sizes only the exceptions.
    side->setDefaultSectionSize(std::max(1, TwipsToPixels(DefaultRowHeight())));
    side->setSectionResizeMode((allowResizing_ & kAllowRows) ? QHeaderView::Interactive : QHeaderView::Fixed);
    const auto& rows = model_->rows();
    for (int vr = 0; vr < int(rows.size()); ++vr)
        if (HasOwnRowHeight(rows[vr]))
            side->resizeSection(vr, RowPixels(rows[vr]));
    // The row header's width is the shown fixed and frozen columns; it hides at 0.
    const int sideWidth = leftFixedWidth();
    side->setFixedWidth(sideWidth);
    side->setVisible(sideWidth > 0);

    view_->setWordWrap(WordWrap());
    view_->updateGeometry();
    view_->viewport()->update();
}

// ---------------------------------------------------------------- geometry

int FlexGrid::gridCol(int viewCol) const
{
    // Fixed columns are not in the model: with FixedCols() = 1, view column 0 is grid column 1,
    // and grid column 0 maps to -1.
    return viewCol < 0 ? -1 : FixedCols() + viewCol;
}

int FlexGrid::viewCol(int gridCol) const
{
    return gridCol < FixedCols() ? -1 : gridCol - FixedCols();
}

int FlexGrid::viewRowOf(int gridRow) const
{
    const auto& rows = model_->rows();
    // lower_bound needs the model's row list in ascending grid order; a grid row not in the list
    // gives -1.
    const auto it = std::lower_bound(rows.begin(), rows.end(), gridRow);
    return it != rows.end() && *it == gridRow ? int(it - rows.begin()) : -1;
}

int FlexGrid::RowAtView(int viewRow) const
{
    return model_->gridRow(viewRow);
}

int FlexGrid::fixedRowsHeight() const
{
    int h = 0;
    for (int r = 0; r < FixedRows(); ++r)
        h += RowPixels(r);
    return h;
}

int FlexGrid::leftFixedWidth() const
{
    int w = 0;
    // The bound by Cols() covers grids with fewer columns than fixed plus frozen.
    for (int c = 0; c < std::min(Cols(), FixedCols() + FrozenCols()); ++c)
        if (!ColHidden(c))
            w += ColumnPixels(c);
    return w;
}

QRect FlexGrid::headerColumnRect(int col, int height) const
{
    const int total = leftFixedWidth();
    int x = 0;
    // x adds the widths of shown columns left of col. With widths 40 and 60 (total 100), column 1
    // spans x = 40..99 left to right, and is mirrored to 0..59 right to left.
    for (int c = 0; c < col; ++c)
        if (!ColHidden(c))
            x += ColumnPixels(c);
    const int w = ColumnPixels(col);
    if (isRightToLeft())
        return QRect(total - x - w, 0, w, height);
    return QRect(x, 0, w, height);
}

int FlexGrid::headerColumnAt(int x) const
{
    for (int c = 0; c < std::min(Cols(), FixedCols() + FrozenCols()); ++c) {
        if (ColHidden(c))
            continue;
        // Only x matters, so a height of 1 is enough; both edges count as inside.
        const QRect r = headerColumnRect(c, 1);
        if (x >= r.left() && x <= r.right())
            return c;
    }
    return -1;
}

std::vector<int> FlexGrid::ShownColumns() const
{
    std::vector<int> cols;
    for (int c = 0; c < Cols(); ++c)
        if (!ColHidden(c))
            cols.push_back(c);
    return cols;
}

QRect FlexGrid::runRectFor(int viewRow, int col, const QRect& cellRect, int rowTop, int rowBottom) const
{
    if (MergeCells() == kMergeNever || !MergeCol(col))
        return cellRect;
    const auto& rows = model_->rows();
    int top = cellRect.top();
    int bottom = cellRect.bottom();
    // The run grows upward while the row above merges in this column. It stops at the first row
    // that ends at or above rowTop, so the rectangle stays within the band being painted.
    for (int vr = viewRow; vr > 0; --vr) {
        const int y = view_->rowViewportPosition(vr - 1);
        if (y + view_->rowHeight(vr - 1) <= rowTop || !MergesWithRow(rows[vr], rows[vr - 1], col))
            break;
        top -= view_->rowHeight(vr - 1);
    }
    for (int vr = viewRow; vr + 1 < int(rows.size()); ++vr) {
        const int y = view_->rowViewportPosition(vr + 1);
        if (y >= rowBottom || !MergesWithRow(rows[vr + 1], rows[vr], col))
            break;
        bottom += view_->rowHeight(vr + 1);
    }
    // QRect's bottom is inclusive, hence the +1.
    return QRect(cellRect.left(), top, cellRect.width(), bottom - top + 1);
}

bool FlexGrid::outlineButtonHit(int row, int col, const QRect& cellRect, const QPoint& pos) const
{
    if (OutlineBar() == kOutlineNone || col != OutlineCol() || !HasChildren(row))
        return false;
    int depth = 0;
    // Depth is the number of ancestors; each one indents the button by kIndentPixels after a
    // 3-pixel margin, measured from the right edge in right-to-left layouts.
    for (int p = ParentNode(row); p >= 0; p = ParentNode(p))
        ++depth;
    const int offset = 3 + depth * kIndentPixels;
    const int x = isRightToLeft() ? cellRect.right() - offset - kButtonPixels : cellRect.left() + offset;
    // The hit area is 2 pixels larger than the button on every side.
    const QRect button(x - 2, cellRect.center().y() - kButtonPixels / 2 - 2, kButtonPixels + 4, kButtonPixels + 4);
    return button.contains(pos);
}

// ---------------------------------------------------------------- properties

void FlexGrid::SetExplorerBar(int bits)
{
    // Only the three low bits are kept.
    explorerBar_ = bits & 7;
    pendingLayout_ = true;
    schedule();
}

void FlexGrid::SetAllowUserResizing(int code)
{
    // allowResizing_ is tested as bits (kAllowColumns, kAllowRows) in applyLayout and the resize
    // handler.
    allowResizing_ = std::clamp(code, 0, 3);
    pendingLayout_ = true;
    schedule();
}

void FlexGrid::SetAllowUserFreezing(int code)
{
    // Freezing permission is only stored; it changes nothing on screen.
    allowFreezing_ = std::clamp(code, 0, 3);
}

void FlexGrid::SetSelectionMode(int mode)
{
    selectionMode_ = std::clamp(mode, 0, 3);
    switch (selectionMode_) {
    case kSelectByRow: view_->setSelectionBehavior(QAbstractItemView::SelectRows); break;
    case kSelectByCol: view_->setSelectionBehavior(QAbstractItemView::SelectColumns); break;
    case kSelectListBox: view_->setSelectionBehavior(QAbstractItemView::SelectRows); break;
    default: view_->setSelectionBehavior(QAbstractItemView::SelectItems); break;
    }
    // The selection mode depends on selectionMode_ (list-box mode uses MultiSelection), so it is
    // re-applied here.
    SetAllowSelection(allowSelection_);
}

void FlexGrid::SetAllowSelection(bool allow)
{
    allowSelection_ = allow;
    // With selection off, SingleSelection still lets the current cell move.
    if (!allow)
        view_->setSelectionMode(QAbstractItemView::SingleSelection);
    else if (selectionMode_ == kSelectListBox)
        view_->setSelectionMode(QAbstractItemView::MultiSelection);
    else
        view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void FlexGrid::SetFocusRect(int style)
{
    focusRect_ = std::clamp(style, 0, 3);
    view_->viewport()->update();
}

void FlexGrid::SetEditable(int mode)
{
    editable_ = std::clamp(mode, 0, 2);
    view_->setEditTriggers(editable_ == kEditNone
                               ? QAbstractItemView::NoEditTriggers
                               : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                     QAbstractItemView::AnyKeyPressed);
}

void FlexGrid::SetEllipsis(int mode)
{
    ellipsis_ = std::clamp(mode, 0, 2);
    view_->viewport()->update();
}

void FlexGrid::SetRedraw(int mode)
{
    redraw_ = std::clamp(mode, 0, 2);
    // While off, the view does not paint and schedule() queues nothing; turning it back on applies
    // the collected flags at once.
    view_->setUpdatesEnabled(redraw_ != kRedrawOff);
    if (redraw_ != kRedrawOff && (pendingStructure_ || pendingLayout_ || pendingCells_))
        Refresh();
}

void FlexGrid::SetExtendLastCol(bool extend)
{
    extendLastCol_ = extend;
    pendingLayout_ = true;
    schedule();
}

void FlexGrid::setBackColor(const QColor& color)
{
    // An invalid colour falls back to white.
    backColor_ = color.isValid() ? color : QColor(Qt::white);
    view_->viewport()->update();
}

void FlexGrid::setBackColorAlternate(const QColor& color)
{
    backColorAlternate_ = color;
    view_->viewport()->update();
}

void FlexGrid::SetBackColorFixed(WinColor color)
{
    backColorFixed_ = ToQColor(color);
    // Refresh repaints both headers, which paint the fixed and frozen cells, not just the
    // viewport.
    Refresh();
}

void FlexGrid::SetForeColorFixed(WinColor color)
{
    foreColorFixed_ = ToQColor(color);
    Refresh();
}

void FlexGrid::SetBackColorFrozen(WinColor color)
{
    backColorFrozen_ = ToQColor(color);
    Refresh();
}

void FlexGrid::SetBackColorSel(WinColor color)
{
    backColorSel_ = ToQColor(color);
    view_->viewport()->update();
}

void FlexGrid::SetGridColor(WinColor color)
{
    gridColor_ = ToQColor(color);
    view_->viewport()->update();
}

void FlexGrid::AutoSize(int col1, int col2)
{
    GridData::AutoSize(col1, col2);
    // A row-height autosize is applied now instead of at the next turn of the event loop.
    if (AutoSizeMode() == kAutoSizeRowHeight)
        Refresh();
}

// ---------------------------------------------------------------- current cell

int FlexGrid::Row() const
{
    const QModelIndex current = view_->currentIndex();
    return current.isValid() ? model_->gridRow(current.row()) : -1;
}

int FlexGrid::Col() const
{
    const QModelIndex current = view_->currentIndex();
    return current.isValid() ? gridCol(current.column()) : -1;
}

void FlexGrid::SetRow(int row)
{
    // Pending structure is applied first so viewRowOf searches the current rows.
    if (pendingStructure_)
        Refresh();
    const int vr = viewRowOf(row);
    if (vr < 0)
        return;
    // The current column is kept if it is scrollable; otherwise the first scrollable column is
    // used.
    const int col = Col() >= FixedCols() ? Col() : FixedCols();
    view_->setCurrentIndex(model_->index(vr, std::max(0, viewCol(col))));
}

void FlexGrid::SetCol(int col)
{
    if (pendingStructure_)
        Refresh();
    const int vc = viewCol(col);
    const QModelIndex current = view_->currentIndex();
    // A fixed column (vc < 0) or the lack of a current row leaves the current cell unchanged.
    if (vc < 0 || !current.isValid())
        return;
    view_->setCurrentIndex(model_->index(current.row(), vc));
}

int FlexGrid::TopRow() const
{
    return model_->gridRow(view_->rowAt(0));
}

void FlexGrid::ShowCell(int row, int col)
{
    if (pendingStructure_)
        Refresh();
    const int vr = viewRowOf(row);
    // A fixed column is raised to the first scrollable column, so the row still scrolls into view.
    const int vc = viewCol(std::max(col, FixedCols()));
    if (vr >= 0 && vc >= 0)
        view_->scrollTo(model_->index(vr, vc));
}

}  // namespace platform::grid
