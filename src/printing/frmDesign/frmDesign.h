#pragma once
// The report design window ("طراحي"): the report controller fills its two containers
// (picHeader: title, orientation, margins; picDetail: a row per column with its print
// tick, caption and width); "طراحي مجدد" lays the report out again with that choice
// in the same preview, "بازگشت" closes the window.

#include "grids/FormBase.h"

#include "datalib/CReportCtrl.h"

#include <QPointer>

class QPushButton;

namespace printing {

class frmDesign : public grids::FormBase {
    Q_OBJECT
public:
    explicit frmDesign(QWidget* parent = nullptr);

    datalib::CReportCtrl* ReportCtrl() const { return reportCtrl_; }
    void SetReportCtrl(datalib::CReportCtrl* controller) { reportCtrl_ = controller; }

    QWidget* picHeader = nullptr;
    QWidget* picDetail = nullptr;
    QPushButton* cmdReDesign = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    void cmdReDesign_Click();
    void cmdCancel_Click();

    QPointer<datalib::CReportCtrl> reportCtrl_;
};

}  // namespace printing
