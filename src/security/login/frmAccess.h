#pragma once
// The rights of the logged-in user, held in the grid of a hidden window and asked
// for by the main window's menu items.

#include "grids/DataViewWrappers.h"
#include "grids/FormBase.h"

#include <QPointer>

class QPushButton;

namespace security::login {

// Bits of GetAccessFlags.
enum AccessFlag { kAccessEnabled = 1, kAccessIns = 2, kAccessUpd = 4, kAccessDel = 8 };

class frmAccess : public grids::FormBase {
    Q_OBJECT
public:
    explicit frmAccess(QWidget* parent = nullptr);
    ~frmAccess() override;

    QWidget* picGrid;
    QPushButton* cmdExit;

    // Reads the user's rights again. No rows means no rights.
    void RefreshAccess();
    platform::grid::FlexGrid* AccessGrid() const { return accessGrid_; }
    // Lets the end of the run unload the window (its close box only hides it).
    void AllowUnload() { allowUnload_ = true; }

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;

private:
    std::unique_ptr<grids::CXViewer> viewer_;
    QPointer<platform::grid::FlexGrid> accessGrid_;
    bool allowUnload_ = false;
};

// The rights window of the session (made on first use).
frmAccess& AccessWindow();
void UnloadAccessWindow();

// The flags of a program name: 1 Enabled, 2 Ins, 4 Upd, 8 Del; 0 when the name has no
// row (the name must match a row's whole name, without regard to case) or before any
// login.
int GetAccessFlags(const QString& name);

}  // namespace security::login
