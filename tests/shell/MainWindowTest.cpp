/*
 * Tests the main MDI window's caption, layout direction, background colour, status-bar panels,
 * number separators after it loads, and that only the exit command is visible before login. The
 * fixture pins the clock, fakes the signed-in user and sets the message delay, then creates the
 * system object. Each test builds its own window while that object exists, and the fixture
 * releases the object when the test ends.
 */
#include "shell/mdiMain.h"

#include "datalib/CSystem.h"
#include "platform/os/NumberFormat.h"
#include "support/Doubles.h"

#include <QAction>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>

#include <gtest/gtest.h>

namespace {

class MainWindowTest : public ::testing::Test {
protected:
    // The service doubles are set up before the system object is created, and the destructor
    // releases that object, so each test gets its own system object.
    MainWindowTest()
    {
        // A fixed clock keeps the Date panel's expected text in StatusBarPanelsInOrder the same
        // whatever day the test runs.
        services.clock.setNow(QDateTime(QDate(2026, 12, 13), QTime(10, 30)));
        services.user = testing_support::FakeUserAccount(QStringLiteral("manager"));
        services.messages.openMilliseconds = 150;  // as a real message, with the event loop running
        datalib::CreateSystemObject();
    }
    ~MainWindowTest() override { datalib::ReleaseSystemObject(); }
    // Members are built before the constructor body runs and destroyed after the destructor body,
    // so the doubles outlive the system object on both sides.
    testing_support::ServiceDoubles services;
};

TEST_F(MainWindowTest, FrameCaptionColourAndDirection)
{
    shell::mdiMain window;
    EXPECT_EQ(window.objectName(), QStringLiteral("mdiMain"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral(" سيستم گزارشات مديريتي -  - ")) << "no location, no server yet";
    EXPECT_EQ(window.layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(window.mdiArea()->background().color(), QColor(192, 192, 255));
}

TEST_F(MainWindowTest, StatusBarPanelsInOrder)
{
    shell::mdiMain window;
    QStringList keys;
    // Only direct children of the status bar are collected, in creation order, so the list checks
    // the panel order and ignores nested labels.
    for (QLabel* label : window.statusBar()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        keys << label->objectName();
    EXPECT_EQ(keys, QStringList({"NumLock", "CapsLock", "Version", "CurrentUser", "CurrentStation", "Alert", "Time",
                                 "Date"}));
    EXPECT_EQ(window.panel(QStringLiteral("NumLock"))->text(), QStringLiteral("NUM"));
    EXPECT_EQ(window.panel(QStringLiteral("CapsLock"))->text(), QStringLiteral("CAPS"));
    EXPECT_EQ(window.panel(QStringLiteral("Version"))->text(), QStringLiteral("نسخه : 1.0.0"));
    EXPECT_EQ(window.panel(QStringLiteral("CurrentStation"))->text(), QStringLiteral("manager"));
    EXPECT_EQ(window.panel(QStringLiteral("Date"))->text(), QStringLiteral("1405/09/22"));
    // The alert panel starts hidden.
    EXPECT_TRUE(window.panel(QStringLiteral("Alert"))->isHidden());
}

TEST_F(MainWindowTest, NumbersUsePointAndCommaAfterLoad)
{
    // The default locale is set before the window is built; the expectations below pass only if
    // loading the window replaces its separators with point and comma. The setting stays for later
    // tests in the same process.
    QLocale::setDefault(QLocale(QLocale::Persian, QLocale::Iran));
    shell::mdiMain window;
    EXPECT_EQ(QLocale().toString(1234567.5, 'f', 1), QStringLiteral("1,234,567.5"));
    EXPECT_EQ(platform::numberSeparators().decimal, QLatin1Char('.'));
    EXPECT_EQ(platform::numberSeparators().thousands, QLatin1Char(','));
}

TEST_F(MainWindowTest, ExitIsTheOnlyCommandBeforeLogin)
{
    shell::mdiMain window;
    // The window is shown so that the last check proves the exit command hides it.
    window.show();
    QList<QAction*> actions;
    // Only visible top-level menu actions count; the hidden ones are the commands that need a
    // login.
    for (QAction* action : window.menuBar()->actions())
        if (action->isVisible())
            actions << action;
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions[0]->objectName(), QStringLiteral("mnuExit"));
    EXPECT_EQ(actions[0]->text(), QStringLiteral("خروج"));
    actions[0]->trigger();
    EXPECT_FALSE(window.isVisible());
}

}  // namespace
