// The company selector's pieces on the demo servers: CompanyAccessIDs as invariant
// decimals, the plain names a connection accepts, the grant of a company to a user, and
// the headless run that refuses a company the user is not granted.
#include "analytics/company/CompanyConnection.h"
#include "analytics/monitoring/SalesMonitoringRun.h"
#include "datalib/CConnection.h"
#include "datalib/CSystem.h"
#include "grids/Context.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/embedded/EmbeddedServer.h"
#include "platform/grid/GridData.h"
#include "support/DemoServers.h"
#include "support/Doubles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using analytics::CompanyAccessText;
using analytics::CompanyConnection;

TEST(CompanyConnection, AccessIdsAreInvariantDecimals)
{
    // Each case gives a text and its expected normal form, or nullptr when it must be refused.
    // Trailing fractional zeros are trimmed ("1.1010" gives "1.101", "12.0000" gives "12") and
    // outer spaces are dropped. Zero, empty text, a comma decimal, a negative number, trailing
    // words and a fifth fractional digit are refused.
    const struct {
        const char* given;
        const char* text;  // nullptr: refused
    } cases[] = {
        {"1.1010", "1.101"}, {"1.101", "1.101"}, {" 2.1010 ", "2.101"}, {"3", "3"},      {"12.0000", "12"},
        {"0", nullptr},      {"", nullptr},      {"1,101", nullptr},    {"-1.1", nullptr}, {"1.101 or 1=1", nullptr},
        {"1.10101", nullptr},
    };
    for (const auto& c : cases) {
        // The result tests false when the text is refused and otherwise compares equal to the
        // normal text; streaming the given text makes a failing case name itself.
        const auto text = CompanyAccessText(QString::fromUtf8(c.given));
        if (c.text)
            EXPECT_EQ(text, QString::fromLatin1(c.text)) << c.given;
        else
            EXPECT_FALSE(text) << c.given;
    }
    // A decimal db::Value is normalised the same way as text, and a null Value is refused.
    EXPECT_EQ(CompanyAccessText(db::Value::decimal(*db::Decimal::fromString(u"1.1010"))), QStringLiteral("1.101"));
    EXPECT_FALSE(CompanyAccessText(db::Value()));
}

// Names with a semicolon, space, quote, double quote or equals sign are refused, because each
// could change the meaning of the connection text; host addresses, backslash instance names, a
// comma port and Persian letters with an underscore are accepted.
TEST(CompanyConnection, OnlyPlainNamesReachAConnection)
{
    for (const char* name : {"embedded", "10.5.1.20", "SQL01\\REPORTS", "sql-01,1433", "MirtashPakhsh", "پخش_نوسار"})
        EXPECT_TRUE(analytics::IsPlainName(QString::fromUtf8(name))) << name;
    for (const char* name : {"", "Veslan;Trusted_Connection=yes", "a b", "x'--", "db\"", "x=y"})
        EXPECT_FALSE(analytics::IsPlainName(QString::fromUtf8(name))) << name;
    // Open checks the database name before trying to connect, so a name carrying extra connection
    // keywords ends as Failed with an error that mentions "plain name", and the object stays
    // disconnected.
    CompanyConnection company;
    EXPECT_EQ(company.Open(QStringLiteral("embedded"), QStringLiteral("Veslan;Initial Catalog=Common")),
              CompanyConnection::Outcome::Failed);
    EXPECT_TRUE(company.error().contains(QStringLiteral("plain name")));
    EXPECT_FALSE(company.IsConnected());
}

// Each test gets its own copy of the demo servers in a temporary directory, a system object, and a
// report connection opened on the embedded "Reporting" database. TearDown undoes these steps in
// the reverse order.
class CompanyOnDemoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        datalib::CreateSystemObject();
        testing_support::InstallDemoServer(testing_support::CopyDemoServers(dir.path()));
        grids::context().reportConnection() = std::make_unique<datalib::CConnection>(
            QStringLiteral("embedded"), QStringLiteral("Reporting"), QString(), QString());
        grids::context().reportConnection()->OpenConnection();
    }
    void TearDown() override
    {
        grids::context().reset();
        datalib::ReleaseSystemObject();
        db::setEmbeddedSessionFactory(nullptr);
    }
    datalib::CConnection& report() { return *grids::context().reportConnection(); }

    testing_support::ServiceDoubles services;
    QTemporaryDir dir;
};

// ConnectCompany normalises the id it is given ("2.1010" becomes "2.101") and opens that company's
// database with a 2000 command timeout and a 30 connection timeout. A null value gives NoCompany
// and leaves nothing connected, and an id with no company gives Failed.
TEST_F(CompanyOnDemoTest, ConnectsToTheCompanyItWasGiven)
{
    CompanyConnection company;
    EXPECT_EQ(company.ConnectCompany(report(), db::Value::text(QStringLiteral("2.1010"))), CompanyConnection::Outcome::Connected);
    EXPECT_EQ(company.ConnectedCompany(), QStringLiteral("2.101"));
    EXPECT_EQ(company.Connection().info().database, QStringLiteral("NosarPakhsh"));
    EXPECT_EQ(company.Connection().CommandTimeout, 2000);
    EXPECT_EQ(company.Connection().ConnectionTimeout, 30);
    EXPECT_EQ(company.ConnectCompany(report(), db::Value()), CompanyConnection::Outcome::NoCompany);
    EXPECT_FALSE(company.IsConnected());
    EXPECT_EQ(company.ConnectCompany(report(), db::Value::text(QStringLiteral("9.101"))), CompanyConnection::Outcome::Failed);

    // CompanyGranted matches the normalised id, so user 42 is granted company 3 when it is given
    // as "3.1010". Users 101 and 108 are refused companies 3 and 1.
    EXPECT_TRUE(analytics::CompanyGranted(report(), QStringLiteral("3.1010"), 42));
    EXPECT_FALSE(analytics::CompanyGranted(report(), QStringLiteral("3.101"), 101));
    EXPECT_FALSE(analytics::CompanyGranted(report(), QStringLiteral("1.101"), 108));
}

// The headless runner takes named parameters. For user 101, company 3 throws ReportInputError
// carrying the same choose-a-company message as the window shows. A company with trailing words
// and an unknown option value also throw, while company 1 with opt_JustProduct fills the grid.
TEST_F(CompanyOnDemoTest, AHeadlessRunOnlyOnACompanyTheUserIsGranted)
{
    const grids::ReportRun runner = analytics::SalesMonitoringRun::Runner();
    grids::context().session().CurrentUserID = 101;
    platform::grid::GridData grid;
    try {
        runner.run({{QStringLiteral("company"), QStringLiteral("3.101")}}, grid);
        // Reaching this line means run returned without throwing for a company the user lacks.
        ADD_FAILURE() << "وسلان is not granted to 101";
    } catch (const grids::ReportInputError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("لطفا شركت را انتخاب نماييد."));
    }
    EXPECT_THROW(runner.run({{QStringLiteral("company"), QStringLiteral("1.101 or 1=1")}}, grid), grids::ReportInputError);
    EXPECT_THROW(runner.run({{QStringLiteral("company"), QStringLiteral("1.101")}, {QStringLiteral("option"), QStringLiteral("x")}},
                            grid),
                 grids::ReportInputError);
    runner.run({{QStringLiteral("company"), QStringLiteral("1.101")}, {QStringLiteral("option"), QStringLiteral("opt_JustProduct")}},
               grid);
    EXPECT_GT(grid.Rows(), 2);
    EXPECT_EQ(grid.TextMatrix(1, 1), QStringLiteral("سرجمع"));
}

}  // namespace
