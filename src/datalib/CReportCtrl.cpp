/*
 * Links a data view's grid to a printed report and to a form for designing that report. Attach
 * hooks the report's DataInitialize callback to prepare, which lays out the header and detail
 * bands from the grid printout. FetchData then feeds the report its rows. ShowDesignForm fills a
 * form from the library interface with editors for the title, page and columns. Restart copies
 * those editors back into the printout and page, then runs the report again. Each public entry
 * point checks alive() first, so a closed view yields an empty report or a message.
 */
#include "datalib/CReportCtrl.h"

#include "datalib/CDataView.h"
#include "datalib/CSystem.h"
#include "datalib/LibraryInterface.h"
#include "platform/os/Interaction.h"
#include "platform/report/ReportViewer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace datalib {

using platform::report::Report;

// The grid is taken only here, so a controller built without a view keeps no grid and alive()
// stays false for good.
CReportCtrl::CReportCtrl(CDataView* view, QObject* parent) : QObject(parent), view_(view)
{
    if (view)
        grid_ = view->Grid();
}

CReportCtrl::~CReportCtrl()
{
    // The design form is only scheduled for deletion here; the event loop destroys it later.
    if (design_)
        design_->deleteLater();
}

QString CReportCtrl::ClosedMessage() { return QStringLiteral("جدول اين گزارش بسته شده است"); }

// All three must hold: the view still exists, it is not done, and its grid still exists.
bool CReportCtrl::alive() const { return view_ && !view_->IsDone() && grid_; }

CDataView* CReportCtrl::DataView() const { return alive() ? view_.data() : nullptr; }

void CReportCtrl::Attach(Report* report)
{
    report_ = report;
    if (!report)
        return;
    // prepare runs each time the report initializes its data, so the layout follows the grid's
    // current columns and the page width.
    report->DataInitialize = [this] { prepare(); };
}

void CReportCtrl::prepare()
{
    if (!report_)
        return;
    // Guarantees a group exists, so GroupHeader(0) always has a band to return.
    if (report_->GroupCount() == 0)
        report_->AddGroup(QString());
    platform::report::Band& header = report_->GroupHeader(0);
    // A closed view leaves the report with cleared bands and no grid, so it prints empty.
    if (!alive()) {
        printout_.SetGrid(nullptr);
        header.Clear();
        report_->Detail().Clear();
        return;
    }
    printout_.SetGrid(grid_.data());
    // The columns take the page's whole print width (wider when turned to landscape).
    printout_.Prepare(header, report_->Detail(), report_->page.printWidth());
}

void CReportCtrl::FetchData(bool& eof)
{
    // Reporting eof ends the row loop at once when there is no report or the view has closed.
    if (!report_ || !alive()) {
        eof = true;
        return;
    }
    printout_.FetchData(report_->Detail(), eof);
}

void CReportCtrl::ShowDesignForm()
{
    if (!alive()) {
        platform::MsgBox(ClosedMessage(), platform::mb::Exclamation | platform::mb::RightAligned | platform::mb::RtlReading,
                         QStringLiteral("توجه"));
        return;
    }
    CSystem* system = SystemObject();
    LibraryInterface* library = system ? system->Interface() : nullptr;
    if (!library)
        return;
    // Columns are seeded from the grid's shown columns only while the list is empty, so edits from
    // an earlier design session are kept.
    if (printout_.Columns().empty())
        printout_.SetColumns(platform::grid::GridPrintout::ShownColumns(*grid_));
    QString detailName, headerName;
    // The library returns the form and, by reference, the object names of its header and detail
    // containers.
    QWidget* form = library->GetDesignForm(this, detailName, headerName);
    if (!form)
        return;
    // A different form from an earlier call is closed before this one replaces it.
    if (design_ && design_ != form)
        design_->close();
    design_ = form;
    QWidget* header = form->findChild<QWidget*>(headerName);
    QWidget* detail = form->findChild<QWidget*>(detailName);
    // A name with no matching child gives nullptr, and fillDesign skips that part.
    fillDesign(header, detail);
    form->show();
    form->raise();
}

void CReportCtrl::fillDesign(QWidget* header, QWidget* detail)
{
    if (header) {
        auto* form = new QFormLayout(header);
        txtTitle_ = new QLineEdit(header);
        txtTitle_->setObjectName(QStringLiteral("txtTitle"));
        txtTitle_->setText(report_ ? report_->Caption : title_);
        cboOrientation_ = new QComboBox(header);
        cboOrientation_->setObjectName(QStringLiteral("cboOrientation"));
        cboOrientation_->addItems({QStringLiteral("عمودي"), QStringLiteral("افقي")});
        cboOrientation_->setCurrentIndex(report_ && report_->page.landscape ? 1 : 0);
        txtMarginLR_ = new QSpinBox(header);
        txtMarginLR_->setObjectName(QStringLiteral("txtMarginLR"));
        txtMarginTB_ = new QSpinBox(header);
        txtMarginTB_->setObjectName(QStringLiteral("txtMarginTB"));
        for (QSpinBox* box : {txtMarginLR_.data(), txtMarginTB_.data()}) {
            // Both margin boxes accept 0 to 2880 in steps of 50; they default to 567 when there is
            // no report.
            box->setRange(0, 2880);
            box->setSingleStep(50);
        }
        // Only the left and top margins are shown; readDesign writes each value to both opposite
        // sides.
        txtMarginLR_->setValue(report_ ? report_->page.leftMargin : 567);
        txtMarginTB_->setValue(report_ ? report_->page.topMargin : 567);
        form->addRow(QStringLiteral("عنوان"), txtTitle_);
        form->addRow(QStringLiteral("جهت صفحه"), cboOrientation_);
        form->addRow(QStringLiteral("حاشيه چپ و راست"), txtMarginLR_);
        form->addRow(QStringLiteral("حاشيه بالا و پايين"), txtMarginTB_);
    }
    if (detail) {
        auto* layout = new QVBoxLayout(detail);
        layout->setContentsMargins(0, 0, 0, 0);
        columnsTable_ = new QTableWidget(detail);
        columnsTable_->setObjectName(QStringLiteral("grdColumns"));
        columnsTable_->setColumnCount(3);
        columnsTable_->setHorizontalHeaderLabels({QStringLiteral("چاپ"), QStringLiteral("عنوان ستون"), QStringLiteral("عرض")});
        const auto& columns = printout_.Columns();
        columnsTable_->setRowCount(int(columns.size()));
        // One row per printout column: a print checkbox, the caption and the width, in printout
        // order.
        for (int i = 0; i < int(columns.size()); ++i) {
            auto* tick = new QTableWidgetItem();
            tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
            tick->setCheckState(columns[std::size_t(i)].print ? Qt::Checked : Qt::Unchecked);
            columnsTable_->setItem(i, 0, tick);
            columnsTable_->setItem(i, 1, new QTableWidgetItem(columns[std::size_t(i)].caption));
            columnsTable_->setItem(i, 2, new QTableWidgetItem(QString::number(columns[std::size_t(i)].twips)));
        }
        columnsTable_->horizontalHeader()->setStretchLastSection(true);
        columnsTable_->resizeColumnsToContents();
        layout->addWidget(columnsTable_);
    }
}

void CReportCtrl::readDesign()
{
    if (columnsTable_) {
        auto& columns = printout_.Columns();
        // The loop stops at the shorter of the table and the column list, so extra rows are
        // ignored.
        for (int i = 0; i < columnsTable_->rowCount() && i < int(columns.size()); ++i) {
            {
                auto& column = columns[std::size_t(i)];
                if (auto* tick = columnsTable_->item(i, 0))
                    column.print = tick->checkState() == Qt::Checked;
                if (auto* caption = columnsTable_->item(i, 1))
                    column.caption = caption->text();
                bool ok = false;
                // The width is taken only when the cell parses as a positive integer. For example,
                // "abc" or "0" leaves the old width in place.
                const int twips = columnsTable_->item(i, 2) ? columnsTable_->item(i, 2)->text().toInt(&ok) : 0;
                if (ok && twips > 0)
                    column.twips = twips;
            }
        }
    }
    if (report_) {
        if (txtTitle_)
            report_->Caption = txtTitle_->text();
        if (cboOrientation_)
            report_->page.landscape = cboOrientation_->currentIndex() == 1;
        if (txtMarginLR_)
            report_->page.leftMargin = report_->page.rightMargin = txtMarginLR_->value();
        if (txtMarginTB_)
            report_->page.topMargin = report_->page.bottomMargin = txtMarginTB_->value();
    }
}

void CReportCtrl::Restart()
{
    if (!alive()) {
        platform::MsgBox(ClosedMessage(), platform::mb::Exclamation | platform::mb::RightAligned | platform::mb::RtlReading,
                         QStringLiteral("توجه"));
        return;
    }
    // The design is read before the report check, so column edits reach the printout even when no
    // report is attached.
    readDesign();
    if (!report_)
        return;
    report_->Stop();
    // A report shown in a viewer is restarted through the viewer; otherwise it runs directly with
    // Run(false).
    if (auto* viewer = qobject_cast<platform::report::ReportViewer*>(report_->parent()))
        viewer->Start();
    else
        report_->Run(false);
}

}  // namespace datalib
