// The grid as report rows (GridPrintout) and FlexGrid::PrintGrid straight to the print
// dialog: widths scaled to the page, shown rows only, merged runs once, Boolean cells,
// a 1,000-character cell kept in its box, an empty grid; landscape, margins and the
// centred title of a printout.
#include "platform/grid/FlexGrid.h"
#include "platform/grid/GridPrintout.h"
#include "platform/report/ReportExport.h"
#include "support/Doubles.h"
#include "support/Printers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform::grid;
using namespace platform::report;

namespace {

// Builds the grid every test starts from: four columns under one fixed caption row, column 1 typed
// Boolean, and three data rows whose first two share the branch in column 0. Column 2 gets a
// thousands format, column 0 merges freely, and every width is set to 1500. The expected lines in
// each test follow from this data.
void fill(GridData& g)
{
    g.SetCols(4);
    g.SetFixedRows(1);
    g.SetFixedCols(0);
    // The '|'-separated captions line up with the tab-separated fields that AddItem takes, so a
    // field's position picks its column.
    g.SetFormatString(QStringLiteral("شعبه|فعال|مبلغ|كد"));
    g.SetColDataType(1, kTypeBoolean);
    g.AddItem(QStringLiteral("تهران\tTrue\t1234.5\tA"));
    g.AddItem(QStringLiteral("تهران\tFalse\t10\tB"));
    g.AddItem(QStringLiteral("اصفهان\tTrue\t20\tC"));
    // With this format the cell 1234.5 prints as "1,235": it is rounded to a whole number and the
    // thousands are grouped.
    g.SetColFormat(2, QStringLiteral("#,#"));
    // Free merging on column 0 joins the two equal branch cells, so the first test expects that
    // branch text only once.
    g.SetMergeCells(kMergeFree);
    g.SetMergeCol(0, true);
    for (int c = 0; c < 4; ++c)
        g.SetColWidth(c, 1500);
}

// Turns a page into one string per printed line, with the item texts of a line joined by '|'. A
// comparison therefore checks both the texts and how PrintedLines groups them into lines.
QStringList lines(const Page& page)
{
    QStringList out;
    for (const auto& line : PrintedLines(page)) {
        QStringList texts;
        for (const PageItem* item : line)
            texts << item->text;
        out << texts.join(u'|');
    }
    return out;
}

TEST(GridPrintout, TheGridAsShown)
{
    GridData g;
    fill(g);
    // A fourth row and column 3 are added and then hidden, so the expected output keeps three
    // columns and three data rows.
    g.AddItem(QStringLiteral("شيراز\tTrue\t5\tD"));
    g.SetRowHidden(g.Rows() - 1, true);
    g.SetColHidden(3, true);
    GridPrintout printout;
    auto report = MakeGridReport(g, printout, QString(), 1, 567, 567);
    report->Run(false);
    ASSERT_EQ(report->Pages().pages.size(), 1u);
    EXPECT_EQ(lines(report->Pages().pages[0]), (QStringList{
                                                   QStringLiteral("شعبه|فعال|مبلغ"),
                                                   QStringLiteral("تهران|✓|1,235"),
                                                   QStringLiteral("10"),  // the merged branch once; False empty
                                                   QStringLiteral("اصفهان|✓|20"),
                                                   QStringLiteral("صفحه 1 از 1"),
                                               }));
}

// Four columns of 6000 each are far wider than the page, so the report must scale them down to
// fit.
TEST(GridPrintout, WideGridsScaleToThePageAndLongTextsStayInTheirBoxes)
{
    GridData g;
    fill(g);
    for (int c = 0; c < 4; ++c)
        g.SetColWidth(c, 6000);
    // A single cell of 1,000 copies of one letter checks that overlong text is clipped rather than
    // wrapped or spilled.
    g.SetTextMatrix(1, 3, QString(1000, QChar(0x0628)));
    GridPrintout printout;
    auto report = MakeGridReport(g, printout, QString(), 1, 567, 567);
    report->Run(false);
    const int width = report->page.printWidth();
    // Every item must stay within the left margin and the print width, with one unit of slack on
    // each side for rounding.
    for (const PageItem& item : report->Pages().pages[0].items) {
        EXPECT_GE(item.rect.left(), report->page.leftMargin - 1) << item.control.toStdString();
        EXPECT_LE(item.rect.right(), report->page.leftMargin + width + 1) << item.control.toStdString();
        if (item.control == QLatin1String("txtCol3") && item.kind == PageItem::Kind::Text)
            EXPECT_LE(item.rect.height(), 400) << "one line, clipped in its box";
    }
}

TEST(GridPrintout, AnEmptyGridPrintsOnePageWithItsFrameAndCaptions)
{
    GridData g;
    fill(g);
    // Keeping one row leaves only the caption row, so the grid has no data.
    g.SetRows(1);
    GridPrintout printout;
    auto report = MakeGridReport(g, printout, QStringLiteral("\tخالي"), 1, 567, 567);
    report->Run(false);
    ASSERT_EQ(report->Pages().pages.size(), 1u);
    // Even with no data the page is printed with its title, captions and footer. The title's
    // leading tab does not appear in the printed text.
    EXPECT_EQ(lines(report->Pages().pages[0]),
              (QStringList{QStringLiteral("خالي"), QStringLiteral("شعبه|فعال|مبلغ|كد"), QStringLiteral("صفحه 1 از 1")}));
}

TEST(FlexGridPrint, LandscapeMarginsAndTheCentredTitle)
{
    // The doubles record printer requests and message prompts instead of reaching real services.
    testing_support::ServiceDoubles services;
    QTemporaryDir dir;
    FlexGrid grid;
    fill(grid);
    const QString docName = QStringLiteral("\tگزارش فروش پخش - 1405/09/22");
    // Cancelled: nothing printed.
    EXPECT_FALSE(grid.PrintGrid(docName, true, 2, 100, 300));
    ASSERT_EQ(services.printer.requests.size(), 1);
    const platform::ui::PrintRequest& request = services.printer.requests[0];
    EXPECT_EQ(request.documentName, QStringLiteral("گزارش فروش پخش - 1405/09/22"));
    EXPECT_TRUE(request.showDialog);
    EXPECT_EQ(request.layout.orientation(), QPageLayout::Landscape);
    // Margins are compared in points; the page layout is landscape.
    EXPECT_EQ(request.layout.margins(QPageLayout::Point), QMarginsF(5, 15, 5, 15));

    // Once the double has an output path it writes a real file, so this call succeeds, finishes
    // one job and produces a PDF.
    services.printer.path = dir.filePath(QStringLiteral("grid.pdf"));
    EXPECT_TRUE(grid.PrintGrid(docName, false, 2, 100, 300));
    EXPECT_FALSE(services.printer.requests[1].showDialog);
    EXPECT_EQ(services.printer.finished, 1);
    QFile pdf(services.printer.path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));

    // The title across the page, centred; the page wider than high.
    GridPrintout printout;
    // The same arguments are passed to MakeGridReport so the page the printer received can be
    // inspected directly.
    auto report = MakeGridReport(grid, printout, docName, 2, 100, 300);
    report->Run(false);
    const Page& page = report->Pages().pages.at(0);
    EXPECT_GT(page.size.width(), page.size.height());
    bool centred = false;
    for (const PageItem& item : page.items)
        if (item.control == QLatin1String("lblCentre")) {
            // QRect::right() is left + width − 1, hence the +1. The label must span exactly from
            // 100 to the page width minus 100 and be centred horizontally.
            centred = item.text == QStringLiteral("گزارش فروش پخش - 1405/09/22") && (item.align & Qt::AlignHCenter) &&
                      item.rect.left() == 100 && item.rect.right() + 1 == page.size.width() - 100;
        }
    EXPECT_TRUE(centred);
    EXPECT_EQ(lines(page).last(), QStringLiteral("صفحه 1 از 1"));

    // A printer that fails is told.
    services.printer.failWith = QStringLiteral("paper jam");
    EXPECT_FALSE(grid.PrintGrid(docName, false, 2, 100, 300));
    ASSERT_EQ(services.messages.calls.size(), 1);
    EXPECT_EQ(services.messages.calls[0].prompt, QStringLiteral("چاپ ممكن نيست\npaper jam"));
}

}  // namespace
