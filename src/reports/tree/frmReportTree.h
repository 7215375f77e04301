#pragma once
// The production and sales comparison tree, part 4 of 4: the window frmReportTree
// ("گزارش مقايسه  توليد و فروش"). It reads its options into the inputs, hands the
// query's fields, filter and order to the data view that owns its grid (so Refresh,
// Print and the record count keep working), dresses that grid with FormatTree, shows
// the colour counts and the build time of the figures, and opens the yearly totals
// (frmReportTree_Sum) on the filter of its last run. No SQL text of its own.

#include "grids/DataViewWrappers.h"
#include "grids/FormBase.h"
#include "reports/tree/ReportTreeDress.h"
#include "reports/tree/ReportTreeQuery.h"

#include <memory>
#include <optional>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace datalib {
class CConnection;
}
namespace grids {
class Shape;
}

namespace reports {

class frmReportTree : public grids::FormBase {
public:
    // On the given connection; the session's reporting connection when none.
    explicit frmReportTree(datalib::CConnection* connection = nullptr, QWidget* parent = nullptr);
    ~frmReportTree() override;

    // Runs the report with the options chosen (public: the menu command runs it once as
    // the window opens). A failing statement is reported and the grid keeps its rows.
    void cmdOk_Click();
    // The options as inputs, with this year and last year of today's date.
    ReportTreeInputs Inputs() const;
    // The inputs of the last run that succeeded; the totals open on its filter.
    const std::optional<ReportTreeInputs>& LastRun() const { return lastRun_; }
    grids::CXDataView* view() const { return view_.get(); }
    const TreeCounts& Counts() const { return counts_; }
    // Set at each run (a window left open into a new year compares the new years).
    QString CurrentYear() const { return QString::number(currentYear_); }
    QString PreviousYear() const { return QString::number(currentYear_ - 1); }

    QWidget* picFilter = nullptr;
    QPushButton* cmdOk = nullptr;
    QGroupBox* fraCol = nullptr;
    QRadioButton* optColSubject = nullptr;
    QRadioButton* optColTime = nullptr;
    QGroupBox* fraGroup = nullptr;
    QRadioButton* optGroup = nullptr;
    QRadioButton* optGroupNo = nullptr;
    QGroupBox* fraSal = nullptr;
    QRadioButton* optSalAll = nullptr;
    QRadioButton* optOldSal = nullptr;
    QRadioButton* optNowSal = nullptr;
    QGroupBox* fraAlert = nullptr;
    QRadioButton* optAlertAll = nullptr;
    QRadioButton* optAlertRed = nullptr;
    QRadioButton* optAlertRedYellow = nullptr;
    QRadioButton* optAlertBlue = nullptr;
    QGroupBox* fraBrand = nullptr;
    QRadioButton* optBrandAll = nullptr;
    QRadioButton* optBrandMirtash = nullptr;
    QRadioButton* optBrandNosar = nullptr;
    QGroupBox* Frame1 = nullptr;
    QRadioButton* optMerge = nullptr;
    QRadioButton* optMergeNo = nullptr;
    QWidget* PicG = nullptr;
    QWidget* PicN = nullptr;
    QWidget* PicC = nullptr;
    QPushButton* cmdExcel = nullptr;
    QPushButton* cmdShowHideCols = nullptr;
    QPushButton* cmdShowSum = nullptr;
    QGroupBox* Frame2 = nullptr;
    grids::Shape* ShpRed = nullptr;
    grids::Shape* ShpYellow = nullptr;
    grids::Shape* ShpBlue = nullptr;
    QLabel* lblRed = nullptr;
    QLabel* lblYellow = nullptr;
    QLabel* lblBlue = nullptr;

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;

private:
    void optSalAll_Click();
    void optOneYear_Click(QRadioButton* option);
    void cmdExcel_Click();
    void cmdShowHideCols_Click();
    void cmdShowSum_Click();
    void setFields(TreeColumns columns);
    void showCounts();

    datalib::CConnection* connection_ = nullptr;
    std::unique_ptr<grids::CXDataView> view_;
    std::optional<ReportTreeInputs> lastRun_;
    TreeCounts counts_;
    int currentYear_ = 0;
};

}  // namespace reports
