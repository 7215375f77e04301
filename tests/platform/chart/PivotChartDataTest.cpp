/*
 * Checks how chartDataFromCellSet turns a pivot CellSet into ChartData. Categories (chart columns,
 * numbered from 1) come from the innermost rows that are not totals. Series (chart rows) come from
 * each non-total column paired with each total, and empty cells stay without a value. It also
 * checks the fallbacks when a side has no fields, the empty result with no totals, and the cap on
 * categories reported through categoriesLeftOut.
 */
#include "platform/chart/PivotChartData.h"
#include "platform/chart/ChartControl.h"

#include <QtCharts/QChart>

#include <gtest/gtest.h>

using namespace platform::chart;
using platform::pivot::CellSet;
using platform::pivot::CellValue;
using platform::pivot::Header;

namespace {

// Rows: two years, 1399 expanded into two months; columns: two regions and their
// total; totals: sales amount and count.
CellSet salesByMonthAndRegion()
{
    // The set has five rows: two month leaves, the 1399 subtotal, 1400 with no months, and the
    // grand total. With three columns and two totals it holds 30 values.
    CellSet set;
    set.rowLevels = {{"D_Date", "Year", 1, {{"1399", "1399"}, {"1400", "1400"}}},
                     {"D_Date", "Month", 2, {{"139901", "فروردين"}, {"139902", "ارديبهشت"}}}};
    set.rows = {
        {{0, 0}, 2, 2, false, "فروردين"}, {{0, 1}, 2, 2, false, "ارديبهشت"}, {{0, -1}, 1, 4, true, "1399"},
        {{1, -1}, 1, 4, false, "1400"},   {{-1, -1}, 0, -1, true, "جمع كل"},
    };
    set.columnLevels = {{"D_Region", "Region", 1, {{"1", "تهران"}, {"2", "شمال"}}}};
    set.columns = {
        {{0}, 1, 2, false, "تهران"},
        {{1}, 1, 2, false, "شمال"},
        {{-1}, 0, -1, true, "جمع كل"},
    };
    set.totals = {"مبلغ فروش", "تعداد فروش"};
    set.numberFormats = {"#,#", "#,#"};
    // Values are laid out row by row, then column, then total: index (r * 3 + c) * 2 + t holds (r
    // + 1) * 1000 + (c + 1) * 10 + t, so row 3, column 0, total 1 holds 4011.
    set.values.resize(set.rows.size() * set.columns.size() * 2);
    for (size_t r = 0; r < set.rows.size(); ++r)
        for (size_t c = 0; c < set.columns.size(); ++c)
            for (size_t t = 0; t < 2; ++t)
                set.values[(r * set.columns.size() + c) * 2 + t] =
                    CellValue::exact(__int128((r + 1) * 1000 + (c + 1) * 10 + t), 0);
    // شمال sold nothing in ارديبهشت: no point, not 0.
    set.values[(1 * 3 + 1) * 2 + 0] = CellValue();
    return set;
}

}  // namespace

TEST(PivotChartData, CategoriesAreInnermostRowsAndSeriesColumnsTimesTotals)
{
    const PivotChartData bound = chartDataFromCellSet(salesByMonthAndRegion());
    const ChartData& data = bound.data;
    // The 1399 subtotal and the grand total row are flagged as totals and left out. 1400 has no
    // months beneath it, so it counts as a category of its own: three in all.
    ASSERT_EQ(data.ColumnCount(), 3);
    EXPECT_EQ(data.ColumnLabel(1), QStringLiteral("فروردين"));
    EXPECT_EQ(data.ColumnLabel(2), QStringLiteral("ارديبهشت"));
    EXPECT_EQ(data.ColumnLabel(3), QStringLiteral("1400"));
    // Two region columns times two totals give four series; the total column is left out, and each
    // label joins column and total with " - ".
    ASSERT_EQ(data.RowCount(), 4);
    EXPECT_EQ(data.RowLabel(1), QStringLiteral("تهران - مبلغ فروش"));
    EXPECT_EQ(data.RowLabel(2), QStringLiteral("تهران - تعداد فروش"));
    EXPECT_EQ(data.RowLabel(3), QStringLiteral("شمال - مبلغ فروش"));
    EXPECT_EQ(data.RowLabel(4), QStringLiteral("شمال - تعداد فروش"));
    // value takes the series first and the category second: series 1 is تهران amount and category
    // 1 is row 0, giving 1000 + 10 + 0.
    EXPECT_EQ(data.value(1, 1), 1010);  // فروردين, تهران, amount
    EXPECT_EQ(data.value(2, 3), 4011);  // 1400, تهران, count
    // This is the cell cleared in the builder, so it reads as no value rather than 0. Series 4 at
    // category 2 is row 1, column 1, total 1: 2000 + 20 + 1.
    EXPECT_EQ(data.value(3, 2), std::nullopt);
    EXPECT_EQ(data.value(4, 2), 2021);
    EXPECT_EQ(bound.categoriesLeftOut, 0);

    // The control is sized and shown before the data is set, and the labels it shows must follow
    // the data's category order.
    ChartControl control;
    control.resize(800, 500);
    control.show();
    control.SetChartData(data);
    EXPECT_EQ(control.shownCategoryLabels(), (QStringList{"فروردين", "ارديبهشت", "1400"}));
}

TEST(PivotChartData, AxesWithoutFieldSets)
{
    CellSet set = salesByMonthAndRegion();
    // No column fields: each total is a series, named by the total alone.
    set.columnLevels.clear();
    // The single grand-total column has an empty path, so each row now holds two values, one per
    // total.
    set.columns = {{{}, 0, -1, true, "جمع كل"}};
    set.values.assign(set.rows.size() * 2, CellValue::exact(5, 0));
    const PivotChartData byTotals = chartDataFromCellSet(set);
    ASSERT_EQ(byTotals.data.RowCount(), 2);
    EXPECT_EQ(byTotals.data.RowLabel(1), QStringLiteral("مبلغ فروش"));
    EXPECT_EQ(byTotals.data.RowLabel(2), QStringLiteral("تعداد فروش"));

    // No row fields either: one category, the grand total.
    set.rowLevels.clear();
    set.rows = {{{}, 0, -1, true, "جمع كل"}};
    set.values.assign(2, CellValue::exact(7, 0));
    const PivotChartData grand = chartDataFromCellSet(set);
    ASSERT_EQ(grand.data.ColumnCount(), 1);
    EXPECT_EQ(grand.data.ColumnLabel(1), QStringLiteral("جمع كل"));
    // Series 2 is the count total, set to 7 like every cell.
    EXPECT_EQ(grand.data.value(2, 1), 7);

    // No totals: nothing to draw.
    set.totals.clear();
    set.numberFormats.clear();
    set.values.clear();
    EXPECT_TRUE(chartDataFromCellSet(set).data.isEmpty());
}

TEST(PivotChartData, AtMostTwoHundredCategories)
{
    CellSet set;
    set.rowLevels = {{"D_Kala", "Kala", 1, {}}};
    for (int i = 0; i < 250; ++i) {
        set.rowLevels[0].members.push_back({QString::number(i), QStringLiteral("كالا %1").arg(i)});
        set.rows.push_back({{i}, 1, 250, false, QStringLiteral("كالا %1").arg(i)});
    }
    set.rows.push_back({{-1}, 0, -1, true, "جمع كل"});
    set.columns = {{{}, 0, -1, true, "جمع كل"}};
    set.totals = {"مبلغ فروش"};
    set.numberFormats = {"#,#"};
    // One value per row: 250 leaves plus the grand total, with one column and one total.
    for (int i = 0; i <= 250; ++i)
        set.values.push_back(CellValue::real(i));
    const PivotChartData bound = chartDataFromCellSet(set);
    // Only the first 200 leaf rows are kept, in order, so the last category is member 199 and the
    // remaining 50 are counted as left out.
    EXPECT_EQ(bound.data.ColumnCount(), 200);
    EXPECT_EQ(bound.data.ColumnLabel(200), QStringLiteral("كالا 199"));
    EXPECT_EQ(bound.categoriesLeftOut, 50);
}
