/*
 * Sets up the report viewer windows and acts on their toolbar. It adds the toolbar buttons and
 * Persian captions and turns button captions into stop, close, save, load and export actions. It
 * asks for file names through the platform file dialogs and sends every preview window through
 * ShowMdiChild. The viewer is the report's Qt parent, and the functions that need it return
 * quietly when there is none. Export kinds are indices 0 to 3 into one table: text, workbook, PDF,
 * RTF.
 */
#include "grids/mdlReportSetting.h"

#include "datalib/CConnection.h"
#include "grids/Context.h"
#include "grids/WindowHost.h"
#include "platform/os/Interaction.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportFile.h"
#include "platform/report/ReportViewer.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QMdiSubWindow>

namespace grids {

using platform::report::Report;
using platform::report::ReportViewer;

namespace {

constexpr int kErrorFlags = platform::mb::Critical | platform::mb::RightAligned | platform::mb::RtlReading;

const QString kCannotSave = QStringLiteral("ذخيره فايل ممكن نيست");
const QString kCannotLoad = QStringLiteral("بازيابي فايل ممكن نيست");

void setup(Report& report, bool designTool)
{
    // A report not placed in a viewer gets no setup at all, not even its buttons.
    ReportViewer* viewer = ViewerOf(report);
    if (!viewer)
        return;
    // Placement of a normal window: the corner of the main window's area, else a
    // little below the top of the screen (15 and 600 twips).
    QWidget* frame = viewer->parentWidget() && qobject_cast<QMdiSubWindow*>(viewer->parentWidget())
                         ? viewer->parentWidget()
                         : nullptr;
    // frame is the MDI sub-window when the viewer sits in one; only a frame, or a top-level
    // viewer, that is neither maximised nor minimised is moved.
    if (frame && !(frame->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)))
        frame->move(0, 0);
    else if (!frame && viewer->isWindow() && !(viewer->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)))
        viewer->move(1, 40);
    // The design button comes first and only for grid reports; the five common buttons follow in
    // this order.
    if (designTool)
        viewer->Tools().Add(QStringLiteral("طراحي"));
    for (const char* caption : {"RTF", "Excel", "Text", "توقف", "بازگشت"})
        viewer->Tools().Add(QString::fromUtf8(caption));
    QFont font(QStringLiteral("TAHOMA"));
    font.setPointSize(8);
    font.setBold(false);
    viewer->SetToolbarFont(font);
    viewer->SetToolbarVisible(true);
    viewer->SetZoom(-1);
    viewer->SetEntry(0, QStringLiteral("فهرست"));
    viewer->SetEntry(1, QStringLiteral("عرض صفحه"));
    viewer->SetEntry(2, QStringLiteral("كل صفحه"));
    const struct {
        const char* from;
        const char* to;
    } renames[] = {{"&Back", "قبلي"}, {"F&orward", "بعدي"}, {"&Print...", "چاپ"}};
    // Stock buttons are found by their English captions; a caption not found is skipped and that
    // button keeps its text.
    for (const auto& rename : renames)
        if (platform::report::Tool* tool = viewer->Tools().ByCaption(QString::fromUtf8(rename.from)))
            tool->SetCaption(QString::fromUtf8(rename.to));
}

}  // namespace

// qobject_cast gives nullptr when the parent is missing or is not a ReportViewer.
ReportViewer* ViewerOf(Report& report) { return qobject_cast<ReportViewer*>(report.parent()); }

void SetupReportViewer(Report& report)
{
    // With a report connection the data control keeps its source but moves to that connection's
    // session; without one it is left untouched.
    if (datalib::CConnection* connection = ReportConnection())
        report.DataControl1.SetSource(connection->Connection().session(), report.DataControl1.Source());
    setup(report, false);
}

// Grid reports get the design button but no rebinding of the data control, the reverse of
// SetupReportViewer.
void SetupGridReportViewer(Report& report) { setup(report, true); }

void HandleReportToolbar(Report& report, const QString& caption)
{
    // Dispatch is by exact caption; a caption not listed here, such as the design button's, does
    // nothing.
    if (caption == QStringLiteral("بازگشت")) {
        if (ReportViewer* viewer = ViewerOf(report)) {
            // The running report is stopped first. The window closed is the MDI sub-window holding
            // the viewer, or the viewer itself when it stands alone.
            report.Stop();
            QWidget* window = viewer->parentWidget() && qobject_cast<QMdiSubWindow*>(viewer->parentWidget())
                                  ? viewer->parentWidget()
                                  : viewer;
            window->close();
        }
    } else if (caption == QStringLiteral("ذخيره")) {
        SaveReportDocument(report);
    } else if (caption == QStringLiteral("بازيابي")) {
        LoadReportDocument(report);
    } else if (caption == QStringLiteral("PDF")) {
        ExportReport(2, report);
    } else if (caption == QStringLiteral("RTF")) {
        ExportReport(3, report);
    } else if (caption == QStringLiteral("Excel")) {
        ExportReport(1, report);
    } else if (caption == QStringLiteral("Text")) {
        ExportReport(0, report);
    } else if (caption == QStringLiteral("توقف")) {
        report.Stop();
    }
}

QString AskReportFileName(const QString& filter, const QString& extension, bool showOpen)
{
    platform::ui::FileDialogRequest request;
    request.filter = filter;
    request.defaultExtension = extension;
    // The dialog is parented to whatever window is active, possibly none; an empty name makes
    // every caller stop without a message.
    QWidget* parent = QApplication::activeWindow();
    return showOpen ? platform::ui::fileDialogs().openFileName(parent, request)
                    : platform::ui::fileDialogs().saveFileName(parent, request);
}

void SaveReportDocument(Report& report)
{
    const QString path = AskReportFileName(QStringLiteral("Report Document File (*.rdf)|*.rdf"), QStringLiteral(".rdf"), false);
    if (path.isEmpty())
        return;
    QString why;
    // The reason SaveDocument gives is shown under the fixed cannot-save text.
    if (!platform::report::SaveDocument(report.Pages(), path, &why))
        platform::MsgBox(kCannotSave + QLatin1Char('\n') + why, kErrorFlags, QStringLiteral("خطا"));
}

void LoadReportDocument(Report& report)
{
    const QString path = AskReportFileName(QStringLiteral("Report Document File (*.rdf)|*.rdf"), QStringLiteral(".rdf"), true);
    if (path.isEmpty())
        return;
    platform::report::Document document;
    QString why;
    if (!platform::report::LoadDocument(document, path, &why)) {
        platform::MsgBox(kCannotLoad + QLatin1Char('\n') + why, kErrorFlags, QStringLiteral("خطا"));
        return;
    }
    // A loaded document replaces what the viewer shows; without a viewer it becomes the report's
    // pages directly.
    if (ReportViewer* viewer = ViewerOf(report))
        viewer->ShowDocument(std::move(document));
    else
        report.SetPages(std::move(document));
}

void ExportReport(int kind, Report& report)
{
    struct Kind {
        const char* filter;
        const char* extension;
    };
    // A real workbook here is .xlsx, as the export window's own workbook format.
    static const Kind kinds[] = {
        {"Text Format (*.txt)|*.txt", ".txt"},
        {"Excel Format (*.xlsx)|*.xlsx", ".xlsx"},
        {"Portable Document Format (*.pdf)|*.pdf", ".pdf"},
        {"Rich Text Format (*.rtf)|*.rtf", ".rtf"},
    };
    // Kinds outside 0 to 3 return before any dialog, so the table is only indexed in range.
    if (kind < 0 || kind > 3)
        return;
    const QString path = AskReportFileName(QString::fromLatin1(kinds[kind].filter), QString::fromLatin1(kinds[kind].extension), false);
    if (path.isEmpty())
        return;
    QString why;
    bool written = false;
    switch (kind) {
    case 0: written = platform::report::ExportText(report.Pages(), path, &why); break;
    case 1: written = platform::report::ExportXlsx(report.Pages(), path, &why); break;
    // Only the PDF export passes the report's caption along.
    case 2: written = platform::report::ExportPdf(report.Pages(), path, report.Caption, &why); break;
    case 3: written = platform::report::ExportRtf(report.Pages(), path, &why); break;
    }
    // Any failed export shows the same cannot-save text with the exporter's reason.
    if (!written)
        platform::MsgBox(kCannotSave + QLatin1Char('\n') + why, kErrorFlags, QStringLiteral("خطا"));
}

// Each wrapper fixes one index of the kinds table.
void ExportToText(Report& report) { ExportReport(0, report); }
void ExportToExcel(Report& report) { ExportReport(1, report); }
void ExportToPdf(Report& report) { ExportReport(2, report); }
void ExportToRtf(Report& report) { ExportReport(3, report); }

ReportViewer* ShowReportPreview(Report* report)
{
    // Installing again on every call keeps previews going through ShowMdiChild even when
    // SetWindowHost has not run.
    InstallPreviewHost();
    return platform::report::ShowPreview(report);
}

void InstallPreviewHost()
{
    // Each preview opens as kind C with newInstance set, titled with the viewer's current title.
    platform::report::SetPreviewHost([](ReportViewer* viewer) {
        OpenOptions options;
        options.kind = OpenKind::C;
        options.newInstance = true;
        options.caption = viewer->windowTitle();
        // The factory returns the viewer that already exists; nothing new is constructed.
        ShowMdiChild(QStringLiteral("ReportViewer"), [viewer] { return viewer; }, options);
    });
}

}  // namespace grids
