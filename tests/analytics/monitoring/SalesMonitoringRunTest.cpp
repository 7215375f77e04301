// The sales monitoring's layouts run on a small company database of a few rows: the
// grid's texts, totals, achievement and percentage display of layout 1, and what each
// of layouts 2 to 7 makes of its table.
#include "analytics/monitoring/SalesMonitoringDress.h"
#include "analytics/monitoring/SalesMonitoringRun.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/embedded/EmbeddedServer.h"
#include "platform/grid/GridCodes.h"
#include "platform/grid/GridData.h"
#include "support/DemoServers.h"
#include "support/Printers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace platform::grid;
using analytics::MonitoringInputs;
using analytics::SalesMonitoringDress;
using analytics::SalesMonitoringRun;
using O = analytics::MonitoringOption;

// Turns the UTF-8 literals of this file, including the Persian headings and names, into QStrings.
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// Each test gets its own temporary directory and its own embedded company database. Tables are
// created by the tests themselves.
class SalesMonitoringRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An empty database under a company's name, so that the company's functions are there.
        QFile file(dir.filePath(QStringLiteral("MirtashPakhsh.sqlite")));
        // If the empty database file cannot be created, the test stops before any server is
        // installed.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        // The demo server is installed over the directory before Open, which names the embedded
        // server and the database by the file's base name.
        testing_support::InstallDemoServer(dir.path());
        company.Open(QStringLiteral("embedded"), QStringLiteral("MirtashPakhsh"), QString(), QString());
    }
    void TearDown() override
    {
        company.Close();
        // The connection is closed first. The session factory is then cleared, so the next test's
        // install does not find this test's sessions.
        db::setEmbeddedSessionFactory(nullptr);
    }
    // Failures of the statement propagate to the test, as the stock test relies on for db::Error.
    void exec(const char* sql) { company.Execute(u(sql)); }

    // Branches تهران (achievement 80 last month, 50 this month), اصفهان (forecast 0, no
    // sales this month) and شيراز (125 last month; this month its returns undo تهران's sales).
    // Rials are ten times the cartons, gross weight twice, net weight once.
    void macroSales()
    {
        // Rows are totalled per typeCode: 0 feeds the -O columns and 1 the -F columns. The Est
        // columns feed the forecast.
        exec("CREATE TABLE cumulative_SaleFact2 (CityName nvarchar(100), TypeName nvarchar(50), PtypeDesc nvarchar(50), "
             "CustCatDesc nvarchar(50), typeCode int, OAmount_Last decimal(18,3), OAmount_Current decimal(18,3), "
             "NetPrice_OAmount_Last decimal(18,3), NetPrice_OAmount_Current decimal(18,3), GrassWeight_Last decimal(18,3), "
             "GrassWeight_Current decimal(18,3), NetWeight_Last decimal(18,3), NetWeight_Current decimal(18,3), "
             "EstNum_Last decimal(18,3), EstNum_Current decimal(18,3), EstPrice_Last decimal(18,3), EstPrice_Current "
             "decimal(18,3))");
        // A null customers field inserts NULL into CustCatDesc. Those rows carry only forecast
        // figures, with zero sales.
        struct Row {
            const char *city, *group, *customers;
            int type, last, current, estLast, estCurrent;
        };
        // Traced: -O last-month cartons are 90 + 60 = 150, -F last-month cartons are 80 + 50 + 125
        // = 255, and -F this-month cartons are 10 − 10 = 0. The last-month forecast is 100 + 100 =
        // 200.
        const Row rows[] = {
            {"تهران", "شوينده", "الف", 0, 90, 30, 0, 0},   {"تهران", "شوينده", "الف", 1, 80, 10, 0, 0},
            {"تهران", "شوينده", nullptr, 1, 0, 0, 100, 20}, {"اصفهان", "بهداشتي", "ب", 0, 60, 0, 0, 0},
            {"اصفهان", "بهداشتي", "ب", 1, 50, 0, 0, 0},    {"اصفهان", "بهداشتي", nullptr, 1, 0, 0, 0, 0},
            {"شيراز", "شوينده", "الف", 1, 125, -10, 0, 0},  {"شيراز", "شوينده", nullptr, 1, 0, 0, 100, 0},
        };
        for (const Row& r : rows) {
            // The first arg call fills %1 to %3 with the city, the group and the quoted or NULL
            // customer category. Each later arg fills the next lowest placeholder, up to %16.
            company.Execute(QStringLiteral("INSERT INTO cumulative_SaleFact2 VALUES (N'%1', N't', N'%2', %3, %4, %5, %6, %7, "
                                           "%8, %9, %10, %11, %12, %13, %14, %15, %16)")
                                .arg(u(r.city), u(r.group),
                                     r.customers ? QStringLiteral("N'") + u(r.customers) + u'\'' : QStringLiteral("NULL"))
                                .arg(r.type)
                                .arg(r.last)
                                .arg(r.current)
                                .arg(r.last * 10)
                                .arg(r.current * 10)
                                .arg(r.last * 2)
                                .arg(r.current * 2)
                                .arg(r.last)
                                .arg(r.current)
                                .arg(r.estLast)
                                .arg(r.estCurrent)
                                .arg(r.estLast * 10)
                                .arg(r.estCurrent * 10));
        }
    }
    GridData run(O option, bool estimate = false)
    {
        GridData grid;
        // Each call fills a fresh grid, so no state carries over between runs.
        SalesMonitoringRun::Run(company, MonitoringInputs{option, estimate}, grid);
        return grid;
    }
    // The shown texts of a row from column 1 on, separated by "|".
    static QString texts(const GridData& g, int row, int from = 1)
    {
        QStringList cells;
        // Empty cells still add a field, so "||" stands for a blank cell, and zero amounts show as
        // blanks in these layouts.
        for (int c = from; c < g.Cols(); ++c)
            cells << g.DisplayText(row, c);
        return cells.join(u'|');
    }
    // Returns the first row at or after from whose raw text in col equals text, or -1. The default
    // of 1 skips the header.
    static int rowWith(const GridData& g, int col, const QString& text, int from = 1)
    {
        for (int r = from; r < g.Rows(); ++r)
            if (g.TextMatrix(r, col) == text)
                return r;
        return -1;
    }

    // Declared before the connection, so it is destroyed after it and the database is closed
    // before the directory is removed.
    QTemporaryDir dir;
    db::Connection company;
};

TEST_F(SalesMonitoringRunTest, BranchTotalsWithAGrandTotalFirst)
{
    macroSales();
    const GridData g = run(O::JustCity);
    // Header, the grand total, then the three branches in the server's city order.
    ASSERT_EQ(g.Rows(), 5);
    EXPECT_EQ(texts(g, 0, 1).section(u'|', 0, 1), u("شركت/شعبه|تعداد-ماه گذشته-O"));
    // The grand total sums the branches and shows thousands separators. The last four fields are
    // empty because this month's -F figures total 0.
    EXPECT_EQ(texts(g, 1), u("سرجمع|150|1,500|300|150|30|300|60|30|255|2,550|510|255||||"));
    EXPECT_EQ(texts(g, 2), u("اصفهان|60|600|120|60|||||50|500|100|50||||"));
    EXPECT_EQ(texts(g, 3), u("تهران|90|900|180|90|30|300|60|30|80|800|160|80|10|100|20|10"));
    EXPECT_EQ(texts(g, 4), u("شيراز|||||||||125|1,250|250|125|-10|-100|-20|-10"));
    EXPECT_TRUE(g.IsSubtotal(1));
    // The grand-total row is red and bold, with a light yellow background from column 5 on.
    EXPECT_EQ(g.CellForeColor(1, 1), ToQColor(RGB(255, 0, 0)));
    EXPECT_EQ(g.CellBackColor(1, 5), ToQColor(RGB(254, 253, 224)));
    EXPECT_TRUE(g.CellFontBold(1, 1));
    // The city column stays frozen and merges equal neighbouring cells.
    EXPECT_EQ(g.FrozenCols(), 1);
    EXPECT_TRUE(g.MergeCol(1));
}

TEST_F(SalesMonitoringRunTest, TheForecastBesideTheFinalFiguresWithItsAchievement)
{
    macroSales();
    const GridData g = run(O::JustCity, true);
    // 26 columns: column 0, the city, 8 -O columns, 8 -F columns, and for each month a count
    // forecast, a rial forecast and their two achievement columns.
    ASSERT_EQ(g.Cols(), 26);
    // Each month's -F counts and rials are flanked by their forecast on the left and their
    // achievement on the right. The weights follow without either.
    EXPECT_EQ(texts(g, 0, 10), u("تعداد-پيش بيني ماه گذشته|تعداد-ماه گذشته-F|درصد تحقق-تعداد-ماه گذشته|ريال-پيش بيني ماه گذشته|"
                                "ريال-ماه گذشته-F|درصد تحقق-ريال-ماه گذشته|وزن ناخالص ماه گذشته-F|وزن خالص ماه گذشته-F|"
                                "تعداد-پيش بيني ماه جاري|تعداد-ماه جاري-F|درصد تحقق-تعداد-ماه جاري|ريال-پيش بيني ماه جاري|"
                                "ريال-ماه جاري-F|درصد تحقق-ريال-ماه جاري|وزن ناخالص-ماه جاري-F|وزن خالص-ماه جاري-F"));
    // The grand total's achievement from its own sums (255 of 200; 0 of 20), not the sum
    // of the branches' percentages.
    EXPECT_EQ(texts(g, 1, 10), u("200|255|128|2,000|2,550|128|510|255|20|||200||||"));
    // With a forecast of 0, achievement is left blank rather than divided.
    EXPECT_EQ(texts(g, 2, 10), u("|50|||500||100|50||||||||"));  // forecast 0: achievement 0
    // Tehran: 80 of 100 is 80, and 10 of 20 is 50, for both counts and rials.
    EXPECT_EQ(texts(g, 3, 10), u("100|80|80|1,000|800|80|160|80|20|10|50|200|100|50|20|10"));
    // Shiraz: 125 of 100 is 125. This month's forecast of 0 blanks its achievement, even though
    // sales are −10.
    EXPECT_EQ(texts(g, 4, 10), u("100|125|125|1,000|1,250|125|250|125||-10|||-100||-20|-10"));
    // The value keeps 127.5 (255 / 200), while the text shows it rounded to 128.
    EXPECT_EQ(g.ValueMatrix(1, 12), 127.5);
    // The percent picture in the achievement cells of the data rows only.
    EXPECT_FALSE(g.CellPicture(3, 12).isNull());
    EXPECT_TRUE(g.CellPicture(3, 11).isNull());
    EXPECT_TRUE(g.CellPicture(1, 12).isNull());
}

// With a product-group column, each branch total comes before its groups. Only the grand total
// keeps the red of layout 1.
TEST_F(SalesMonitoringRunTest, BranchAndProductGroupWithBlueBranchTotals)
{
    macroSales();
    const GridData g = run(O::CityPtype, true);
    QStringList keys;
    for (int r = 1; r < g.Rows(); ++r)
        keys << g.TextMatrix(r, 1) + u'/' + g.TextMatrix(r, 2) + (g.IsSubtotal(r) ? u("*") : QString());
    // A "*" marks subtotal rows: the grand total, then each branch's total followed by its single
    // group row.
    EXPECT_EQ(keys.join(u' '), u("سرجمع/* اصفهان/* اصفهان/بهداشتي تهران/* تهران/شوينده شيراز/* شيراز/شوينده"));
    // Two columns are frozen: city and product group.
    EXPECT_EQ(g.FrozenCols(), 2);
    // The branch totals: blue on light yellow, their achievement their own (80, 0, 125).
    const int tehran = 4, esfahan = 2, shiraz = 6;
    // Achievement moves one column right, to 13, because of the group column.
    EXPECT_EQ(g.CellForeColor(tehran, 3), ToQColor(RGB(0, 0, 255)));
    EXPECT_FALSE(g.CellFontBold(tehran, 3));
    EXPECT_EQ(g.ValueMatrix(tehran, 13), 80.0);
    EXPECT_EQ(g.ValueMatrix(esfahan, 13), 0.0);
    EXPECT_EQ(g.DisplayText(esfahan, 13), QString());
    EXPECT_EQ(g.ValueMatrix(shiraz, 13), 125.0);
    // The grand total's achievement is again computed from its own sums: 255 / 200.
    EXPECT_EQ(g.ValueMatrix(1, 13), 127.5);
    EXPECT_EQ(g.CellForeColor(1, 1), ToQColor(RGB(255, 0, 0)));
}

// PercentDisplay rewrites each cell of a data column as its share of that column's grand total.
TEST_F(SalesMonitoringRunTest, PercentageDisplayAsSharesOfTheGrandTotal)
{
    macroSales();
    GridData g = run(O::JustCity);
    SalesMonitoringDress::PercentDisplay(g, SalesMonitoringDress::PercentPicture());
    // Each column's shares sum to 100; a column whose total is 0 (this month's final
    // figures, returns against sales) shows nothing rather than its amounts.
    EXPECT_EQ(texts(g, 1), u("سرجمع|100|100|100|100|100|100|100|100|100|100|100|100||||"));
    // Esfahan: 60 of 150 is 40, and 50 of 255 is 19.6078. Rials and weights give the same shares,
    // because they are fixed multiples of the cartons.
    EXPECT_EQ(texts(g, 2), u("اصفهان|40|40|40|40|||||19.6078|19.6078|19.6078|19.6078||||"));
    // Tehran: 90 of 150 is 60, 30 of 30 is 100, and 80 of 255 is 31.3725.
    EXPECT_EQ(texts(g, 3), u("تهران|60|60|60|60|100|100|100|100|31.3725|31.3725|31.3725|31.3725||||"));
    EXPECT_EQ(texts(g, 4), u("شيراز|||||||||49.0196|49.0196|49.0196|49.0196||||"));
    // Shares carry the percent picture that is passed in.
    EXPECT_FALSE(g.CellPicture(2, 2).isNull());

    // The achievement columns keep their values.
    GridData f = run(O::JustCity, true);
    SalesMonitoringDress::PercentDisplay(f, SalesMonitoringDress::PercentPicture());
    EXPECT_EQ(f.ValueMatrix(3, 12), 80.0);
    EXPECT_EQ(f.ValueMatrix(1, 12), 127.5);
    // The actual count beside the achievement still becomes a share.
    EXPECT_EQ(f.DisplayText(3, 11), u("31.3725"));
}

// Deleting every row must leave only the header in both macro layouts, with and without the
// forecast. More than 10 columns shows the header is still built.
TEST_F(SalesMonitoringRunTest, EmptySummariesGiveTheHeaderOnly)
{
    macroSales();
    exec("DELETE FROM cumulative_SaleFact2");
    for (const O option : {O::JustCity, O::CityPtype}) {
        for (const bool estimate : {false, true}) {
            const GridData g = run(option, estimate);
            EXPECT_EQ(g.Rows(), 1);
            EXPECT_GT(g.Cols(), 10);
        }
    }
}

// Invoice statistics keep only the grand total, the average row and the month totals visible. Rows
// under the months are hidden.
TEST_F(SalesMonitoringRunTest, InvoiceStatisticsOpenOnTheMonthTotals)
{
    exec("CREATE TABLE cumulative_InvoiceInfo2 (OrderDate varchar(7), CityName nvarchar(100), ProvName nvarchar(50), "
         "CName nvarchar(50), SellerName nvarchar(50), Area nvarchar(50), Saledoctypedesc nvarchar(50), InvoiceCount int, "
         "Avg_Of_InvoiceRow decimal(18,3), Avg_Of_Ptype_InvoiceRow decimal(18,3))");
    exec("INSERT INTO cumulative_InvoiceInfo2 VALUES "
         "('1400/01', N'تهران', N'تهران', N'تهران', N'علي', N'شمال', N'مويرگي', 10, 4, 2), "
         "('1400/01', N'تهران', N'تهران', N'تهران', N'رضا', N'جنوب', N'مويرگي', 20, 2, 1), "
         "('1399/12', N'تهران', N'تهران', N'تهران', N'علي', N'شمال', N'مويرگي', 5, 3, 3)");
    const GridData g = run(O::Year_City);
    QStringList shown;
    for (int r = 1; r < g.Rows(); ++r)
        if (g.IsRowVisible(r))
            shown << g.TextMatrix(r, 1) + u'=' + g.DisplayText(r, 8) + u'/' + g.DisplayText(r, 9);
    // 1400/01 sums 10 and 20 to 30 invoices and averages 4 and 2 to 3. The grand total adds 35 but
    // shows no average; the average row shows 3 from 4, 2 and 3.
    EXPECT_EQ(shown.join(u' '), u("سرجمع=35/ ميانگين=/3 1399/12=5/3 1400/01=30/3"));
    EXPECT_EQ(g.FrozenCols(), 7);
    EXPECT_EQ(g.ColWidth(2), 2000);
    EXPECT_EQ(texts(g, 0, 5).section(u'|', 0, 2), u("كانال|منطقه|فروشنده"));
    // Year_City_Seller turns the three columns from column 5 around, so the seller comes first.
    EXPECT_EQ(texts(run(O::Year_City_Seller), 0, 5).section(u'|', 0, 2), u("فروشنده|منطقه|كانال"));
}

// Stock rows are ordered by the product code's numeric value.
TEST_F(SalesMonitoringRunTest, StockSortsProductsByTheirNumber)
{
    exec("CREATE TABLE cumulative_ProductMjd (CityName nvarchar(100), ProductCode varchar(15), ProductName nvarchar(100), "
         "Mjd decimal(18,3), OpenInv decimal(18,3))");
    exec("INSERT INTO cumulative_ProductMjd VALUES (N'تهران', '5001001', N'مايع', 10, 10), (N'تهران', '9001', N'كتاب', 3, 5), "
         "(N'تهران', '10', N'ده', 1, 0), (N'تهران', '9', N'نه', 2.5, 0)");
    const GridData g = run(O::City_Product);
    QStringList codes;
    for (int r = 1; r < g.Rows(); ++r)
        if (!g.IsSubtotal(r))
            codes << g.TextMatrix(r, 2) + u'=' + g.DisplayText(r, 6);
    // A text order would put 10 before 9. Column 6 is Mjd less OpenInv: 2.5 − 0, 1 − 0, 3 − 5 =
    // −2, and 10 − 10 = 0, shown blank.
    EXPECT_EQ(codes.join(u' '), u("9=2.5 10=1 9001=-2 5001001="));
    EXPECT_EQ(g.FrozenCols(), 3);
    const GridData just = run(O::JustProduct);
    // JustProduct drops the city column: the total is 16.5 in Mjd, 15 in OpenInv and 1.5 between
    // them, with one column fewer frozen.
    EXPECT_EQ(texts(just, 1), u("سرجمع||16.5|15|1.5"));
    EXPECT_EQ(just.FrozenCols(), 2);
    // A code that is not a number stops the query; the caller shows the server's text.
    exec("INSERT INTO cumulative_ProductMjd VALUES (N'تهران', 'X-12', N'نامعلوم', 1, 0)");
    EXPECT_THROW(run(O::City_Product), db::Error);
}

// IsBaseData separates base rows (1) from the totals the server already wrote (0 or NULL). The
// city values "_كل كشور" and "**********" mark the country and company totals.
TEST_F(SalesMonitoringRunTest, SpecialProductsColourTheServersTotals)
{
    exec("CREATE TABLE cumulative_SpeProductInfo2 (Finaldate varchar(7), CompanyName nvarchar(100), CityName nvarchar(100), "
         "BrandName nvarchar(50), ProductCode varchar(15), ProductName nvarchar(100), Customer_InvoiceCount int, "
         "InvoiceCount int, SellerCount int, Famount decimal(18,3), netPrice decimal(18,3), IsBaseData bit)");
    exec("INSERT INTO cumulative_SpeProductInfo2 VALUES "
         "('1405/09', N'ميرتاش پخش', N'تهران', N'وسلان', '5001001', N'مايع', 3, 4, 1, 10, 1000, 1), "
         "('1405/09', N'ميرتاش پخش', N'تهران', NULL, '0', N'مجموع', 3, 4, 1, 10, 1000, 0), "
         "('1405/09', N'ميرتاش پخش', N'_كل كشور', N'وسلان', '5001001', N'مايع', 3, 4, 1, 10, 1000, 0), "
         "('1405/09', N'ميرتاش پخش', N'**********', NULL, '0', N'مجموع', 3, 4, 1, 10, 1000, NULL)");
    const GridData g = run(O::Year_SpeProduct);
    const int base = rowWith(g, 3, u("تهران"));
    ASSERT_GT(base, 0);
    const int town = rowWith(g, 6, u("مجموع"));
    const int country = rowWith(g, 3, u("_كل كشور"));
    const int companyTotal = rowWith(g, 3, u("**********"));
    ASSERT_TRUE(town > 0 && country > 0 && companyTotal > 0);
    // Row order within equal cities is not pinned, so the product row is searched for past the
    // first match.
    const int base2 = g.TextMatrix(base, 6) == u("مايع") ? base : rowWith(g, 3, u("تهران"), base + 1);
    EXPECT_EQ(g.CellBackColor(base2, 7), QColor(255, 255, 255));
    EXPECT_EQ(g.CellBackColor(g.TextMatrix(town, 3) == u("تهران") ? town : rowWith(g, 6, u("مجموع"), town + 1), 3),
              QColor(255, 255, 0));
    // The company total is green from column 0. The country row is green at column 2 and light
    // yellow from column 3.
    EXPECT_EQ(g.CellBackColor(companyTotal, 0), QColor(0, 255, 0));
    EXPECT_EQ(g.CellBackColor(country, 2), QColor(0, 255, 0));
    EXPECT_EQ(g.CellBackColor(country, 3), QColor(255, 255, 192));

    // The second format shows the base rows only.
    const GridData two = run(O::Year_SpeProduct2);
    QStringList names;
    for (int r = 1; r < two.Rows(); ++r)
        if (!two.IsSubtotal(r))
            names << two.TextMatrix(r, 3) + u'/' + two.TextMatrix(r, 4);
    EXPECT_EQ(names, QStringList{u("مايع/تهران")});
}

TEST_F(SalesMonitoringRunTest, CulturalProductsByProductBranchAndSeller)
{
    exec("CREATE TABLE CumulativeCofee (ProductCode varchar(15), ProductName nvarchar(100), BankName nvarchar(100), "
         "SellerCode varchar(10), SellerName nvarchar(50), FactorDate char(6), QuantityO decimal(18,3), NetPriceO "
         "decimal(18,3), QuantityF decimal(18,3), NetPriceF decimal(18,3))");
    // FactorDate is six digits. For example, "000115" shows as 1400/01/15 and "991229" as
    // 1399/12/29.
    exec("INSERT INTO CumulativeCofee VALUES ('9001', N'كتاب', N'تهران', '310101', N'علي', '000115', 2, 200, 1, 100), "
         "('9001', N'كتاب', N'تهران', '310101', N'علي', '991229', 3, 300, 3, 300)");
    const GridData g = run(O::Cofee1);
    EXPECT_EQ(g.TextMatrix(0, 1), u("كالا"));
    const int first = rowWith(g, 4, u("1400/01/15"));
    EXPECT_GT(first, 0);
    EXPECT_GT(rowWith(g, 4, u("1399/12/29")), 0);
    // Products and sellers show as "code - name" in one column.
    EXPECT_EQ(g.TextMatrix(first, 1), u("9001 - كتاب"));
    EXPECT_EQ(g.TextMatrix(first, 3), u("310101 - علي"));

    exec("CREATE TABLE CumulativeCofee2 (ProductCode varchar(15), ProductName nvarchar(100), CityName nvarchar(100), "
         "SUMCustomerO int, SumFactorO int, SUMCustomerF int, SumFactorF int)");
    exec("INSERT INTO CumulativeCofee2 VALUES ('9001', N'كتاب', N'تهران', 2, 3, 1, 1), ('9001', N'كتاب', N'شيراز', 1, 1, 0, 0)");
    const GridData s = run(O::Cofee2);
    ASSERT_GT(s.Rows(), 1);
    EXPECT_TRUE(s.IsSubtotal(1));
    // The product subtotal comes first and sums across branches: customers 2 + 1 = 3 and invoices
    // 3 + 1 = 4 for -O, with 1 and 1 for -F. The city cell is left empty.
    EXPECT_EQ(texts(s, 1), u("9001 - كتاب||3|4|1|1"));
    EXPECT_EQ(s.FrozenCols(), 2);
}

TEST_F(SalesMonitoringRunTest, TheBuildTimeAndTheCulturalTables)
{
    exec("CREATE TABLE cumulative_SaleFact_RunInfo (Code varchar(50), CalcDate varchar(10), CalcTime varchar(8))");
    // With no run-info row for the code, the result is empty rather than a label.
    EXPECT_EQ(SalesMonitoringRun::RunInfo(company, 1), QString());
    exec("INSERT INTO cumulative_SaleFact_RunInfo VALUES ('cumulative_SaleFact', '1405/09/22', '06:30:00')");
    // Layout 4's capital table name reads the same table here, and the date and time are joined by
    // " - ".
    EXPECT_EQ(SalesMonitoringRun::RunInfo(company, 4), u("تاريخ و ساعت آخرين بروزرساني : 1405/09/22 - 06:30:00"));
    EXPECT_EQ(SalesMonitoringRun::CulturalTables(company), std::make_pair(false, false));
    exec("CREATE TABLE CumulativeCofee2 (ProductCode varchar(15))");
    // The second flag turns on once CumulativeCofee2 exists, whatever its columns.
    EXPECT_EQ(SalesMonitoringRun::CulturalTables(company), std::make_pair(false, true));
}

}  // namespace
