// Plans against actuals offscreen on the demo servers: opened from the menu, the
// choices as the call sent, the messages, a failing server, the grid's dressing.
#include "datalib/CDateCtrl.h"
#include "datalib/CSystem.h"
#include "datalib/DataCombo.h"
#include "grids/Context.h"
#include "platform/db/Connection.h"
#include "platform/db/StatementTrace.h"
#include "platform/grid/FlexGrid.h"
#include "reports/estimate/Frm_Rpt_EstimateuntilHaml.h"
#include "security/Session.h"
#include "security/login/frmUserSystemLocation.h"
#include "security/login/frmXLogin.h"
#include "shell/mdiMain.h"
#include "support/DemoServers.h"
#include "support/Doubles.h"
#include "support/MenuLogin.h"
#include "support/Printers.h"
#include "support/StartedProgram.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace platform::grid;
using reports::Frm_Rpt_EstimateuntilHaml;

// Drives the estimate report window offscreen inside a started program. Logging in from the main
// menu opens it, and a click on CmdTaj2 sends the procedure call. The tests read those calls back
// from a statement recorder and the messages from the message double. program is initialised from
// startProgram after services and before main, so the clock and the fake user account are set
// before the program starts. calls() keeps only statements with the procedure prefix, and
// prompts() lists every message since the double was last cleared.
class Frm_Rpt_EstimateuntilHamlTest : public ::testing::Test {
protected:
    // Every test relies on the program having started before any window is opened.
    Frm_Rpt_EstimateuntilHamlTest() { EXPECT_TRUE(program->started()); }
    ~Frm_Rpt_EstimateuntilHamlTest() override
    {
        // The main window goes before the program it runs in.
        main.reset();
        program.reset();
    }
    static std::unique_ptr<testing_support::StartedProgram> startProgram(testing_support::ServiceDoubles& services)
    {
        services.clock.setNow(QDateTime(QDate(2026, 12, 13), QTime(10, 30)));
        services.user = testing_support::FakeUserAccount(QStringLiteral("manager"));
        return std::make_unique<testing_support::StartedProgram>();
    }
    Frm_Rpt_EstimateuntilHaml* openFromMenu(const QString& user = QStringLiteral("69"),
                                            const QString& password = QStringLiteral("fanavari69"))
    {
        // OpenFromMenu logs in with the given user and password, then triggers the named menu
        // item. If the opened window is of another type, dynamic_cast gives null, which the tests
        // assert against.
        return dynamic_cast<Frm_Rpt_EstimateuntilHaml*>(testing_support::OpenFromMenu(
            main, user, password, QStringLiteral("Mnu_RptEstimateToHaml"), QStringLiteral("Frm_Rpt_EstimateuntilHaml")));
    }
    // The procedure calls the window sent since the trace was cleared.
    QStringList calls() const
    {
        QStringList list;
        // The recorder keeps every statement sent, including other queries, so only the procedure
        // calls are kept.
        for (const db::TracedStatement& s : trace.statements())
            if (s.text.startsWith(QStringLiteral("exec productplanning")))
                list << s.text;
        return list;
    }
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
    db::StatementRecorder trace;
};

TEST_F(Frm_Rpt_EstimateuntilHamlTest, ChoicesBecomeTheCallAndTheDressedGrid)
{
    Frm_Rpt_EstimateuntilHaml* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    // The year list ends at the current year, 1405, so no later year can be chosen from it.
    EXPECT_EQ(w->cmbSal->currentText(), QStringLiteral("1405"));
    EXPECT_EQ(w->cmbSal->itemText(w->cmbSal->count() - 1), QStringLiteral("1405"));
    EXPECT_EQ(w->cmbMah->currentText(), QStringLiteral("آذر"));
    EXPECT_EQ(w->DateCtrl()->Value(), QStringLiteral("050922"));
    ASSERT_EQ(w->LstBrand->count(), 5);
    const QString call = QStringLiteral("exec productplanning.dbo.Sp_EstimateToHaml_Tarvenix3 ");
    QString every;
    // Builds the full list the way the window does. " , 11 , 12" becomes " 11 , 12" after mid(2),
    // keeping the leading space the call expects.
    for (const qint64 id : w->BrandIds())
        every += QStringLiteral(" , ") + QString::number(id);
    every = every.mid(2);

    // Clears the recorder so only the three clicks below are compared.
    trace.clear();
    w->CmdTaj2->click();
    // Unchecking every brand is every brand too; the flags, company and unit.
    w->CmdSelect_1->click();
    // Nosar sets company 2, the check box sets the second flag, and OptVazn sets unit 1, as the
    // second expected call shows.
    w->Opt_Nosar->setChecked(true);
    w->ChkAdamDisplayWithoutSalAndHaml->setChecked(true);
    w->OptVazn->setChecked(true);
    w->CmdTaj2->click();
    // Opt_Both, OptKaroon and the unchecked box bring the company, the unit and the flag back to
    // 0. Checking only the first brand narrows the list to its id.
    w->Opt_Both->setChecked(true);
    w->OptKaroon->setChecked(true);
    w->ChkAdamDisplayWithoutSalAndHaml->setChecked(false);
    w->LstBrand->item(0)->setCheckState(Qt::Checked);
    w->CmdTaj2->click();
    EXPECT_EQ(calls(), (QStringList{call + QStringLiteral("05,9,050922,0,0,0,'") + every + QStringLiteral("','0','0','0','0',0"),
                                   call + QStringLiteral("05,9,050922,0,1,2,'") + every + QStringLiteral("','0','0','0','0',1"),
                                   call + QStringLiteral("05,9,050922,0,0,0,' ") + QString::number(w->BrandIds()[0]) +
                                       QStringLiteral("','0','0','0','0',0")}));
    // A successful run shows no message at all.
    EXPECT_TRUE(prompts().isEmpty()) << prompts().join(u'\n').toStdString();
    FlexGrid* g = w->view()->Grid();
    EXPECT_GT(g->Rows(), 1);
    EXPECT_TRUE(g->MergeCol(g->ColIndex(QStringLiteral("گروه كالا"))));
    EXPECT_EQ(g->FrozenCols(), g->ColIndex(QStringLiteral("نام كالا")));
    // The wait label is hidden again once the grid is filled.
    EXPECT_FALSE(w->lblWait->isVisibleTo(w));
}

TEST_F(Frm_Rpt_EstimateuntilHamlTest, TheSystemsManagerRunsItFromHisMenu)
{
    // User 42 has three locations: the login goes through the location window.
    Frm_Rpt_EstimateuntilHaml* w = openFromMenu(QStringLiteral("42"), QStringLiteral("modir42"));
    ASSERT_NE(w, nullptr);
    // The login through the location window must leave a session for user 42.
    ASSERT_TRUE(grids::context().session().LoggedIn);
    EXPECT_EQ(grids::context().session().CurrentUserID, 42);
    trace.clear();
    w->CmdTaj2->click();
    ASSERT_EQ(calls().size(), 1);
    EXPECT_TRUE(calls().front().startsWith(
        QStringLiteral("exec productplanning.dbo.Sp_EstimateToHaml_Tarvenix3 05,9,050922,0,0,0,'")))
        << calls().front().toStdString();
    EXPECT_TRUE(prompts().isEmpty()) << prompts().join(u'\n').toStdString();
    // The run fills the view with data rows for this user as well.
    EXPECT_GT(w->view()->DataRows(), 0);
}

TEST_F(Frm_Rpt_EstimateuntilHamlTest, EsfandEndsOnTheLastDayOfItsYear)
{
    Frm_Rpt_EstimateuntilHaml* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    const struct {
        const char* year;
        const char* date;
    } cases[] = {{"1403", "031230"}, {"1404", "041229"}, {"1405", "051229"}};
    for (const auto& c : cases) {
        w->cmbSal->setCurrentText(QString::fromLatin1(c.year));
        w->cmbMah->setCurrentText(QStringLiteral("اسفند"));
        // The test calls cmbMah_Validate itself after setting both texts. The date then moves to
        // the last day of Esfand of the chosen year, which is 30 in the leap year 1403 and 29 in
        // the others.
        w->cmbMah_Validate();
        EXPECT_EQ(w->DateCtrl()->Value(), QString::fromLatin1(c.date)) << c.year;
    }
    trace.clear();
    w->CmdTaj2->click();
    // The loop leaves 1405 and Esfand selected, so the first three fields of the call are the
    // year, month 12 and 051229.
    EXPECT_EQ(calls().value(0).section(u',', 0, 2),
              QStringLiteral("exec productplanning.dbo.Sp_EstimateToHaml_Tarvenix3 05,12,051229"));
}

TEST_F(Frm_Rpt_EstimateuntilHamlTest, RefusedChoicesAndAnEmptyResultAreShownAndTheGridStays)
{
    Frm_Rpt_EstimateuntilHaml* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    // A first good run gives the grid rows that every refused case must leave unchanged.
    w->CmdTaj2->click();
    FlexGrid* g = w->view()->Grid();
    const int rows = g->Rows();
    ASSERT_GT(rows, 1);
    const struct {
        const char* name;
        std::function<void()> change;
        const char* prompt;
    } cases[] = {
        {"a year typed in", [&] { w->cmbSal->setCurrentText(QStringLiteral("05,9,1,0,0,0,'',0")); },
         "انتخاب سال / ماه اجباري ميباشد"},
        {"a year not listed", [&] { w->cmbSal->setCurrentText(QStringLiteral("1406")); }, "انتخاب سال / ماه اجباري ميباشد"},
        {"no date", [&] { w->TxtTdate->clear(); }, "تا تاريخ مشخص نشده است"},
        {"no rows", [&] {
             w->Dcb_FKala->SetBoundText(db::Value::integer(5011002));
             w->Dcb_TKala->SetBoundText(db::Value::integer(5001001));
         },
         "هيچ گزارشي براي نمايش موجود نميباشد."},
    };
    for (const auto& c : cases) {
        // The year and date are reset before each change, so each case has exactly one thing
        // wrong.
        w->cmbSal->setCurrentText(QStringLiteral("1405"));
        w->DateCtrl()->SetValue(QStringLiteral("050922"));
        c.change();
        services.messages.calls.clear();
        trace.clear();
        // Each case must show exactly one message, its own. The reversed product range reaches the
        // server and comes back empty; the other cases are refused before any call.
        w->CmdTaj2->click();
        EXPECT_EQ(prompts(), QStringList{QString::fromUtf8(c.prompt)}) << c.name;
        EXPECT_EQ(g->Rows(), rows) << c.name;
        // The product bounds are cleared so the reversed range does not carry into the next case.
        w->Dcb_FKala->setCurrentIndex(-1);
        w->Dcb_TKala->setCurrentIndex(-1);
    }
    // A refused date gives the field's reason under "خطا".
    w->TxtTdate->setText(QStringLiteral("1405/13/40"));
    services.messages.calls.clear();
    w->CmdTaj2->click();
    ASSERT_EQ(services.messages.calls.size(), 1u);
    EXPECT_EQ(services.messages.calls.front().title, QStringLiteral("خطا"));
    EXPECT_FALSE(services.messages.calls.front().prompt.isEmpty());
}

TEST_F(Frm_Rpt_EstimateuntilHamlTest, AFailingServerIsReportedAndTheGridKeepsItsRows)
{
    Frm_Rpt_EstimateuntilHaml* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    w->CmdTaj2->click();
    FlexGrid* g = w->view()->Grid();
    const int rows = g->Rows();
    ASSERT_GT(rows, 1);
    // A separate connection to ProductPlanning drops a table the procedure reads, so the next run
    // fails on the server.
    db::Connection admin;
    admin.Open(QStringLiteral("embedded"), QStringLiteral("ProductPlanning"), QString(), QString());
    admin.Execute(QStringLiteral("DROP TABLE pBarnameHaml"));
    services.messages.calls.clear();
    w->CmdTaj2->click();
    ASSERT_EQ(services.messages.calls.size(), 1u);
    // The server's error text, which names the dropped table, reaches the user as the one message.
    EXPECT_TRUE(prompts().first().contains(QStringLiteral("pBarnameHaml"))) << prompts().first().toStdString();
    EXPECT_EQ(g->Rows(), rows);
    EXPECT_FALSE(w->lblWait->isVisibleTo(w));
    // After the failure the grid keeps its rows, the wait label is hidden, and no override cursor
    // is left set.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
