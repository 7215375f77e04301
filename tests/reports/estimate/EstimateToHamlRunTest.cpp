// Plans against actuals on the demo servers: the procedure's rows and figures, its
// refusals, the grid's dressing, and the turn of the two-digit years at 1400/01/20.
#include "datalib/CConnection.h"
#include "datalib/CSystem.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/embedded/EmbeddedServer.h"
#include "platform/grid/GridCodes.h"
#include "platform/grid/GridData.h"
#include "reports/estimate/EstimateToHamlRun.h"
#include "support/DemoServers.h"
#include "support/Doubles.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::grid;
using reports::EstimateInputs;
using reports::EstimateToHamlRun;

// Runs the procedure against an embedded demo database and checks its columns, figures, filters
// and refusals, and what EstimateToHamlRun does to a grid. kCall is the fixed prefix; call()
// appends an argument list and executes it on the fixture's connection. Each test starts on the
// fixed demo day. open() installs a generated demo server for a given day, sets the test clock to
// 10:30 on that day and opens a connection named Reporting, closing any earlier connection first.
// A test can call open() again to move to another day's server.
const char kCall[] = "exec productplanning.dbo.Sp_EstimateToHaml_Tarvenix3 ";

class EstimateToHamlRunTest : public ::testing::Test {
protected:
    // Resets the embedded session factory to none once, after the last test of the suite.
    static void TearDownTestSuite() { db::setEmbeddedSessionFactory(nullptr); }

    void open(testing_support::DemoToday which)
    {
        // The old connection is closed before its demo server is replaced.
        if (connection)
            connection->Done();
        testing_support::InstallDemoServer(testing_support::GeneratedDemoServers(which));
        // Code that reads the clock sees the demo's own "today" at 10:30.
        services.clock.setNow(QDateTime(testing_support::DemoServersToday(which), QTime(10, 30)));
        connection = std::make_unique<datalib::CConnection>(QStringLiteral("embedded"), QStringLiteral("Reporting"),
                                                            QString(), QString());
        connection->OpenConnection();
    }
    void SetUp() override
    {
        // The system object is created before the connection opens. TearDown closes the connection
        // before releasing it.
        datalib::CreateSystemObject();
        open(testing_support::DemoToday::Fixed);
    }
    void TearDown() override
    {
        connection->Done();
        datalib::ReleaseSystemObject();
    }
    db::Recordset call(const char* arguments)
    {
        // The arguments are appended verbatim with no quoting, so each test writes the argument
        // text exactly as the procedure receives it.
        return connection->Connection().Execute(QString::fromLatin1(kCall) + QString::fromUtf8(arguments));
    }
    // The rows as "code|column=value|…" for the columns asked, by product code.
    static std::map<QString, QStringList> rowsOf(db::Recordset& rows, const QStringList& columns)
    {
        // A later row with the same product code overwrites an earlier one. Null values become the
        // text "NULL" so they stay distinct from empty strings.
        std::map<QString, QStringList> out;
        for (rows.MoveFirst(); !rows.atEOF(); rows.MoveNext()) {
            QStringList values;
            for (const QString& column : columns)
                values << (rows.value(column).isNull() ? QStringLiteral("NULL") : rows.value(column).toString());
            out[rows.value(QStringLiteral("كد كالا")).toString()] = values;
        }
        return out;
    }

    testing_support::ServiceDoubles services;
    std::unique_ptr<datalib::CConnection> connection;
};

TEST_F(EstimateToHamlRunTest, TheMonthsPlansAgainstActuals)
{
    // Month 9 of 1405 up to 050922, with an empty brand list, '0' for every bound and unit 0.
    // These are the widest choices, and they give 28 rows.
    db::Recordset rows = call("05,9,050922,0,0,0,'','0','0','0','0',0");
    QStringList names;
    for (const db::Field& f : rows.fields())
        names << f.name;
    EXPECT_EQ(names.join(u'|'), QStringLiteral("گروه كالا|كد كالا|نام كالا|برنامه فروش|فروش|درصد تحقق فروش|برنامه حمل|"
                                               "حمل شده|درصد تحقق حمل|موجودي شركت پخش|موجودي كارخانجات"));
    EXPECT_EQ(rows.RecordCount(), 28);
    const QStringList columns{QStringLiteral("برنامه فروش"), QStringLiteral("فروش"), QStringLiteral("درصد تحقق فروش"),
                              QStringLiteral("برنامه حمل"), QStringLiteral("حمل شده"), QStringLiteral("درصد تحقق حمل"),
                              QStringLiteral("موجودي شركت پخش")};
    const auto got = rowsOf(rows, columns);
    // The percentages are actuals over plans times 100, rounded to two places. 48 sold against 21
    // planned gives 228.57; 41 shipped against 72 gives 56.94; -2 against 38 gives -5.26. A zero
    // plan gives NULL rather than a number.
    const struct {
        const char* code;
        const char* values;
    } cases[] = {
        {"5001001", "25|16|64|25|14|56|38"},         // under plan
        {"5010001", "21|48|228.57|20|16|80|58"},     // sold over 100%
        {"5004001", "48|66|137.5|48|90|187.5|71"},   // both over 100%
        {"5008002", "0|0|NULL|0|0|NULL|0"},          // no plans: no percentage
        {"5005002", "38|-2|-5.26|36|0|0|62"},        // returns above sales
        {"5007002", "75|45|60|72|41|56.94|-7"},      // the distributor's stock below zero
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(got.count(QString::fromLatin1(c.code))) << c.code;
        QStringList values;
        for (const QString& v : got.at(QString::fromLatin1(c.code)))
            values << (v == QLatin1String("NULL") ? v : QString::number(v.toDouble()));
        EXPECT_EQ(values.join(u'|'), QString::fromLatin1(c.values)) << c.code;
    }
}

TEST_F(EstimateToHamlRunTest, ShippedAgreesWithTheFactoriesIssues)
{
    db::Recordset rows = call("05,9,050922,0,0,0,'','0','0','0','0',0");
    double shipped = 0;
    for (rows.MoveFirst(); !rows.atEOF(); rows.MoveNext())
        shipped += rows.value(QStringLiteral("حمل شده")).toDouble();
    db::Recordset issues = connection->Connection().Execute(QStringLiteral(
        "SELECT SUM(d.Tedad) FROM Anbar.dbo.aSanad s JOIN Anbar.dbo.aSanadDetail d ON d.SanadSN = s.SanadSN "
        "WHERE s.TarakoneshID = 26 AND s.TarafeSanadID IN (31, 32) AND s.SanadDay BETWEEN 14050901 AND 14050922"));
    // The shipped column summed over all rows must equal, exactly, the quantity total the query
    // picks for days 14050901 to 14050922. That query uses eight-digit dates with the full year.
    EXPECT_DOUBLE_EQ(shipped, issues.value(0).toDouble());
}

TEST_F(EstimateToHamlRunTest, ChoicesNarrowTheRows)
{
    const struct {
        const char* arguments;
        int rows;
    } cases[] = {
        {"05,9,050922,0,0,0,'','0','0','0','0',0", 28},
        {"05,9,050922,0,1,0,'','0','0','0','0',0", 27},               // the product without plans goes
        {"05,9,050922,1,0,0,'','0','0','0','0',0", 6},                // وسلان only
        {"05,9,050922,0,0,1,'','0','0','0','0',0", 17},               // ميرتاش پخش
        {"05,9,050922,0,0,2,'','0','0','0','0',0", 11},               // پخش نوسار
        {"05,9,050922,0,0,0,' 12 , 15','0','0','0','0',0", 11},       // two brands
        {"05,9,050922,0,0,0,'0','0','0','0','0',0", 0},               // no such brand
        {"05,9,050922,0,0,0,'','5001001','5002004','0','0',0", 8},    // products
        {"05,9,050922,0,0,0,'','0','0','5003','5004',0", 7},          // groups
    };
    for (const auto& c : cases) {
        db::Recordset rows = call(c.arguments);
        EXPECT_EQ(rows.RecordCount(), c.rows) << c.arguments;
    }
}

TEST_F(EstimateToHamlRunTest, TonnesByTheCartonsWeight)
{
    // The same single product in both units: the last argument is 0 in one call and 1 in the
    // other.
    db::Recordset cartons = call("05,9,050922,0,0,0,'','5001001','5001001','0','0',0");
    db::Recordset tonnes = call("05,9,050922,0,0,0,'','5001001','5001001','0','0',1");
    // 9 kg cartons
    EXPECT_EQ(cartons.value(QStringLiteral("برنامه فروش")).toDouble(), 25);
    // 25 cartons of 9 kg each are 225 kg, which is 0.225 tonnes. The percentage stays 64 because
    // sales and plan are both scaled by the same weight.
    EXPECT_EQ(tonnes.value(QStringLiteral("برنامه فروش")).toDouble(), 0.225);
    EXPECT_EQ(tonnes.value(QStringLiteral("درصد تحقق فروش")).toDouble(), 64);
}

TEST_F(EstimateToHamlRunTest, ABrandListOfAnythingButNumbersIsRefused)
{
    // The procedure itself raises db::Error for these brand lists with anything but numbers. The
    // same holds below for a product bound with a letter in it and for month 13.
    for (const char* list : {"'12; drop table x'", "'12 or 1=1'", "'1-2'"}) {
        const QString arguments = QStringLiteral("05,9,050922,0,0,0,%1,'0','0','0','0',0").arg(QLatin1String(list));
        EXPECT_THROW(connection->Connection().Execute(QString::fromLatin1(kCall) + arguments), db::Error) << list;
    }
    EXPECT_THROW(call("05,9,050922,0,0,0,'','5001x','0','0','0',0"), db::Error);
    EXPECT_THROW(call("05,13,050922,0,0,0,'','0','0','0','0',0"), db::Error);
}

TEST_F(EstimateToHamlRunTest, RunFillsAndDressesOrLeavesTheGrid)
{
    EstimateInputs inputs;
    inputs.year = 1405;
    inputs.month = 9;
    inputs.toDate = QStringLiteral("050922");
    GridData g;
    // Run returns true when rows come back and puts them into g.
    ASSERT_TRUE(EstimateToHamlRun::Run(*connection, inputs, g));
    // One more than the 28 records, for the grid's heading row.
    EXPECT_EQ(g.Rows(), 29);
    const int group = g.ColIndex(QStringLiteral("گروه كالا"));
    const int name = g.ColIndex(QStringLiteral("نام كالا"));
    ASSERT_GE(group, 0);
    EXPECT_TRUE(g.MergeCol(group));
    EXPECT_FALSE(g.MergeCol(name));
    // The number of frozen columns equals the name column's index.
    EXPECT_EQ(g.FrozenCols(), name);
    EXPECT_EQ(g.MergeCells(), kMergeFree);
    EXPECT_EQ(g.RowHeight(1), 300);
    // Row 0 is the heading row, so the tint checked here is on a heading cell.
    EXPECT_EQ(g.CellBackColor(0, 3), std::optional<QColor>(ToQColor(RGB(255, 255, 192))));

    // No rows: the grid keeps what it showed.
    inputs.brands = {999};
    // Brand 999 returns no rows: Run reports false and leaves the 29 rows of the earlier run in
    // place.
    EXPECT_FALSE(EstimateToHamlRun::Run(*connection, inputs, g));
    EXPECT_EQ(g.Rows(), 29);
}

TEST_F(EstimateToHamlRunTest, TheTurnOfTheTwoDigitYears)
{
    open(testing_support::DemoToday::NewYear);  // 1400/01/20
    grids::ReportInputs given;
    given[QStringLiteral("month")] = QStringLiteral("12");
    // Only the month is given, so FromInputs takes the year from the clock (1400), ends on
    // Esfand's last day (29) and keeps the brand list empty. The call therefore carries
    // 00,12,001229 and ''.
    const EstimateInputs inputs = EstimateToHamlRun::FromInputs(given);
    EXPECT_EQ(reports::EstimateToHamlQuery::Statement(inputs, 1400),
              QString::fromUtf8(kCall) + QStringLiteral("00,12,001229,0,0,0,'','0','0','0','0',0"));
    // This month of 1400 and Esfand of 1399 both have their plans.
    db::Recordset now = call("00,1,000120,0,1,0,'','0','0','0','0',0");
    db::Recordset last = call("99,12,991230,0,1,0,'','0','0','0','0',0");
    EXPECT_GT(now.RecordCount(), 0);
    EXPECT_GT(last.RecordCount(), 0);
}

}  // namespace
