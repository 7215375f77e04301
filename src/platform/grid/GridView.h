/*
 * The table view for the scrollable cells, turning Qt view events into grid signals. RowColChange
 * fires when the grid's Row or Col differs from the lastRow_ and lastCol_ stored in FlexGrid.
 * Click follows an ordinary press and DblClick a double click. A press on an outline button
 * toggles the node and is consumed. Vertical scrolling with merging on repaints both the cells and
 * the row header.
 */
#pragma once
// The flex grid's table view: current-cell changes, outline buttons, clicks, and
// repaints of merged runs while scrolling. Private to src/platform/grid.

#include "platform/grid/FlexGrid.h"
#include "platform/grid/GridModel.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QTableView>

namespace platform::grid {

class GridView : public QTableView {
public:
    GridView(FlexGrid* grid, GridModel* model) : QTableView(grid), grid_(grid), model_(model) {}

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override
    {
        QTableView::currentChanged(current, previous);
        // The row header is repainted so its current-row mark follows the move.
        verticalHeader()->viewport()->update();
        const int row = grid_->Row();
        const int col = grid_->Col();
        // A change of view index that maps to the same grid cell, such as after a reload, emits
        // nothing.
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
                // Toggling a node skips both the base handling and Click, so the selection stays
                // as it was.
                return;
            }
        }
        QTableView::mousePressEvent(event);
        // Click is emitted after the base handling, so handlers see the current cell already
        // moved.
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

}  // namespace platform::grid
