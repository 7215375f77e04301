// The report manager and the password check on the embedded demo servers.
#include "app/Connections.h"
#include "app/Startup.h"
#include "datalib/CConnection.h"
#include "datalib/CSystem.h"
#include "platform/db/embedded/EmbeddedServer.h"
#include "printing/CReportMan.h"
#include "security/Credential.h"
#include "support/DemoServers.h"
#include "support/Doubles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test starts from the same state. The suite installs the generated demo servers as the
// embedded session factory once. Each test then gets a temporary directory holding the start
// files, app paths pointing at its reports folder, and a fresh system object. The destructor
// closes the report and security connections and releases the system object, so no connection
// carries over into the next test.
class CReportManTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing_support::InstallDemoServer(testing_support::GeneratedDemoServers()); }
    // Clearing the factory stops later suites from opening embedded sessions against these demo
    // servers.
    static void TearDownTestSuite() { db::setEmbeddedSessionFactory(nullptr); }
    CReportManTest()
    {
        // The start files are written into the temporary directory first, and only then are the
        // app paths pointed at its reports subfolder.
        testing_support::WriteStartFiles(dir.path());
        app::SetAppPaths(dir.filePath(QStringLiteral("reports")));
        datalib::CreateSystemObject();
    }
    ~CReportManTest() override
    {
        // Both shared connections are closed here. Without this, a connection opened by one test
        // would still be open when the next test begins.
        app::CloseConnection(app::ReportConnection());
        app::CloseConnection(app::SecurityConnection());
        datalib::ReleaseSystemObject();
    }
    QTemporaryDir dir;
    // These doubles stay alive for the whole test. The credential test reads their log afterwards.
    testing_support::ServiceDoubles services;
};

// GetReportInfo looks the report up by name and fills in its title, sign, copies and ISO code. The
// expected sign has to come from the row that is in force today.
TEST_F(CReportManTest, ReportInfoIsTheLatestInForceToday)
{
    printing::CReportMan manager;
    // Each output is seeded with one letter, so an output the call leaves untouched can be seen.
    QString title = QStringLiteral("t"), sign = QStringLiteral("s"), copies = QStringLiteral("c"), iso = QStringLiteral("i");
    manager.GetReportInfo(QStringLiteral("dsrGraphPS"), title, sign, copies, iso);
    EXPECT_EQ(title, QStringLiteral("نمودار مقايسه اي پيش بيني فروش و فروش واقعي"));
    EXPECT_EQ(sign, QStringLiteral("معاونت بازرگاني")) << "this year's row, not last year's nor next month's";
    EXPECT_EQ(copies, QStringLiteral("2"));
    EXPECT_EQ(iso, QStringLiteral("FR-MR-002/02"));
    // GetReportInfo opens the security connection itself and must leave it empty when it returns.
    EXPECT_FALSE(app::SecurityConnection()) << "the security connection is released after use";

    // An unknown report, and a name holding a quote, leave the outputs as they were.
    for (const QString& name : {QStringLiteral("noSuchReport"), QStringLiteral("x' OR '1'='1")}) {
        QString t = QStringLiteral("t"), s = QStringLiteral("s"), c = QStringLiteral("c"), n = QStringLiteral("i");
        manager.GetReportInfo(name, t, s, c, n);
        // The joined text is "tsci" when every output still holds its one-letter seed.
        EXPECT_EQ(t + s + c + n, QStringLiteral("tsci")) << name.toStdString();
    }
}

// SetTemplate builds the system object from the template only when none exists. A second call does
// not replace it, and Template() keeps returning the first copy.
TEST_F(CReportManTest, TemplateMakesTheSystemObjectOnce)
{
    datalib::CSystem model;
    model.SetSetFileName(QStringLiteral("/tmp/x.set"));
    model.SetDateFormat(0);
    // The fixture already made a system object, so it is released here so that SetTemplate finds
    // none.
    datalib::ReleaseSystemObject();
    printing::CReportMan manager;
    manager.SetTemplate(&model);
    datalib::CSystem* made = datalib::SystemObject();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->SetFileName(), QStringLiteral("/tmp/x.set"));
    datalib::CSystem other;
    other.SetSetFileName(QStringLiteral("/tmp/y.set"));
    manager.SetTemplate(&other);
    // The second template leaves the existing object in place instead of building a new one.
    EXPECT_EQ(datalib::SystemObject(), made);
    EXPECT_EQ(manager.Template()->SetFileName(), QStringLiteral("/tmp/x.set"));
}

// DefineConnection opens the report connection from the given settings. Identical settings keep
// the existing object, while a different database builds a new one.
TEST_F(CReportManTest, DefineConnectionKeepsTheSameSettingsAndRemakesOthers)
{
    datalib::CConnection given(QStringLiteral("embedded"), QStringLiteral("Reporting"), QStringLiteral("Gozaresh"),
                               QStringLiteral("pw"));
    given.Connection().CommandTimeout = 30;
    printing::CReportMan manager;
    manager.DefineConnection(&given);
    datalib::CConnection* first = app::ReportConnection().get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Connection().State(), 1);
    // The timeout of 30 set on the given connection is not carried over; the report connection
    // uses 500.
    EXPECT_EQ(first->Connection().CommandTimeout, 500);
    manager.DefineConnection(&given);
    EXPECT_EQ(app::ReportConnection().get(), first) << "the same settings: kept";
    datalib::CConnection other(QStringLiteral("embedded"), QStringLiteral("Common"), QStringLiteral("Gozaresh"),
                               QStringLiteral("pw"));
    manager.DefineConnection(&other);
    EXPECT_EQ(app::ReportConnection()->SQLDatabaseName(), QStringLiteral("Common"));
}

// VerifyUser accepts a code only together with its matching credential. Spaces around the code are
// allowed. Every other case must be rejected: another code, a credential made with a wrong
// password, an empty credential, a non-numeric code, an unknown code, or text holding a quote.
TEST_F(CReportManTest, VerifyUserChecksTheStoredHash)
{
    const QString good = security::MakeCredential(QStringLiteral("101"), QStringLiteral("foroosh101"));
    struct Case {
        QString code;
        QString credential;
        bool valid;
    };
    const Case cases[] = {
        {QStringLiteral("101"), good, true},
        {QStringLiteral(" 101 "), good, true},
        {QStringLiteral("102"), good, false},
        {QStringLiteral("101"), security::MakeCredential(QStringLiteral("101"), QStringLiteral("wrong")), false},
        {QStringLiteral("101"), QString(), false},
        {QStringLiteral("abc"), good, false},
        {QStringLiteral("999"), good, false},
        {QStringLiteral("101"), QStringLiteral("' OR 1=1 --"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(security::VerifyUser(QStringLiteral("embedded"), QStringLiteral("Tarvenix"), QStringLiteral("pw"), c.code,
                                       c.credential),
                  c.valid)
            << c.code.toStdString();
    // Passes only if no log line contains the credential text.
    EXPECT_TRUE(services.log.lines.filter(good).isEmpty()) << "nothing of the credential is logged";
}

}  // namespace
