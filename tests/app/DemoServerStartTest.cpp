// The start-up against the embedded demo servers, as tools/run starts the program.
#include "app/Connections.h"
#include "app/Startup.h"
#include "calendar/ServerDate.h"
#include "datalib/CSystem.h"
#include "demo/generator/Generator.h"
#include "demo/procedures/Procedures.h"
#include "grids/Context.h"
#include "platform/db/embedded/EmbeddedServer.h"
#include "security/Session.h"
#include "support/DemoServers.h"
#include "support/Doubles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class DemoServerStartTest : public ::testing::Test {
protected:
    // Copies the demo servers into the temporary directory before installing them, so changes made
    // through execute stay in this test's copy; the start files and app paths then point the
    // program at that copy.
    DemoServerStartTest()
    {
        // A private copy of the servers, so a test may change them.
        testing_support::CopyDemoServers(servers());
        testing_support::WriteStartFiles(dir.path());
        app::SetAppPaths(dir.filePath(QStringLiteral("reports")));
        datalib::CreateSystemObject();
        testing_support::InstallDemoServer(servers());
    }
    // Closes the report, common and security connections, then removes the embedded session
    // factory and the server date query so the next test installs its own.
    ~DemoServerStartTest() override
    {
        app::CloseConnection(app::ReportConnection());
        app::CloseConnection(app::CommonConnection());
        app::CloseConnection(app::SecurityConnection());
        db::setEmbeddedSessionFactory(nullptr);
        calendar::SetServerDateQuery(nullptr);
        datalib::ReleaseSystemObject();
    }
    QString servers() const { return dir.filePath(QStringLiteral("servers")); }

    // Changes a demo database the way an administrator would.
    void execute(const QString& database, const QString& sql)
    {
        // A separate connection straight to the embedded server, given an empty login and
        // password, used only to change data before a start.
        db::Connection connection;
        connection.Open(QStringLiteral("embedded"), database, QString(), QString());
        connection.Execute(sql);
    }

    QTemporaryDir dir;
    testing_support::ServiceDoubles services;
};

TEST_F(DemoServerStartTest, OpensTheSecurityConnectionsAndPassesTheApplicationCheck)
{
    ASSERT_TRUE(app::OpenSecurityConnections());
    EXPECT_TRUE(services.messages.calls.isEmpty()) << services.messages.calls.value(0).prompt.toStdString();
    EXPECT_FALSE(services.exit.exitRequested());
    EXPECT_EQ(app::SecurityConnection()->Connection().State(), 1);
    EXPECT_EQ(app::CommonConnection()->Connection().State(), 1);
}

TEST_F(DemoServerStartTest, MissingOrInactiveApplicationEndsTheProgramWithItsMessage)
{
    // Marks the application inactive in the copied security database; the start must then fail
    // with the inactive message and request exit.
    execute(QStringLiteral("VeslanSecurity"), QStringLiteral("UPDATE CompanyApp SET Active = 0 WHERE CompanyAppID = 102"));
    EXPECT_FALSE(app::OpenSecurityConnections());
    ASSERT_EQ(services.messages.calls.size(), 1);
    EXPECT_EQ(services.messages.calls[0].prompt, QStringLiteral("اين سيستم غير فعال شده است"));
    EXPECT_TRUE(services.exit.exitRequested());

    // New doubles, so the second attempt's single message is counted on its own.
    testing_support::ServiceDoubles fresh;
    // Closes what the failed start opened, so the second attempt opens both connections anew.
    app::CloseConnection(app::CommonConnection());
    app::CloseConnection(app::SecurityConnection());
    execute(QStringLiteral("VeslanSecurity"), QStringLiteral("DELETE FROM CompanyApp WHERE CompanyAppID = 102"));
    EXPECT_FALSE(app::OpenSecurityConnections());
    ASSERT_EQ(fresh.messages.calls.size(), 1);
    EXPECT_EQ(fresh.messages.calls[0].prompt, QStringLiteral("اين سيستم وجود ندارد"));
}

TEST_F(DemoServerStartTest, MissingDatabaseFileIsAConnectionErrorAndNoFileAppears)
{
    // Without the common database file, the start must give the connection-error prefix, and it
    // must not leave a new empty file behind.
    QFile::remove(QDir(servers()).filePath(QStringLiteral("Common.sqlite")));
    EXPECT_FALSE(app::OpenSecurityConnections());
    ASSERT_EQ(services.messages.calls.size(), 1);
    EXPECT_TRUE(services.messages.calls[0].prompt.startsWith(QStringLiteral("خطا در اتصال به سرور\n")))
        << services.messages.calls[0].prompt.toStdString();
    EXPECT_FALSE(QFile::exists(QDir(servers()).filePath(QStringLiteral("Common.sqlite"))));
}

TEST_F(DemoServerStartTest, ReportConnectionPreferencesAndTheServerDate)
{
    ASSERT_TRUE(app::OpenSecurityConnections());
    // The first location of a user with one location.
    QString name;
    db::Decimal location;
    // The call must return 0 and fills location and name through the two pointers; the location
    // then becomes the session's, which MakeConnection sends to the connection-information
    // procedure.
    ASSERT_EQ(app::CommonConnection()->CallSP(QStringLiteral("_sp_GetSystemLocationInfo"), {62, 42, &location, &name}), 0);
    grids::context().session().CurrentLocationSN = location;

    bool made = false;
    ASSERT_TRUE(app::MakeConnection(app::ReportConnection(), QStringLiteral("Main"), made));
    EXPECT_TRUE(made);
    EXPECT_EQ(app::ReportConnection()->Connection().State(), 1);

    app::LoadPreferences();
    // Once preferences are loaded from the demo data, every OLAP key has a non-empty setting.
    for (const QString& key : app::OlapSettingKeys())
        EXPECT_FALSE(app::OlapSetting(key).isEmpty()) << key.toStdString();

    app::InstallServerDateQuery();
    // Clearing the date cache before and after stops a cached date from another test answering
    // here and this one leaking out; the fake clock gives a fixed moment for the expected strings.
    calendar::ClearServerJalaliDateCacheForTests();
    services.clock.setNow(QDateTime(QDate(2013, 9, 1), QTime(14, 5, 33)));
    EXPECT_EQ(calendar::ServerJalaliDate(QStringLiteral("Full")), QStringLiteral("1392/06/10"));
    EXPECT_EQ(calendar::ServerGregorianDate(), QStringLiteral("9/1/2013"));
    // The View format keeps hours and minutes and drops the seconds the clock holds.
    EXPECT_EQ(calendar::ServerTime(QStringLiteral("View")), QStringLiteral("14:05"));
    calendar::ClearServerJalaliDateCacheForTests();
}

}  // namespace
