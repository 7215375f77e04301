// The comparison tree's query texts and its dressing, without a window: the filter of
// every option, the growth texts, and FormatTree on a small literal fixture.
#include "platform/db/Recordset.h"
#include "platform/grid/GridData.h"
#include "datalib/FillGrid.h"
#include "reports/tree/ReportTreeDress.h"
#include "reports/tree/ReportTreeQuery.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::grid;
using reports::ReportTreeDress;
using reports::ReportTreeInputs;
using reports::ReportTreeQuery;

// Checks the comparison tree's query builder and its grid dressing without a window.
// ReportTreeQuery builds a WHERE filter, a SELECT over vw_Production, a per-year SUM statement and
// a field list for the Subject and Period layouts. ReportTreeDress formats growth as text and
// sorts a stock percentage into a class. Its FormatTree adds a growth row after each product,
// colours each row's selector cell and counts the red, yellow and blue rows. TreeFixture fills a
// GridData from a literal four-row recordset through FillGrid, so FormatTree runs on known
// figures.
TEST(ReportTreeQuery, EachOptionAddsItsFixedPieceAndTheYearsAreNumbers)
{
    // The filter always starts with " 1 = 1 ", and each option appends a fixed piece. Blue means
    // at least 130, Red below 40, RedYellow below 60. Previous means the year before the one
    // given, so 1404 for 1405. All, Both and Both add nothing.
    const struct {
        reports::TreeYears years;
        reports::TreeAlert alert;
        reports::TreeBrand brand;
        const char* filter;
    } cases[] = {
        {reports::TreeYears::Both, reports::TreeAlert::All, reports::TreeBrand::Both, " 1 = 1 "},
        {reports::TreeYears::Both, reports::TreeAlert::Blue, reports::TreeBrand::Both, " 1 = 1  AND StockPercent >= 130 "},
        {reports::TreeYears::Both, reports::TreeAlert::Red, reports::TreeBrand::Nosar,
         " 1 = 1  AND StockPercent < 40  AND Brand Like 'پخش نوسار' "},
        {reports::TreeYears::Previous, reports::TreeAlert::RedYellow, reports::TreeBrand::Mirtash,
         " 1 = 1  AND StockPercent < 60  AND Brand Like 'ميرتاش پخش'  AND JYear =  1404"},
        {reports::TreeYears::Current, reports::TreeAlert::All, reports::TreeBrand::Both, " 1 = 1  AND JYear =  1405"},
    };
    for (const auto& c : cases) {
        ReportTreeInputs inputs = ReportTreeInputs::ForYear(1405);
        inputs.years = c.years;
        inputs.alert = c.alert;
        inputs.brand = c.brand;
        EXPECT_EQ(ReportTreeQuery::Filter(inputs), QString::fromUtf8(c.filter));
    }
    // With the Period layout, year 1400 and Previous, the WHERE clause asks for JYear 1399.
    ReportTreeInputs period = ReportTreeInputs::ForYear(1400);
    period.columns = reports::TreeColumns::Period;
    period.years = reports::TreeYears::Previous;
    EXPECT_EQ(ReportTreeQuery::Statement(period),
              QStringLiteral("SELECT ProductID, ProductName, Brand, JYear, S0, P1, F1, P2, F2, P3, F3, P4, F4, S1, "
                             "SaleStock, Desired, StockPercent FROM vw_Production WHERE  1 = 1  AND JYear =  1399 "
                             "ORDER BY ProductID, ProductName, Brand, JYear"));
    // The two layouts order the same columns differently and word the captions differently: F3
    // sits at index 15 in Subject and at index 10 in Period.
    const auto subject = ReportTreeQuery::Fields(reports::TreeColumns::Subject);
    ASSERT_EQ(subject.size(), 17u);
    EXPECT_EQ(subject[15].name + u'=' + subject[15].caption, QStringLiteral("F3=فروش 20 روز گذشته"));
    const auto byPeriod = ReportTreeQuery::Fields(reports::TreeColumns::Period);
    EXPECT_EQ(byPeriod[10].name + u'=' + byPeriod[10].caption, QStringLiteral("F3=فروش در 20 روز گذشته"));
}

TEST(ReportTreeQuery, TotalsDivideByANonZeroSumAndStandForEveryRowBeforeAnyRun)
{
    // An empty filter still yields WHERE " 1 = 1 ", so the totals cover every row. NULLIF turns a
    // zero Desired sum into NULL, so that year's percentage is NULL instead of a division by zero.
    // Period puts the F sums among the P sums; Subject puts them last.
    EXPECT_EQ(ReportTreeQuery::SumStatement(reports::TreeColumns::Period, QString()),
              QStringLiteral(" SELECT JYear, SUM(S0) AS S0, SUM(P1) AS P1, SUM(F1) AS F1, SUM(P2) AS P2, SUM(F2) AS F2, "
                             "SUM(P3) AS P3, SUM(F3) AS F3, SUM(P4) AS P4, SUM(F4) AS F4 , SUM(S1) AS S1, SUM(SaleStock) "
                             "AS SaleStock,  SUM(Desired) AS Desired, convert(decimal(18,2) , ROUND(CONVERT(decimal(18,6), "
                             "SUM(SaleStock)) / NULLIF(SUM(Desired), 0) * 100.0, 2)) AS StockPercent FROM vw_Production  "
                             "WHERE  1 = 1   GROUP BY JYear  ORDER BY JYear "));
    EXPECT_EQ(ReportTreeQuery::SumStatement(reports::TreeColumns::Subject, QStringLiteral(" 1 = 1  AND JYear =  1405")),
              QStringLiteral(" SELECT JYear, SUM(S0) AS S0, SUM(P1) AS P1, SUM(P2) AS P2, SUM(P3) AS P3, SUM(P4) AS P4, "
                             "SUM(S1) AS S1, SUM(SaleStock) AS SaleStock,  SUM(Desired) AS Desired, convert(decimal(18,2) "
                             ", ROUND(CONVERT(decimal(18,6), SUM(SaleStock)) / NULLIF(SUM(Desired), 0) * 100.0, 2)) AS "
                             "StockPercent, SUM(F1) AS F1, SUM(F2) AS F2, SUM(F3) AS F3, SUM(F4) AS F4  FROM vw_Production  "
                             "WHERE  1 = 1  AND JYear =  1405  GROUP BY JYear  ORDER BY JYear "));
}

// Growth is (y - x) / x * 100 with two decimals, and a negative result is written with "-%" at the
// end. 80 to 100 gives 25.00%; -10 to 10 gives -200, so "200.00-%". An x of 0 gives empty text.
// 100 to 99.996 shows as 0.00%.
TEST(ReportTreeDress, GrowthPercentInSinglePrecision)
{
    const struct {
        double x, y;
        const char* text;
    } cases[] = {
        {80, 100, "25.00%"},       {100, 80, "20.00-%"}, {0, 5, ""},          {-10, 10, "200.00-%"},
        {100, 99.996, "0.00%"},    {8, 9, "12.50%"},     {8, 7, "12.50-%"},   {3, 4, "33.33%"},
        {3, 2, "33.33-%"},         {1, 0, "100.00-%"},   {5, 5, "0.00%"},     {-4, -5, "25.00%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReportTreeDress::GrowthPercent(c.x, c.y), QString::fromUtf8(c.text)) << c.x << " → " << c.y;
}

// Two products: 1 with both years (several kinds of change), 2 with this year only;
// a third with last year only.
class TreeFixture : public ::testing::Test {
protected:
    // Columns follow the query's order: the four key columns, with ProductID and JYear as
    // integers, then the first eight growth columns, StockPercent with two decimals, and the
    // remaining growth columns.
    void SetUp() override
    {
        using db::Value;
        QList<db::Field> fields;
        for (const char* name : {"ProductID", "ProductName", "Brand", "JYear"})
            fields << db::Field{QString::fromLatin1(name), QStringLiteral("ProductID") == QLatin1String(name) || QLatin1String(name) == QLatin1String("JYear") ? db::Type::Integer : db::Type::Text};
        for (const QString& name : ReportTreeDress::GrowthColumns().mid(0, 8))
            fields << db::Field{name, db::Type::Decimal, 0, 18, 3};
        fields << db::Field{QStringLiteral("StockPercent"), db::Type::Decimal, 0, 18, 2};
        for (const QString& name : ReportTreeDress::GrowthColumns().mid(8))
            fields << db::Field{name, db::Type::Decimal, 0, 18, 3};
        const auto row = [](int id, const char* name, int year, std::vector<double> figures, std::optional<double> percent) {
            db::Row r{Value::integer(id), Value::text(QString::fromUtf8(name)), Value::text(QStringLiteral("پخش نوسار")),
                      Value::integer(year)};
            for (int i = 0; i < 8; ++i)
                r.push_back(Value::real(figures[i]));
            // A missing percentage becomes a null value, which the dressing must neither colour
            // nor count.
            r.push_back(percent ? Value::real(*percent) : Value());
            for (int i = 8; i < 12; ++i)
                r.push_back(Value::real(figures[i]));
            return r;
        };
        std::vector<db::Row> rows{
            //              S0   P1   P2  P3  P4  S1   Sale Des  F1  F2 F3 F4
            row(1, "الف", 1404, {80, 100, 0, 7, 7, -10, 50, 100, 10, 1, 1, 1}, 39.99),
            row(1, "الف", 1405, {100, 80, 5, 7, 8, 10, 40, 100, 12, 1, 1, 1}, 40),
            row(2, "ب", 1405, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 130),
            row(3, "ج", 1404, {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, std::nullopt),
        };
        db::Recordset recordset(fields, rows);
        datalib::FillGrid(grid, recordset);
    }
    // Column 0, the selector cell, is skipped, so position 1 in the joined text is ProductID.
    QString cells(int row) const
    {
        QStringList texts;
        for (int c = 1; c < grid.Cols(); ++c)
            texts << grid.DisplayText(row, c);
        return texts.join(u'|');
    }
    GridData grid;
    ReportTreeInputs inputs = ReportTreeInputs::ForYear(1405);
};

TEST_F(TreeFixture, AGrowthRowFollowsEachProductFromItsOwnYearsOnly)
{
    const reports::TreeCounts counts = ReportTreeDress::FormatTree(grid, inputs);
    // The heading row, four data rows and one growth row per product. The growth rows land at 3, 5
    // and 7, each straight after its product's last row.
    ASSERT_EQ(grid.Rows(), 1 + 4 + 3);
    EXPECT_EQ(cells(1), QStringLiteral("1|الف|پخش نوسار|1404|80|100|0|7|7|-10|50|100|39.99|10|1|1|1"));
    EXPECT_EQ(cells(2), QStringLiteral("1|الف|پخش نوسار|1405|100|80|5|7|8|10|40|100|40.00|12|1|1|1"));
    EXPECT_TRUE(grid.IsSubtotal(3));
    // From 1404 to 1405: 80 to 100 is 25.00%, 7 to 8 is 14.29%, -10 to 10 is 200.00-%, 50 to 40 is
    // 20.00-%. 0 to 5 is blank because the base is zero, and the percentage column is left blank.
    EXPECT_EQ(cells(3), QStringLiteral("1|الف|پخش نوسار|رشد|25.00%|20.00-%||0.00%|14.29%|200.00-%|20.00-%|0.00%||20.00%|"
                                       "0.00%|0.00%|0.00%"));
    EXPECT_EQ(cells(5), QStringLiteral("2|ب|پخش نوسار|رشد|||||||||||||"))
        << "this year only: nothing to compare, and nothing of product 1 carried over";
    EXPECT_EQ(cells(7), QStringLiteral("3|ج|پخش نوسار|رشد|||||||||||||")) << "last year only";
    // ProductID, name and brand merge and the first four columns stay frozen, but the year column
    // does not merge, so the growth label stands alone.
    EXPECT_EQ(grid.FrozenCols(), 4);
    EXPECT_TRUE(grid.MergeCol(1) && grid.MergeCol(2) && grid.MergeCol(3));
    EXPECT_FALSE(grid.MergeCol(4));
    EXPECT_EQ(grid.CellBackColor(3, 5), QColor(220, 250, 250));
    EXPECT_TRUE(grid.CellFontBold(3, 5));

    // The selector cell's colour by the stock percentage; growth rows and empty
    // percentages are neither coloured nor counted.
    const struct {
        int row;
        std::optional<QColor> color;
    } colours[] = {{1, QColor(255, 0, 0)}, {2, QColor(255, 255, 0)}, {3, std::nullopt}, {4, QColor(0, 0, 255)},
                   {6, std::nullopt}};
    for (const auto& c : colours)
        EXPECT_EQ(grid.CellBackColor(c.row, 0), c.color) << c.row;
    EXPECT_EQ(counts.red, 1);
    EXPECT_EQ(counts.yellow, 1);
    EXPECT_EQ(counts.blue, 1);
}

TEST_F(TreeFixture, WithoutGroupingThereAreNoGrowthRowsAndEveryProductRowIsCounted)
{
    inputs.group = false;
    const reports::TreeCounts counts = ReportTreeDress::FormatTree(grid, inputs);
    // Without grouping, only the heading and the four data rows remain. Three are counted, because
    // product 3's percentage is null.
    EXPECT_EQ(grid.Rows(), 5);
    for (int r = 1; r < grid.Rows(); ++r)
        EXPECT_FALSE(grid.IsSubtotal(r));
    EXPECT_EQ(counts.red + counts.yellow + counts.blue, 3);
}

TEST(ReportTreeDress, StockClassesAtTheirBounds)
{
    // The classes split on half-open bounds: below 0 is None, [0, 40) Red, [40, 60) Yellow, [60,
    // 130) Normal, and 130 and above Blue.
    const struct {
        double percent;
        reports::StockClass cls;
    } cases[] = {{-1, reports::StockClass::None},   {-10.79, reports::StockClass::None}, {0, reports::StockClass::Red},
                 {39.99, reports::StockClass::Red}, {40, reports::StockClass::Yellow},   {59.99, reports::StockClass::Yellow},
                 {60, reports::StockClass::Normal}, {129.99, reports::StockClass::Normal}, {130, reports::StockClass::Blue}};
    for (const auto& c : cases)
        EXPECT_EQ(ReportTreeDress::ClassOf(c.percent), c.cls) << c.percent;
}

}  // namespace
