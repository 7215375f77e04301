#pragma once
// The report previews' common settings and commands: their placement, data
// connection, extra tools and Persian captions (SetupReportViewer), the handling of
// the tools by caption (HandleReportToolbar), saving and loading report documents
// (".rdf") and the exports to text, workbook, PDF and RTF. File names come from the
// file dialog service only; a file that cannot be written or read gives a message and
// the preview keeps its pages.

#include <QString>

namespace platform::report {
class Report;
class ReportViewer;
}

namespace grids {

// The preview that shows the report; nullptr for a report without one (headless).
platform::report::ReportViewer* ViewerOf(platform::report::Report& report);

// Places the preview, gives DataControl1 the reporting connection's session, adds the
// tools "RTF", "Excel", "Text", "توقف", "بازگشت", sets the toolbar's font, zoom to page
// width, the Persian entries and the standard tools' Persian captions.
void SetupReportViewer(platform::report::Report& report);
// The same without the data connection, with "طراحي" as the first added tool (the
// grid printout).
void SetupGridReportViewer(platform::report::Report& report);
// By the tool's caption: "بازگشت" closes, "ذخيره" / "بازيابي" save and load the
// document, "PDF", "RTF", "Excel", "Text" export, "توقف" stops the layout. Others are
// the viewer's.
void HandleReportToolbar(platform::report::Report& report, const QString& caption);

void LoadReportDocument(platform::report::Report& report);
void SaveReportDocument(platform::report::Report& report);
// kind 0 text, 1 workbook (.xlsx), 2 PDF, 3 RTF.
void ExportReport(int kind, platform::report::Report& report);
void ExportToText(platform::report::Report& report);
void ExportToExcel(platform::report::Report& report);
void ExportToPdf(platform::report::Report& report);
void ExportToRtf(platform::report::Report& report);
// The file dialog service's answer (empty when cancelled).
QString AskReportFileName(const QString& filter, const QString& extension, bool showOpen);

// Opens a preview of the report (it takes the report) as a new window inside the main
// window, and starts its layout.
platform::report::ReportViewer* ShowReportPreview(platform::report::Report* report);
// Makes ShowMdiChild the way every preview opens (the main window calls it once).
void InstallPreviewHost();

}  // namespace grids
