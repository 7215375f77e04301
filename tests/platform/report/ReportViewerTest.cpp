// The preview: its tools and their order, ToolbarClick for every tool, paging, zoom,
// the contents pane, printing through the print dialog service, and closing while
// the layout runs.
#include "ReportFixture.h"

#include "platform/report/ReportViewer.h"
#include "support/Doubles.h"
#include "support/Printers.h"
#include "support/XlsxReader.h"

#include <QComboBox>
#include <QPointer>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace platform::report;

namespace {

TEST(ReportViewer, ToolsByCaptionAndEveryClickReported)
{
    // release hands the report over to the viewer; the viewer itself has no parent and is deleted
    // at the end of the test.
    auto* viewer = new ReportViewer(report_fixture::Make().release());
    QStringList clicks;
    // Every click reaches ToolbarClick with the tool's current caption and its index, even when
    // the tool has no effect, as the second Forward on the last page shows.
    viewer->report()->ToolbarClick = [&](const QString& caption, int index) {
        clicks << QStringLiteral("%1:%2").arg(caption).arg(index);
    };
    EXPECT_EQ(viewer->Tools().Captions(),
              (QStringList{QStringLiteral("&Print..."), QStringLiteral("&Back"), QStringLiteral("F&orward")}));
    // Add appends after the three built-in tools, so the new tool gets index 3.
    EXPECT_EQ(viewer->Tools().Add(QStringLiteral("ذخيره")), 3);
    viewer->Tools().ByCaption(QStringLiteral("&Back"))->SetCaption(QStringLiteral("قبلي"));
    // A renamed tool is found only by its new caption.
    EXPECT_EQ(viewer->Tools().ByCaption(QStringLiteral("&Back")), nullptr);
    viewer->Start();
    QTRY_VERIFY(!viewer->report()->IsRunning());
    EXPECT_EQ(viewer->PageCount(), 2);
    EXPECT_EQ(viewer->CurrentPage(), 1);
    viewer->ClickTool(QStringLiteral("بعدي"));  // no such tool: nothing
    // Index 2 is Forward.
    viewer->ClickTool(2);
    EXPECT_EQ(viewer->CurrentPage(), 2);
    viewer->ClickTool(2);
    EXPECT_EQ(viewer->CurrentPage(), 2) << "no page after the last";
    viewer->ClickTool(QStringLiteral("قبلي"));
    EXPECT_EQ(viewer->CurrentPage(), 1);
    viewer->ClickTool(QStringLiteral("ذخيره"));
    EXPECT_EQ(clicks, (QStringList{QStringLiteral("F&orward:2"), QStringLiteral("F&orward:2"), QStringLiteral("قبلي:1"),
                                   QStringLiteral("ذخيره:3")}));
    delete viewer;
}

TEST(ReportViewer, ContentsPaneZoomAndPageBox)
{
    ReportViewer viewer(report_fixture::Make().release());
    // Entry 0 is the header of the contents pane, and entry 1 is the zoom box's text for
    // fit-to-width, the zoom value -1.
    viewer.SetEntry(0, QStringLiteral("فهرست"));
    viewer.SetEntry(1, QStringLiteral("عرض صفحه"));
    viewer.show();
    viewer.Start();
    QTRY_VERIFY(!viewer.report()->IsRunning());
    QTreeWidget* contents = viewer.contentsPane();
    EXPECT_TRUE(contents->isVisible());
    EXPECT_EQ(contents->headerItem()->text(0), QStringLiteral("فهرست"));
    ASSERT_EQ(contents->topLevelItemCount(), 2);
    EXPECT_EQ(contents->topLevelItem(1)->text(0), QStringLiteral("جنوب"));
    EXPECT_EQ(contents->topLevelItem(1)->child(1)->text(0), QStringLiteral("بندرعباس"));
    // The contents entry for بندرعباس holds page index 1, which becomes page number 2, and the
    // page box follows it.
    emit contents->itemClicked(contents->topLevelItem(1)->child(1), 0);
    EXPECT_EQ(viewer.CurrentPage(), 2);
    EXPECT_EQ(viewer.pageBox()->value(), 2);
    // The page box also drives the viewer, the other way round.
    viewer.pageBox()->setValue(1);
    EXPECT_EQ(viewer.CurrentPage(), 1);
    viewer.SetZoom(-1);
    EXPECT_EQ(viewer.zoomBox()->currentText(), QStringLiteral("عرض صفحه"));
}

TEST(ReportViewer, PrintsThroughThePrintDialog)
{
    testing_support::ServiceDoubles services;
    QTemporaryDir dir;
    ReportViewer viewer(report_fixture::Make().release());
    viewer.report()->Caption = QStringLiteral("فروش");
    viewer.report()->Run(false);
    // Cancelled: nothing printed, nothing said.
    EXPECT_FALSE(viewer.PrintPages());
    ASSERT_EQ(services.printer.requests.size(), 1);
    EXPECT_EQ(services.printer.requests[0].documentName, QStringLiteral("فروش"));
    // The print request carries the report's Caption and the fixture's two pages.
    EXPECT_EQ(services.printer.requests[0].pageCount, 2);
    EXPECT_TRUE(services.messages.calls.isEmpty());
    services.printer.path = dir.filePath(QStringLiteral("printed.pdf"));
    // Tool 0 is Print; once a path is set, the double writes a PDF there.
    viewer.ClickTool(0);
    EXPECT_EQ(services.printer.finished, 1);
    EXPECT_TRUE(testing_support::readAll(services.printer.path).startsWith("%PDF"));
    // A failure is shown once through the message service, with the reason on the line under a
    // fixed first line.
    services.printer.failWith = QStringLiteral("out of paper");
    EXPECT_FALSE(viewer.PrintPages());
    ASSERT_EQ(services.messages.calls.size(), 1);
    EXPECT_EQ(services.messages.calls[0].prompt, QStringLiteral("چاپ ممكن نيست\nout of paper"));
}

TEST(ReportViewer, ClosingWhileTheLayoutRunsStopsIt)
{
    auto* report = new Report();
    report->Detail().Add(ControlKind::TextBox, QStringLiteral("txt"), 0, 0, 3000, 300).dataField = QStringLiteral("N");
    std::vector<db::Row> rows;
    for (int i = 0; i < 20000; ++i)
        rows.push_back({db::Value::integer(i)});
    report->DataControl1.SetRecordset(db::Recordset({{QStringLiteral("N"), db::Type::Integer}}, std::move(rows)));
    // 20000 rows at 10 per slice keep the layout running when the window closes.
    report->rowsPerSlice = 10;
    // QPointer turns null when its object is deleted, so the checks below see whether the viewer
    // and the report are gone.
    QPointer<ReportViewer> viewer = new ReportViewer(report);
    QPointer<Report> watched = report;
    viewer->show();
    viewer->Start();
    EXPECT_GE(viewer->PageCount(), 1) << "page 1 at once";
    EXPECT_TRUE(report->IsRunning());
    viewer->close();
    QTRY_VERIFY(viewer.isNull());
    EXPECT_TRUE(watched.isNull()) << "the report went with its window";
    // The short wait lets any slice already queued run after the report is gone.
    QTest::qWait(10);
}

}  // namespace
