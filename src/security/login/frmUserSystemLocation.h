#pragma once
// The user's working locations, offered when he has two or more.

#include "grids/DataViewWrappers.h"
#include "grids/FormBase.h"

#include "platform/db/Value.h"

class QPushButton;

namespace security::login {

class frmUserSystemLocation : public grids::FormBase {
    Q_OBJECT
public:
    explicit frmUserSystemLocation(QWidget* parent = nullptr);
    ~frmUserSystemLocation() override;

    // The user code, digits only.
    QString aUserID;

    QWidget* picGrid;
    QPushButton* cmdSelect;
    QPushButton* cmdExit;

    // Whether a row was chosen, and which.
    bool Chosen() const { return chosen_; }
    db::Decimal ChosenLocationSN() const { return locationSN_; }
    QString ChosenLocationName() const { return locationName_; }
    grids::CXViewer* Viewer() const { return viewer_.get(); }

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(bool& cancel) override;
    void showEvent(QShowEvent* event) override;

private:
    void cmdSelect_Click();
    void Viewer_GetGridProperties();

    std::unique_ptr<grids::CXViewer> viewer_;
    bool chosen_ = false;
    bool activated_ = false;
    db::Decimal locationSN_;
    QString locationName_;
};

}  // namespace security::login
