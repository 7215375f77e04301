#pragma once
// Column visibility: the window that lists a report grid's columns with a tick each,
// and the per-user store the report windows restore the choice from after each fill.

#include "grids/FormBase.h"

#include <QPointer>

class QPushButton;

namespace platform::grid {
class FlexGrid;
class GridData;
}

namespace grids {

class frmShowHideCols : public FormBase {
    Q_OBJECT
public:
    explicit frmShowHideCols(QWidget* parent = nullptr);

    platform::grid::FlexGrid* FGrid;
    QPushButton* cmdTaeed;
    QPushButton* cmdExit;
    QPushButton* cmdSelectAll;
    QPushButton* cmdDeselectAll;

    // Lists the target grid's selectable columns; the caller then shows the window
    // modally.
    void ShowCols(platform::grid::FlexGrid* vFlexGrid);
    // The visibility of every selectable column, under the user and option name, in
    // one write; a store that cannot be written is told to the user and gives false.
    static bool SaveColsSetting(const platform::grid::GridData* vFlexGrid, const QString& vForm_OptionName);
    // Shows or hides every non-fixed column from the store: a selectable column with
    // nothing stored (or a stored text that is not True/False) is shown, any other
    // column hidden.
    static void LoadColsSetting(platform::grid::GridData* vFlexGrid, const QString& vForm_OptionName);
    // Whether a column is offered: not fixed, a key that is not "TimeStamp", and a
    // caption that does not begin with the hidden markers.
    static bool IsSelectable(const platform::grid::GridData& grid, int col);

private:
    void cmdTaeed_Click();
    void setAllShown(bool shown);

    QPointer<platform::grid::FlexGrid> target_;
};

}  // namespace grids
