// The sales monitoring offscreen on the demo servers: opened from the menu, the three
// companies one after the other (their options, messages and no stale rows), a user
// without companies, each layout's own column choice, a failing query and a failing
// connection.
#include "analytics/monitoring/Frm_SalesMonitoring.h"
#include "datalib/DataCombo.h"
#include "grids/Context.h"
#include "grids/frmShowHideCols.h"
#include "platform/db/Connection.h"
#include "platform/db/StatementTrace.h"
#include "platform/grid/FlexGrid.h"
#include "security/login/frmUserSystemLocation.h"
#include "security/login/frmXLogin.h"
#include "shell/mdiMain.h"
#include "sqltexts/SqlTexts.h"
#include "support/DemoServers.h"
#include "support/Doubles.h"
#include "support/MenuLogin.h"
#include "support/StartedProgram.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace platform::grid;
using analytics::Frm_SalesMonitoring;
using O = analytics::MonitoringOption;

// The Persian literals are UTF-8 source text, so they pass through fromUtf8 before being compared
// with widget texts.
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// program is built in its member initializer, and services is declared before it, so the fixed
// clock and fake user are in place before the program starts. The destructor resets main before
// program, so the frame window is gone before the started program is torn down.
class Frm_SalesMonitoringTest : public ::testing::Test {
protected:
    Frm_SalesMonitoringTest() { EXPECT_TRUE(program->started()); }
    ~Frm_SalesMonitoringTest() override
    {
        main.reset();
        program.reset();
    }
    static std::unique_ptr<testing_support::StartedProgram> startProgram(testing_support::ServiceDoubles& services)
    {
        services.clock.setNow(QDateTime(QDate(2026, 12, 13), QTime(10, 30)));
        services.user = testing_support::FakeUserAccount(QStringLiteral("manager"));
        return std::make_unique<testing_support::StartedProgram>();
    }
    // Logs in through the menu as the given user, default 42, then triggers mnu_SalesMonitoring.
    // It returns the window of that name, or nullptr when no such window opened or it has another
    // type.
    Frm_SalesMonitoring* openFromMenu(const QString& user = QStringLiteral("42"),
                                      const QString& password = QStringLiteral("modir42"))
    {
        return dynamic_cast<Frm_SalesMonitoring*>(testing_support::OpenFromMenu(
            main, user, password, QStringLiteral("mnu_SalesMonitoring"), QStringLiteral("Frm_SalesMonitoring")));
    }
    // Returns the prompt of every message box shown through the message double, in order; an empty
    // list means no message was shown.
    QStringList prompts() const
    {
        QStringList list;
        for (const auto& call : services.messages.calls)
            list << call.prompt;
        return list;
    }
    // The statements sent since the trace was cleared, by their ids in the table of SQL
    // texts ("?" for a text the table does not hold).
    QStringList sentIds() const
    {
        QStringList ids;
        for (const db::TracedStatement& s : trace.statements())
            if (const sqltexts::SqlText* row = sqltexts::findSent(s))
                ids << row->id;
            else
                ids << QStringLiteral("?") + s.text;
        return ids;
    }
    // Returns grid rows minus fixed header rows, so 0 means only the header is left.
    static int dataRows(Frm_SalesMonitoring* w) { return w->view()->Grid()->Rows() - w->view()->Grid()->FixedRows(); }
    // Opens a separate connection to the named embedded database and runs the SQL there, changing
    // the demo data underneath the open window.
    void admin(const char* database, const QString& sql)
    {
        db::Connection c;
        c.Open(QStringLiteral("embedded"), QString::fromLatin1(database), QString(), QString());
        c.Execute(sql);
    }

    testing_support::ServiceDoubles services;
    std::unique_ptr<testing_support::StartedProgram> program = startProgram(services);
    std::unique_ptr<shell::mdiMain> main;
    // Records every statement sent; sentIds reads it, and tests clear it to look at only the
    // statements one click sends.
    db::StatementRecorder trace;
};

// Logged in as user 42, the window opens on the first company, connects it, loads rows and shows
// no message.
TEST_F(Frm_SalesMonitoringTest, TheThreeCompaniesOneAfterTheOther)
{
    Frm_SalesMonitoring* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), u("گزارش به لحظه و آماري فروش"));
    EXPECT_TRUE(prompts().isEmpty()) << prompts().join(u'\n').toStdString();
    EXPECT_EQ(w->dcbCompany->Text(), u("ميرتاش پخش"));
    EXPECT_EQ(w->Cn_Cum().ConnectedCompany(), QStringLiteral("1.101"));
    EXPECT_EQ(w->lblDateTime->text(), u("تاريخ و ساعت آخرين بروزرساني : 1405/09/22 - 06:30:00"));
    EXPECT_GT(dataRows(w), 1);
    EXPECT_TRUE(w->OptCofee1->isEnabled());
    EXPECT_TRUE(w->OptCofee2->isEnabled());
    EXPECT_TRUE(w->CmdPrint->isEnabled());
    // Print: straight to the printer through its dialog (cancelled here), landscape, the
    // title centred, margins 100 and 300 twips.
    w->CmdPrint->click();
    ASSERT_EQ(services.printer.requests.size(), 1);
    EXPECT_EQ(services.printer.requests[0].documentName,
              u("گزارش فروش گزارش به لحظه و آماري فروش - تاريخ و ساعت آخرين بروزرساني : 1405/09/22 - 06:30:00"));
    EXPECT_TRUE(services.printer.requests[0].showDialog);
    EXPECT_EQ(services.printer.requests[0].layout.orientation(), QPageLayout::Landscape);
    // The layout is checked in points: 100 twips is 5 pt and 300 twips is 15 pt, at 20 twips per
    // point.
    EXPECT_EQ(services.printer.requests[0].layout.margins(QPageLayout::Point), QMarginsF(5, 15, 5, 15));

    // Every option's statement is a text of the table, run on the company's database.
    for (const O option : analytics::SalesMonitoringQuery::Options()) {
        // The trace is cleared before each click, so ids holds only that option's statements; a
        // "?" entry would mean a statement not found in the SQL text table.
        trace.clear();
        w->OptionButton(option)->click();
        SCOPED_TRACE(analytics::SalesMonitoringQuery::ControlName(option).toStdString());
        const QStringList ids = sentIds();
        ASSERT_FALSE(ids.isEmpty());
        EXPECT_FALSE(ids.join(u' ').contains(u'?')) << ids.join(u'\n').toStdString();
        EXPECT_GT(dataRows(w), 0);
    }
    EXPECT_TRUE(prompts().isEmpty()) << prompts().join(u'\n').toStdString();

    // A new pick does nothing until cmdServer; then نوسار, without the cultural tables
    // and the build time.
    w->dcbCompany->setCurrentIndex(1);
    EXPECT_EQ(w->Cn_Cum().ConnectedCompany(), QStringLiteral("1.101"));
    w->cmdServer->click();
    EXPECT_EQ(w->Cn_Cum().ConnectedCompany(), QStringLiteral("2.101"));
    EXPECT_FALSE(w->OptCofee1->isEnabled());
    EXPECT_FALSE(w->OptCofee2->isEnabled());
    EXPECT_TRUE(w->Opt_JustCity->isChecked());  // OptCofee2 was chosen
    EXPECT_EQ(w->lblDateTime->text(), u("تاريخ و ساعت گزارش "));
    EXPECT_GT(dataRows(w), 1);
    EXPECT_TRUE(prompts().isEmpty()) << prompts().join(u'\n').toStdString();
    // On the second company both special product options fail, each with exactly one error message
    // that names cumulative_SpeProductInfo2.
    for (QRadioButton* special : {w->Opt_Year_SpeProduct, w->Opt_Year_SpeProduct2}) {
        services.messages.calls.clear();
        special->click();
        ASSERT_EQ(services.messages.calls.size(), 1u);
        EXPECT_EQ(services.messages.calls.front().title, u("پيغام خطا"));
        EXPECT_TRUE(prompts().front().contains(QStringLiteral("cumulative_SpeProductInfo2"))) << prompts().front().toStdString();
        EXPECT_EQ(dataRows(w), 0);  // not ميرتاش's rows
    }
    services.messages.calls.clear();
    // After such an error, another option loads rows again without any message, so a failure does
    // not block later queries.
    w->Opt_Product_city->click();
    EXPECT_GT(dataRows(w), 1);
    EXPECT_TRUE(prompts().isEmpty());

    // وسلان: empty summaries give their header only, without total rows over nothing.
    w->dcbCompany->setCurrentIndex(2);
    w->cmdServer->click();
    EXPECT_EQ(w->Cn_Cum().ConnectedCompany(), QStringLiteral("3.101"));
    EXPECT_EQ(dataRows(w), 0);
    EXPECT_TRUE(w->OptCofee1->isEnabled());
    // On the third company every option yields zero data rows but still more than two columns, so
    // the header is built even when there is no data.
    for (QRadioButton* empty : {w->Opt_JustCity, w->Opt_CityPtype, w->Opt_Year_City, w->opt_JustProduct,
                                w->Opt_Year_SpeProduct, w->OptCofee1, w->OptCofee2}) {
        empty->click();
        EXPECT_EQ(dataRows(w), 0);
        EXPECT_GT(w->view()->Grid()->Cols(), 2);
    }
    EXPECT_TRUE(prompts().isEmpty()) << prompts().join(u'\n').toStdString();
}

TEST_F(Frm_SalesMonitoringTest, TheCheckBoxesFollowTheOptions)
{
    Frm_SalesMonitoring* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Chk_Darsad->isEnabled());
    EXPECT_TRUE(w->chk_Estimate->isEnabled());
    const int plain = w->view()->Grid()->Cols();
    w->chk_Estimate->click();
    EXPECT_FALSE(w->Chk_Darsad->isEnabled());
    // Ticking chk_Estimate adds 8 columns to this layout and disables Chk_Darsad.
    EXPECT_EQ(w->view()->Grid()->Cols(), plain + 8);
    w->Opt_CityPtype->click();
    EXPECT_FALSE(w->Chk_Darsad->isEnabled());
    EXPECT_TRUE(w->chk_Estimate->isEnabled());
    w->Opt_Year_City->click();
    EXPECT_FALSE(w->Chk_Darsad->isEnabled());
    EXPECT_FALSE(w->chk_Estimate->isEnabled());
    // setChecked is used because the box is disabled at this point, and click on a disabled Qt
    // button does nothing.
    w->chk_Estimate->setChecked(false);
    w->Opt_JustCity->click();
    EXPECT_TRUE(w->Chk_Darsad->isEnabled());

    // The percentage display, undone by the next refresh.
    FlexGrid* g = w->view()->Grid();
    // Ticking Chk_Darsad turns row 1, column 2 into "100" and rewrites the amount in row 2.
    // CmdRefresh unticks the box and restores the original amount.
    const QString amount = g->DisplayText(2, 2);
    w->Chk_Darsad->click();
    EXPECT_EQ(g->DisplayText(1, 2), QStringLiteral("100"));
    EXPECT_NE(g->DisplayText(2, 2), amount);
    w->CmdRefresh->click();
    EXPECT_FALSE(w->Chk_Darsad->isChecked());
    EXPECT_EQ(g->DisplayText(2, 2), amount);
}

// User 108 has no companies, so opening shows a single choose-a-company prompt with an empty combo
// and no rows. cmdServer repeats the prompt, while an option click and a refresh send no statement
// at all.
TEST_F(Frm_SalesMonitoringTest, AUserWithoutCompaniesIsAskedToChooseOne)
{
    Frm_SalesMonitoring* w = openFromMenu(QStringLiteral("108"), QStringLiteral("gozaresh108"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(prompts(), QStringList{u("لطفا شركت را انتخاب نماييد.")});
    EXPECT_EQ(w->dcbCompany->count(), 0);
    EXPECT_EQ(dataRows(w), 0);
    services.messages.calls.clear();
    w->cmdServer->click();
    EXPECT_EQ(prompts(), QStringList{u("لطفا شركت را انتخاب نماييد.")});
    services.messages.calls.clear();
    trace.clear();
    w->Opt_JustPtype->click();
    w->CmdRefresh->click();
    EXPECT_TRUE(prompts().isEmpty());
    EXPECT_TRUE(trace.statements().empty());
    EXPECT_EQ(dataRows(w), 0);
}

TEST_F(Frm_SalesMonitoringTest, EachLayoutKeepsItsOwnColumnChoice)
{
    Frm_SalesMonitoring* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    w->Opt_City_Product->click();
    FlexGrid* g = w->view()->Grid();
    // Untick the stock column in the column window.
    QTimer::singleShot(0, [] {
        // This lambda is queued before CmdSelectCol is clicked, so it runs once the event loop
        // turns with the column window showing and finds that window among the visible top-level
        // widgets.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* columns = qobject_cast<grids::frmShowHideCols*>(top); columns && columns->isVisible()) {
                // Row 0 is the header; column 1 holds the column caption and column 2 its
                // True/False visibility.
                for (int r = 1; r < columns->FGrid->Rows(); ++r)
                    if (columns->FGrid->TextMatrix(r, 1) == u("موجودي"))
                        columns->FGrid->SetTextMatrix(r, 2, QStringLiteral("False"));
                columns->cmdTaeed->click();
            }
    });
    w->CmdSelectCol->click();
    const int stock = g->ColIndex(u("موجودي"));
    ASSERT_GT(stock, 0);
    EXPECT_TRUE(g->ColHidden(stock));
    // Under Opt_JustCity every column is visible again, so a hidden column chosen for one layout
    // does not carry over to another.
    w->Opt_JustCity->click();
    for (int c = 1; c < g->Cols(); ++c)
        EXPECT_FALSE(g->ColHidden(c)) << c;
    w->opt_JustProduct->click();
    EXPECT_TRUE(g->ColHidden(g->ColIndex(u("موجودي"))));
    // A stored value that is not True or False shows the column.
    services.settings.setValue(QStringLiteral("reports"), QStringLiteral("ViewerSettings\\42\\_3Frm_SalesMonitoring"),
                               u("موجودي"), QStringLiteral("maybe"));
    w->CmdRefresh->click();
    EXPECT_FALSE(g->ColHidden(g->ColIndex(u("موجودي"))));
}

TEST_F(Frm_SalesMonitoringTest, AFailingQueryEmptiesTheGridAndAFailingConnectionToo)
{
    Frm_SalesMonitoring* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    ASSERT_GT(dataRows(w), 1);
    // Dropping this table makes the first company's main query fail on the next refresh.
    admin("MirtashPakhsh", QStringLiteral("DROP TABLE cumulative_SaleFact2"));
    services.messages.calls.clear();
    w->CmdRefresh->click();
    ASSERT_EQ(services.messages.calls.size(), 1u);
    EXPECT_EQ(services.messages.calls.front().title, u("پيغام خطا"));
    EXPECT_TRUE(prompts().front().contains(QStringLiteral("cumulative_SaleFact2")));
    EXPECT_EQ(dataRows(w), 0);
    // After the failure no override cursor is left, so a busy cursor does not outlive the error.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Opt_Year_City still loads rows after the table is dropped.
    w->Opt_Year_City->click();
    EXPECT_GT(dataRows(w), 1);

    // A company whose database cannot be opened: the message, no rows, the first label.
    admin("Reporting", QStringLiteral("UPDATE CompanyAccess SET DBName = 'Gone' WHERE CompanyAccessID = 2.101"));
    // A name that would change the connection text is refused before any connection.
    admin("Reporting", QStringLiteral("UPDATE CompanyAccess SET DBName = 'Veslan;Trusted_Connection=yes' "
                                      "WHERE CompanyAccessID = 3.101"));
    // Index 1 fails because its database name no longer exists, and index 2 fails on the
    // plain-name check. Each shows one connection-error message, empties the grid, resets the
    // label and leaves no connected company.
    for (const int index : {1, 2}) {
        services.messages.calls.clear();
        w->dcbCompany->setCurrentIndex(index);
        w->cmdServer->click();
        ASSERT_EQ(services.messages.calls.size(), 1u) << index;
        EXPECT_TRUE(prompts().front().startsWith(u("خطا در اتصال به سرور\n"))) << prompts().front().toStdString();
        EXPECT_EQ(dataRows(w), 0);
        EXPECT_EQ(w->lblDateTime->text(), u("تاريخ و ساعت گزارش "));
        EXPECT_TRUE(w->Cn_Cum().ConnectedCompany().isEmpty());
    }
    // prompts() now holds the message from index 2, the last pass of the loop, which reports the
    // plain-name refusal.
    EXPECT_TRUE(prompts().front().contains(QStringLiteral("plain name")));
    // Back to ميرتاش: cmdServer connects again.
    services.messages.calls.clear();
    w->dcbCompany->setCurrentIndex(0);
    w->cmdServer->click();
    EXPECT_EQ(w->Cn_Cum().ConnectedCompany(), QStringLiteral("1.101"));
    EXPECT_GT(dataRows(w), 1);
}

}  // namespace
