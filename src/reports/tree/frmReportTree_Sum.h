#pragma once
// The comparison tree's yearly totals: the modal window frmReportTree_Sum ("نمايش
// سرجمع گزارش مقايسه خريد و فروش"), a viewer on the statement the tree builds from its
// column order and the filter of its last run, dressed by FormatSumGrid.

#include "grids/DataViewWrappers.h"
#include "grids/FormBase.h"
#include "reports/tree/ReportTreeQuery.h"

#include <memory>

class QPushButton;

namespace datalib {
class CConnection;
}

namespace reports {

class frmReportTree_Sum : public grids::FormBase {
public:
    explicit frmReportTree_Sum(datalib::CConnection* connection = nullptr, QWidget* parent = nullptr);
    ~frmReportTree_Sum() override;

    // Shows the totals of the statement under the header ("|" between captions); the
    // tree's inputs say whether to add the growth and total rows and which years they
    // compare. A failing statement is reported and false is returned: the window is
    // then not to be shown.
    bool ShowGrid(const QString& pSQL, const QString& pFormatString, const ReportTreeInputs& inputs);
    grids::CXViewer* viewer() const { return viewer_.get(); }

    QWidget* picG = nullptr;
    QPushButton* cmdShowHideCols = nullptr;
    QPushButton* cmdExcel = nullptr;
    QPushButton* cmdExit = nullptr;

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;

private:
    void cmdShowHideCols_Click();
    void cmdExcel_Click();

    datalib::CConnection* connection_ = nullptr;
    std::unique_ptr<grids::CXViewer> viewer_;
};

}  // namespace reports
