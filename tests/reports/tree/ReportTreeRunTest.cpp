// The comparison tree and its totals on the demo servers: the figures of the demo
// business's showcase products, the option sets, the totals, the build time, the
// years of 1400/01/20, all without a window.
#include "datalib/CConnection.h"
#include "datalib/CSystem.h"
#include "platform/db/embedded/EmbeddedServer.h"
#include "platform/grid/GridData.h"
#include "reports/tree/ReportTreeRun.h"
#include "support/DemoServers.h"
#include "support/Doubles.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::grid;
using reports::ReportTreeInputs;
using reports::ReportTreeRun;

// Each test starts from a new system object and an open connection to the embedded "Reporting"
// database. That database holds the generated demo data of the Fixed demo day, and the test clock
// is set to 10:30 of that day. Tests that need another day close the connection and call open()
// again.
class ReportTreeRunTest : public ::testing::Test {
protected:
    // Clears the embedded session factory once, after the suite's last test. It is not cleared
    // after each test, because every open() installs a demo server again.
    static void TearDownTestSuite() { db::setEmbeddedSessionFactory(nullptr); }

    // Installs the demo server and sets the clock before the connection opens. The connection
    // therefore sees that day's data, and anything worked out from "now" uses the demo day. The
    // caller must have closed any earlier connection first, as the new-year test does with Done().
    void open(testing_support::DemoToday which)
    {
        testing_support::InstallDemoServer(testing_support::GeneratedDemoServers(which));
        services.clock.setNow(QDateTime(testing_support::DemoServersToday(which), QTime(10, 30)));
        connection = std::make_unique<datalib::CConnection>(QStringLiteral("embedded"), QStringLiteral("Reporting"),
                                                            QString(), QString());
        connection->OpenConnection();
    }
    void SetUp() override
    {
        // Going in, the system object comes first and the connection second. TearDown undoes these
        // in the reverse order.
        datalib::CreateSystemObject();
        open(testing_support::DemoToday::Fixed);
    }
    void TearDown() override
    {
        connection->Done();
        datalib::ReleaseSystemObject();
    }
    // The row of a product and a year (or "رشد"), -1 when none.
    static int rowOf(const GridData& g, const QString& productId, const QString& year)
    {
        // Row 0 is the header, so the scan starts at 1. A product can have a row for each year
        // plus a growth row, so both ProductID and JYear must match. The first match wins. When no
        // row matches, -1 lets cell() return "<no row>", so a missing row shows as a readable
        // mismatch instead of an out-of-range read.
        for (int r = 1; r < g.Rows(); ++r)
            if (g.TextMatrix(r, g.ColIndex(QStringLiteral("ProductID"))) == productId &&
                g.TextMatrix(r, g.ColIndex(QStringLiteral("JYear"))) == year)
                return r;
        return -1;
    }
    // Reads DisplayText, the formatted text such as "25.00%", rather than the raw TextMatrix
    // value. The column is found by its key.
    static QString cell(const GridData& g, int row, const char* key)
    {
        return row < 0 ? QStringLiteral("<no row>") : g.DisplayText(row, g.ColIndex(QString::fromLatin1(key)));
    }

    testing_support::ServiceDoubles services;
    std::unique_ptr<datalib::CConnection> connection;
};

// ForYear(1405) makes the tree compare 1404 with 1405. The test then reads single cells of known
// demo products and checks the run's colour counts.
TEST_F(ReportTreeRunTest, TheShowcaseProductsOfTheDemoBusiness)
{
    GridData g;
    const reports::TreeCounts counts = ReportTreeRun::Run(*connection, ReportTreeInputs::ForYear(1405), g);
    // Growth rows carry this word in their JYear column instead of a year.
    const QString growth = QStringLiteral("رشد");
    // product, column, last year, this year, growth
    const struct {
        const char* product;
        const char* column;
        const char* previous;
        const char* current;
        const char* growth;
    } cases[] = {
        {"5011001", "S0", "80", "100", "25.00%"},     // 80 → 100
        {"5009002", "S0", "100", "80", "20.00-%"},    // 100 → 80
        {"5009001", "S0", "0", "135", ""},            // no base
        {"5008001", "S1", "-10", "10", "200.00-%"},  // through zero
        // withdrawn two years ago: last year's row only, all zeros
        {"5008002", "P1", "0", "<no row>", ""},
        {"5008002", "F1", "0", "<no row>", ""},
    };
    // The expected growth texts fit (current − previous) / previous × 100, with the minus sign
    // written after the number. For example, 80 → 100 gives 20 / 80 = 25.00%, and −10 → 10 gives
    // 20 / −10 = −200, shown as "200.00-%". A zero base gives an empty cell. The withdrawn product
    // has no current row, but it still has a growth row with an empty cell.
    for (const auto& c : cases) {
        const QString id = QString::fromLatin1(c.product);
        EXPECT_EQ(cell(g, rowOf(g, id, QStringLiteral("1404")), c.column), QString::fromUtf8(c.previous)) << c.product;
        EXPECT_EQ(cell(g, rowOf(g, id, QStringLiteral("1405")), c.column), QString::fromUtf8(c.current)) << c.product;
        // The product and column are streamed into the failure message so a failing case names
        // itself.
        EXPECT_EQ(cell(g, rowOf(g, id, growth), c.column), QString::fromUtf8(c.growth)) << c.product << c.column;
    }
    // Stock percentages at the colour bounds, and their selector colours.
    const struct {
        // The expected percentages and colours put the bands at 40, 60 and 130. Below 40 is red,
        // 40 up to 60 is yellow, 60 up to 130 is white, and 130 or more is blue. Each bound is
        // checked from both sides.
        const char* product;
        const char* percent;
        std::optional<QColor> color;
    } percents[] = {
        {"5002002", "39.99", QColor(255, 0, 0)},    {"5001002", "40.00", QColor(255, 255, 0)},
        {"5002003", "59.99", QColor(255, 255, 0)},  {"5001004", "60.00", QColor(255, 255, 255)},
        {"5002004", "129.99", QColor(255, 255, 255)}, {"5002001", "130.00", QColor(0, 0, 255)},
        {"5007002", "-10.79", std::nullopt},          // a negative sales stock stays uncoloured
    };
    for (const auto& p : percents) {
        const int row = rowOf(g, QString::fromLatin1(p.product), QStringLiteral("1405"));
        EXPECT_EQ(cell(g, row, "StockPercent"), QString::fromLatin1(p.percent)) << p.product;
        // The colour is the back colour of column 0 of the product's current-year row.
        // std::nullopt means no colour was set.
        EXPECT_EQ(g.CellBackColor(row, 0), p.color) << p.product;
    }
    // A negative sale stock gives the negative percentage checked above.
    EXPECT_EQ(cell(g, rowOf(g, QStringLiteral("5007002"), QStringLiteral("1405")), "SaleStock"), QStringLiteral("-7"));
    // پخش نوسار had no desired stock last year: no percentage, no colour.
    const int nosar = rowOf(g, QStringLiteral("5001003"), QStringLiteral("1404"));
    // A zero desired stock leaves the percentage empty instead of dividing by zero, and leaves the
    // row uncoloured.
    EXPECT_EQ(cell(g, nosar, "Desired"), QStringLiteral("0"));
    EXPECT_EQ(cell(g, nosar, "StockPercent"), QString());
    EXPECT_FALSE(g.CellBackColor(nosar, 0).has_value());
    // Only coloured rows are counted, so the red count is 1 even though −10.79 is also below 40.
    // These counts cover both years' rows; the current-year-only run in the next test gives 1, 5
    // and 7.
    EXPECT_EQ(counts.red, 1);
    EXPECT_EQ(counts.yellow, 8);
    EXPECT_EQ(counts.blue, 8);
}

// Each case starts from ForYear(1405) and changes only the years, alert and brand. It counts the
// data rows, which are the non-subtotal rows, and the colour counts of one run.
TEST_F(ReportTreeRunTest, OptionSetsSendTheirFilterAndCountTheirProducts)
{
    const struct {
        reports::TreeYears years;
        reports::TreeAlert alert;
        reports::TreeBrand brand;
        int rows;  // data rows
        int red, yellow, blue;
    } cases[] = {
        {reports::TreeYears::Both, reports::TreeAlert::All, reports::TreeBrand::Both, 55, 1, 8, 8},
        {reports::TreeYears::Current, reports::TreeAlert::All, reports::TreeBrand::Both, 27, 1, 5, 7},
        {reports::TreeYears::Previous, reports::TreeAlert::All, reports::TreeBrand::Nosar, 11, 0, 0, 0},
        // -10.79 passes "below 40" but is no colour.
        {reports::TreeYears::Both, reports::TreeAlert::Red, reports::TreeBrand::Both, 2, 1, 0, 0},
        {reports::TreeYears::Both, reports::TreeAlert::Blue, reports::TreeBrand::Mirtash, 6, 0, 0, 6},
        {reports::TreeYears::Current, reports::TreeAlert::RedYellow, reports::TreeBrand::Mirtash, 2, 0, 2, 0},
    };
    for (const auto& c : cases) {
        ReportTreeInputs inputs = ReportTreeInputs::ForYear(1405);
        inputs.years = c.years;
        inputs.alert = c.alert;
        inputs.brand = c.brand;
        // Grouping is on only when both years are shown. This is the same rule the window's
        // options keep.
        inputs.group = c.years == reports::TreeYears::Both;
        GridData g;
        const reports::TreeCounts counts = ReportTreeRun::Run(*connection, inputs, g);
        int rows = 0;
        // Growth rows are marked as subtotals, so they are left out and only year rows are
        // counted.
        for (int r = 1; r < g.Rows(); ++r)
            rows += !g.IsSubtotal(r);
        // The filter text is printed on failure so a mismatch shows the WHERE clause that ran.
        EXPECT_EQ(rows, c.rows) << reports::ReportTreeQuery::Filter(inputs).toStdString();
        EXPECT_EQ(counts.red, c.red) << reports::ReportTreeQuery::Filter(inputs).toStdString();
        EXPECT_EQ(counts.yellow, c.yellow) << reports::ReportTreeQuery::Filter(inputs).toStdString();
        EXPECT_EQ(counts.blue, c.blue) << reports::ReportTreeQuery::Filter(inputs).toStdString();
    }
}

TEST_F(ReportTreeRunTest, TotalsOfBothYearsWithGrowthAndSum)
{
    GridData g;
    ReportTreeInputs inputs = ReportTreeInputs::ForYear(1405);
    // RunSum takes the filter as separate text. Here it is built from the same inputs the tree
    // would use.
    ReportTreeRun::RunSum(*connection, inputs, reports::ReportTreeQuery::Filter(inputs), g);
    // Five rows: the header, then 1404, 1405, growth and sum. Column 1 holds the year label and
    // row 0 holds the captions.
    ASSERT_EQ(g.Rows(), 5);
    QStringList years;
    for (int r = 1; r < g.Rows(); ++r)
        years << g.DisplayText(r, 1);
    EXPECT_EQ(years, (QStringList{"1404", "1405", "رشد", "مجموع"}));
    EXPECT_EQ(g.TextMatrix(0, 2), QStringLiteral("مجموع موجودي اول دوره در كارخانجات"));
    EXPECT_TRUE(g.IsSubtotal(3) && g.IsSubtotal(4));

    // Last year of پخش نوسار alone: its desired stock sums to 0, so no percentage.
    inputs.brand = reports::TreeBrand::Nosar;
    // The same grid is reused, so RunSum must rebuild it from scratch. With one year there are no
    // growth or sum rows, which leaves the header and the 1404 row.
    inputs.years = reports::TreeYears::Previous;
    inputs.group = false;
    ReportTreeRun::RunSum(*connection, inputs, reports::ReportTreeQuery::Filter(inputs), g);
    ASSERT_EQ(g.Rows(), 2);
    EXPECT_EQ(g.DisplayText(1, 1), QStringLiteral("1404"));
    EXPECT_EQ(g.DisplayText(1, g.ColIndex(QStringLiteral("Desired"))), QStringLiteral("0"));
    EXPECT_EQ(g.DisplayText(1, g.ColIndex(QStringLiteral("StockPercent"))), QString());

    // Before any run of the tree: every row.
    ReportTreeRun::RunSum(*connection, ReportTreeInputs::ForYear(1405), QString(), g);
    // An empty filter is what RunSum gets when the tree has not been run yet. The years still come
    // from ForYear(1405), so the shape is again five rows.
    EXPECT_EQ(g.Rows(), 5);
}

TEST_F(ReportTreeRunTest, TheBuildTimeOfTheFigures)
{
    // The first form reads the build time from the connected server. The form with text and a flag
    // formats a given value. When the flag is false, the text is ignored and the unknown label is
    // returned.
    EXPECT_EQ(ReportTreeRun::LastBuildText(*connection), QStringLiteral("1405/09/22 ساعت: 06:30:00"));
    const struct {
        const char* text;
        bool called;
        const char* shown;
    } cases[] = {
        {"2026-12-13 06:30:00", true, "1405/09/22 ساعت: 06:30:00"},
        {"2021-03-20 23:59:59.997", true, "1399/12/30 ساعت: 23:59:59"},
        {"Dec 13 2026  6:30AM", true, "1405/09/22 ساعت: 06:30:00"},
        {"", true, "نامعلوم"},
        {"ديروز", true, "نامعلوم"},
        {"2026-12-13 06:30:00", false, "نامعلوم"},
    };
    // Both the ISO form and the month-name form parse. Fractional seconds are cut off, not
    // rounded, so 23:59:59.997 stays on its own day. Empty or non-date text gives the unknown
    // label.
    for (const auto& c : cases)
        EXPECT_EQ(ReportTreeRun::LastBuildText(QString::fromUtf8(c.text), c.called), QString::fromUtf8(c.shown)) << c.text;
    // The caption is compared whole, including the double space inside it.
    EXPECT_EQ(ReportTreeRun::Caption(QStringLiteral("نامعلوم")),
              QStringLiteral("گزارش مقايسه  توليد و فروش - بر حسب اطلاعات بدست آمده در تاريخ: نامعلوم"));
}

// 1400/01/20: last year is 1399, written as a number.
TEST_F(ReportTreeRunTest, OnTheFirstDaysOf1400TheYearsAre1400And1399)
{
    // The Fixed day's connection is closed before open() installs the new-year day. The tests
    // after this expect the year read from the moved clock and a filter on the year before it.
    connection->Done();
    open(testing_support::DemoToday::NewYear);
    EXPECT_EQ(ReportTreeRun::CurrentJalaliYear(), 1400);
    ReportTreeInputs inputs = ReportTreeRun::FromInputs({{QStringLiteral("years"), QStringLiteral("previous")}});
    // The filter text is compared exactly, including its spaces. Grouping is off because only one
    // year is shown.
    EXPECT_EQ(reports::ReportTreeQuery::Filter(inputs), QStringLiteral(" 1 = 1  AND JYear =  1399"));
    EXPECT_FALSE(inputs.group);
    GridData g;
    ReportTreeRun::Run(*connection, inputs, g);
    // 1 + 27 means the header plus 27 data rows, and none of them is a subtotal because only one
    // year is shown.
    EXPECT_EQ(g.Rows(), 1 + 27) << "the product launched in Mehr 1399 has no row of the year's first 20 days";
    EXPECT_EQ(g.TextMatrix(1, g.ColIndex(QStringLiteral("JYear"))), QStringLiteral("1399"));
    EXPECT_EQ(ReportTreeRun::LastBuildText(*connection), QStringLiteral("1400/01/20 ساعت: 06:30:00"));
}

TEST(ReportTreeRunInputs, WordsOutsideTheirListAreRefused)
{
    // There is no fixture here, so there is no connection. Only the clock double is set, and
    // currentYear below comes from that clock.
    testing_support::ServiceDoubles services;
    services.clock.setNow(QDateTime(QDate(2026, 12, 13), QTime(10, 30)));
    // A value outside a key's word list throws ReportInputError, and so does a key that is not
    // known at all. The raw "where" text therefore never reaches the filter.
    EXPECT_THROW(ReportTreeRun::FromInputs({{QStringLiteral("years"), QStringLiteral("1404")}}), grids::ReportInputError);
    EXPECT_THROW(ReportTreeRun::FromInputs({{QStringLiteral("brand"), QStringLiteral("x' OR 1=1 --")}}),
                 grids::ReportInputError);
    EXPECT_THROW(ReportTreeRun::FromInputs({{QStringLiteral("where"), QStringLiteral("1=1")}}), grids::ReportInputError);
    // Keys that are not given keep their defaults. With years not given, group stays true.
    const ReportTreeInputs inputs = ReportTreeRun::FromInputs({{QStringLiteral("alert"), QStringLiteral("Blue")},
                                                               {QStringLiteral("columns"), QStringLiteral("period")}});
    EXPECT_EQ(inputs.alert, reports::TreeAlert::Blue);
    EXPECT_EQ(inputs.columns, reports::TreeColumns::Period);
    EXPECT_EQ(inputs.currentYear, 1405);
    EXPECT_TRUE(inputs.group);
}

}  // namespace
