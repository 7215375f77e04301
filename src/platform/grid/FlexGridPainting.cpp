// FlexGrid: painting cells and the corner, and the events of its parts.

#include "platform/grid/FlexGrid.h"

#include "platform/grid/FlexGridParts.h"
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

// ---------------------------------------------------------------- painting

void FlexGrid::PaintCell(QPainter* painter, const QRect& rect, int row, int col, const CellState& state,
                         const QRect& runRect) const
{
    // Out-of-range cells return before the painter is saved, so nothing is left to restore.
    if (row < 0 || row >= Rows() || col < 0 || col >= Cols())
        return;
    painter->save();
    // Intersecting keeps any clip the caller set, so even text laid out over a larger merged run
    // never leaves this cell.
    painter->setClipRect(rect, Qt::IntersectClip);
    const bool fixedRow = row < FixedRows();
    // Fixed means a fixed row or column; frozen covers the next FrozenCols columns, e.g. FixedCols
    // 1 and FrozenCols 2 make columns 1 and 2 frozen.
    const bool fixed = fixedRow || col < FixedCols();
    const bool frozen = !fixed && col < FixedCols() + FrozenCols();
    QColor back;
    // Background precedence: the cell's own colour, the fixed colour, then the frozen and
    // alternate colours only when valid, then the plain background.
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
    // Selection tints non-fixed rows 35% toward the selection colour, or 25% in free mode; white
    // at 0.35 toward black gives channels of 0.65.
    if (state.selected && !fixedRow && selectionMode_ != kSelectFree)
        back = blend(back, backColorSel_, 0.35);
    else if (state.selected && !fixedRow)
        back = blend(back, backColorSel_, 0.25);
    painter->fillRect(rect, back);

    const QRect area = runRect.isValid() ? runRect : rect;
    // Grid lines: none between the cells of a merged run.
    painter->setPen(fixed ? gridColorFixed() : gridColor_);
    // The bottom line is drawn only where the run ends in this cell, so vertically merged cells
    // show no line between them; the side line is always drawn on the trailing side.
    if (area.bottom() <= rect.bottom())
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->drawLine(isRightToLeft() ? rect.topLeft() : rect.topRight(),
                      isRightToLeft() ? rect.bottomLeft() : rect.bottomRight());

    QRect text = area.adjusted(3, 1, -3, -1);
    const bool rtl = isRightToLeft();
    if (OutlineBar() != kOutlineNone && col == OutlineCol() && !fixedRow) {
        int depth = 0;
        // Depth counts ancestors by following ParentNode until it returns a negative index.
        for (int p = ParentNode(row); p >= 0; p = ParentNode(p))
            ++depth;
        const int offset = depth * kIndentPixels;
        const bool node = HasChildren(row);
        // Example, left-to-right at depth 2: offset 24, the 9-pixel button starts 27 pixels in,
        // and used is 3 + 24 + 9 + 3 = 39 pixels taken from the text's leading side.
        const int x = rtl ? rect.right() - 3 - offset - kButtonPixels : rect.left() + 3 + offset;
        const QRect button(x, rect.center().y() - kButtonPixels / 2, kButtonPixels, kButtonPixels);
        painter->setPen(QColor(0x80, 0x80, 0x80));
        if ((OutlineBar() == kOutlineComplete || OutlineBar() == kOutlineCompleteLeaf) && depth > 0) {
            // A short tick from the parent's line to this row.
            const int px = rtl ? button.center().x() + kIndentPixels : button.center().x() - kIndentPixels;
            painter->drawLine(px, rect.top(), px, rect.bottom());
            painter->drawLine(px, rect.center().y(), button.center().x(), rect.center().y());
        }
        // Only rows with children get a box: a minus, turned into a plus by the vertical stroke
        // when collapsed.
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
        // The picture fits the row height less 2 pixels, is never enlarged and keeps its aspect;
        // max(1, …) guards a zero-height pixmap. A 32×16 picture in a 12-pixel row becomes 20×10.
        const int size = std::min(picture.height(), rect.height() - 2);
        const QRect target(rect.left() + 2, rect.center().y() - size / 2, size * picture.width() / std::max(1, picture.height()), size);
        painter->drawPixmap(target, picture);
        text.setLeft(std::max(text.left(), target.right() + 3));
    }

    // Boolean columns show a 13-pixel checkbox, except in fixed rows, fixed columns and subtotal
    // rows, which show text.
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
            // Codes outside 0..8, such as general, centre fixed cells and right-align numbers and
            // right-to-left text.
            Qt::Alignment align = alignmentFlags(CellAlignment(row, col), number, rtl, fixed);
            int flags = int(align);
            // Wrapping needs WordWrap and either a fixed row or an area over one and a half lines
            // tall (over 21 pixels for 14-pixel lines); otherwise an ellipsis mode cuts the text
            // to the area's width.
            if (WordWrap() && (fixedRow || text.height() > painter->fontMetrics().height() * 3 / 2))
                flags |= Qt::TextWordWrap;
            else if (ellipsis_ != kEllipsisNone)
                shown = painter->fontMetrics().elidedText(shown, Qt::ElideRight, text.width());
            painter->drawText(text, flags, shown);
        }
    }
    // The focus frame marks only a current non-fixed cell: dotted when light, two pixels when
    // heavy, one solid pixel when solid.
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
    // Paints the fixed rows of each visible fixed or frozen column, stacked from the top by pixel
    // height; the empty CellState gives no selection, focus or alternate shading.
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
        // Returning true keeps the button from painting over the cells; any watched button counts
        // as the corner.
        return true;
    }
    if (corner && event->type() == QEvent::MouseButtonRelease) {
        // A release maps its x to a grid column, and only non-fixed columns reach headerClicked;
        // presses are swallowed so the button takes no action of its own.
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
    // State 0 expands a collapsed node and 2 collapses an expanded one; a BeforeCollapse handler
    // setting cancel stops the change, the refresh and AfterCollapse.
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
    // A new column sorts with order 1; clicking it again flips to 2, then back to 1. Sort receives
    // true for order 1.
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
        // Undoing the header's move with signals blocked avoids re-entering this slot; the grid's
        // MoveColumn and Refresh then set the new order.
        top->moveSection(newVisual, oldVisual);
    }
    Q_UNUSED(logical);
    const int from = gridCol(oldVisual);
    const int to = gridCol(newVisual);
    MoveColumn(from, to);
    // Only a sort column that is itself moved is followed.
    if (sortCol_ == from)
        sortCol_ = to;
    Refresh();
    emit AfterMoveColumn(from, to);
}

}  // namespace platform::grid
