#pragma once
// Real-time sales monitoring, part 4 of 4: the window Frm_SalesMonitoring ("گزارش به
// لحظه و آماري فروش"). The manager picks a company granted to him and connects to its
// own database (cmdServer); each of the fourteen options shows one of the seven layouts
// on the company's summary tables, with the build time of those tables, the column
// choice of that layout, export and print. Runs always use the
// company connected, never the selector's current pick.

#include "analytics/company/CompanyConnection.h"
#include "analytics/monitoring/SalesMonitoringQuery.h"
#include "grids/DataViewWrappers.h"
#include "grids/FormBase.h"

#include <QPixmap>

#include <map>
#include <memory>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace datalib {
class CConnection;
class DataCombo;
}  // namespace datalib

namespace analytics {

class Frm_SalesMonitoring : public grids::FormBase {
public:
    explicit Frm_SalesMonitoring(datalib::CConnection* connection = nullptr, QWidget* parent = nullptr);
    ~Frm_SalesMonitoring() override;

    // Connects to the company chosen in dcbCompany and runs the current layout.
    void cmdServer_Click();
    // Runs the current layout again.
    void CmdRefresh_Click();
    void Option_Click(MonitoringOption option);
    void chk_Estimate_Click();
    void Chk_Darsad_Click();
    void CmdSelectCol_Click();
    void cmdExport_Click();
    // The grid's printout, straight to the printer.
    void CmdPrint_Click();

    // The option selected and the inputs of the current layout.
    MonitoringOption SelectedOption() const;
    MonitoringInputs CurrentInputs() const;
    int CurrentLayout() const { return SalesMonitoringQuery::Layout(SelectedOption()); }
    QRadioButton* OptionButton(MonitoringOption option) const;
    grids::CXDataView* view() const { return view_.get(); }
    CompanyConnection& Cn_Cum() { return company_; }
    // The title of the printout: tab, "گزارش فروش ", the caption, " - ", lblDateTime.
    QString PrintTitle() const;

    datalib::DataCombo* dcbCompany = nullptr;
    QLabel* Label5 = nullptr;
    QPushButton* cmdServer = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QRadioButton* Opt_JustCity = nullptr;
    QRadioButton* Opt_CityCustCat = nullptr;
    QRadioButton* Opt_JustPtype = nullptr;
    QRadioButton* Opt_CityPtype = nullptr;
    QRadioButton* Opt_PtypeCity = nullptr;
    QRadioButton* Opt_Year_City = nullptr;
    QRadioButton* Opt_Year_City_Seller = nullptr;
    QRadioButton* Opt_Year_SpeProduct = nullptr;
    QRadioButton* Opt_Year_SpeProduct2 = nullptr;
    QRadioButton* Opt_Product_city = nullptr;
    QRadioButton* Opt_City_Product = nullptr;
    QRadioButton* opt_JustProduct = nullptr;
    QRadioButton* OptCofee1 = nullptr;
    QRadioButton* OptCofee2 = nullptr;
    QCheckBox* Chk_Darsad = nullptr;
    QCheckBox* chk_Estimate = nullptr;
    QPushButton* CmdRefresh = nullptr;
    QPushButton* CmdSelectCol = nullptr;
    QPushButton* cmdExport = nullptr;
    QPushButton* CmdPrint = nullptr;
    QPlainTextEdit* Text1 = nullptr;
    QLabel* lblDateTime = nullptr;
    QWidget* PicGR = nullptr;
    QLabel* Image_Percent = nullptr;

    // The first caption of lblDateTime.
    static QString DateTimeCaption();

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;

private:
    void SetupMonitorGrid();
    void ConnectCompany();
    void EmptyGrid();
    void EnableCulturalOptions();
    void ShowLayout();

    datalib::CConnection* connection_ = nullptr;
    std::unique_ptr<grids::CXDataView> view_;
    CompanyConnection company_;
    std::map<MonitoringOption, QRadioButton*> options_;
    QPixmap percent_;
    bool running_ = false;
};

}  // namespace analytics
