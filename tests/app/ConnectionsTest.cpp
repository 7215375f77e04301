/*
 * Drives the start-up connection code in app against fake database sessions instead of a real
 * server. The fixture writes a deployment file and a start-up file into a temporary directory,
 * points the application paths there and creates the system object. The fake session script
 * answers the application-status query, the preferences query and the connection-information
 * procedure from fixture fields (info, appRow, preferences), which tests change between calls.
 * Each test opens the security connections first, then exercises MakeConnection, the default
 * server address, preferences or reopening. Results are checked through the connection getters and
 * the message, exit and network doubles.
 */
#include "app/Connections.h"
#include "app/Startup.h"
#include "datalib/CSystem.h"
#include "grids/Context.h"
#include "security/Session.h"
#include "support/Doubles.h"
#include "support/FakeSession.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using db::Value;

// Replaces the whole file with content. The ASSERT returns only from this helper on a failed open,
// so the caller carries on and the failure shows in the test's result.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// Builds a fake query result with one Text column per name, whatever kind of values the rows hold;
// the batch handler below returns these.
db::Recordset rows(const QStringList& names, const std::vector<db::Row>& data)
{
    QList<db::Field> fields;
    for (const QString& name : names)
        fields << db::Field{name, db::Type::Text};
    return db::Recordset(fields, data);
}

// A start-up directory with StartInfo.ini and Deployment.ini, fake sessions for the
// embedded server, and the system object.
class ConnectionsTest : public ::testing::Test {
protected:
    // The members, including dir and the installed fake sessions, are built before this body runs,
    // so dir.filePath is usable here and sessions are in place when the system object is created.
    ConnectionsTest()
    {
        // The deployment file holds the encoded security password and the report-parameter login,
        // the table DefaultServerAddress reads (Key, Value, SharedKeys, SharedValue, Default), and
        // the OLAP defaults LoadPreferences falls back to.
        writeFile(dir.filePath(QStringLiteral("Deployment.ini")),
                  "[Connections]\nSecurityLogin=Tarvenix\nServerPassword=" + encoded("built-in") +
                      "\nReportParameterLogin=Tadarokat\nReportParameterPassword=" + encoded("reopen") +
                      "\n[DefaultServerAddress]\nKey=10\nValue=5\nSharedKeys=20,21\nSharedValue=7\nDefault=1\n"
                      "[OlapDefaults]\nOlapServer_Sale=olap-default\nOlapUID_Sale=sa\n");
        // StartInfo.ini names a server, so OpenSecurityConnections uses it rather than working out
        // a default address.
        writeFile(dir.filePath(QStringLiteral("StartInfo.ini")), "[reports]\nServerIP=embedded\n");
        // A path inside dir is given, and the IniFileName checks expect the .dbi files in dir
        // itself.
        app::SetAppPaths(dir.filePath(QStringLiteral("reports")));
        datalib::CreateSystemObject();
        // Only two statements are answered, matched character for character including the leading
        // or trailing space; any other SQL throws, so an unexpected query makes the call under
        // test fail instead of getting an empty result.
        script.onBatch = [this](const QString& sql) -> std::vector<db::Recordset> {
            if (sql == QLatin1String(" SELECT Active From CompanyApp Where CompanyAppID = 102")) {
                // An empty appRow gives no row, the missing-application case; false gives Active
                // 0, the inactive case.
                if (!appRow)
                    return {rows({QStringLiteral("Active")}, {})};
                return {rows({QStringLiteral("Active")}, {{Value::bit(*appRow)}})};
            }
            if (sql == QLatin1String("SELECT PreferenceKey,PrefSerial,PrefInt1Value,PrefvarcharValue FROM Preferences "))
                return {rows({QStringLiteral("PreferenceKey"), QStringLiteral("PrefSerial"), QStringLiteral("PrefInt1Value"),
                              QStringLiteral("PrefvarcharValue")},
                             preferences)};
            throw db::Error(QStringLiteral("unexpected: ") + sql);
        };
        // Describes the connection-information procedure as 11 parameters: the first two stay
        // inputs, which the MakeConnection test shows to be the location serial and the connection
        // name, and the other nine are outputs.
        script.onDescribe = [](const QString&) {
            std::vector<db::Parameter> p(11);
            for (size_t i = 2; i < p.size(); ++i)
                p[i].direction = db::Direction::Out;
            return p;
        };
        // Records the parameters as passed in, then fills outputs 2 to 10 from values by the same
        // index, so values[0] and values[1] are never read. The password goes out encoded; the
        // MakeConnection test shows 30 becoming the connection timeout, 500 the command timeout
        // and ReportsConn the .dbi name.
        script.onCall = [this](const QString&, std::vector<db::Parameter>& p) {
            calledWith = p;
            const QStringList values = {QString(), QString(), info.server, info.server2, info.database, info.login,
                                        datalib::CSystem::EncodeStr(info.password), QStringLiteral("30"),
                                        QStringLiteral("500"), QStringLiteral("0"), QStringLiteral("ReportsConn")};
            for (size_t i = 2; i < p.size(); ++i)
                p[i].value = Value::text(values[static_cast<int>(i)]);
            return db::ProcedureResult{};
        };
    }
    // Runs before the members are destroyed, so the shared connections are reset while the fake
    // sessions are still installed; those connection pointers otherwise outlive the fixture.
    ~ConnectionsTest() override
    {
        app::SecurityConnection().reset();
        app::CommonConnection().reset();
        app::ReportConnection().reset();
        datalib::ReleaseSystemObject();
    }
    // Uses the system's own encoder, so the ini files hold what the program decodes when it reads
    // them.
    static QByteArray encoded(const char* text) { return datalib::CSystem::EncodeStr(QString::fromLatin1(text)).toLatin1(); }

    // The answer the fake procedure gives; changing a field between MakeConnection calls makes the
    // stored connection differ from the new information.
    struct Info {
        QString server = QStringLiteral("embedded");
        QString server2 = QStringLiteral("embedded");
        QString database = QStringLiteral("Reporting");
        QString login = QStringLiteral("reporter");
        QString password = QStringLiteral("r3p0rt");
    } info;
    // Result of the application-status query: a value makes one row, nullopt makes none.
    std::optional<bool> appRow = true;
    // Rows returned for the preferences query; empty until a test fills it.
    std::vector<db::Row> preferences;
    std::vector<db::Parameter> calledWith;

    QTemporaryDir dir;
    testing_support::ServiceDoubles services;
    testing_support::FakeSessionScript script;
    // Declared after script because it is built from it; being destroyed first, it is removed
    // before the script goes away.
    testing_support::InstallFakeSessions install{script};
};

// With one active status row, opening succeeds with no message or exit request, and the common
// connection uses the login and password from the deployment file.
TEST_F(ConnectionsTest, OpensBothSecurityConnectionsAndPassesTheApplicationCheck)
{
    ASSERT_TRUE(app::OpenSecurityConnections());
    EXPECT_TRUE(services.messages.calls.isEmpty());
    EXPECT_FALSE(services.exit.exitRequested());
    EXPECT_EQ(app::SecurityConnection()->SQLDatabaseName(), QStringLiteral("VeslanSecurity"));
    EXPECT_EQ(app::CommonConnection()->SQLDatabaseName(), QStringLiteral("Common"));
    EXPECT_EQ(app::CommonConnection()->SQLUserId(), QStringLiteral("Tarvenix"));
    EXPECT_EQ(app::CommonConnection()->SQLPassword(), QStringLiteral("built-in")) << "decoded before use";
    EXPECT_EQ(app::SecurityConnection()->IniFileName(), dir.filePath(QStringLiteral("TarvenixCom.dbi")));
    EXPECT_EQ(script.opened.connectTimeout, 60);
    EXPECT_EQ(app::CommonConnection()->DateFormat(), 0);
}

TEST_F(ConnectionsTest, MissingOrInactiveApplicationEndsTheProgram)
{
    // Each case gives a status result and the message expected for it: first no row, then Active
    // false.
    const std::pair<std::optional<bool>, const char*> cases[] = {
        {std::nullopt, "اين سيستم وجود ندارد"},
        {false, "اين سيستم غير فعال شده است"},
    };
    for (const auto& [row, message] : cases) {
        // New doubles per case; the assertions read fresh, so each case's single message is
        // counted without the previous case's.
        testing_support::ServiceDoubles fresh;
        appRow = row;
        EXPECT_FALSE(app::OpenSecurityConnections());
        ASSERT_EQ(fresh.messages.calls.size(), 1);
        EXPECT_EQ(fresh.messages.calls[0].prompt, QString::fromUtf8(message));
        EXPECT_EQ(fresh.messages.calls[0].flags, 0x100000 | 16);
        EXPECT_EQ(fresh.messages.calls[0].title, QString());
        EXPECT_TRUE(fresh.exit.exitRequested());
    }
}

TEST_F(ConnectionsTest, ConnectionFailureAtStartEndsWithTheErrorText)
{
    // Every open now fails; the expected prompt is a fixed first line followed by the library's
    // error text unchanged.
    script.onOpen = [](const db::ConnectionInfo&) {
        throw db::Error(QStringLiteral("Cannot open database \"VeslanSecurity\" requested by the login. The login failed."));
    };
    EXPECT_FALSE(app::OpenSecurityConnections());
    ASSERT_EQ(services.messages.calls.size(), 1);
    EXPECT_EQ(services.messages.calls[0].prompt,
              QStringLiteral("خطا در اتصال به سرور\nCannot open database \"VeslanSecurity\" requested by the login. The "
                             "login failed."));
    EXPECT_TRUE(services.exit.exitRequested());
}

TEST_F(ConnectionsTest, DefaultServerAddressFromTheNetworkTheTableAndTheCommandLine)
{
    struct Case {
        const char* address;
        const char* commandLine;
        const char* expected;
    };
    // With the deployment table Key=10, Value=5, SharedKeys=20,21, SharedValue=7, Default=1, the
    // expectations read: a third number of 10 ends the address in 5, 20 or 21 ends it in 7, any
    // other ends it in 1. A fifth command-line word replaces the result with or without an
    // address, and with neither the result is empty.
    const Case cases[] = {
        {"192.168.10.34", "", "192.168.10.5"},
        {"192.168.20.34", "", "192.168.20.7"},
        {"10.1.21.9", "", "10.1.21.7"},
        {"10.1.3.9", "", "10.1.3.1"},
        {"", "42 cred 3 x 10.9.9.9", "10.9.9.9"},  // no address: the fifth word still serves
        {"192.168.10.34", "42 cred 3 x 10.9.9.9", "10.9.9.9"},
        {"", "42 cred", ""},
    };
    for (const Case& c : cases) {
        services.network.address = QString::fromLatin1(c.address);
        services.setCommandLine(QString::fromLatin1(c.commandLine));
        EXPECT_EQ(app::DefaultServerAddress(), QString::fromLatin1(c.expected)) << c.address << " / " << c.commandLine;
    }
}

TEST_F(ConnectionsTest, StartInfoServerWinsOverTheDefault)
{
    services.setCommandLine(QStringLiteral("42 cred 3 x 10.9.9.9"));
    // The server differs from the fixture's only in letter case, and the command line would give
    // another default address; the expectations show the StartInfo server and its own password
    // used as written.
    writeFile(dir.filePath(QStringLiteral("StartInfo.ini")), "[reports]\nServerIP=EMBEDDED\nServerPassword=" + encoded("own") + "\n");
    ASSERT_TRUE(app::OpenSecurityConnections());
    EXPECT_EQ(app::SecurityConnection()->SQLServerName(), QStringLiteral("EMBEDDED"));
    EXPECT_EQ(app::SecurityConnection()->SQLPassword(), QStringLiteral("own"));
}

TEST_F(ConnectionsTest, MakeConnectionKeepsAnIdenticalConnectionAndReplacesAnother)
{
    ASSERT_TRUE(app::OpenSecurityConnections());
    // MakeConnection passes this session location as its first procedure parameter, as checked
    // below.
    grids::context().session().CurrentLocationSN = db::Decimal(170000, 4);
    bool made = false;
    ASSERT_TRUE(app::MakeConnection(app::ReportConnection(), QStringLiteral("Main"), made));
    EXPECT_TRUE(made);
    ASSERT_EQ(calledWith.size(), 11u);
    EXPECT_EQ(calledWith[0].value, Value::decimal(db::Decimal(170000, 4)));
    EXPECT_EQ(calledWith[1].value, Value::text(QStringLiteral("Main")));
    datalib::CConnection* first = app::ReportConnection().get();
    EXPECT_EQ(first->SQLDatabaseName(), QStringLiteral("Reporting"));
    EXPECT_EQ(first->SQLPassword(), QStringLiteral("r3p0rt"));
    EXPECT_EQ(first->Connection().ConnectionTimeout, 30);
    EXPECT_EQ(first->Connection().CommandTimeout, 500);
    EXPECT_EQ(first->IniFileName(), dir.filePath(QStringLiteral("ReportsConn.dbi")));
    EXPECT_EQ(app::ReportServerName(), QStringLiteral("embedded"));

    // A second call with unchanged connection information makes nothing and keeps the same object.
    ASSERT_TRUE(app::MakeConnection(app::ReportConnection(), QStringLiteral("Main"), made));
    EXPECT_FALSE(made);
    EXPECT_EQ(app::ReportConnection().get(), first) << "kept open, not rebuilt";

    const int closesBefore = script.closes;
    // A change of letter case alone in the server name counts as different information: the old
    // connection is closed once and a new one made.
    info.server = QStringLiteral("Embedded");
    ASSERT_TRUE(app::MakeConnection(app::ReportConnection(), QStringLiteral("Main"), made));
    EXPECT_TRUE(made);
    EXPECT_EQ(script.closes, closesBefore + 1) << "the old connection is closed first";
    EXPECT_EQ(app::ReportServerName(), QStringLiteral("Embedded"));
}

// The default address asks the network: only when StartInfo.ini names no server, so
// that an offline machine with its server written down starts without a word.
TEST_F(ConnectionsTest, TheDefaultAddressIsWorkedOutOnlyWithoutAServerInStartInfo)
{
    // With no network address any lookup would fail; the start still succeeds because StartInfo
    // names a server.
    services.network.address.clear();  // offline
    ASSERT_TRUE(app::OpenSecurityConnections());
    EXPECT_TRUE(services.network.lookedUp.isEmpty());
    EXPECT_TRUE(services.messages.calls.isEmpty());

    // Without ServerIP in StartInfo, DefaultServerAddress has to ask the network.
    writeFile(dir.filePath(QStringLiteral("StartInfo.ini")), "[reports]\nServerPassword=" + encoded("own") + "\n");
    app::DefaultServerAddress();
    EXPECT_FALSE(services.network.lookedUp.isEmpty()) << "asked when it is needed";
}

// A call of _sp_GetConnectionInfo that fails is an error while making the connection
// (the library's message, then MakeConnection's), not a connection that is not defined.
TEST_F(ConnectionsTest, AFailedConnectionInformationCallIsAnError)
{
    ASSERT_TRUE(app::OpenSecurityConnections());
    // The procedure call throws with a library error number, so no connection information comes
    // back.
    script.onCall = [](const QString&, std::vector<db::Parameter>&) -> db::ProcedureResult {
        throw db::Error(QStringLiteral("Could not find stored procedure '_sp_GetConnectionInfo'."), 2812);
    };
    // Starts true so the check proves MakeConnection clears it on failure.
    bool made = true;
    EXPECT_FALSE(app::MakeConnection(app::ReportConnection(), QStringLiteral("Main"), made));
    EXPECT_FALSE(made);
    QStringList prompts;
    for (const auto& call : services.messages.calls)
        prompts << call.prompt;
    EXPECT_EQ(prompts, (QStringList{QStringLiteral("Could not find stored procedure '_sp_GetConnectionInfo'."),
                                    QStringLiteral("خطا در تابع MakeConnection ")}));
}

TEST_F(ConnectionsTest, MakeConnectionWithoutConnectionInformation)
{
    ASSERT_TRUE(app::OpenSecurityConnections());
    // An empty second server is what the expectations treat as connection information not defined:
    // one message with flags 0 and nothing made.
    info.server2.clear();
    bool made = true;
    EXPECT_FALSE(app::MakeConnection(app::ReportConnection(), QStringLiteral("Main"), made));
    EXPECT_FALSE(made);
    ASSERT_EQ(services.messages.calls.size(), 1);
    EXPECT_EQ(services.messages.calls[0].prompt, QStringLiteral("Connections not defined"));
    EXPECT_EQ(services.messages.calls[0].flags, 0);

    info.server2 = QStringLiteral("embedded");
    // The information is complete again but opening fails: two more messages follow, the library
    // text and then MakeConnection's own with a title and flags 16, and the report connection is
    // left null.
    script.onOpen = [](const db::ConnectionInfo&) { throw db::Error(QStringLiteral("Login failed for user 'reporter'.")); };
    EXPECT_FALSE(app::MakeConnection(app::ReportConnection(), QStringLiteral("Main"), made));
    ASSERT_EQ(services.messages.calls.size(), 3);
    EXPECT_EQ(services.messages.calls[1].prompt, QStringLiteral("Login failed for user 'reporter'."));
    EXPECT_EQ(services.messages.calls[2].prompt, QStringLiteral("خطا در تابع MakeConnection "));
    EXPECT_EQ(services.messages.calls[2].title, QStringLiteral("خطا"));
    EXPECT_EQ(services.messages.calls[2].flags, 16);
    EXPECT_EQ(app::ReportConnection(), nullptr);
}

TEST_F(ConnectionsTest, PreferencesAreUpperCasedAndMissingOrMinusOneGiveTheDefault)
{
    ASSERT_TRUE(app::OpenSecurityConnections());
    // Before MakeConnection there is no report connection, so every key takes its deployment
    // default; 16 keys are known.
    app::LoadPreferences();  // no ReportConnection yet: every default
    EXPECT_EQ(app::OlapSetting(QStringLiteral("OlapServer_Sale")), QStringLiteral("olap-default"));
    EXPECT_EQ(app::OlapSettingKeys().size(), 16);

    bool made = false;
    ASSERT_TRUE(app::MakeConnection(app::ReportConnection(), QStringLiteral("Main"), made));
    // One preferences row in query column order: key, serial 1, null integer, text value.
    const auto row = [](const char* key, const char* value) {
        return db::Row{Value::text(QString::fromLatin1(key)), Value::integer(1), Value(), Value::text(QString::fromLatin1(value))};
    };
    // Keys match without regard to case, the first of the two matching rows is used and its value
    // upper-cased. A -1 value falls back to the deployment default, and an empty value with no
    // default gives an empty setting, while FindPreference reports -1 for it just as for an absent
    // key.
    preferences = {row("olapserver_sale", "cube-server"), row("OLAPSERVER_SALE", "second"),
                   row("OlapUID_Sale", "-1"), row("OlapDataBase_Sale", "")};
    app::LoadPreferences();
    EXPECT_EQ(app::OlapSetting(QStringLiteral("OlapServer_Sale")), QStringLiteral("CUBE-SERVER")) << "first row wins";
    EXPECT_EQ(app::OlapSetting(QStringLiteral("OlapUID_Sale")), QStringLiteral("sa"));
    EXPECT_EQ(app::OlapSetting(QStringLiteral("OlapDataBase_Sale")), QString()) << "no default in this deployment";
    EXPECT_EQ(app::FindPreference(QStringLiteral("OlapDataBase_Sale")), QStringLiteral("-1"));
    EXPECT_EQ(app::FindPreference(QStringLiteral("Missing")), QStringLiteral("-1"));
}

TEST_F(ConnectionsTest, ReopenSecurityConnectionUsesTheReportParameterLogin)
{
    ASSERT_TRUE(app::OpenSecurityConnections());
    // Reopens the security connection with the report-parameter login and password from the
    // deployment file, keeping the same database.
    app::ReopenSecurityConnection();
    EXPECT_EQ(app::SecurityConnection()->SQLUserId(), QStringLiteral("Tadarokat"));
    EXPECT_EQ(app::SecurityConnection()->SQLPassword(), QStringLiteral("reopen"));
    EXPECT_EQ(app::SecurityConnection()->SQLDatabaseName(), QStringLiteral("VeslanSecurity"));
    // CloseConnection leaves the pointer null; the second call then acts on a null pointer and is
    // expected to do nothing.
    app::CloseConnection(app::SecurityConnection());
    EXPECT_EQ(app::SecurityConnection(), nullptr);
    app::CloseConnection(app::SecurityConnection());  // nothing left: no effect
}

}  // namespace
