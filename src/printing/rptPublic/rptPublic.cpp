/*
 * Defines a grid printout as a report with a fixed page frame. The constructor lays out the title,
 * date, time, page number and user, and wires the report's events to private handlers. Rows come
 * through FetchData from the controller set by SetReportCtrl. SaveGridReportAsPdf reuses the frame
 * without a controller: it draws rows from a grid and exports the finished pages.
 */
#include "printing/rptPublic/rptPublic.h"

#include "calendar/DateModule.h"
#include "datalib/CDataView.h"
#include "datalib/CReportCtrl.h"
#include "grids/Context.h"
#include "grids/mdlReportSetting.h"
#include "platform/grid/GridPrintout.h"
#include "platform/os/Clock.h"
#include "platform/report/ReportExport.h"

#include <QLocale>

namespace printing {

using platform::report::Band;
using platform::report::Control;
using platform::report::ControlKind;

namespace {

// Takes the text as UTF-8, so the Persian captions below keep their letters.
void label(Band& band, const char* name, const char* text, int left, int top, int width, int height)
{
    Control& c = band.Add(ControlKind::Label, QString::fromLatin1(name), left, top, width, height);
    c.text = QString::fromUtf8(text);
}

void textBox(Band& band, const char* name, int left, int top, int width, int height)
{
    band.Add(ControlKind::TextBox, QString::fromLatin1(name), left, top, width, height);
}

// Every label and text box of the band in Tahoma 8.
void styleBand(Band& band, bool bold)
{
    // Only labels and text boxes take the font; controls of other kinds are left as they are.
    for (const auto& c : band.Controls()) {
        if (c->Kind() != ControlKind::Label && c->Kind() != ControlKind::TextBox)
            continue;
        c->fontFamily = QStringLiteral("Tahoma");
        c->fontSize = 8;
        c->bold = bold;
    }
}

}  // namespace

rptPublic::rptPublic(QObject* parent) : Report(parent)
{
    name = QStringLiteral("rptPublic");
    setObjectName(name);
    PrintWidth = 10772;

    Band& header = PageHeader();
    header.height = 1425;
    label(header, "Label1", "", 2775, 285, 5805, 705);
    label(header, "Label6", " : تاريـخ گزارش", 1134, 567, 1559, 283);
    label(header, "lblDate", "lblDate", 142, 567, 992, 283);
    label(header, "Label7", ": ساعت ", 1134, 850, 1559, 284);
    label(header, "lblTime", "lblTime", 142, 850, 992, 284);
    header.control(QStringLiteral("Label1"))->alignment = Qt::AlignHCenter | Qt::AlignVCenter;

    // This single unnamed group is the band that SaveGridReportAsPdf hands to the grid printout as
    // GroupHeader(0), together with Detail.
    AddGroup(QString(), 360, 360);
    Detail().height = 300;

    Band& footer = PageFooter();
    footer.height = 840;
    label(footer, "Label43", ":صفحه ", 1417, 142, 709, 283);
    textBox(footer, "txtpageNo", 567, 142, 850, 283);
    textBox(footer, "txtUser", 4252, 142, 4819, 283);
    label(footer, "Label3", " :گزارش گيرنده", 9071, 142, 1701, 283);

    ReportStart = [this] { Report_ReportStart(); };
    FetchData = [this](bool& eof) { Report_FetchData(eof); };
    header.Format = [this] { PageHeader_Format(); };
    header.BeforePrint = [this] { PageHeader_BeforePrint(); };
    Detail().BeforePrint = [this] { Detail_BeforePrint(); };
    footer.Format = [this] { PageFooter_Format(); };
    ToolbarClick = [this](const QString& caption, int) { Report_ToolbarClick(caption); };
}

QString rptPublic::TitleOf(const QString& tableName)
{
    // The comparison ignores case, so vw_production and VW_PRODUCTION get the same title. Any
    // other name, the empty one included, comes back unchanged.
    if (tableName.toUpper() == QStringLiteral("vw_Production").toUpper())
        return QStringLiteral("گزارش مقايسه توليد و فروش");
    return tableName;
}

void rptPublic::SetReportCtrl(datalib::CReportCtrl* controller)
{
    reportCtrl_ = controller;
    // A null controller, or one without a data view, leaves an empty title and attaches nothing.
    datalib::CDataView* view = controller ? controller->DataView() : nullptr;
    const QString title = TitleOf(view ? view->TableName() : QString());
    PageHeader().control(QStringLiteral("Label1"))->text = title;
    Caption = title;
    if (controller)
        controller->Attach(this);
}

void rptPublic::Report_ReportStart() { grids::SetupGridReportViewer(*this); }

void rptPublic::Report_FetchData(bool& eof)
{
    if (!reportCtrl_) {
        eof = true;
        return;
    }
    // The controller sets eof. Without a controller the first fetch ends the report, which then
    // prints only its frame.
    reportCtrl_->FetchData(eof);
}

void rptPublic::PageHeader_Format()
{
    // The title the design window may have changed.
    PageHeader().control(QStringLiteral("Label1"))->text = Caption;
    // The date is taken as six characters: a value of 030512 prints as 03/05/12.
    const QString t = calendar::JalaliToday(QString());
    PageHeader().control(QStringLiteral("lblDate"))->text =
        t.left(2) + QLatin1Char('/') + t.mid(2, 2) + QLatin1Char('/') + t.right(2);
    PageHeader().control(QStringLiteral("lblTime"))->text =
        QLocale::system().toString(platform::clock().now().time(), QLocale::ShortFormat);
}

// Styled in BeforePrint, so the font reaches every control the band holds at print time, not only
// the ones the constructor added.
void rptPublic::PageHeader_BeforePrint() { styleBand(PageHeader(), true); }

void rptPublic::Detail_BeforePrint() { styleBand(Detail(), false); }

void rptPublic::PageFooter_Format()
{
    PageFooter().control(QStringLiteral("txtpageNo"))->text = QString::number(PageNumber());
    PageFooter().control(QStringLiteral("txtUser"))->text = grids::context().session().CurrentUserName;
}

void rptPublic::Report_ToolbarClick(const QString& caption)
{
    // Only the exact design caption opens the design window, and only through a live controller.
    // Every other caption goes to the shared toolbar handling.
    if (caption == QStringLiteral("طراحي")) {
        if (reportCtrl_)
            reportCtrl_->ShowDesignForm();
        return;
    }
    grids::HandleReportToolbar(*this, caption);
}

bool SaveGridReportAsPdf(const platform::grid::GridData& grid, const QString& title, const QString& path,
                         QString* error)
{
    // rows and report live in this frame and the lambdas capture them by reference, so Run and the
    // export finish before return. The constructor's FetchData is replaced, so no controller takes
    // part.
    platform::grid::GridPrintout rows(&grid);
    rptPublic report;
    report.Caption = title;
    report.DataInitialize = [&] { rows.Prepare(report.GroupHeader(0), report.Detail(), report.PrintWidth); };
    report.FetchData = [&](bool& eof) { rows.FetchData(report.Detail(), eof); };
    report.Run(false);
    return platform::report::ExportPdf(report.Pages(), path, title, error);
}

}  // namespace printing
