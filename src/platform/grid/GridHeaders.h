/*
 * Two header views that draw the grid's non-scrolling parts through FlexGrid::PaintCell. The
 * horizontal header stacks every fixed row over the column its section maps to, adds a sort arrow,
 * and offers a context menu that freezes or releases columns. The vertical header paints, for each
 * shown row, the fixed and frozen columns at the x positions headerColumnRect gives, and marks the
 * current row in the selector column. It also catches presses on outline buttons before the
 * default header handling runs. Both hold the grid (and the row header the model) as plain
 * pointers and translate section indexes to grid rows and columns through them.
 */
#pragma once
// The flex grid's two headers: the column header paints the fixed rows, the row header
// the fixed and frozen columns. Private to src/platform/grid.

#include "platform/grid/FlexGrid.h"
#include "platform/grid/GridModel.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTableView>

#include <algorithm>

namespace platform::grid {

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
        // Fixed rows stack down from the section's top, each RowPixels high. Rows of 20 and 18
        // pixels start at top and at top+20.
        for (int r = 0; r < grid_->FixedRows(); ++r) {
            const int h = grid_->RowPixels(r);
            // An empty CellState is passed, so fixed-row cells never show as selected, current or
            // striped.
            grid_->PaintCell(painter, QRect(rect.left(), y, rect.width(), h), r, col, {});
            y += h;
        }
        // The arrow needs three things: the kExplorerArrow flag, this column being the sort
        // column, and a nonzero SortOrder. SortOrder 1 points up; any other nonzero value points
        // down.
        if ((grid_->ExplorerBar() & kExplorerArrow) && grid_->SortCol() == col && grid_->SortOrder() != 0) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor(90, 90, 90));
            // The triangle sits 8 pixels in from the section's left and 7 down from its top,
            // whatever the layout direction.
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
        // Without kAllowColumns no menu appears at all.
        if (!(grid_->AllowUserFreezing() & kAllowColumns))
            return;
        const int col = grid_->gridCol(logicalIndexAt(event->pos()));
        QMenu menu(this);
        QAction* freeze = menu.addAction(QStringLiteral("ثابت كردن ستونها تا اين ستون"));
        QAction* release = menu.addAction(QStringLiteral("آزاد كردن ستونها"));
        // Release is offered only while columns are frozen.
        release->setEnabled(grid_->FrozenCols() > 0);
        QAction* chosen = menu.exec(event->globalPos());
        // Frozen columns are counted from the first non-fixed column. With 1 fixed column, a click
        // on grid column 3 gives SetFrozenCols(3 - 1 + 1) = 3.
        if (chosen == freeze)
            grid_->SetFrozenCols(col - grid_->FixedCols() + 1);
        else if (chosen == release)
            grid_->SetFrozenCols(0);
        // Refresh runs even when the menu is dismissed without a choice.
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
        // A minimum of 1 pixel lets rows lower than the style's default section size keep their
        // own height.
        setMinimumSectionSize(1);
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        const int row = model_->gridRow(logicalIndex);
        // A section outside the model's rows maps to -1 and draws nothing.
        if (row < 0)
            return;
        // Covers the fixed plus frozen columns; the loop also stops at Cols in case that sum
        // exceeds it.
        const int last = grid_->FixedCols() + grid_->FrozenCols();
        FlexGrid::CellState state;
        state.alternate = logicalIndex % 2 == 1;
        QItemSelectionModel* selection = grid_->view()->selectionModel();
        // isRowSelected is true only when every column of the view row is selected, so header
        // cells show as selected only for whole-row selections.
        state.selected = selection && selection->isRowSelected(logicalIndex, QModelIndex());
        for (int c = 0; c < std::min(last, grid_->Cols()); ++c) {
            if (grid_->ColHidden(c))
                continue;
            // The x extent comes from the grid's column layout and the y extent from this section,
            // so each cell lines up with both its column and its row.
            const QRect x = grid_->headerColumnRect(c, 0);
            const QRect cell(x.left(), rect.top(), x.width(), rect.height());
            const QRect run = grid_->runRectFor(logicalIndex, c, cell, 0, viewport()->height());
            grid_->PaintCell(painter, cell, row, c, state, run);
            // The mark needs four conditions. Column 0 must be fixed, the row must be the grid's
            // current Row, the cell must be empty, and the outline bar must not occupy column 0.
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
                // The triangle points toward the cells. In right-to-left layout its tip is at
                // cx-2, otherwise at cx+2.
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
        // A vertical header measures sections along y.
        const int logical = logicalIndexAt(pos.y());
        const int row = model_->gridRow(logical);
        const int col = grid_->headerColumnAt(pos.x());
        // Only presses in the outline column can hit an outline button.
        if (row >= 0 && col >= 0 && col == grid_->OutlineCol()) {
            const QRect x = grid_->headerColumnRect(col, 0);
            // The cell rectangle is rebuilt the way paintSection builds it, so the hit test
            // matches what was drawn.
            const QRect cell(x.left(), sectionViewportPosition(logical), x.width(), sectionSize(logical));
            if (grid_->outlineButtonHit(row, col, cell, pos)) {
                // The press is consumed, so toggling a node does not also select the row.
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

}  // namespace platform::grid
