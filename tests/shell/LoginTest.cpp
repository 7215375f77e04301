// The login, the rights, the activity log and the main window on the embedded demo
// servers, driven as a user drives them.
#include "app/Connections.h"
#include "app/Startup.h"
#include "calendar/ServerDate.h"
#include "datalib/CFilterCtrl.h"
#include "datalib/CSystem.h"
#include "grids/Context.h"
#include "grids/frmFilter.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/embedded/EmbeddedServer.h"
#include "platform/grid/FlexGrid.h"
#include "platform/os/Interaction.h"
#include "printing/CReportMan.h"
#include "security/Credential.h"
#include "security/Session.h"
#include "security/login/ActivityLog.h"
#include "security/login/Login.h"
#include "security/login/frmAccess.h"
#include "security/login/frmUserSystemLocation.h"
#include "security/login/frmXLogin.h"
#include "shell/mdiMain.h"
#include "support/DemoServers.h"
#include "support/Doubles.h"
#include "support/Printers.h"
#include "support/StartedProgram.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

using security::login::frmXLogin;

namespace {

// The program starts once per test from the default member initializer, after the clock and
// desktop user are set. The main window is made lazily by window(). A command line set before the
// first call to window() is therefore handled when the window is constructed.
class LoginTest : public ::testing::Test {
protected:
    LoginTest()
    {
        EXPECT_TRUE(program->started());
    }
    // Destroys the main window before the program, both while the service doubles still exist.
    ~LoginTest() override
    {
        main.reset();
        program.reset();
    }
    QString servers() const { return program->servers(); }

    // Builds the main window on first use. As the command-line tests show, construction alone can
    // complete a login.
    shell::mdiMain& window()
    {
        if (!main)
            main = std::make_unique<shell::mdiMain>();
        return *main;
    }
    // Calls the first-form timer's slot directly instead of waiting for the timer. It returns the
    // login window it opens, or nullptr when none is a child of the main window.
    frmXLogin* openLogin()
    {
        window().show();
        window().tmrFirstForm_Timer();
        return window().findChild<frmXLogin*>();
    }
    // Lets closed windows go.
    static void settle()
    {
        // The first pass runs pending events. The deferred deletes are then delivered, so closed
        // windows are really destroyed. A second pass handles whatever those deletions posted.
        // After this, findChild no longer finds a closed login window.
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    // Types a user code and password and presses the OK button.
    void attempt(frmXLogin* login, const QString& code, const QString& password)
    {
        // Sets the texts directly and clicks. No key events are sent, so Enter handling plays no
        // part here.
        login->txtUserID->setText(code);
        login->txtPassword->setText(password);
        login->cmdOK->click();
    }
    QStringList visibleMenus()
    {
        // The names are sorted so comparisons do not depend on the menu order.
        QStringList names;
        for (const QString& name : window().menuNames())
            if (window().menuItem(name)->isVisible())
                names << name;
        names.sort();
        return names;
    }
    // The activity log's rows written by this test, one line each.
    QStringList logRows() { return program->logRows(); }
    // Runs f on the location window once it is up (it is modal).
    void onLocationWindow(std::function<void(security::login::frmUserSystemLocation*)> f)
    {
        // The location window is modal, so the login's click blocks in its event loop. This lambda
        // is queued before the attempt and runs inside that loop. The return leaves after the
        // first visible location window, and reaching the end records a failure. f is captured by
        // value because the timer fires after onLocationWindow has returned.
        QTimer::singleShot(0, [f] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* locations = qobject_cast<security::login::frmUserSystemLocation*>(w); locations && locations->isVisible())
                    return f(locations);
            ADD_FAILURE() << "no location window";
        });
    }
    QStringList prompts() const
    {
        QStringList list;
        for (const auto& call : services.messages.calls)
            list << call.prompt;
        return list;
    }

    // The clock and the desktop user are set before the program starts.
    static std::unique_ptr<testing_support::StartedProgram> startProgram(testing_support::ServiceDoubles& services)
    {
        // These settings apply only to program startup. Later changes to the clock in a test
        // affect only the code that reads it afterwards.
        services.clock.setNow(QDateTime(QDate(2026, 12, 13), QTime(10, 30)));
        services.user = testing_support::FakeUserAccount(QStringLiteral("manager"));
        // Messages stay up as real ones do, with the event loop (and the timers) running.
        services.messages.openMilliseconds = 150;
        return std::make_unique<testing_support::StartedProgram>();
    }

    testing_support::ServiceDoubles services;
    std::unique_ptr<testing_support::StartedProgram> program = startProgram(services);
    std::unique_ptr<shell::mdiMain> main;
};

TEST_F(LoginTest, AUserWithOneLocationLogsInAndSeesHisSession)
{
    // Before any login, only the exit menu is visible. The title's location and server parts are
    // also empty.
    frmXLogin* login = openLogin();
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(visibleMenus(), QStringList{"mnuExit"});
    EXPECT_EQ(window().windowTitle(), QStringLiteral(" سيستم گزارشات مديريتي -  - ")) << "before any login";
    // The spaces around the user code are trimmed before it is checked.
    attempt(login, QStringLiteral(" 101 "), QStringLiteral("foroosh101"));
    const security::SessionValues& s = grids::context().session();
    ASSERT_TRUE(s.LoggedIn) << prompts().join(u'\n').toStdString();
    EXPECT_EQ(s.CurrentUserID, 101);
    EXPECT_EQ(s.CurrentUserName, QStringLiteral("مريم احمدي"));
    EXPECT_EQ(s.CurrentLocationSN, db::Decimal(111010, 4));
    EXPECT_EQ(s.CurrentLocationName, QStringLiteral("دفتر مركزي وسلان - تهران"));
    EXPECT_EQ(s.CurrentIdentifier, db::Decimal(1010, 4));
    EXPECT_EQ(s.CurrentCompanyID, QStringLiteral("23"));
    EXPECT_EQ(datalib::SystemObject()->UserID(), 101);
    EXPECT_FALSE(s.PrivilegedUser);
    // The repeating date check is started only for users who are not privileged. The privileged
    // case is checked in the location test.
    EXPECT_TRUE(window().tmrCheckDate()->isActive()) << "ordinary users get the clock watch";
    EXPECT_EQ(visibleMenus().size(), window().menuNames().size()) << "every menu by his rights rows";
    EXPECT_EQ(window().windowTitle(), QStringLiteral(" سيستم گزارشات مديريتي - دفتر مركزي وسلان - تهران - embedded"));
    EXPECT_EQ(window().panel(QStringLiteral("CurrentUser"))->text(), QStringLiteral("مريم احمدي"));
    EXPECT_EQ(window().panel(QStringLiteral("CurrentStation"))->text(), QStringLiteral("manager"));
    settle();
    EXPECT_FALSE(window().findChild<frmXLogin*>()) << "the login window closed";
    EXPECT_TRUE(services.messages.calls.isEmpty());
    // Login row (key 0 as "0", status Other), made with the location's identifier.
    ASSERT_EQ(logRows().size(), 1);
    // The key field of the row ends with the location's identifier. The row's last field shows
    // that identifier as 0.1010.
    EXPECT_TRUE(logRows().front().section(u'|', 0, 0).endsWith(QStringLiteral(".1010"))) << "a key of this location";
    EXPECT_EQ(logRows().front().section(u'|', 1), QStringLiteral("101|مريم احمدي|manager|Login|0|4|mdiMain|") +
                                                      window().windowTitle() + QStringLiteral("|Version|1.0.0|102|0|0.1010"));
    // The report manager, the field captions and the filter window came with the login.
    ASSERT_TRUE(printing::ReportManager());
    // The report user name is the logged-in user's name, and more than 400 defined fields are
    // loaded. The filter control draws into the filter window's picture box.
    EXPECT_EQ(printing::CReportMan::rpUserName(), QStringLiteral("مريم احمدي"));
    EXPECT_GT(app::ReportConnection()->DefinedFieldCount(), 400);
    ASSERT_NE(security::login::FilterWindow(), nullptr);
    EXPECT_EQ(datalib::SystemObject()->FilterCtrl().FilterPictureBox(), security::login::FilterWindow()->picFilter);
    // A location with an identifier gives access right 0. The view-only test expects 8 for a
    // location without one.
    EXPECT_EQ(app::ReportConnection()->AccessRight(), 0);

    // Closing the main window writes the Logout row as the second row.
    window().close();
    ASSERT_EQ(logRows().size(), 2);
    EXPECT_TRUE(logRows().back().section(u'|', 1).startsWith(QStringLiteral("101|مريم احمدي|manager|Logout|0|4|mdiMain|")));
}

TEST_F(LoginTest, BadUserCodesAreWrongPasswordsAndTheThirdClosesTheWindow)
{
    frmXLogin* login = openLogin();
    ASSERT_NE(login, nullptr);
    // The codes are an empty one, a non-numeric one and one too large for a 32-bit int. Each is
    // answered with the same wrong-password prompt, with no separate message for a bad code.
    const QString codes[] = {QString(), QStringLiteral("abc"), QStringLiteral("99999999999")};
    int attempts = 0;
    for (const QString& code : codes) {
        attempt(login, code, QStringLiteral("foroosh101"));
        ++attempts;
        ASSERT_EQ(services.messages.calls.size(), attempts) << code.toStdString();
        EXPECT_EQ(services.messages.calls.last().prompt, QStringLiteral("كلمه رمز اشتباه است"));
        EXPECT_EQ(services.messages.calls.last().title, QStringLiteral("خطا"));
        EXPECT_FALSE(grids::context().session().LoggedIn);
        // The third failure closes the login window, which may then be deleted. For that reason
        // Failures() is read only after the first two attempts.
        if (attempts < 3) {
            EXPECT_EQ(login->Failures(), attempts);
        }
    }
    settle();
    EXPECT_FALSE(window().findChild<frmXLogin*>()) << "closed after the third failure";
    EXPECT_EQ(visibleMenus(), QStringList{"mnuExit"});
    EXPECT_TRUE(grids::context().session().CurrentUserName.isEmpty());
    // Failed attempts write no log rows.
    EXPECT_TRUE(logRows().isEmpty());
}

TEST_F(LoginTest, QuotesInAPasswordAndAnInactiveUserAreWrongPasswords)
{
    frmXLogin* login = openLogin();
    // A password full of quotes is simply a wrong password. An inactive user with his right
    // password gets the same answer.
    attempt(login, QStringLiteral("101"), QStringLiteral("x' OR '1'='1"));
    attempt(login, QStringLiteral("106"), QStringLiteral("gheirfaal106"));
    EXPECT_EQ(prompts(), QStringList({"كلمه رمز اشتباه است", "كلمه رمز اشتباه است"}));
    EXPECT_EQ(login->Failures(), 2);
    // Two failures leave the window open and put the focus back on the password. A correct third
    // try still logs in.
    EXPECT_TRUE(login->isVisible()) << "two failures leave the window open";
    EXPECT_EQ(login->focusWidget(), login->txtPassword);
    attempt(login, QStringLiteral("101"), QStringLiteral("foroosh101"));
    EXPECT_TRUE(grids::context().session().LoggedIn) << "the right password after two wrong ones";
}

TEST_F(LoginTest, AUserWithoutLocationCannotWork)
{
    // A user with no location gets the permission prompt instead of the wrong-password prompt. No
    // report connection is made.
    attempt(openLogin(), QStringLiteral("103"), QStringLiteral("mali103"));
    EXPECT_EQ(prompts(), QStringList{"اجازه كار با سيستم را نداريد"});
    EXPECT_FALSE(grids::context().session().LoggedIn) << "the login fails: there is no location to work at";
    EXPECT_FALSE(app::ReportConnection());
    EXPECT_EQ(visibleMenus(), QStringList{"mnuExit"});
}

TEST_F(LoginTest, ALocationWithoutIdentifierIsViewOnly)
{
    attempt(openLogin(), QStringLiteral("105"), QStringLiteral("hesabres105"));
    ASSERT_TRUE(grids::context().session().LoggedIn);
    // A location without an identifier gives access right 8, where a location with one gives 0.
    EXPECT_EQ(app::ReportConnection()->AccessRight(), 8);
}

TEST_F(LoginTest, SeveralLocationsAreOfferedAndOneIsChosen)
{
    security::login::frmUserSystemLocation* seen = nullptr;
    int offered = 0;
    // Row 0 of the grid is the header, so SetRow(2) picks the second of the three offered
    // locations. That choice sets location 211010 and company 31.
    onLocationWindow([&](security::login::frmUserSystemLocation* w) {
        seen = w;
        platform::grid::FlexGrid* g = w->Viewer()->Grid();
        offered = g->Rows() - g->FixedRows();
        EXPECT_EQ(g->TextMatrix(0, g->ColIndex(QStringLiteral("Sharh"))), QStringLiteral("سيستم محل تماس"));
        EXPECT_TRUE(g->ColHidden(g->ColIndex(QStringLiteral("ServerIP"))));
        g->SetRow(2);
        w->cmdSelect->click();
    });
    attempt(openLogin(), QStringLiteral("42"), QStringLiteral("modir42"));
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(offered, 3);
    ASSERT_TRUE(grids::context().session().LoggedIn);
    EXPECT_EQ(grids::context().session().CurrentLocationSN, db::Decimal(211010, 4));
    EXPECT_EQ(grids::context().session().CurrentCompanyID, QStringLiteral("31"));
    EXPECT_TRUE(grids::context().session().PrivilegedUser);
    // The user is privileged, so the repeating date check is not started.
    EXPECT_FALSE(window().tmrCheckDate()->isActive()) << "privileged users: one check at login only";
}

TEST_F(LoginTest, ALocationWindowClosedWithoutAChoiceFailsTheLogin)
{
    grids::context().session().CommandLineCompanyNo = 99;  // no row passes this company
    // Filtered by the company number, the grid has no rows. Clicking select therefore chooses
    // nothing, and the login fails without a report connection.
    onLocationWindow([](security::login::frmUserSystemLocation* w) { w->cmdSelect->click(); });
    attempt(openLogin(), QStringLiteral("42"), QStringLiteral("modir42"));
    EXPECT_FALSE(grids::context().session().LoggedIn);
    EXPECT_FALSE(app::ReportConnection());
}

// A server that fails during the login: each failed call is reported by the library,
// the login fails and the program goes on (the login window stays for another try).
TEST_F(LoginTest, AServerFailingDuringTheLoginIsReported)
{
    {
        // The scope closes this admin connection before the login runs.
        db::Connection common;
        common.Open(QStringLiteral("embedded"), QStringLiteral("Common"), QString(), QString());
        common.Execute(QStringLiteral("DROP VIEW V_UserSystemLocation"));
    }
    frmXLogin* login = openLogin();
    attempt(login, QStringLiteral("42"), QStringLiteral("modir42"));
    EXPECT_FALSE(grids::context().session().LoggedIn);
    // The library reports the missing view twice, once for each failed query. The permission
    // prompt follows, and the login window stays for another try.
    EXPECT_EQ(prompts(), (QStringList{QStringLiteral("Invalid object name 'Common.dbo.V_UserSystemLocation'."),
                                      QStringLiteral("Invalid object name 'Common.dbo.V_UserSystemLocation'."),
                                      QStringLiteral("اجازه كار با سيستم را نداريد")}));
    settle();
    EXPECT_TRUE(window().findChild<frmXLogin*>()) << "the login window is still there";
}

TEST_F(LoginTest, TheCommandLineLogsInWithoutTheWindow)
{
    // The command line holds the user code, the credential and the company number encoded by
    // CSystem::EncodeStr, separated by spaces.
    const QString credential = security::MakeCredential(QStringLiteral("102"), QStringLiteral("bazargani102"));
    services.setCommandLine(QStringLiteral("102 ") + credential + u' ' + datalib::CSystem::EncodeStr(QStringLiteral("32")));
    // Constructing the window performs the login. The first-form timer is never started, and no
    // login window is made.
    window();
    EXPECT_FALSE(window().tmrFirstForm()->isActive());
    // Company 32 has a single location row, so it is taken without showing the location window.
    EXPECT_TRUE(grids::context().session().LoggedIn) << "one row of company 32: chosen at once";
    EXPECT_EQ(grids::context().session().CommandLineCompanyNo, 32);
    EXPECT_EQ(grids::context().session().CurrentLocationSN, db::Decimal(311010, 4));
    EXPECT_FALSE(window().findChild<frmXLogin*>());
}

TEST_F(LoginTest, AGarbageCredentialOnTheCommandLineFails)
{
    // A credential that is not a valid derivation gets the wrong-password prompt once. The session
    // stays logged out and only the exit menu is visible.
    services.setCommandLine(QStringLiteral("101 not-a-credential"));
    window();
    EXPECT_EQ(prompts(), QStringList{"كلمه رمز اشتباه است"});
    EXPECT_FALSE(grids::context().session().LoggedIn);
    EXPECT_EQ(visibleMenus(), QStringList{"mnuExit"});
    EXPECT_FALSE(window().tmrFirstForm()->isActive()) << "no login window either";
    // The wait is longer than the 150 ms a message stays open. Any timer started while the message
    // was showing would therefore have fired by now.
    QTest::qWait(200);
    EXPECT_FALSE(window().findChild<frmXLogin*>()) << "not even from a timer inside the message";
}

// The clock watch's messages run the event loop: its timer must not check again inside
// one, and once the program is ending nothing more is written.
TEST_F(LoginTest, TheClockWatchNeitherReentersNorGoesOnAfterTheEnd)
{
    // The watch is tested only after a successful login and a settle, so the login window is gone.
    attempt(openLogin(), QStringLiteral("101"), QStringLiteral("foroosh101"));
    ASSERT_TRUE(grids::context().session().LoggedIn);
    settle();
    // This query never returns a server date, and it counts how many times it was asked.
    class NoServerDate : public calendar::ServerDateQuery {
    public:
        std::optional<QString> firstRowField(const QString&, const QString&) override
        {
            ++asked;
            return std::nullopt;
        }
        int asked = 0;
    } server;
    // SetServerDateQuery returns the query it replaces, and the test puts that one back at the
    // end.
    calendar::ServerDateQuery* previous = calendar::SetServerDateQuery(&server);
    // The cache is cleared so the tick really asks the query. Without this it could reuse the date
    // read at login.
    calendar::ClearServerJalaliDateCacheForTests();
    services.messages.calls.clear();
    const int rows = int(logRows().size());
    window().tmrCheckDate()->setInterval(20);  // ticks inside the message's 150 ms
    window().tmrCheckDate()->start();
    // The direct call shows the error message. That message runs the event loop, during which the
    // 20 ms timer fires several times.
    window().tmrCheckDate_Timer();
    QTest::qWait(100);
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("خطا در تهيه تاريخ سيستم")}) << "one message, not one per tick";
    // One prompt and one query show that the ticks inside the message did not check again. The
    // exit request ends the watch, and no Date row is written.
    EXPECT_EQ(server.asked, 1);
    EXPECT_TRUE(services.exit.exitRequested());
    EXPECT_EQ(logRows().size(), rows) << "no Date row with an empty server date";
    calendar::SetServerDateQuery(previous);
}

TEST_F(LoginTest, MenusFollowTheRightsRows)
{
    // User 104 sees only the menus named by his rights rows, plus the window-arrangement and exit
    // items listed.
    attempt(openLogin(), QStringLiteral("104"), QStringLiteral("barname104"));
    ASSERT_TRUE(grids::context().session().LoggedIn);
    EXPECT_EQ(visibleMenus(), (QStringList{"MNuRptArzeshMjd", "mnuArrangeIcons", "mnuCascade", "mnuExit",
                                           "mnuGozareshha", "mnuGraphPish_Foroosh", "mnuMinimizeAll", "mnuRestoreAll",
                                           "mnuStartReportTree", "mnuTileHorizontal", "mnuTileVertical", "mnuWindows"}));
    EXPECT_EQ(security::login::GetAccessFlags(QStringLiteral("mnu_mis")), 0) << "listed with every right off";
    // Names match whole, with case ignored. A prefix of a name gives 0.
    EXPECT_EQ(security::login::GetAccessFlags(QStringLiteral("MNURPTARZESHMJD")), 1) << "names without regard to case";
    EXPECT_EQ(security::login::GetAccessFlags(QStringLiteral("MNuRptArzesh")), 0) << "a part of a name is no name";
}

TEST_F(LoginTest, NoExitRightHidesExitAndAnInsertRightAloneShowsAMenu)
{
    // User 107 has no exit right, so exit is hidden. An insert right alone, flag 2, is enough to
    // show a menu.
    attempt(openLogin(), QStringLiteral("107"), QStringLiteral("pakhsh107"));
    ASSERT_TRUE(grids::context().session().LoggedIn);
    EXPECT_FALSE(window().menuItem(QStringLiteral("mnuExit"))->isVisible());
    EXPECT_EQ(security::login::GetAccessFlags(QStringLiteral("mnuranking")), 2);
    EXPECT_TRUE(window().menuItem(QStringLiteral("mnuranking"))->isVisible());
}

TEST_F(LoginTest, NoRightsRowsMeanNoRights)
{
    attempt(openLogin(), QStringLiteral("101"), QStringLiteral("foroosh101"));
    ASSERT_GT(security::login::GetAccessFlags(QStringLiteral("mnuExit")), 0);
    // Another user at a location where he has no rows: nothing of the first user's stays.
    grids::context().session().CurrentUserID = 103;
    // RefreshAccess rebuilds the rights for the current user id. The new user has no rows, so
    // nothing of user 101 is left.
    security::login::AccessWindow().RefreshAccess();
    EXPECT_EQ(security::login::GetAccessFlags(QStringLiteral("mnuExit")), 0);
    EXPECT_EQ(security::login::GetAccessFlags(QStringLiteral("mnuGozareshha")), 0);
}

TEST_F(LoginTest, ActivityLogStatusesAndKeys)
{
    attempt(openLogin(), QStringLiteral("101"), QStringLiteral("foroosh101"));
    const int before = int(logRows().size());
    // Four calls write three rows, so the call with status 5 writes none. The expected rows show
    // status -1 written as 4, status 2 kept as 2 and status 6 written as 1.
    security::login::LogActivity(QStringLiteral("Mnu_OlapSale"), db::Decimal(1000, 0), -1, QStringLiteral("تحليلي"),
                                 QString(), QString(), QString());
    security::login::LogActivity(QStringLiteral("x"), db::Decimal(0, 0), 2, QString(), QString(), QString(), QString());
    security::login::LogActivity(QStringLiteral("y"), db::Decimal(0, 0), 5, QString(), QString(), QString(), QString());
    grids::context().session().CurrentUserID = 70000;  // beyond 16 bits: still written
    security::login::LogActivity(QStringLiteral("z"), db::Decimal(0, 0), 6, QString(), QString(), QString(), QString());
    // Taking the rows after the count from before the calls leaves out the login's own row.
    const QStringList rows = logRows().mid(before);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[0].contains(QStringLiteral("|Mnu_OlapSale|1000|4|تحليلي|")));
    EXPECT_TRUE(rows[1].contains(QStringLiteral("|x|0|2|")));
    EXPECT_TRUE(rows[2].contains(QStringLiteral("|70000|")));
    EXPECT_TRUE(rows[2].contains(QStringLiteral("|z|0|1|")));
}

TEST_F(LoginTest, ALogoutWithoutLoginWritesNothing)
{
    // Closing the window without a logged-in session writes no Logout row.
    window().close();
    EXPECT_TRUE(logRows().isEmpty());
}

// The server's clock as the clock watch reads it, independent of the workstation's.
class FixedServerClock : public calendar::ServerDateQuery {
public:
    // The answer depends on the SQL text it is handed. A statement containing char(12) gets a
    // date-and-time text, one containing month(getdate()) gets a date, and any other gets a time.
    // When unreachable is set, every call throws the same kind of db::Error a lost connection
    // raises.
    std::optional<QString> firstRowField(const QString& sql, const QString&) override
    {
        if (unreachable)
            throw db::Error(QStringLiteral("[08S01] Communication link failure"));
        if (sql.contains(QLatin1String("char(12)")))
            return QStringLiteral("2026-12-13 1");
        if (sql.contains(QLatin1String("month(getdate())")))
            return QStringLiteral("12/13/2026");
        return QStringLiteral("10:30:00");
    }
    bool unreachable = false;
};

TEST_F(LoginTest, TheClockWatch)
{
    attempt(openLogin(), QStringLiteral("101"), QStringLiteral("foroosh101"));
    ASSERT_TRUE(grids::context().session().LoggedIn);
    FixedServerClock server;
    calendar::ServerDateQuery* previous = calendar::SetServerDateQuery(&server);
    const int rows = int(logRows().size());
    // The workstation is two minutes behind and may not set its clock.
    services.clock.refuseWith = QStringLiteral("Operation not permitted");
    // The workstation is two minutes behind the server, and the clock double refuses to be set.
    // The watch can only log the difference.
    services.clock.setNow(QDateTime(QDate(2026, 12, 13), QTime(10, 28)));
    // Three ticks with the same difference write one Time row. The row holds the workstation time
    // and then the server time.
    window().tmrCheckDate_Timer();
    window().tmrCheckDate_Timer();
    window().tmrCheckDate_Timer();
    const QStringList written = logRows().mid(rows);
    ASSERT_EQ(written.size(), 1) << "one row for one difference, not one per tick";
    EXPECT_TRUE(written.front().contains(QStringLiteral("|Time|0|4|Time|10:28|10:30|")));
    EXPECT_EQ(window().SessionStartDate(), QDate(2026, 12, 13));
    EXPECT_FALSE(services.exit.exitRequested());

    // The server gone: the tick is logged and the watch goes on.
    server.unreachable = true;
    // An error from the server is written to the log double. The tick does not request an exit.
    window().tmrCheckDate_Timer();
    EXPECT_FALSE(services.exit.exitRequested());
    EXPECT_TRUE(services.log.lines.join(u'\n').contains(QStringLiteral("Communication link failure")));

    // Past midnight the program ends.
    services.clock.setNow(QDateTime(QDate(2026, 12, 14), QTime(0, 0, 5)));
    // On the next day the date no longer matches the session's start date. The watch shows the
    // emergency-exit message and requests an exit.
    window().tmrCheckDate_Timer();
    EXPECT_EQ(prompts().last(), QStringLiteral("تاريخ سيستم نسبت به لحظه ورود تغيير پيدا کرده است"));
    EXPECT_EQ(services.messages.calls.last().title, QStringLiteral("خروج اضطراري از سيستم"));
    EXPECT_TRUE(services.exit.exitRequested());
    calendar::SetServerDateQuery(previous);
}

// A window for the menu helper.
class frmDummy : public QWidget {
public:
    // OpenWindow finds windows by their object name. The fixed title is what the log rows show.
    explicit frmDummy(const QString& name)
    {
        setObjectName(name);
        setWindowTitle(QStringLiteral("پنجره آزمايشي"));
        resize(200, 100);
    }
};

TEST_F(LoginTest, ReportWindowsOpenTheThreeWays)
{
    attempt(openLogin(), QStringLiteral("101"), QStringLiteral("foroosh101"));
    settle();
    const int rows = int(logRows().size());
    int made = 0;
    // Each factory call counts toward made, so the test can see when OpenWindow reuses a window
    // instead of building one.
    auto make = [&made](const char* name) {
        return [&made, name]() -> QWidget* {
            ++made;
            return new frmDummy(QString::fromLatin1(name));
        };
    };
    shell::OpenOptions a;
    // The default kind keeps one instance per name, so the second open returns the same widget.
    // The factory is not called again, but a second Form row is written.
    QWidget* tree = window().OpenWindow(QStringLiteral("frmReportTree"), make("frmReportTree"), a);
    EXPECT_EQ(window().OpenWindow(QStringLiteral("frmReportTree"), make("frmReportTree"), a), tree) << "one instance";
    // Kind B writes a row with key 1000, under the menu caption and with the window's name.
    shell::OpenOptions b;
    b.kind = shell::OpenKind::B;
    b.menuCaption = QStringLiteral("گزارش تحليلي فروش");
    window().OpenWindow(QStringLiteral("FrmOlapSale"), make("FrmOlapSale"), b);
    // newInstance builds a new window on each open. logKind sets the name the row carries instead
    // of the form name.
    shell::OpenOptions payroll = b;
    payroll.newInstance = true;
    payroll.logKind = QStringLiteral("FrmOlap_Personnel_Payroll");
    QWidget* first = window().OpenWindow(QStringLiteral("FrmOlap_Personnel_Payroll"), make("FrmOlap_Personnel_Payroll"), payroll);
    QWidget* second = window().OpenWindow(QStringLiteral("FrmOlap_Personnel_Payroll"), make("FrmOlap_Personnel_Payroll"), payroll);
    EXPECT_NE(first, second);
    shell::OpenOptions c;
    c.kind = shell::OpenKind::C;
    window().OpenWindow(QStringLiteral("frmRank"), make("frmRank"), c);
    // Six opens call the factory five times, because the second tree open is reused. Five log rows
    // are written, and only the first four are checked here.
    EXPECT_EQ(made, 5);
    const QStringList written = logRows().mid(rows);
    ASSERT_EQ(written.size(), 5);
    EXPECT_TRUE(written[0].contains(QStringLiteral("|Form|0|4|frmReportTree|پنجره آزمايشي|")));
    EXPECT_TRUE(written[1].contains(QStringLiteral("|Form|0|4|frmReportTree|")));
    EXPECT_TRUE(written[2].contains(QStringLiteral("|FrmOlapSale|1000|4|گزارش تحليلي فروش|")));
    EXPECT_TRUE(written[3].contains(QStringLiteral("|FrmOlap_Personnel_Payroll|1000|4|")));
    // Each window that was built, including both payroll windows, sits in its own MDI subwindow.
    EXPECT_EQ(window().mdiArea()->subWindowList().size(), 5);

    // Minimize-all acts on the subwindows, not the main window. Restore-all brings each of them
    // back.
    window().menuItem(QStringLiteral("mnuMinimizeAll"))->trigger();
    for (QMdiSubWindow* sub : window().mdiArea()->subWindowList())
        EXPECT_TRUE(sub->isMinimized());
    EXPECT_FALSE(window().isMinimized());
    window().menuItem(QStringLiteral("mnuRestoreAll"))->trigger();
    for (QMdiSubWindow* sub : window().mdiArea()->subWindowList())
        EXPECT_FALSE(sub->isMinimized());
}

// A step of the opening that sets the caption runs before the log row, which names it;
// the step after the show runs after the row.
TEST_F(LoginTest, TheStepBeforeTheLogRowSetsWhatTheRowNames)
{
    attempt(openLogin(), QStringLiteral("101"), QStringLiteral("foroosh101"));
    settle();
    const int rows = int(logRows().size());
    QStringList order;
    shell::OpenOptions a;
    // The row carries the title set here and not the window's own title, so this step runs before
    // the row is written.
    a.beforeLog = [&order](QWidget* w) {
        order << QStringLiteral("before");
        w->setWindowTitle(QStringLiteral("عنوان پس از اجرا"));
    };
    a.afterShow = [&order](QWidget*) { order << QStringLiteral("after"); };
    window().OpenWindow(QStringLiteral("frmReportTree"), [] { return new frmDummy(QStringLiteral("frmReportTree")); }, a);
    // The order of the two steps is checked together with the single row written.
    EXPECT_EQ(order, (QStringList{QStringLiteral("before"), QStringLiteral("after")}));
    const QStringList written = logRows().mid(rows);
    ASSERT_EQ(written.size(), 1);
    EXPECT_TRUE(written[0].contains(QStringLiteral("|Form|0|4|frmReportTree|عنوان پس از اجرا|"))) << written[0].toStdString();
}

TEST_F(LoginTest, OtherOpenWindowsBlockTheLogin)
{
    frmXLogin* login = openLogin();
    // A visible top-level window with a form's name stops the login before any check of the user.
    frmDummy other(QStringLiteral("frmReportTree"));
    other.show();
    attempt(login, QStringLiteral("101"), QStringLiteral("foroosh101"));
    EXPECT_EQ(prompts(), QStringList{"ابتدا كليه فرمهاي باز را ببنديد"});
    EXPECT_FALSE(grids::context().session().LoggedIn);
    // A login blocked this way does not count as a failure.
    EXPECT_EQ(login->Failures(), 0);
}

}  // namespace

namespace {

TEST_F(LoginTest, EnterInTheUserCodeMovesToThePassword)
{
    frmXLogin* login = openLogin();
    ASSERT_NE(login, nullptr);
    // The login window must be active and the field must have focus before focusWidget() can
    // report where Return moved the focus.
    login->activateWindow();
    login->txtUserID->setFocus();
    login->txtUserID->setText(QStringLiteral("101"));
    // Return in the user code field moves the focus to the password. It does not attempt a login,
    // shows no message and counts no failure.
    QTest::keyClick(login->txtUserID, Qt::Key_Return);
    EXPECT_EQ(login->focusWidget(), login->txtPassword);
    EXPECT_TRUE(services.messages.calls.isEmpty()) << "no login attempt";
    EXPECT_EQ(login->Failures(), 0);
}

TEST_F(LoginTest, TheRightsWindowsCloseBoxOnlyHidesIt)
{
    attempt(openLogin(), QStringLiteral("101"), QStringLiteral("foroosh101"));
    security::login::frmAccess& access = security::login::AccessWindow();
    access.show();
    // Closing the rights window only hides it. It stays loaded and the rights stay in force.
    access.close();
    EXPECT_FALSE(access.isVisible());
    EXPECT_TRUE(access.IsLoaded());
    EXPECT_GT(security::login::GetAccessFlags(QStringLiteral("mnuExit")), 0) << "the rights stay";
}

TEST_F(LoginTest, TheReportServerGoneBeforeLogoutStillCloses)
{
    attempt(openLogin(), QStringLiteral("101"), QStringLiteral("foroosh101"));
    ASSERT_TRUE(grids::context().session().LoggedIn);
    const int rows = int(logRows().size());
    // The report connection is closed underneath the session, so the Logout row has nowhere to be
    // written.
    app::ReportConnection()->Connection().Close();
    window().close();
    EXPECT_EQ(int(logRows().size()), rows) << "the Logout row is lost";
    main.reset();  // and the window goes without a fault
}

}  // namespace

namespace {

TEST_F(LoginTest, TheEndOfTheDesktopSessionClosesAsExitDoes)
{
    attempt(openLogin(), QStringLiteral("101"), QStringLiteral("foroosh101"));
    ASSERT_TRUE(grids::context().session().LoggedIn);
    settle();
    const int rows = int(logRows().size());
    // The watch is held in a local, so it lasts for the whole test. It reaches the main window
    // through the callback.
    const auto watch = app::WatchTheDesktopSession([this] { return &window(); });

    // The signal arrives while a message is up, as a logout may find the program.
    services.messages.onShow = [](const testing_support::MessageCall&) { std::raise(SIGTERM); };
    // The message double raises SIGTERM while the message is showing, inside the message's own
    // event loop.
    platform::MsgBox(QStringLiteral("پيام"), 0, QStringLiteral("توجه"));
    services.messages.onShow = nullptr;
    // QTRY waits up to 5 seconds, running events, until an exit is requested. The exit code is 0
    // and the window is closed, as the exit menu would leave it.
    QTRY_VERIFY_WITH_TIMEOUT(services.exit.exitRequested(), 5000);
    EXPECT_EQ(services.exit.exitCode(), 0);
    EXPECT_FALSE(window().isVisible());
    ASSERT_EQ(int(logRows().size()), rows + 1);
    // The one row added is the Logout row, the same row a close through the window writes.
    EXPECT_TRUE(logRows().back().section(u'|', 1).startsWith(QStringLiteral("101|مريم احمدي|manager|Logout|0|4|mdiMain|")));
}

}  // namespace
