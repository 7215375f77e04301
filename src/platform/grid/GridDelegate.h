/*
 * Bridges the table view's drawing and editing of scrollable cells to the grid. paint maps the
 * view index to a grid row and column, builds a CellState from the view's selection, focus and row
 * parity, and hands the cell and its merged-run rectangle to FlexGrid::PaintCell. editorEvent
 * flips user-checkable cells by writing the opposite of the grid's value back through the model's
 * setData.
 */
#pragma once
// The flex grid's item delegate: every scrollable cell through FlexGrid::PaintCell, check
// cells toggled by mouse or space. Private to src/platform/grid.

#include "platform/grid/FlexGrid.h"
#include "platform/grid/GridModel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QTableView>

namespace platform::grid {

class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(FlexGrid* grid, GridModel* model) : QStyledItemDelegate(grid), grid_(grid), model_(model) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int row = model_->gridRow(index.row());
        const int col = grid_->gridCol(index.column());
        FlexGrid::CellState state;
        state.selected = option.state & QStyle::State_Selected;
        // The current-cell mark needs keyboard focus as well, so a grid that has lost focus shows
        // no current cell.
        state.current = grid_->view()->currentIndex() == index && grid_->view()->hasFocus();
        // Parity comes from the view row, not the grid row, so stripes alternate over shown rows
        // even when hidden or collapsed rows lie between them.
        state.alternate = index.row() % 2 == 1;
        // The merged run is clipped to the viewport's height (0 to height), so PaintCell can
        // centre a run's text in the part on screen.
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
        // A mouse release flips the cell only in kEditKbdMouse mode and only if it lands inside
        // the cell. A space key press flips it in any mode the model accepts.
        if (event->type() == QEvent::MouseButtonRelease && grid_->Editable() == kEditKbdMouse &&
            option.rect.contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
            toggle = true;
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space)
            toggle = true;
        if (!toggle)
            return event->type() == QEvent::MouseButtonDblClick;
        // The new state is the opposite of the grid's BoolValue. setData returns false, and
        // nothing changes, when the grid is not editable.
        return model->setData(index, grid_->BoolValue(row, col) ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }

private:
    FlexGrid* grid_;
    GridModel* model_;
};

}  // namespace platform::grid
