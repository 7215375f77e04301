// The grid printout through the real wiring: the example window's data view prints
// (CDataView::PrintGrid → the interface object's rptPublic → a new preview through
// the window host), with its title by table, date, page footer, tools, fonts, the
// grid as shown, the exports and documents from its tools, and the design window.
#include "datalib/CConnection.h"
#include "datalib/CReportCtrl.h"
#include "datalib/CSystem.h"
#include "grids/Context.h"
#include "grids/WindowHost.h"
#include "grids/mdlReportSetting.h"
#include "platform/db/embedded/EmbeddedServer.h"
#include "platform/report/ReportViewer.h"
#include "printing/CXInterface.h"
#include "printing/frmDesign/frmDesign.h"
#include "printing/rptPublic/rptPublic.h"
#include "support/DemoServers.h"
#include "support/Doubles.h"
#include "support/Printers.h"
#include "support/XlsxReader.h"
#include "support/griddemo/frmGridDemo.h"

#include <QApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace platform::report;
using namespace testing_support;

namespace {

// The fixture gives the system object the library as its interface, opens the embedded Reporting
// connection, and sets the user name that the page footer prints. It installs a window host that
// shows each window and records its name and newInstance flag, then shows the grid demo window.
// The destructor reverses this: it deletes the leftover previews and design windows and flushes
// deferred deletes while the connection and window still exist, then tears down the rest.
class GridPrintout : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InstallDemoServer(GeneratedDemoServers()); }
    static void TearDownTestSuite() { db::setEmbeddedSessionFactory(nullptr); }
    GridPrintout()
    {
        // Pointing at a member is sound because the destructor body releases the system object
        // before the members are destroyed.
        datalib::CreateSystemObject()->SetInterface(&library);
        connection.OpenConnection();
        grids::context().session().CurrentUserName = QStringLiteral("مدير سيستم");
        // A host that shows each window on its own and records how it was asked.
        grids::SetWindowHost([this](const QString& name, const grids::WindowFactory& make, const grids::OpenOptions& options) {
            opened << name;
            newInstance << options.newInstance;
            QWidget* window = make();
            window->show();
            return window;
        });
        window = std::make_unique<frmGridDemo>(&connection);
        window->show();
    }
    ~GridPrintout() override
    {
        // QPointer becomes null when its widget is destroyed, for example as the child of another
        // widget in this list, and deleting a null pointer does nothing.
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<ReportViewer*>(w) || qobject_cast<printing::frmDesign*>(w))
                windows << w;
        for (const QPointer<QWidget>& w : windows)
            delete w.data();
        // Objects queued with deleteLater are destroyed now, before the window and connection
        // below go away.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window.reset();
        grids::SetWindowHost({});
        grids::context().session().CurrentUserName.clear();
        connection.Done();
        datalib::ReleaseSystemObject();
    }

    // Prints the window's grid as its Print command does; the new preview, laid out.
    ReportViewer* print()
    {
        // print() runs the Print command and expects exactly one window to be opened through the
        // host; otherwise it returns null. It then takes the newest ReportViewer not returned
        // before and polls until its layout has finished.
        const int before = opened.size();
        window->view()->DataView()->RunCommand(datalib::kCmdPrint);
        if (opened.size() != before + 1)
            return nullptr;
        ReportViewer* viewer = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* v = qobject_cast<ReportViewer*>(w); v && !seen.contains(v))
                viewer = v;
        // The result is recorded even when it is null, so the next call skips every preview
        // already returned.
        seen << viewer;
        if (viewer)
            while (viewer->report()->IsRunning())
                QTest::qWait(1);
        return viewer;
    }

    static QStringList textsOf(const Page& page, const QString& control)
    {
        QStringList texts;
        for (const PageItem& item : page.items)
            if (item.control == control && item.kind == PageItem::Kind::Text)
                texts << item.text;
        return texts;
    }

    FakeClock* clock() { return &services.clock; }

    ServiceDoubles services;
    printing::CXInterface library;
    // The connection uses the "embedded" source and the Reporting database, with an empty user and
    // password.
    datalib::CConnection connection{QStringLiteral("embedded"), QStringLiteral("Reporting"), QString(), QString()};
    std::unique_ptr<frmGridDemo> window;
    QStringList opened;
    QList<bool> newInstance;
    QList<ReportViewer*> seen;
};

// The title in Label1 depends on the table name. vw_production, in any case, maps to a fixed
// Persian title; any other name prints as it stands; an empty name prints no Label1 text at all.
// Each of the four prints must open its own new ReportViewer.
TEST_F(GridPrintout, TitleByTableName)
{
    window->Run();
    const struct {
        const char* table;
        const char* title;
    } cases[] = {
        {"vw_production", "گزارش مقايسه توليد و فروش"},
        {"VW_Production", "گزارش مقايسه توليد و فروش"},
        {"Customers", "Customers"},
        {"", ""},
    };
    for (const auto& c : cases) {
        window->view()->DataView()->SetTableName(QString::fromUtf8(c.table));
        ReportViewer* viewer = print();
        ASSERT_NE(viewer, nullptr);
        const QStringList title = textsOf(viewer->report()->Pages().pages.at(0), QStringLiteral("Label1"));
        // The first character of the title tells the empty case apart, and in that case no text is
        // expected.
        EXPECT_EQ(title, c.title[0] ? QStringList{QString::fromUtf8(c.title)} : QStringList{}) << c.table;
    }
    EXPECT_EQ(opened, (QStringList(4, QStringLiteral("ReportViewer"))));
    EXPECT_EQ(newInstance, (QList<bool>{true, true, true, true})) << "a new preview per print request";
}

// lblDate shows the fake clock's day in the Solar Hijri calendar as two-digit year, month and day,
// as the two cases show.
TEST_F(GridPrintout, DateOfPrintingInItsShortForm)
{
    window->Run();
    const struct {
        QDate day;
        const char* shown;
    } cases[] = {{QDate(2026, 12, 13), "05/09/22"}, {QDate(2011, 3, 21), "90/01/01"}};
    for (const auto& c : cases) {
        clock()->setToday(c.day);
        ReportViewer* viewer = print();
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(textsOf(viewer->report()->Pages().pages.at(0), QStringLiteral("lblDate")),
                  QStringList{QString::fromLatin1(c.shown)});
    }
}

// Customer N has amount N, so a printed name can be matched to its amount on any page.
db::Recordset sixHundredRows()
{
    std::vector<db::Row> rows;
    for (int i = 1; i <= 600; ++i)
        rows.push_back({db::Value::text(QStringLiteral("مشتري %1").arg(i)), db::Value::integer(i)});
    return db::Recordset({{QStringLiteral("CustomerName"), db::Type::Text}, {QStringLiteral("Amount"), db::Type::Integer}},
                         std::move(rows));
}

// 600 rows must lay out to at least 12 pages. Page 12's footer must hold its number, the user name
// and its label. The preview must have its nine tools in order, its toolbar font, its zoom value
// and its three zoom entries.
TEST_F(GridPrintout, PageFooterToolbarAndFonts)
{
    window->view()->DataView()->SetDataSource(sixHundredRows());
    ReportViewer* viewer = print();
    ASSERT_NE(viewer, nullptr);
    const Document& pages = viewer->report()->Pages();
    ASSERT_GE(pages.pages.size(), 12u);
    const Page& twelve = pages.pages[11];
    EXPECT_EQ(textsOf(twelve, QStringLiteral("txtpageNo")), QStringList{QStringLiteral("12")});
    EXPECT_EQ(textsOf(twelve, QStringLiteral("txtUser")), QStringList{QStringLiteral("مدير سيستم")});
    EXPECT_EQ(textsOf(twelve, QStringLiteral("Label43")), QStringList{QStringLiteral(":صفحه ")});

    EXPECT_EQ(viewer->Tools().Captions(),
              (QStringList{QStringLiteral("چاپ"), QStringLiteral("قبلي"), QStringLiteral("بعدي"), QStringLiteral("طراحي"),
                           QStringLiteral("RTF"), QStringLiteral("Excel"), QStringLiteral("Text"), QStringLiteral("توقف"),
                           QStringLiteral("بازگشت")}));
    EXPECT_EQ(viewer->ToolbarFont().family(), QStringLiteral("TAHOMA"));
    EXPECT_EQ(viewer->ToolbarFont().pointSize(), 8);
    EXPECT_EQ(viewer->Zoom(), -1);
    EXPECT_EQ((QStringList{viewer->Entry(0), viewer->Entry(1), viewer->Entry(2)}),
              (QStringList{QStringLiteral("فهرست"), QStringLiteral("عرض صفحه"), QStringLiteral("كل صفحه")}));

    // Header bold, detail not; both Tahoma 8.
    int headerItems = 0, detailItems = 0;
    // headerItems reaching exactly 2 shows that Label7 and lblTime each appear once on page 12, so
    // the header repeats on later pages.
    for (const PageItem& item : twelve.items) {
        if (item.kind != PageItem::Kind::Text)
            continue;
        if (item.control == QLatin1String("Label7") || item.control == QLatin1String("lblTime")) {
            ++headerItems;
            EXPECT_TRUE(item.bold) << item.control.toStdString();
            EXPECT_EQ(item.family, QStringLiteral("Tahoma"));
            EXPECT_EQ(item.pointSize, 8);
        }
        if (item.control.startsWith(QLatin1String("txtCol"))) {
            ++detailItems;
            EXPECT_FALSE(item.bold);
            EXPECT_EQ(item.pointSize, 8);
        }
    }
    EXPECT_EQ(headerItems, 2);
    EXPECT_GT(detailItems, 20);
    // The captions again on page 12, and its rows in order.
    const QStringList amounts = textsOf(twelve, QStringLiteral("txtCol2"));
    ASSERT_FALSE(amounts.isEmpty());
    // The first name on page 12 must belong to the first amount there, so the rows stay paired and
    // in order across pages.
    EXPECT_EQ(textsOf(twelve, QStringLiteral("txtCol1")).first(), QStringLiteral("مشتري %1").arg(amounts.first()));
    EXPECT_FALSE(textsOf(twelve, QStringLiteral("lblCol2_0")).isEmpty());
}

// Printing must follow the grid as it is shown. The hidden column 3 is never printed, column
// captions appear on every page, and there is one txtCol4 box for each row that is both visible
// and not hidden. The first page must show the grand total in its own background colour.
TEST_F(GridPrintout, PrintsTheGridAsShown)
{
    window->Run();
    platform::grid::FlexGrid* g = window->view()->Grid();
    // Column 3 (customer group) hidden; everything of level 2 collapsed by the dressing.
    g->SetColHidden(3, true);
    ReportViewer* viewer = print();
    ASSERT_NE(viewer, nullptr);
    QStringList printedRows;
    int shownRows = 0;
    // shownRows counts the rows that will print. hiddenByCollapse counts only the rows the
    // dressing collapsed, which shows that collapsing actually happened.
    for (int r = g->FixedRows(); r < g->Rows(); ++r)
        shownRows += g->IsRowVisible(r) && !g->RowHidden(r) ? 1 : 0;
    int hiddenByCollapse = 0;
    for (int r = g->FixedRows(); r < g->Rows(); ++r)
        hiddenByCollapse += g->IsRowVisible(r) ? 0 : 1;
    ASSERT_GT(hiddenByCollapse, 0) << "the dressing collapses the sellers";
    int detail = 0;
    for (const Page& page : viewer->report()->Pages().pages) {
        EXPECT_TRUE(textsOf(page, QStringLiteral("txtCol3")).isEmpty()) << "the hidden column";
        EXPECT_FALSE(textsOf(page, QStringLiteral("lblCol4_0")).isEmpty()) << "captions on every page";
        for (const PageItem& item : page.items)
            detail += item.control == QLatin1String("txtCol4") && item.kind == PageItem::Kind::Box ? 1 : 0;
    }
    EXPECT_EQ(detail, shownRows) << "one printed row per shown grid row";
    // The grand total in its colour.
    bool grandInColour = false;
    for (const PageItem& item : viewer->report()->Pages().pages[0].items)
        grandInColour |= item.control == QLatin1String("txtCol4") && item.back == QColor(254, 253, 224) &&
                         item.kind == PageItem::Kind::Box;
    EXPECT_TRUE(grandInColour);
}

// The file dialog double hands out its paths in order, one per request. Excel succeeds. The empty
// second path cancels RTF silently. The third path, in a missing directory, makes Text fail with
// the save prefix followed by a reason. The preview keeps its pages through all of this.
TEST_F(GridPrintout, ExportsAndDocumentsFromItsTools)
{
    window->Run();
    ReportViewer* viewer = print();
    ASSERT_NE(viewer, nullptr);
    Report& report = *viewer->report();
    QTemporaryDir dir;
    services.files.paths = {dir.filePath(QStringLiteral("r.xlsx")), QString(), dir.filePath(QStringLiteral("no/such/r.txt"))};
    viewer->ClickTool(QStringLiteral("Excel"));
    ASSERT_EQ(services.files.requests.size(), 1);
    EXPECT_EQ(services.files.requests[0].filter, QStringLiteral("Excel Format (*.xlsx)|*.xlsx"));
    EXPECT_EQ(services.files.requests[0].defaultExtension, QStringLiteral(".xlsx"));
    const Workbook book = readXlsx(dir.filePath(QStringLiteral("r.xlsx")));
    EXPECT_FALSE(book.cells.empty());
    viewer->ClickTool(QStringLiteral("RTF"));  // cancelled: nothing
    EXPECT_TRUE(services.messages.calls.isEmpty());
    viewer->ClickTool(QStringLiteral("Text"));
    ASSERT_EQ(services.messages.calls.size(), 1);
    EXPECT_TRUE(services.messages.calls[0].prompt.startsWith(QStringLiteral("ذخيره فايل ممكن نيست\n")));
    // The prompt must be longer than the prefix, so some reason follows the newline.
    EXPECT_GT(services.messages.calls[0].prompt.size(), QStringLiteral("ذخيره فايل ممكن نيست\n").size());
    EXPECT_GT(viewer->PageCount(), 0) << "the preview keeps its pages";

    // Save and load the document; a file not ours leaves the pages as they are.
    const Document before = report.Pages();
    const QString rdf = dir.filePath(QStringLiteral("r.rdf"));
    // Two paths are queued, the first for saving and the second for loading. A round trip must
    // give back equal pages.
    services.files.paths = {rdf, rdf};
    grids::HandleReportToolbar(report, QStringLiteral("ذخيره"));
    grids::HandleReportToolbar(report, QStringLiteral("بازيابي"));
    EXPECT_TRUE(report.Pages() == before);
    EXPECT_EQ(services.files.requests.last().filter, QStringLiteral("Report Document File (*.rdf)|*.rdf"));
    const QString garbage = dir.filePath(QStringLiteral("garbage.rdf"));
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("garbage");
    file.close();
    services.files.paths = {garbage};
    grids::HandleReportToolbar(report, QStringLiteral("بازيابي"));
    ASSERT_EQ(services.messages.calls.size(), 2);
    // Loading a file that is not a report document shows its own message and leaves the current
    // pages as they were.
    EXPECT_EQ(services.messages.calls[1].prompt, QStringLiteral("بازيابي فايل ممكن نيست\nnot a report document"));
    EXPECT_TRUE(report.Pages() == before);
}

// The design window lists the printed columns with checkboxes. Unchecking the first one and
// pressing redesign lays the report out again without that column.
TEST_F(GridPrintout, TheDesignWindowChoosesThePrintedColumns)
{
    window->Run();
    ReportViewer* viewer = print();
    ASSERT_NE(viewer, nullptr);
    ASSERT_FALSE(textsOf(viewer->report()->Pages().pages[0], QStringLiteral("lblCol1_0")).isEmpty());
    viewer->ClickTool(QStringLiteral("طراحي"));
    printing::frmDesign* design = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<printing::frmDesign*>(w))
            design = d;
    ASSERT_NE(design, nullptr);
    EXPECT_EQ(design->windowTitle(), QStringLiteral("طراحي"));
    auto* columns = design->picDetail->findChild<QTableWidget*>(QStringLiteral("grdColumns"));
    ASSERT_NE(columns, nullptr);
    ASSERT_GT(columns->rowCount(), 3);
    EXPECT_EQ(columns->item(0, 1)->text(), QStringLiteral("شعبه"));
    columns->item(0, 0)->setCheckState(Qt::Unchecked);
    design->cmdReDesign->click();
    // Redesign starts a new layout, so the test waits for it to finish before reading the pages.
    while (viewer->report()->IsRunning())
        QTest::qWait(1);
    EXPECT_TRUE(textsOf(viewer->report()->Pages().pages[0], QStringLiteral("lblCol1_0")).isEmpty()) << "column gone";
    EXPECT_FALSE(textsOf(viewer->report()->Pages().pages[0], QStringLiteral("lblCol2_0")).isEmpty());

    // The window closes; the preview stays and says so instead of printing nothing.
    window.reset();
    design->cmdReDesign->click();
    viewer->ClickTool(QStringLiteral("طراحي"));
    ASSERT_EQ(services.messages.calls.size(), 2);
    for (const MessageCall& call : services.messages.calls)
        EXPECT_EQ(call.prompt, QStringLiteral("جدول اين گزارش بسته شده است"));
    EXPECT_GT(viewer->PageCount(), 0);
}

// Print is run directly rather than through print(), so the layout is still running when the tools
// are clicked. Stop must end the layout early, with fewer than 14 pages. Back must close and
// destroy the preview.
TEST_F(GridPrintout, StopAndCloseEndTheLayout)
{
    window->view()->DataView()->SetDataSource(sixHundredRows());
    window->view()->DataView()->RunCommand(datalib::kCmdPrint);
    ReportViewer* viewer = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* v = qobject_cast<ReportViewer*>(w))
            viewer = v;
    ASSERT_NE(viewer, nullptr);
    // Set after the layout has started, so only the later slices are limited to 5 rows each. This
    // keeps the layout running long enough for Stop to land midway.
    viewer->report()->rowsPerSlice = 5;
    EXPECT_TRUE(viewer->report()->IsRunning());
    viewer->ClickTool(QStringLiteral("توقف"));
    // QTRY_VERIFY keeps processing events until the condition holds or it times out.
    QTRY_VERIFY(!viewer->report()->IsRunning());
    EXPECT_LT(viewer->PageCount(), 14);
    QPointer<ReportViewer> closed = viewer;
    viewer->ClickTool(QStringLiteral("بازگشت"));
    // The QPointer becomes null once the viewer has actually been deleted.
    QTRY_VERIFY(closed.isNull());
}

}  // namespace
