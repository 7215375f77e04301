// A database that fails under an open window never ends the program: the library's
// buttons, the loads the window system runs and the application object's last catch
// report it, and the window stays usable with what it showed.
#include "app/Startup.h"
#include "datalib/CConnection.h"
#include "datalib/CSystem.h"
#include "grids/DataViewWrappers.h"
#include "grids/FormBase.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/embedded/EmbeddedServer.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/Application.h"
#include "support/DemoServers.h"
#include "support/Doubles.h"
#include "support/Printers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class ErrorsTest : public ::testing::Test {
protected:
    ErrorsTest()
    {
        // A private copy: the tests break its tables.
        testing_support::InstallDemoServer(testing_support::CopyDemoServers(dir.path()));
        datalib::CreateSystemObject();
        connection.OpenConnection();
        platform::ui::Application::setEscapedErrorHandler(app::ShowEscapedError);
    }
    ~ErrorsTest() override
    {
        platform::ui::Application::setEscapedErrorHandler(nullptr);
        view.reset();
        connection.Done();
        datalib::ReleaseSystemObject();
        db::setEmbeddedSessionFactory(nullptr);
    }
    // Breaks the table under the view, as a server that fails mid-command would.
    void dropProducts()
    {
        db::Connection other;
        other.Open(QStringLiteral("embedded"), QStringLiteral("MirtashPakhsh"), QString(), QString());
        other.Execute(QStringLiteral("DROP TABLE Products"));
    }
    QStringList prompts() const
    {
        QStringList list;
        for (const auto& call : services.messages.calls)
            list << call.prompt;
        return list;
    }

    QTemporaryDir dir;
    testing_support::ServiceDoubles services;
    datalib::CConnection connection{QStringLiteral("embedded"), QStringLiteral("MirtashPakhsh"), QString(), QString()};
    QWidget form;
    QWidget* picGrid = new QWidget(&form);
    QWidget* picCommands = new QWidget(&form);
    std::unique_ptr<grids::CXDataView> view;
};

TEST_F(ErrorsTest, AFailingRefreshButtonIsReportedAndTheRowsStay)
{
    view = grids::CreateDataView(&connection);
    view->Init(picGrid, nullptr, picCommands, nullptr, datalib::kOptRefresh);
    view->SetTableName(QStringLiteral("Products"));
    view->SetSQLOrderBy(QStringLiteral("ProductCode"));
    view->Refresh();
    const int rows = view->DataRows();
    ASSERT_GT(rows, 0);
    form.show();

    dropProducts();
    QAbstractButton* refresh = view->DataView()->CommandButton(datalib::kCmdRefresh);
    ASSERT_NE(refresh, nullptr);
    refresh->click();
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("خطا در اتصال به سرور\nInvalid object name 'Products'.")});
    EXPECT_EQ(view->DataRows(), rows) << "the grid keeps what it showed";
    EXPECT_TRUE(refresh->isEnabled()) << "and can be tried again";
}

// A window whose load fails is not loaded: showing it again tries again.
class FailingLoad : public grids::FormBase {
public:
    int loads = 0;
    bool fail = true;

protected:
    void Form_Load() override
    {
        ++loads;
        if (fail)
            throw db::Error(QStringLiteral("Login failed for user 'Gozaresh'."), 18456);
    }
};

TEST_F(ErrorsTest, AFailedLoadIsReportedAndCanBeTriedAgain)
{
    FailingLoad window;
    EXPECT_FALSE(window.Load());
    EXPECT_FALSE(window.IsLoaded());
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("خطا در اتصال به سرور\nLogin failed for user 'Gozaresh'.")});
    // The window system runs the load when the window is shown.
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(window.loads, 2);
    EXPECT_FALSE(window.IsLoaded());
    window.hide();
    window.fail = false;
    EXPECT_TRUE(window.Load());
    EXPECT_TRUE(window.IsLoaded());
    EXPECT_EQ(window.loads, 3);
}

// What escapes every handler of a slot is caught by the application object: logged,
// shown, and the event loop goes on.
TEST_F(ErrorsTest, TheApplicationsLastCatchKeepsTheProgramGoing)
{
    bool after = false;
    QTimer::singleShot(0, [] { throw db::Error(QStringLiteral("Connection is busy"), 0, QStringLiteral("HY000")); });
    QTimer::singleShot(0, [] { throw std::runtime_error("bad state"); });
    QTimer::singleShot(0, [&after] { after = true; });
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(after) << "the event loop went on";
    EXPECT_EQ(prompts(), (QStringList{QStringLiteral("خطا در اتصال به سرور\nConnection is busy"),
                                      QStringLiteral("خطا\nbad state")}));
    EXPECT_TRUE(services.log.lines.join(u'\n').contains(QStringLiteral("An error escaped its window: bad state")))
        << services.log.lines.join(u'\n').toStdString();
}

TEST_F(ErrorsTest, AWrapperUsedAfterDoneSaysSo)
{
    view = grids::CreateDataView(&connection);
    view->Done();
    EXPECT_EQ(view->DataView(), nullptr);
    EXPECT_THROW(view->Refresh(), grids::UsedAfterDone);
    EXPECT_THROW(view->SetSQLWhere(QStringLiteral("1 = 1")), grids::UsedAfterDone);
    auto viewer = grids::CreateViewer(&connection);
    viewer->Done();
    try {
        viewer->Refresh();
        ADD_FAILURE() << "no error";
    } catch (const grids::UsedAfterDone& error) {
        EXPECT_STREQ(error.what(), "A viewer was used after its Done.");
    }
}

}  // namespace
