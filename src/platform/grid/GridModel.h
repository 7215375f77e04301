/*
 * Presents the grid to the view as a flat table. Rows are the grid rows in rows_ (a snapshot of
 * VisibleRows), and columns are only the non-fixed ones, since fixed columns belong to the row
 * header. Each index maps back through rows_ and FlexGrid::gridCol, cell data is read from the
 * grid on every call, and edits are written to the grid and announced with dataChanged and
 * AfterEdit. rows_ and cols_ change only in reload, which must run after the shown rows or the
 * column count change.
 */
#pragma once
// The flex grid's table model: the rows the outline shows and the scrollable columns,
// read from and written to the grid's cells. Private to src/platform/grid.

#include "platform/grid/FlexGrid.h"

#include <QAbstractTableModel>

#include <vector>

namespace platform::grid {

class GridModel : public QAbstractTableModel {
public:
    explicit GridModel(FlexGrid* grid) : QAbstractTableModel(grid), grid_(grid) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // A valid parent has no children, so the view sees a single-level table.
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : cols_; }

    int gridRow(int viewRow) const
    {
        // Anything outside the snapshot maps to -1; callers test for a negative row.
        return viewRow >= 0 && viewRow < int(rows_.size()) ? rows_[viewRow] : -1;
    }
    const std::vector<int>& rows() const { return rows_; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const int row = gridRow(index.row());
        const int col = grid_->gridCol(index.column());
        // These checks cover a snapshot that is out of step with the grid.
        if (row < 0 || row >= grid_->Rows() || col >= grid_->Cols())
            return QVariant();
        // A subtotal row in a Boolean column shows text instead of a check box.
        const bool boolCell = grid_->ColDataType(col) == kTypeBoolean && !grid_->IsSubtotal(row);
        switch (role) {
        case Qt::DisplayRole:
            return boolCell ? QVariant() : QVariant(grid_->DisplayText(row, col));
        case Qt::EditRole:
            // Editing starts from the raw TextMatrix, not the formatted DisplayText.
            return grid_->TextMatrix(row, col);
        case Qt::CheckStateRole:
            return boolCell ? QVariant(grid_->BoolValue(row, col) ? Qt::Checked : Qt::Unchecked) : QVariant();
        case Qt::ToolTipRole:
            // Tooltips appear only in kEllipsisEndTip mode.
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
        // Subtotal rows never take edits. Boolean columns get a check box instead of an editor, so
        // the delegate's editorEvent handles them.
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
        // dataChanged is emitted before AfterEdit, so AfterEdit handlers already see the view
        // updated.
        emit dataChanged(index, index);
        emit grid_->AfterEdit(row, col);
        return true;
    }

    void reload()
    {
        // A full reset invalidates every index the view holds, including its current index and
        // selection.
        beginResetModel();
        rows_ = grid_->VisibleRows();
        // For example, 5 columns with 2 fixed give 3 model columns; the count never goes below 0.
        cols_ = std::max(0, grid_->Cols() - grid_->FixedCols());
        endResetModel();
    }

private:
    FlexGrid* grid_;
    std::vector<int> rows_;
    int cols_ = 0;
};

}  // namespace platform::grid
