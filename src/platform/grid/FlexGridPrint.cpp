/*
 * Builds a printable report from the grid and sends its pages to the print path. MakeGridReport
 * lays out a page header from up to three tab-separated parts of the document name, a caption
 * group band and a detail band that the GridPrintout prepares and fills, and a page-number footer.
 * PrintGrid runs that report and passes its pages, with an A4 layout built from the same
 * orientation and margins, to PrintDocument. The report's FetchData callback reads rows through
 * the printout by reference, so the printout must outlive every run of the report.
 */
#include "platform/grid/FlexGrid.h"
#include "platform/grid/GridPrintout.h"
#include "platform/report/ReportViewer.h"
#include "platform/ui/PrintDialog.h"

namespace platform::grid {

using namespace platform::report;

std::unique_ptr<Report> MakeGridReport(const GridData& grid, GridPrintout& printout, const QString& docName,
                                       int orientation, int marginLR, int marginTB)
{
    auto report = std::make_unique<Report>();
    // Orientation 2 means landscape; any other value gives portrait. Negative margins are raised
    // to 0.
    report->page.landscape = orientation == 2;
    report->page.leftMargin = report->page.rightMargin = std::max(0, marginLR);
    report->page.topMargin = report->page.bottomMargin = std::max(0, marginTB);
    // The print width has a floor of 1440 units, so each header third is at least 480 units wide.
    const int width = std::max(1440, report->page.printWidth());
    report->PrintWidth = width;
    // The parts are left, centre and right header texts; the caption joins them with spaces, e.g.
    // "A\tB\tC" gives "A B C".
    const QStringList parts = docName.split(QLatin1Char('\t'));
    report->Caption = QStringList(parts).join(QLatin1Char(' ')).trimmed();

    Band& header = report->PageHeader();
    // An empty document name leaves the header band with no height.
    header.height = docName.isEmpty() ? 0 : 480;
    const int third = width / 3;
    const struct {
        int index;
        int left;
        int align;
    } places[] = {{0, 0, Qt::AlignLeft}, {1, third, Qt::AlignHCenter}, {2, 2 * third, Qt::AlignRight}};
    const char* names[] = {"lblLeft", "lblCentre", "lblRight"};
    for (const auto& place : places) {
        // Missing or empty parts get no label, e.g. "A\t\tC" has no centre label.
        if (place.index >= parts.size() || parts[place.index].isEmpty())
            continue;
        // The centre part may take the whole width; the sides their third.
        const bool centre = place.index == 1;
        Control& label = header.Add(ControlKind::Label, QString::fromLatin1(names[place.index]), centre ? 0 : place.left,
                                    0, centre ? width : third, 400);
        label.text = parts[place.index];
        label.bold = true;
        label.fontSize = 10;
        label.alignment = place.align | Qt::AlignVCenter;
    }
    Band& captions = report->AddGroup(QString(), 360, 0);
    printout.SetGrid(&grid);
    printout.Prepare(captions, report->Detail(), width);
    // The callback captures the raw report pointer and the printout, so neither may be destroyed
    // while the report can still fetch rows.
    report->FetchData = [r = report.get(), &printout](bool& eof) { printout.FetchData(r->Detail(), eof); };

    Band& footer = report->PageFooter();
    footer.height = 400;
    Control& page = footer.Add(ControlKind::PageNumber, QStringLiteral("txtPage"), 0, 80, width, 300);
    page.text = QStringLiteral("صفحه {n} از {m}");
    page.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    return report;
}

bool FlexGrid::PrintGrid(const QString& docName, bool showDialog, int orientation, int marginLR, int marginTB)
{
    GridPrintout printout;
    std::unique_ptr<Report> report = MakeGridReport(*this, printout, docName, orientation, marginLR, marginTB);
    // The report must run before Pages() is read, since the page count and the document both come
    // from it.
    report->Run(false);
    const Document& document = report->Pages();

    platform::ui::PrintRequest request;
    request.documentName = report->Caption;
    request.showDialog = showDialog;
    request.pageCount = int(document.pages.size());
    const PageSettings& settings = report->page;
    // Paper is always A4; margins held in twentieths of a point are divided by 20 to give points.
    request.layout = QPageLayout(QPageSize(QPageSize::A4), orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait,
                                 QMarginsF(settings.leftMargin / 20.0, settings.topMargin / 20.0,
                                           settings.rightMargin / 20.0, settings.bottomMargin / 20.0),
                                 QPageLayout::Point);
    return PrintDocument(document, request, this);
}

}  // namespace platform::grid
