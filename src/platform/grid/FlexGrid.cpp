#include "platform/grid/FlexGrid.h"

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

namespace {

constexpr int kDefaultColPixels = 80;
constexpr int kDefaultFixedColPixels = 18;
constexpr int kIndentPixels = 12;
constexpr int kButtonPixels = 9;

Qt::Alignment alignmentFlags(int code, bool number, bool rightToLeft, bool fixed)
{
    if (code < 0 || code > kAlignRightBottom) {
        if (fixed)
            return Qt::AlignCenter;
        const bool right = number || rightToLeft;
        return Qt::AlignAbsolute | (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    }
    Qt::Alignment h = code / 3 == 0 ? Qt::AlignLeft : (code / 3 == 1 ? Qt::AlignHCenter : Qt::AlignRight);
    Qt::Alignment v = code % 3 == 0 ? Qt::AlignTop : (code % 3 == 1 ? Qt::AlignVCenter : Qt::AlignBottom);
    return Qt::AlignAbsolute | h | v;
}

QColor blend(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(float(a.redF() * (1 - t) + b.redF() * t), float(a.greenF() * (1 - t) + b.greenF() * t),
                            float(a.blueF() * (1 - t) + b.blueF() * t));
}

}  // namespace

// ---------------------------------------------------------------- model

class GridModel : public QAbstractTableModel {
public:
    explicit GridModel(FlexGrid* grid) : QAbstractTableModel(grid), grid_(grid) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : cols_; }

    int gridRow(int viewRow) const
    {
        return viewRow >= 0 && viewRow < int(rows_.size()) ? rows_[viewRow] : -1;
    }
    const std::vector<int>& rows() const { return rows_; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const int row = gridRow(index.row());
        const int col = grid_->gridCol(index.column());
        if (row < 0 || row >= grid_->Rows() || col >= grid_->Cols())
            return QVariant();
        const bool boolCell = grid_->ColDataType(col) == kTypeBoolean && !grid_->IsSubtotal(row);
        switch (role) {
        case Qt::DisplayRole:
            return boolCell ? QVariant() : QVariant(grid_->DisplayText(row, col));
        case Qt::EditRole:
            return grid_->TextMatrix(row, col);
        case Qt::CheckStateRole:
            return boolCell ? QVariant(grid_->BoolValue(row, col) ? Qt::Checked : Qt::Unchecked) : QVariant();
        case Qt::ToolTipRole:
            return grid_->Ellipsis() == kEllipsisEndTip ? QVariant(grid_->DisplayText(row, col)) : QVariant();
        default:
            return QVariant();
        }
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        const int row = gridRow(index.row());
        const int col = grid_->gridCol(index.column());
        if (grid_->Editable() != kEditNone && row >= 0 && !grid_->IsSubtotal(row)) {
            if (grid_->ColDataType(col) == kTypeBoolean)
                f |= Qt::ItemIsUserCheckable;
            else
                f |= Qt::ItemIsEditable;
        }
        return f;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        const int row = gridRow(index.row());
        const int col = grid_->gridCol(index.column());
        if (row < 0 || grid_->Editable() == kEditNone)
            return false;
        if (role == Qt::CheckStateRole)
            grid_->SetBool(row, col, value.toInt() == Qt::Checked);
        else if (role == Qt::EditRole)
            grid_->SetTextMatrix(row, col, value.toString());
        else
            return false;
        emit dataChanged(index, index);
        emit grid_->AfterEdit(row, col);
        return true;
    }

    void reload()
    {
        beginResetModel();
        rows_ = grid_->VisibleRows();
        cols_ = std::max(0, grid_->Cols() - grid_->FixedCols());
        endResetModel();
    }

private:
    FlexGrid* grid_;
    std::vector<int> rows_;
    int cols_ = 0;
};

// ---------------------------------------------------------------- delegate

class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(FlexGrid* grid, GridModel* model) : QStyledItemDelegate(grid), grid_(grid), model_(model) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int row = model_->gridRow(index.row());
        const int col = grid_->gridCol(index.column());
        FlexGrid::CellState state;
        state.selected = option.state & QStyle::State_Selected;
        state.current = grid_->view()->currentIndex() == index && grid_->view()->hasFocus();
        state.alternate = index.row() % 2 == 1;
        const QRect run = grid_->runRectFor(index.row(), col, option.rect, 0, grid_->view()->viewport()->height());
        grid_->PaintCell(painter, option.rect, row, col, state, run);
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        if (!(index.flags() & Qt::ItemIsUserCheckable))
            return false;
        const int row = model_->gridRow(index.row());
        const int col = grid_->gridCol(index.column());
        bool toggle = false;
        if (event->type() == QEvent::MouseButtonRelease && grid_->Editable() == kEditKbdMouse &&
            option.rect.contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
            toggle = true;
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space)
            toggle = true;
        if (!toggle)
            return event->type() == QEvent::MouseButtonDblClick;
        return model->setData(index, grid_->BoolValue(row, col) ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }

private:
    FlexGrid* grid_;
    GridModel* model_;
};

// ---------------------------------------------------------------- headers

// The column header draws every fixed row above its column.
class FixedRowsHeader : public QHeaderView {
public:
    explicit FixedRowsHeader(FlexGrid* grid) : QHeaderView(Qt::Horizontal), grid_(grid)
    {
        setSectionsClickable(true);
        setHighlightSections(false);
        setContextMenuPolicy(Qt::DefaultContextMenu);
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        const int col = grid_->gridCol(logicalIndex);
        int y = rect.top();
        for (int r = 0; r < grid_->FixedRows(); ++r) {
            const int h = grid_->RowPixels(r);
            grid_->PaintCell(painter, QRect(rect.left(), y, rect.width(), h), r, col, {});
            y += h;
        }
        if ((grid_->ExplorerBar() & kExplorerArrow) && grid_->SortCol() == col && grid_->SortOrder() != 0) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor(90, 90, 90));
            const int cx = rect.left() + 8;
            const int cy = rect.top() + 7;
            QPolygon arrow;
            if (grid_->SortOrder() == 1)
                arrow << QPoint(cx - 4, cy + 2) << QPoint(cx + 4, cy + 2) << QPoint(cx, cy - 3);
            else
                arrow << QPoint(cx - 4, cy - 2) << QPoint(cx + 4, cy - 2) << QPoint(cx, cy + 3);
            painter->drawPolygon(arrow);
            painter->restore();
        }
    }

    void contextMenuEvent(QContextMenuEvent* event) override
    {
        if (!(grid_->AllowUserFreezing() & kAllowColumns))
            return;
        const int col = grid_->gridCol(logicalIndexAt(event->pos()));
        QMenu menu(this);
        QAction* freeze = menu.addAction(QStringLiteral("ثابت كردن ستونها تا اين ستون"));
        QAction* release = menu.addAction(QStringLiteral("آزاد كردن ستونها"));
        release->setEnabled(grid_->FrozenCols() > 0);
        QAction* chosen = menu.exec(event->globalPos());
        if (chosen == freeze)
            grid_->SetFrozenCols(col - grid_->FixedCols() + 1);
        else if (chosen == release)
            grid_->SetFrozenCols(0);
        grid_->Refresh();
    }

private:
    FlexGrid* grid_;
};

// The row header draws the fixed and frozen columns of every shown row, so that
// they stay in place when the cells scroll sideways.
class FixedColsHeader : public QHeaderView {
public:
    FixedColsHeader(FlexGrid* grid, GridModel* model) : QHeaderView(Qt::Vertical), grid_(grid), model_(model)
    {
        setSectionsClickable(true);
        setHighlightSections(false);
        setMinimumSectionSize(1);
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        const int row = model_->gridRow(logicalIndex);
        if (row < 0)
            return;
        const int last = grid_->FixedCols() + grid_->FrozenCols();
        FlexGrid::CellState state;
        state.alternate = logicalIndex % 2 == 1;
        QItemSelectionModel* selection = grid_->view()->selectionModel();
        state.selected = selection && selection->isRowSelected(logicalIndex, QModelIndex());
        for (int c = 0; c < std::min(last, grid_->Cols()); ++c) {
            if (grid_->ColHidden(c))
                continue;
            const QRect x = grid_->headerColumnRect(c, 0);
            const QRect cell(x.left(), rect.top(), x.width(), rect.height());
            const QRect run = grid_->runRectFor(logicalIndex, c, cell, 0, viewport()->height());
            grid_->PaintCell(painter, cell, row, c, state, run);
            if (c == 0 && grid_->FixedCols() > 0 && row == grid_->Row() && grid_->IsEmptyCell(row, 0) &&
                !(grid_->OutlineBar() && grid_->OutlineCol() == 0)) {
                // The current-row mark of the selector column.
                painter->save();
                painter->setRenderHint(QPainter::Antialiasing);
                painter->setPen(Qt::NoPen);
                painter->setBrush(QColor(40, 40, 40));
                const int cy = cell.center().y();
                const int cx = cell.center().x();
                QPolygon mark;
                if (grid_->isRightToLeft())
                    mark << QPoint(cx + 3, cy - 4) << QPoint(cx + 3, cy + 4) << QPoint(cx - 2, cy);
                else
                    mark << QPoint(cx - 3, cy - 4) << QPoint(cx - 3, cy + 4) << QPoint(cx + 2, cy);
                painter->drawPolygon(mark);
                painter->restore();
            }
        }
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        const QPoint pos = event->position().toPoint();
        const int logical = logicalIndexAt(pos.y());
        const int row = model_->gridRow(logical);
        const int col = grid_->headerColumnAt(pos.x());
        if (row >= 0 && col >= 0 && col == grid_->OutlineCol()) {
            const QRect x = grid_->headerColumnRect(col, 0);
            const QRect cell(x.left(), sectionViewportPosition(logical), x.width(), sectionSize(logical));
            if (grid_->outlineButtonHit(row, col, cell, pos)) {
                grid_->toggleNode(row);
                return;
            }
        }
        QHeaderView::mousePressEvent(event);
    }

private:
    FlexGrid* grid_;
    GridModel* model_;
};

// ---------------------------------------------------------------- view

class GridView : public QTableView {
public:
    GridView(FlexGrid* grid, GridModel* model) : QTableView(grid), grid_(grid), model_(model) {}

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override
    {
        QTableView::currentChanged(current, previous);
        verticalHeader()->viewport()->update();
        const int row = grid_->Row();
        const int col = grid_->Col();
        if (row != grid_->lastRow_ || col != grid_->lastCol_) {
            grid_->lastRow_ = row;
            grid_->lastCol_ = col;
            emit grid_->RowColChange();
        }
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        const QPoint pos = event->position().toPoint();
        const QModelIndex index = indexAt(pos);
        if (index.isValid()) {
            const int row = model_->gridRow(index.row());
            const int col = grid_->gridCol(index.column());
            if (col == grid_->OutlineCol() && grid_->outlineButtonHit(row, col, visualRect(index), pos)) {
                grid_->toggleNode(row);
                return;
            }
        }
        QTableView::mousePressEvent(event);
        emit grid_->Click();
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        QTableView::mouseDoubleClickEvent(event);
        emit grid_->DblClick();
    }

    void scrollContentsBy(int dx, int dy) override
    {
        QTableView::scrollContentsBy(dx, dy);
        // Merged runs put their text in the middle of the part on screen.
        if (dy != 0 && grid_->MergeCells() != kMergeNever) {
            viewport()->update();
            verticalHeader()->viewport()->update();
        }
    }

private:
    FlexGrid* grid_;
    GridModel* model_;
};

// ---------------------------------------------------------------- FlexGrid

FlexGrid::FlexGrid(QWidget* parent) : QWidget(parent)
{
    backColor_ = QColor(Qt::white);
    backColorFixed_ = QColor(0xEC, 0xEC, 0xEC);
    foreColorFixed_ = QColor(Qt::black);
    backColorSel_ = palette().color(QPalette::Highlight);
    gridColor_ = QColor(0xC8, 0xC8, 0xC8);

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
        if (size > 0 && !ColHidden(col) && view_->horizontalHeader()->sectionResizeMode(logical) == QHeaderView::Interactive &&
            (allowResizing_ & kAllowColumns))
            GridData::SetColWidth(col, PixelsToTwips(size));
    });
    if (auto* corner = view_->findChild<QAbstractButton*>())
        corner->installEventFilter(this);

    onChange = [this](Change change) { onDataChange(change); };
    SetRowHeight(-1, 300);
    SetEllipsis(kEllipsisNone);
    applyStructure();
}

FlexGrid::~FlexGrid()
{
    onChange = nullptr;
}

QTableView* FlexGrid::view() const
{
    return view_;
}

// ---------------------------------------------------------------- refresh

void FlexGrid::onDataChange(Change change)
{
    switch (change) {
    case Change::Structure: pendingStructure_ = true; break;
    case Change::Layout: pendingLayout_ = true; break;
    case Change::Cells: pendingCells_ = true; break;
    }
    schedule();
}

void FlexGrid::schedule()
{
    if (scheduled_ || redraw_ == kRedrawOff)
        return;
    scheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        if (scheduled_)
            Refresh();
    });
}

void FlexGrid::Refresh()
{
    scheduled_ = false;
    if (pendingStructure_)
        applyStructure();
    else if (pendingLayout_)
        applyLayout();
    pendingStructure_ = pendingLayout_ = pendingCells_ = false;
    view_->viewport()->update();
    view_->horizontalHeader()->viewport()->update();
    view_->verticalHeader()->viewport()->update();
}

void FlexGrid::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (pendingStructure_ || pendingLayout_)
        Refresh();
}

void FlexGrid::applyStructure()
{
    const int row = lastRow_;
    const int col = lastCol_;
    model_->reload();
    applyLayout();
    if (row >= 0) {
        const int vr = viewRowOf(row);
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
        const bool hide = ColHidden(col) || col < frozenEnd;
        view_->setColumnHidden(vc, hide);
        if (!hide) {
            QSignalBlocker block(top);
            top->resizeSection(vc, ColumnPixels(col));
        }
    }
    top->setSectionResizeMode((allowResizing_ & kAllowColumns) ? QHeaderView::Interactive : QHeaderView::Fixed);
    top->setStretchLastSection(extendLastCol_);
    top->setSectionsMovable(explorerBar_ & kExplorerMove);
    top->setFixedHeight(fixedRowsHeight());
    top->setVisible(FixedRows() > 0);

    side->setDefaultSectionSize(std::max(1, TwipsToPixels(DefaultRowHeight())));
    side->setSectionResizeMode((allowResizing_ & kAllowRows) ? QHeaderView::Interactive : QHeaderView::Fixed);
    const auto& rows = model_->rows();
    for (int vr = 0; vr < int(rows.size()); ++vr)
        if (HasOwnRowHeight(rows[vr]))
            side->resizeSection(vr, RowPixels(rows[vr]));
    const int sideWidth = leftFixedWidth();
    side->setFixedWidth(sideWidth);
    side->setVisible(sideWidth > 0);

    view_->setWordWrap(wordWrap_);
    view_->updateGeometry();
    view_->viewport()->update();
}

// ---------------------------------------------------------------- geometry

int FlexGrid::gridCol(int viewCol) const
{
    return viewCol < 0 ? -1 : FixedCols() + viewCol;
}

int FlexGrid::viewCol(int gridCol) const
{
    return gridCol < FixedCols() ? -1 : gridCol - FixedCols();
}

int FlexGrid::viewRowOf(int gridRow) const
{
    const auto& rows = model_->rows();
    const auto it = std::lower_bound(rows.begin(), rows.end(), gridRow);
    return it != rows.end() && *it == gridRow ? int(it - rows.begin()) : -1;
}

int FlexGrid::RowAtView(int viewRow) const
{
    return model_->gridRow(viewRow);
}

int FlexGrid::ColumnPixels(int col) const
{
    const int twips = ColWidth(col);
    if (twips >= 0)
        return TwipsToPixels(twips);
    return col < FixedCols() ? kDefaultFixedColPixels : kDefaultColPixels;
}

int FlexGrid::RowPixels(int row) const
{
    return std::max(1, TwipsToPixels(RowHeight(row)));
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
    for (int c = 0; c < std::min(Cols(), FixedCols() + FrozenCols()); ++c)
        if (!ColHidden(c))
            w += ColumnPixels(c);
    return w;
}

QRect FlexGrid::headerColumnRect(int col, int height) const
{
    const int total = leftFixedWidth();
    int x = 0;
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
    return QRect(cellRect.left(), top, cellRect.width(), bottom - top + 1);
}

bool FlexGrid::outlineButtonHit(int row, int col, const QRect& cellRect, const QPoint& pos) const
{
    if (OutlineBar() == kOutlineNone || col != OutlineCol() || !HasChildren(row))
        return false;
    int depth = 0;
    for (int p = ParentNode(row); p >= 0; p = ParentNode(p))
        ++depth;
    const int offset = 3 + depth * kIndentPixels;
    const int x = isRightToLeft() ? cellRect.right() - offset - kButtonPixels : cellRect.left() + offset;
    const QRect button(x - 2, cellRect.center().y() - kButtonPixels / 2 - 2, kButtonPixels + 4, kButtonPixels + 4);
    return button.contains(pos);
}

// ---------------------------------------------------------------- painting

void FlexGrid::PaintCell(QPainter* painter, const QRect& rect, int row, int col, const CellState& state,
                         const QRect& runRect) const
{
    if (row < 0 || row >= Rows() || col < 0 || col >= Cols())
        return;
    painter->save();
    painter->setClipRect(rect, Qt::IntersectClip);
    const bool fixedRow = row < FixedRows();
    const bool fixed = fixedRow || col < FixedCols();
    const bool frozen = !fixed && col < FixedCols() + FrozenCols();
    QColor back;
    if (const auto own = CellBackColor(row, col))
        back = *own;
    else if (fixed)
        back = backColorFixed_;
    else if (frozen && backColorFrozen_.isValid())
        back = backColorFrozen_;
    else if (state.alternate && backColorAlternate_.isValid())
        back = backColorAlternate_;
    else
        back = backColor_;
    if (state.selected && !fixedRow && selectionMode_ != kSelectFree)
        back = blend(back, backColorSel_, 0.35);
    else if (state.selected && !fixedRow)
        back = blend(back, backColorSel_, 0.25);
    painter->fillRect(rect, back);

    const QRect area = runRect.isValid() ? runRect : rect;
    // Grid lines: none between the cells of a merged run.
    painter->setPen(fixed ? gridColorFixed() : gridColor_);
    if (area.bottom() <= rect.bottom())
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->drawLine(isRightToLeft() ? rect.topLeft() : rect.topRight(),
                      isRightToLeft() ? rect.bottomLeft() : rect.bottomRight());

    QRect text = area.adjusted(3, 1, -3, -1);
    const bool rtl = isRightToLeft();
    if (OutlineBar() != kOutlineNone && col == OutlineCol() && !fixedRow) {
        int depth = 0;
        for (int p = ParentNode(row); p >= 0; p = ParentNode(p))
            ++depth;
        const int offset = depth * kIndentPixels;
        const bool node = HasChildren(row);
        const int x = rtl ? rect.right() - 3 - offset - kButtonPixels : rect.left() + 3 + offset;
        const QRect button(x, rect.center().y() - kButtonPixels / 2, kButtonPixels, kButtonPixels);
        painter->setPen(QColor(0x80, 0x80, 0x80));
        if ((OutlineBar() == kOutlineComplete || OutlineBar() == kOutlineCompleteLeaf) && depth > 0) {
            // A short tick from the parent's line to this row.
            const int px = rtl ? button.center().x() + kIndentPixels : button.center().x() - kIndentPixels;
            painter->drawLine(px, rect.top(), px, rect.bottom());
            painter->drawLine(px, rect.center().y(), button.center().x(), rect.center().y());
        }
        if (node) {
            painter->fillRect(button, Qt::white);
            painter->drawRect(button.adjusted(0, 0, -1, -1));
            painter->setPen(Qt::black);
            const QPoint c = button.center();
            painter->drawLine(c.x() - 2, c.y(), c.x() + 2, c.y());
            if (IsCollapsed(row))
                painter->drawLine(c.x(), c.y() - 2, c.x(), c.y() + 2);
        }
        const int used = 3 + offset + kButtonPixels + 3;
        text = rtl ? text.adjusted(0, 0, -used, 0) : text.adjusted(used, 0, 0, 0);
    }
    const QPixmap picture = CellPicture(row, col);
    if (!picture.isNull()) {
        const int size = std::min(picture.height(), rect.height() - 2);
        const QRect target(rect.left() + 2, rect.center().y() - size / 2, size * picture.width() / std::max(1, picture.height()), size);
        painter->drawPixmap(target, picture);
        text.setLeft(std::max(text.left(), target.right() + 3));
    }

    if (!fixedRow && ColDataType(col) == kTypeBoolean && !IsSubtotal(row) && col >= FixedCols()) {
        QStyleOptionButton box;
        box.state = QStyle::State_Enabled | (BoolValue(row, col) ? QStyle::State_On : QStyle::State_Off);
        const int size = 13;
        box.rect = QRect(rect.center().x() - size / 2, rect.center().y() - size / 2, size, size);
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, this);
    } else {
        QString shown = DisplayText(row, col);
        if (!shown.isEmpty()) {
            QFont font = painter->font();
            font = this->font();
            if (CellFontBold(row, col))
                font.setBold(true);
            painter->setFont(font);
            QColor fore;
            if (const auto own = CellForeColor(row, col))
                fore = *own;
            else
                fore = fixed ? foreColorFixed_ : palette().color(QPalette::Text);
            painter->setPen(fore);
            const bool number = IsNumberCell(row, col);
            Qt::Alignment align = alignmentFlags(CellAlignment(row, col), number, rtl, fixed);
            int flags = int(align);
            if (wordWrap_ && (fixedRow || text.height() > painter->fontMetrics().height() * 3 / 2))
                flags |= Qt::TextWordWrap;
            else if (ellipsis_ != kEllipsisNone)
                shown = painter->fontMetrics().elidedText(shown, Qt::ElideRight, text.width());
            painter->drawText(text, flags, shown);
        }
    }
    if (state.current && focusRect_ != kFocusNone && !fixed) {
        QPen pen(QColor(30, 30, 30));
        if (focusRect_ == kFocusLight)
            pen.setStyle(Qt::DotLine);
        pen.setWidth(focusRect_ == kFocusHeavy ? 2 : 1);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(rect.adjusted(1, 1, -2, -2));
    }
    painter->restore();
}

void FlexGrid::paintCorner(QWidget* corner)
{
    QPainter painter(corner);
    painter.fillRect(corner->rect(), backColorFixed_);
    const int last = std::min(Cols(), FixedCols() + FrozenCols());
    for (int c = 0; c < last; ++c) {
        if (ColHidden(c))
            continue;
        const QRect x = headerColumnRect(c, 0);
        int y = 0;
        for (int r = 0; r < FixedRows(); ++r) {
            const int h = RowPixels(r);
            PaintCell(&painter, QRect(x.left(), y, x.width(), h), r, c, {});
            y += h;
        }
    }
}

bool FlexGrid::eventFilter(QObject* watched, QEvent* event)
{
    auto* corner = qobject_cast<QAbstractButton*>(watched);
    if (corner && event->type() == QEvent::Paint) {
        paintCorner(corner);
        return true;
    }
    if (corner && event->type() == QEvent::MouseButtonRelease) {
        const int col = headerColumnAt(static_cast<QMouseEvent*>(event)->position().toPoint().x());
        if (col >= FixedCols())
            headerClicked(viewCol(col));
        return true;
    }
    if (corner && event->type() == QEvent::MouseButtonPress)
        return true;
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- interaction

void FlexGrid::toggleNode(int row)
{
    if (!HasChildren(row))
        return;
    const int state = IsCollapsed(row) ? 0 : 2;
    bool cancel = false;
    emit BeforeCollapse(row, state, &cancel);
    if (cancel)
        return;
    SetCollapsed(row, state == 2);
    Refresh();
    emit AfterCollapse(row, state);
}

void FlexGrid::headerClicked(int viewColumn)
{
    if (!(explorerBar_ & kExplorerSort) || viewColumn < 0)
        return;
    const int col = gridCol(viewColumn);
    const int order = sortCol_ == col && sortOrder_ == 1 ? 2 : 1;
    Sort(col, order == 1);
    sortCol_ = col;
    sortOrder_ = order;
    Refresh();
    emit AfterSort(col, order);
}

void FlexGrid::headerMoved(int logical, int oldVisual, int newVisual)
{
    QHeaderView* top = view_->horizontalHeader();
    {
        // The grid's own column order is the truth; the header goes back to it.
        QSignalBlocker block(top);
        top->moveSection(newVisual, oldVisual);
    }
    Q_UNUSED(logical);
    const int from = gridCol(oldVisual);
    const int to = gridCol(newVisual);
    MoveColumn(from, to);
    if (sortCol_ == from)
        sortCol_ = to;
    Refresh();
    emit AfterMoveColumn(from, to);
}

// ---------------------------------------------------------------- properties

void FlexGrid::SetExplorerBar(int bits)
{
    explorerBar_ = bits & 7;
    pendingLayout_ = true;
    schedule();
}

void FlexGrid::SetAllowUserResizing(int code)
{
    allowResizing_ = std::clamp(code, 0, 3);
    pendingLayout_ = true;
    schedule();
}

void FlexGrid::SetAllowUserFreezing(int code)
{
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
    SetAllowSelection(allowSelection_);
}

void FlexGrid::SetAllowSelection(bool allow)
{
    allowSelection_ = allow;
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

void FlexGrid::SetWordWrap(bool wrap)
{
    wordWrap_ = wrap;
    pendingLayout_ = true;
    schedule();
}

void FlexGrid::setBackColor(const QColor& color)
{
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
    if (col2 < 0)
        col2 = col1;
    if (col1 > col2)
        std::swap(col1, col2);
    col1 = std::max(col1, 0);
    col2 = std::min(col2, Cols() - 1);
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics plain(font());
    const QFontMetrics heavy(bold);
    if (autoSizeMode_ == kAutoSizeRowHeight) {
        for (int r = 0; r < FixedRows(); ++r) {
            int h = plain.height() + 4;
            for (int c = col1; c <= col2; ++c) {
                const QRect box = plain.boundingRect(QRect(0, 0, std::max(8, ColumnPixels(c) - 6), 10000),
                                                     Qt::TextWordWrap, DisplayText(r, c));
                h = std::max(h, box.height() + 4);
            }
            SetRowHeight(r, PixelsToTwips(h));
        }
        Refresh();
        return;
    }
    int maxDepth = 0;
    if (OutlineBar() != kOutlineNone)
        for (int r = FixedRows(); r < Rows(); ++r)
            if (IsSubtotal(r)) {
                int depth = 0;
                for (int p = ParentNode(r); p >= 0; p = ParentNode(p))
                    ++depth;
                maxDepth = std::max(maxDepth, depth + 1);
            }
    for (int c = col1; c <= col2; ++c) {
        int w = 0;
        for (const QString& t : WidestTexts(c))
            w = std::max(w, heavy.horizontalAdvance(t));
        for (int r = 0; r < FixedRows(); ++r) {
            const QString caption = DisplayText(r, c);
            int cw = plain.horizontalAdvance(caption);
            const int lines = RowPixels(r) / std::max(1, plain.height());
            if (wordWrap_ && lines >= 2) {
                int word = 0;
                for (const QString& part : caption.split(u' ', Qt::SkipEmptyParts))
                    word = std::max(word, plain.horizontalAdvance(part));
                cw = std::max(word, cw / lines + plain.averageCharWidth() * 2);
            }
            w = std::max(w, cw);
        }
        if (ColDataType(c) == kTypeBoolean)
            w = std::max(w, 16);
        if (OutlineBar() != kOutlineNone && c == OutlineCol())
            w += 6 + maxDepth * kIndentPixels + kButtonPixels;
        w += 10;
        GridData::SetColWidth(c, PixelsToTwips(w));
    }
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
    if (pendingStructure_)
        Refresh();
    const int vr = viewRowOf(row);
    if (vr < 0)
        return;
    const int col = Col() >= FixedCols() ? Col() : FixedCols();
    view_->setCurrentIndex(model_->index(vr, std::max(0, viewCol(col))));
}

void FlexGrid::SetCol(int col)
{
    if (pendingStructure_)
        Refresh();
    const int vc = viewCol(col);
    const QModelIndex current = view_->currentIndex();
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
    const int vc = viewCol(std::max(col, FixedCols()));
    if (vr >= 0 && vc >= 0)
        view_->scrollTo(model_->index(vr, vc));
}

}  // namespace platform::grid
