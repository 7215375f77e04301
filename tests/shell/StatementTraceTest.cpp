// What the program sends from its start through a user's login, recorded by the
// statement trace and held against the table of SQL texts: every statement is a
// row of the table, and every row of the login is sent by a login.
#include "platform/db/StatementTrace.h"
#include "datalib/CSystem.h"
#include "grids/Context.h"
#include "platform/grid/FlexGrid.h"
#include "security/login/frmUserSystemLocation.h"
#include "security/login/frmXLogin.h"
#include "shell/mdiMain.h"
#include "sqltexts/SqlTexts.h"
#include "support/Doubles.h"
#include "support/StartedProgram.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using security::login::frmUserSystemLocation;
using security::login::frmXLogin;

class StatementTraceTest : public ::testing::Test {
protected:
    ~StatementTraceTest() override
    {
        main.reset();
        program.reset();
    }

    // User 42 at the first of his three locations, as the table's samples are made.
    void logIn()
    {
        QTimer::singleShot(0, [] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* locations = qobject_cast<frmUserSystemLocation*>(w); locations && locations->isVisible()) {
                    locations->Viewer()->Grid()->SetRow(1);
                    locations->cmdSelect->click();
                    return;
                }
            }
            ADD_FAILURE() << "no location window";
        });
        main = std::make_unique<shell::mdiMain>();
        main->show();
        main->tmrFirstForm_Timer();
        frmXLogin* login = main->findChild<frmXLogin*>();
        ASSERT_NE(login, nullptr);
        login->txtUserID->setText(QStringLiteral("42"));
        login->txtPassword->setText(QStringLiteral("modir42"));
        login->cmdOK->click();
        ASSERT_TRUE(grids::context().session().LoggedIn);
    }

    // The table's row of every statement sent, in order; what matches no row goes to
    // unknown as its trace line.
    QStringList sentRows(QStringList* unknown) const
    {
        QStringList ids;
        for (const db::TracedStatement& statement : recorder.statements()) {
            if (statement.kind == db::TracedStatement::Kind::Open)
                continue;
            if (const sqltexts::SqlText* row = sqltexts::findSent(statement))
                ids << row->id;
            else
                *unknown << db::TraceLine(statement);
        }
        return ids;
    }

    static std::unique_ptr<testing_support::StartedProgram> startProgram(testing_support::ServiceDoubles& services)
    {
        services.clock.setNow(QDateTime(QDate(2026, 12, 13), QTime(10, 30)));
        services.user = testing_support::FakeUserAccount(QStringLiteral("user42"));
        return std::make_unique<testing_support::StartedProgram>();
    }

    testing_support::ServiceDoubles services;
    db::StatementRecorder recorder;  // before the start, so that the start is recorded too
    std::unique_ptr<testing_support::StartedProgram> program = startProgram(services);
    std::unique_ptr<shell::mdiMain> main;
};

TEST_F(StatementTraceTest, EveryStatementOfTheStartAndTheLoginIsARowOfTheTable)
{
    ASSERT_TRUE(program->started());
    logIn();
    QStringList unknown;
    const QStringList sent = sentRows(&unknown);
    EXPECT_TRUE(unknown.isEmpty()) << "sent, but not in the table:\n" << unknown.join(u'\n').toStdString();
    // In the order the program sends them: the start, the user's row and credential, his
    // locations (he has three; the window's first is chosen), identifier and company,
    // rights, the report connection, the server's clock, the activity log's Login row
    // and the analytical windows' preferences.
    const QStringList expected = {
        "OpenSecurityConnections.CompanyApp",
        "LoginUser._sp_GetAppUserInfo",
        "VerifyUser",
        "LoginUser._sp_Count_SystemLocation",
        "frmUserSystemLocation.Form_Load",
        "LoginUser._sp_GetIdentifier",
        "LoginUser._sp_GetCompanyID_A2",
        "frmAccess.RefreshAccess",
        "MakeConnection._sp_GetConnectionInfo",
        "ServerJalaliDate",
        "ServerTime",
        "mdiMain.After_Login.LogActivity",
        "LoadPreferences",
    };
    EXPECT_EQ(sent.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
}

// The reverse: the table's rows of the start and the login are what a login sends.
// Rows of another way through the login are named here with that way.
TEST_F(StatementTraceTest, EveryRowOfTheLoginIsSentByALogin)
{
    logIn();
    QStringList unknown;
    QStringList sent = sentRows(&unknown);
    sent << QStringLiteral("LoginUser._sp_GetSystemLocationInfo")                  // a user with one location
         << QStringLiteral("frmUserSystemLocation.Form_Load.CommandLineCompany");  // a company on the command line
    const QStringList loginParts = {"OpenSecurityConnections.", "LoginUser.",     "VerifyUser",
                                    "frmUserSystemLocation.",   "frmAccess.",     "MakeConnection.",
                                    "mdiMain.After_Login.",     "LoadPreferences"};
    QStringList notSent;
    for (const sqltexts::SqlText& row : sqltexts::sqlTexts()) {
        const bool ofTheLogin = std::any_of(loginParts.begin(), loginParts.end(),
                                            [&](const QString& part) { return row.id.startsWith(part); });
        if (ofTheLogin && !sent.contains(row.id))
            notSent << row.id;
    }
    EXPECT_TRUE(notSent.isEmpty()) << "rows of the login that no login sends: " << notSent.join(u' ').toStdString();
}

}  // namespace
