// CDataView: batch editing in the grid: row states, saving and abandoning them all.

#include "datalib/CDataView.h"

#include "datalib/CConnection.h"
#include "platform/db/Error.h"

namespace datalib {

// ---------------------------------------------------------------- batch editing

void CDataView::gridEdited(int row, int col)
{
    Q_UNUSED(col);
    if (filling_)
        return;
    if (!batch_.contains(row))
        batch_[row] = kRowUpdated;
    updateCommands();
}

int CDataView::RowState(int row) const
{
    return batch_.value(row, kRowUnchanged);
}

bool CDataView::BatchSave()
{
    platform::grid::FlexGrid* g = Grid();
    if (!g || batch_.isEmpty() || !CommandEnabled(kCmdBatchSave))
        return false;
    inBatchSave_ = true;
    bool ok = true;
    // Each changed row is written with every column of the rows as its fields.
    CFields saved;
    std::swap(saved, fields_);
    for (const db::Field& field : std::as_const(shownFields_))
        fields_.Add(field.name);
    for (auto it = batch_.cbegin(); it != batch_.cend() && ok; ++it) {
        lastRow_ = -2;
        g->SetRow(it.key());
        rowChanged();
        ok = writeRow(it.value() == kRowInserted);
    }
    std::swap(saved, fields_);
    inBatchSave_ = false;
    if (!ok)
        return false;
    batch_.clear();
    Refresh();
    return true;
}

void CDataView::BatchAbort()
{
    batch_.clear();
    Refresh();
}

}  // namespace datalib
