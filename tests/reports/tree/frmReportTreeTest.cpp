// The comparison tree's window and its totals, offscreen on the demo servers: opened
// from the menu by user 104, the options, a failing server, the totals window.
#include "datalib/CConnection.h"
#include "datalib/CSystem.h"
#include "grids/Context.h"
#include "grids/Shape.h"
#include "grids/frmShowHideCols.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/grid/FlexGrid.h"
#include "platform/report/ReportViewer.h"
#include "reports/tree/frmReportTree.h"
#include "reports/tree/frmReportTree_Sum.h"
#include "security/login/frmXLogin.h"
#include "security/Credential.h"
#include "shell/ReportMenu.h"
#include "shell/ReportRunner.h"
#include "shell/mdiMain.h"
#include "support/DemoServers.h"
#include "support/Doubles.h"
#include "support/MenuLogin.h"
#include "support/Printers.h"
#include "support/StartedProgram.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace platform::grid;
using reports::frmReportTree;

// services must be declared before program, because the default member initializer of program
// passes services to startProgram. Members are initialized in declaration order.
class frmReportTreeTest : public ::testing::Test {
protected:
    // The constructor only records whether the program started. A failed start fails the test, but
    // the test body still runs.
    frmReportTreeTest() { EXPECT_TRUE(program->started()); }
    ~frmReportTreeTest() override
    {
        // Resets the main window first and then the program, both while the service doubles still
        // exist.
        main.reset();
        program.reset();
    }
    static std::unique_ptr<testing_support::StartedProgram> startProgram(testing_support::ServiceDoubles& services)
    {
        // The clock and the desktop user are set before StartedProgram is made, because the
        // program reads them as it starts.
        services.clock.setNow(QDateTime(QDate(2026, 12, 13), QTime(10, 30)));
        services.user = testing_support::FakeUserAccount(QStringLiteral("manager"));
        return std::make_unique<testing_support::StartedProgram>();
    }
    // Logs the user in and opens the tree from its menu item.
    frmReportTree* openFromMenu(const char* user, const char* password)
    {
        // Logs in through the login window and triggers the tree's menu item, then looks for the
        // window by object name. dynamic_cast gives nullptr when no window was found or it is of
        // another type. Every caller checks for that with ASSERT_NE.
        return dynamic_cast<frmReportTree*>(testing_support::OpenFromMenu(main, QString::fromLatin1(user),
                                                                          QString::fromLatin1(password),
                                                                          QStringLiteral("mnuStartReportTree"),
                                                                          QStringLiteral("frmReportTree")));
    }
    // Scans from row 1, past the header. It returns the first row whose product code and year
    // label both match, and -1 when none does.
    static int rowOf(const GridData& g, const char* product, const QString& year)
    {
        for (int r = 1; r < g.Rows(); ++r)
            if (g.TextMatrix(r, g.ColIndex(QStringLiteral("ProductID"))) == QLatin1String(product) &&
                g.TextMatrix(r, g.ColIndex(QStringLiteral("JYear"))) == year)
                return r;
        return -1;
    }
    // Collects the prompt of every message shown through the message double, in the order they
    // were shown.
    QStringList prompts() const
    {
        QStringList list;
        for (const auto& call : services.messages.calls)
            list << call.prompt;
        return list;
    }

    testing_support::ServiceDoubles services;
    std::unique_ptr<testing_support::StartedProgram> program = startProgram(services);
    std::unique_ptr<shell::mdiMain> main;
};

TEST_F(frmReportTreeTest, User104OpensTheTreeAlreadyFilledFromTheMenu)
{
    // Counting the log rows first means only rows written by this login and window are looked at
    // below.
    const int logged = int(program->logRows().size());
    frmReportTree* tree = openFromMenu("104", "barname104");
    ASSERT_NE(tree, nullptr);
    const QString caption =
        QStringLiteral("گزارش مقايسه  توليد و فروش - بر حسب اطلاعات بدست آمده در تاريخ: 1405/09/22 ساعت: 06:30:00");
    EXPECT_EQ(tree->windowTitle(), caption);
    FlexGrid* g = tree->view()->Grid();
    ASSERT_NE(g, nullptr);
    // The colour counts and labels come from the first run, which happens as the window opens; the
    // later checks read its results.
    EXPECT_TRUE(tree->PicG->isVisibleTo(tree));
    EXPECT_EQ(g->TextMatrix(0, 1), QStringLiteral("كد محصول"));
    EXPECT_EQ(g->TextMatrix(0, 13), QStringLiteral("درصد موجودي مطلوب"));
    const QString growth = QStringLiteral("رشد");
    EXPECT_EQ(g->DisplayText(rowOf(*g, "5011001", growth), g->ColIndex(QStringLiteral("S0"))), QStringLiteral("25.00%"));
    EXPECT_EQ(g->DisplayText(rowOf(*g, "5009002", growth), g->ColIndex(QStringLiteral("S0"))), QStringLiteral("20.00-%"));
    EXPECT_EQ(g->DisplayText(rowOf(*g, "5009001", growth), g->ColIndex(QStringLiteral("S0"))), QString());
    // The label texts carry the same counts as the headless run of year 1405: 1, 8 and 8.
    EXPECT_EQ(tree->lblRed->text(), QStringLiteral("تعداد قرمز : 1"));
    EXPECT_EQ(tree->lblYellow->text(), QStringLiteral("تعداد زرد : 8"));
    EXPECT_EQ(tree->lblBlue->text(), QStringLiteral("تعداد آبي : 8"));
    EXPECT_EQ(tree->ShpRed->FillColor(), RGB(255, 0, 0));
    EXPECT_EQ(tree->lblYellow->palette().color(QPalette::WindowText), QColor(255, 100, 10));
    // The log row names the caption with the build time: the run came before it.
    const QStringList rows = program->logRows().mid(logged);
    // At least two rows are expected, and the window's row comes last.
    ASSERT_GE(rows.size(), 2);  // the login and the window
    // The row holds the user code, the user's name, the desktop user, the Form kind, key 0, status
    // 4, the form name and the caption. The caption ends with a field separator.
    EXPECT_TRUE(rows.last().contains(QStringLiteral("|104|زهرا موسوي|manager|Form|0|4|frmReportTree|") + caption + u'|'))
        << rows.last().toStdString();
}

TEST_F(frmReportTreeTest, PrintOpensThePrintoutOfTheTreeUnderItsTitle)
{
    frmReportTree* tree = openFromMenu("104", "barname104");
    ASSERT_NE(tree, nullptr);
    // Taking a snapshot of the top-level windows before printing lets a newly opened viewer be
    // told apart from any that was already there.
    const QWidgetList shown = QApplication::topLevelWidgets();
    const QSet<QWidget*> before(shown.begin(), shown.end());
    tree->view()->DataView()->RunCommand(datalib::kCmdPrint);
    platform::report::ReportViewer* viewer = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* v = qobject_cast<platform::report::ReportViewer*>(w); v && !before.contains(w))
            viewer = v;
    // When several viewers are inside the MDI area, the last one found is used.
    if (!viewer)  // inside the main window's MDI area
        for (auto* v : main->findChildren<platform::report::ReportViewer*>())
            viewer = v;
    ASSERT_NE(viewer, nullptr);
    // Spins the event loop in 1 ms steps until the report stops running, so the pages are complete
    // before they are counted.
    while (viewer->report()->IsRunning())
        QTest::qWait(1);
    ASSERT_GT(viewer->PageCount(), 1);
    QStringList title;
    // Takes the text of every Label1 item on the first page. Exactly one title is expected.
    for (const platform::report::PageItem& item : viewer->report()->Pages().pages.at(0).items)
        if (item.control == QLatin1String("Label1"))
            title << item.text;
    EXPECT_EQ(title, QStringList{QStringLiteral("گزارش مقايسه توليد و فروش")});
}

TEST_F(frmReportTreeTest, OptionsEnableGroupingAndAColumnChoiceSurvivesARerun)
{
    // User 69 is privileged, as the next test's comment says. The same login is used in the
    // following tests.
    frmReportTree* tree = openFromMenu("69", "fanavari69");
    ASSERT_NE(tree, nullptr);
    // Choosing a single year forces "no grouping" and disables the group frame. Choosing all years
    // turns grouping back on and re-enables the frame.
    tree->optNowSal->click();
    EXPECT_TRUE(tree->optGroupNo->isChecked());
    EXPECT_FALSE(tree->fraGroup->isEnabled());
    tree->optSalAll->click();
    EXPECT_TRUE(tree->optGroup->isChecked());
    EXPECT_TRUE(tree->fraGroup->isEnabled());
    tree->optOldSal->click();
    EXPECT_FALSE(tree->fraGroup->isEnabled());

    // Hide a column as the column window does and run again: it stays hidden.
    FlexGrid* g = tree->view()->Grid();
    // SaveColsSetting stores the hidden column under the form's name. The rerun below must then
    // apply the stored setting to the rebuilt grid.
    g->SetColHidden(g->ColIndex(QStringLiteral("P2")), true);
    ASSERT_TRUE(grids::frmShowHideCols::SaveColsSetting(g, QStringLiteral("frmReportTree")));
    tree->optColTime->setChecked(true);
    tree->cmdOk->click();
    // optOldSal is still checked from above, so the run filters on the previous year, 1404.
    EXPECT_EQ(tree->view()->SQLWhere(), QStringLiteral(" 1 = 1  AND JYear =  1404"));
    EXPECT_TRUE(g->ColHidden(g->ColIndex(QStringLiteral("P2"))));
    EXPECT_FALSE(g->ColHidden(g->ColIndex(QStringLiteral("P3"))));
    // With period order chosen, F1 moves to column 7.
    EXPECT_EQ(g->ColIndex(QStringLiteral("F1")), 7) << "period order";
    for (int r = 1; r < g->Rows(); ++r)
        EXPECT_FALSE(g->IsSubtotal(r)) << "one year: no growth rows";
}

// A privileged user has no clock watch: a window left open into the new year compares
// the new years at its next run.
TEST_F(frmReportTreeTest, AWindowLeftOpenIntoANewYearTakesTheNewYears)
{
    // The run that opens the window gives 1405 as the current year.
    frmReportTree* tree = openFromMenu("69", "fanavari69");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->CurrentYear(), QStringLiteral("1405"));
    services.clock.setNow(QDateTime(QDate(2027, 3, 21), QTime(9, 0)));  // 1406/01/01
    tree->optOldSal->click();
    tree->cmdOk->click();
    // The years come from the clock at each run, not at opening. The previous-year filter becomes
    // 1405 and the current year reads 1406.
    EXPECT_EQ(tree->view()->SQLWhere(), QStringLiteral(" 1 = 1  AND JYear =  1405"));
    EXPECT_EQ(tree->CurrentYear(), QStringLiteral("1406"));
}

TEST_F(frmReportTreeTest, AFailingServerIsReportedAndTheGridKeepsItsRows)
{
    frmReportTree* tree = openFromMenu("69", "fanavari69");
    ASSERT_NE(tree, nullptr);
    FlexGrid* g = tree->view()->Grid();
    // The row count and the statement are taken before the view is dropped, so the failed run can
    // be compared against them.
    const int rows = g->Rows();
    const QString where = tree->view()->SQLWhere();
    ASSERT_GT(rows, 1);
    // The view is gone from the server.
    db::Connection admin;
    // A second connection to the same embedded database drops the view the tree reads from.
    admin.Open(QStringLiteral("embedded"), QStringLiteral("Reporting"), QString(), QString());
    admin.Execute(QStringLiteral("DROP VIEW vw_Production"));
    services.messages.calls.clear();
    // Picking the red alert changes the filter, so the statement kept below is the old one and not
    // the failed one.
    tree->optAlertRed->setChecked(true);
    tree->cmdOk->click();
    // The failed run gives exactly one message, and it names the missing view.
    ASSERT_EQ(services.messages.calls.size(), 1);
    EXPECT_TRUE(prompts().first().contains(QStringLiteral("vw_Production"))) << prompts().first().toStdString();
    EXPECT_EQ(g->Rows(), rows);
    EXPECT_EQ(tree->view()->SQLWhere(), where) << "the view keeps the statement of the rows it shows";
    EXPECT_TRUE(tree->PicG->isVisibleTo(tree));
    // The totals do not open.
    services.messages.calls.clear();
    // The totals read the same view. They show one message, and no modal window is left open.
    tree->cmdShowSum->click();
    EXPECT_EQ(services.messages.calls.size(), 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(frmReportTreeTest, TheTotalsOpenOnTheFilterOfTheLastRun)
{
    frmReportTree* tree = openFromMenu("69", "fanavari69");
    ASSERT_NE(tree, nullptr);
    // The brand is chosen and run first, so the totals must take this run's filter.
    tree->optBrandNosar->setChecked(true);
    tree->cmdOk->click();
    QStringList years;
    QString percent;
    // cmdShowSum opens a modal window whose event loop blocks the click. The checks are queued
    // with a zero timer before the click, so they run inside that loop. The results are stored in
    // variables captured by reference, and cmdExit closes the window so the click returns. If no
    // modal window is found, a failure is recorded and the click returns without these results.
    QTimer::singleShot(0, [&] {
        auto* sum = dynamic_cast<reports::frmReportTree_Sum*>(QApplication::activeModalWidget());
        if (!sum) {
            ADD_FAILURE() << "no totals window";
            return;
        }
        FlexGrid* g = sum->viewer()->Grid();
        for (int r = 1; r < g->Rows(); ++r)
            years << g->DisplayText(r, 1);
        percent = g->DisplayText(1, g->ColIndex(QStringLiteral("StockPercent")));
        sum->cmdExit->click();
    });
    tree->cmdShowSum->click();
    EXPECT_EQ(years, (QStringList{"1404", "1405", "رشد", "مجموع"}));
    EXPECT_EQ(percent, QString()) << "پخش نوسار had no desired stock last year";
}

// The menu table's row runs without the window: user 104 writes the dressed tree.
TEST_F(frmReportTreeTest, TheRunnerWritesTheTreeOfTheMenuRow)
{
    // The arguments are the form name, the output path, the user code, the credential made from
    // the code and password, and one input.
    const QString out = program->filePath(QStringLiteral("tree.txt"));
    ASSERT_EQ(shell::RunReportCommand({QStringLiteral("frmReportTree"), QStringLiteral("--out"), out,
                                       QStringLiteral("104"), security::MakeCredential(QStringLiteral("104"),
                                                                                        QStringLiteral("barname104")),
                                       QStringLiteral("brand=mirtash")},
                                      shell::ReportMenu()),
              shell::kRunWritten);
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The output is tab-separated. A growth row of a product of the chosen brand must appear,
    // while the other brand's name must not.
    EXPECT_TRUE(text.contains(QStringLiteral("\t5011001\tمايع لباسشويي رنگي 1 كيلوگرمي\tميرتاش پخش\tرشد\t25.00%\t")))
        << text.left(600).toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("پخش نوسار")));
}

}  // namespace
