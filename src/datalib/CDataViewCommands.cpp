// CDataView: the command bar's commands, access rights and enabled states.

#include "datalib/CDataView.h"

#include "datalib/CConnection.h"
#include "datalib/CSystem.h"
#include "datalib/LibraryInterface.h"
#include "datalib/OwningForm.h"
#include "datalib/SarCommand.h"
#include "platform/db/Error.h"

namespace datalib {

// ---------------------------------------------------------------- commands

bool CDataView::isEditCommand(int command) const
{
    // Lists the commands that change data. Under view-only access CommandEnabled refuses exactly
    // these, whatever enabledCommands_ holds for them.
    switch (command) {
    case kCmdNew: case kCmdEdit: case kCmdDelete: case kCmdSave: case kCmdAbort: case kCmdBatchSave:
    case kCmdBatchAbort:
        return true;
    default:
        return false;
    }
}

// The access right is checked before the stored flag, so SetCommandEnabled(kCmdEdit, true) cannot
// reopen an edit command on a view-only view.
bool CDataView::CommandEnabled(int command) const
{
    if (accessRight_ == kAccessViewOnly && isEditCommand(command))
        return false;
    // A command never passed to SetCommandEnabled counts as enabled.
    return enabledCommands_.value(command, true);
}

void CDataView::SetCommandEnabled(int command, bool enabled)
{
    // The buttons are brought up to date at once. The same holds for visibility below.
    enabledCommands_[command] = enabled;
    updateCommands();
}

bool CDataView::CommandVisible(int command) const
{
    // A command never passed to SetCommandVisible counts as visible.
    return visibleCommands_.value(command, true);
}

void CDataView::SetCommandVisible(int command, bool visible)
{
    visibleCommands_[command] = visible;
    updateCommands();
}

QAbstractButton* CDataView::CommandButton(int command) const
{
    // Gives null for a command that has no button in buttons_.
    return buttons_.value(command);
}

// Each button's enabled state combines the view's own flag, the command's stored flag and the edit
// state. Save and Abort work only while editing, New, Edit and Delete only while browsing, and the
// batch pair only while batch_ holds something. Example: with state_ at kStateEdit and enabled_
// true, Save is on and Edit is off. Visibility depends only on CommandVisible.
void CDataView::updateCommands()
{
    for (auto it = buttons_.begin(); it != buttons_.end(); ++it) {
        // An entry that holds no button is skipped.
        if (!it.value())
            continue;
        const int command = it.key();
        bool on = enabled_ && CommandEnabled(command);
        const bool editing = state_ != kStateBrowse;
        if (command == kCmdSave || command == kCmdAbort)
            on = on && editing;
        else if (command == kCmdNew || command == kCmdEdit || command == kCmdDelete)
            on = on && !editing;
        if (command == kCmdBatchSave || command == kCmdBatchAbort)
            on = on && !batch_.isEmpty();
        it.value()->setEnabled(on);
        it.value()->setVisible(CommandVisible(command));
    }
}

void CDataView::RunCommand(int command)
{
    // This is the same check updateCommands applies to the button, so a disabled command run from
    // code does nothing.
    if (!enabled_ || !CommandEnabled(command))
        return;
    bool cancel = false;
    // The flag is cleared before the click event, so a value left from an earlier command cannot
    // suppress this one's default action.
    ignoreDefault_ = false;
    if (raiser_)
        raiser_->DataView_CommandClick(command, cancel);
    if (!cancel && !ignoreDefault_) {
        platform::grid::FlexGrid* g = Grid();
        // Navigation walks only the rows the grid shows, so rows hidden by a filter are passed
        // over. With no grid the list is empty and moveTo does nothing.
        const std::vector<int> rows = g ? g->VisibleRows() : std::vector<int>();
        auto moveTo = [&](int index) {
            if (g && index >= 0 && index < int(rows.size()))
                g->SetRow(rows[size_t(index)]);
        };
        // current is the current row's place among the shown rows, or -1 when that row is hidden.
        // Example: shown rows {1, 3, 4} with Row() 3 give current 1, so Prev selects row 1 and
        // Next selects row 4. With current -1, both Prev and Next go to the first shown row.
        const auto at = g ? std::find(rows.begin(), rows.end(), g->Row()) : rows.end();
        const int current = at == rows.end() ? -1 : int(at - rows.begin());
        // A button is one of the library's own entry points: a database that fails here
        // is reported, and the view stays usable with the rows it had.
        try {
            switch (command) {
            case kCmdNew: AddNew(); break;
            case kCmdEdit: Edit(); break;
            case kCmdDelete: Delete(); break;
            case kCmdSave: Save(); break;
            case kCmdAbort: Abort(); break;
            case kCmdFind:
            case kCmdFilter: ShowFilter(); break;
            case kCmdPrint: PrintGrid(); break;
            case kCmdRefresh: Refresh(); break;
            case kCmdClose: CloseForm(OwningForm(picGrid_)); break;
            case kCmdBatchSave: BatchSave(); break;
            case kCmdBatchAbort: BatchAbort(); break;
            case kCmdFirst: moveTo(0); break;
            case kCmdPrev: moveTo(std::max(0, current - 1)); break;
            case kCmdNext: moveTo(current + 1); break;
            // On an empty grid this is moveTo(-1), which does nothing.
            case kCmdLast: moveTo(int(rows.size()) - 1); break;
            default: break;
            }
        } catch (const db::Error& error) {
            ReportError(error, kServerFailure);
        }
    }
    // The flag is cleared again so a value set during this command does not carry over. The
    // after-event is raised even when the handler cancelled.
    ignoreDefault_ = false;
    if (raiser_)
        raiser_->DataView_AfterCommandClick(command);
}

void CDataView::SetAccessRight(int right)
{
    accessRight_ = right;
    // Re-applying the stored edit request makes the grid's editability follow the new right.
    SetEditInGrid(editInGrid_);
    updateCommands();
}

void CDataView::SetEditInGrid(bool edit)
{
    editInGrid_ = edit;
    // editInGrid_ keeps the request as asked, so a later SetAccessRight can make the grid editable
    // again.
    if (Grid())
        Grid()->SetEditable(edit && accessRight_ != kAccessViewOnly ? platform::grid::kEditKbdMouse
                                                                    : platform::grid::kEditNone);
}

void CDataView::SetEnabled(bool enabled)
{
    // The flag is kept even without a grid, because RunCommand and updateCommands read it.
    enabled_ = enabled;
    if (Grid())
        Grid()->setEnabled(enabled);
    updateCommands();
}

void CDataView::SetCellTextInTooltip(bool on)
{
    cellTip_ = on;
    if (Grid())
        Grid()->SetEllipsis(on ? platform::grid::kEllipsisEndTip : platform::grid::kEllipsisNone);
}

}  // namespace datalib
