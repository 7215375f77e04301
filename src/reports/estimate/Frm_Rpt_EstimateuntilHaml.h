#pragma once
// Sales and shipping plans against actuals, part 4 of 4: the window
// Frm_Rpt_EstimateuntilHaml ("گزارش مقايسه اي برنامه هاي فروش و حمل با عملكرد واقعي").
// It reads its year, month, date, flags, brands and ranges into checked inputs, runs
// the procedure through its reporting connection, hands the rows to the data view that
// owns its grid and dresses it. No SQL text of its own beyond its lists' statements.

#include "grids/DataViewWrappers.h"
#include "grids/FormBase.h"
#include "reports/estimate/EstimateToHamlQuery.h"

#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace datalib {
class CConnection;
class CDateCtrl;
class DataCombo;
}  // namespace datalib

namespace reports {

class Frm_Rpt_EstimateuntilHaml : public grids::FormBase {
public:
    explicit Frm_Rpt_EstimateuntilHaml(datalib::CConnection* connection = nullptr, QWidget* parent = nullptr);
    ~Frm_Rpt_EstimateuntilHaml() override;

    // Runs the report; a refused choice, an empty result or a failing server is shown
    // and the grid keeps its rows.
    void CmdTaj2_Click();
    // Leaving the month: the date becomes the chosen month's last day in the chosen year.
    void cmbMah_Validate();
    // The choices as inputs; std::nullopt after showing why they cannot run.
    std::optional<EstimateInputs> Inputs();
    // The brand ids of LstBrand's lines, in order.
    const std::vector<qint64>& BrandIds() const { return brandIds_; }
    grids::CXDataView* view() const { return view_.get(); }
    datalib::CDateCtrl* DateCtrl() const { return dateCtrl_.get(); }

    QComboBox* cmbSal = nullptr;
    QComboBox* cmbMah = nullptr;
    QLineEdit* TxtTdate = nullptr;
    QGroupBox* Frame1 = nullptr;
    QRadioButton* Opt_Mirtash = nullptr;
    QRadioButton* Opt_Nosar = nullptr;
    QRadioButton* Opt_Both = nullptr;
    QCheckBox* ChkOnlyVeslan = nullptr;
    QCheckBox* ChkAdamDisplayWithoutSalAndHaml = nullptr;
    datalib::DataCombo* Dcb_FGKala = nullptr;
    datalib::DataCombo* Dcb_TGKala = nullptr;
    datalib::DataCombo* Dcb_FKala = nullptr;
    datalib::DataCombo* Dcb_TKala = nullptr;
    QListWidget* LstBrand = nullptr;
    QPushButton* CmdSelect_0 = nullptr;
    QPushButton* CmdSelect_1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QRadioButton* OptKaroon = nullptr;
    QRadioButton* OptVazn = nullptr;
    QPushButton* CmdTaj2 = nullptr;
    QPushButton* cmdExcel = nullptr;
    QLabel* lblWait = nullptr;
    QWidget* PicG = nullptr;
    QWidget* PicN = nullptr;

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FillBrandList();
    void FillCombo();
    void CmdSelect_Click(int index);
    void cmdExcel_Click();

    datalib::CConnection* connection_ = nullptr;
    std::unique_ptr<grids::CXDataView> view_;
    std::unique_ptr<datalib::CDateCtrl> dateCtrl_;
    std::vector<qint64> brandIds_;
};

}  // namespace reports
