#pragma once
// The printout of any data view's grid: a fixed page frame (title, date and time of
// printing, page number, the user who prints) around the rows and columns its report
// controller supplies, in a preview with the grid tools (design, exports, stop,
// close). One per print request.

#include "platform/report/Report.h"

#include "datalib/CReportCtrl.h"

#include <QPointer>

namespace platform::grid {
class GridData;
}

namespace printing {

class rptPublic : public platform::report::Report {
    Q_OBJECT
public:
    explicit rptPublic(QObject* parent = nullptr);

    datalib::CReportCtrl* ReportCtrl() const { return reportCtrl_; }
    // Stores the controller and sets the title from its data view's table name.
    void SetReportCtrl(datalib::CReportCtrl* controller);

    // The title for a table name: the comparison tree's view has its own.
    static QString TitleOf(const QString& tableName);

private:
    void Report_ReportStart();
    void Report_FetchData(bool& eof);
    void PageHeader_Format();
    void PageHeader_BeforePrint();
    void Detail_BeforePrint();
    void PageFooter_Format();
    void Report_ToolbarClick(const QString& caption);

    QPointer<datalib::CReportCtrl> reportCtrl_;
};

// A grid printed as rptPublic prints a data view's grid, written as PDF without a
// window (the headless runs); title as the page header's. False with the reason.
bool SaveGridReportAsPdf(const platform::grid::GridData& grid, const QString& title, const QString& path,
                         QString* error = nullptr);

}  // namespace printing
