/*
 * Tests GridData, the grid's model without a view. It covers raw versus displayed text, boolean
 * storage, tolerance of out-of-range calls, format strings, column keys and moves, subtotal and
 * outline levels, merging, search, tab-text export, row removal and per-cell styles. The helper
 * fill builds a grid with one fixed header row and a fixed selector column from tab-separated
 * text. dump renders the rows below the header, or only the rows VisibleRows reports, marking
 * subtotal rows with "*". Most checks therefore compare one string.
 */
#include "platform/grid/GridData.h"
#include "support/Printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform::grid;

namespace {

// A grid with a selector column and the given header and rows (tab-separated).
void fill(GridData& g, const QString& header, const QStringList& rows)
{
    // The header's tab-separated captions decide the column count. A leading tab gives the
    // selector column an empty caption.
    const QStringList captions = header.split(u'\t');
    g.SetCols(int(captions.size()));
    // One row, made fixed, holds the captions; AddItem then appends each data row after it.
    g.SetRows(1);
    g.SetFixedRows(1);
    g.SetFixedCols(1);
    for (int c = 0; c < captions.size(); ++c)
        g.SetTextMatrix(0, c, captions[c]);
    for (const QString& row : rows)
        g.AddItem(row);
}

// One line per row: the cells of columns from..to joined by "|", total rows marked "*".
QString dump(const GridData& g, int from, int to, bool visibleOnly = false)
{
    QStringList lines;
    auto line = [&](int r) {
        QStringList cells;
        for (int c = from; c <= to; ++c)
            cells << g.DisplayText(r, c);
        lines << (g.IsSubtotal(r) ? QStringLiteral("*") : QString()) + cells.join(u'|');
    };
    // VisibleRows leaves out rows hidden by the user or folded under a collapsed total; the other
    // branch walks every row below the fixed rows.
    if (visibleOnly) {
        for (int r : g.VisibleRows())
            line(r);
    } else {
        for (int r = g.FixedRows(); r < g.Rows(); ++r)
            line(r);
    }
    return lines.join(u'\n');
}

}  // namespace

TEST(GridCells, TextMatrixIsRawAndDisplayIsFormatted)
{
    GridData g;
    g.SetCols(3);
    g.SetRows(3);
    g.SetNumber(1, 1, 1234.5);
    g.SetColFormat(1, QStringLiteral("#,#"));
    // TextMatrix keeps the stored number, while DisplayText applies the column format, rounding
    // 1234.5 half away from zero to 1,235.
    EXPECT_EQ(g.TextMatrix(1, 1), QStringLiteral("1234.5"));
    EXPECT_EQ(g.DisplayText(1, 1), QStringLiteral("1,235"));
    g.SetNumber(2, 1, 0);
    EXPECT_EQ(g.DisplayText(2, 1), QString()) << "#,# shows 0 as an empty cell";
    EXPECT_EQ(g.TextMatrix(2, 1), QStringLiteral("0"));
    // A numeric text in a formatted column is shown formatted; other text as it stands.
    g.SetTextMatrix(2, 1, QStringLiteral("25000"));
    EXPECT_EQ(g.DisplayText(2, 1), QStringLiteral("25,000"));
    g.SetTextMatrix(2, 1, QStringLiteral("رشد"));
    EXPECT_EQ(g.DisplayText(2, 1), QStringLiteral("رشد"));
    // An unknown format shows the cell unformatted, never fails.
    g.SetColFormat(1, QStringLiteral("Currency"));
    EXPECT_EQ(g.DisplayText(1, 1), QStringLiteral("1234.5"));
    // The header row is never formatted.
    g.SetColFormat(1, QStringLiteral("#,#"));
    g.SetTextMatrix(0, 1, QStringLiteral("1000"));
    EXPECT_EQ(g.DisplayText(0, 1), QStringLiteral("1000"));
}

TEST(GridCells, BooleanCellsReadZeroWhenFalse)
{
    GridData g;
    g.SetCols(3);
    g.SetRows(4);
    g.SetColDataType(2, kTypeBoolean);
    // A boolean column stores "False" as "0" and "True" as "-1", whether the value arrives as text
    // or through SetBool.
    g.SetTextMatrix(1, 2, QStringLiteral("False"));
    g.SetTextMatrix(2, 2, QStringLiteral("True"));
    g.SetBool(3, 2, false);
    EXPECT_EQ(g.TextMatrix(1, 2), QStringLiteral("0"));
    EXPECT_EQ(g.TextMatrix(2, 2), QStringLiteral("-1"));
    EXPECT_EQ(g.TextMatrix(3, 2), QStringLiteral("0"));
    EXPECT_FALSE(g.BoolValue(1, 2));
    EXPECT_TRUE(g.BoolValue(2, 2));
}

TEST(GridCells, OutOfRangeCallsAreIgnored)
{
    GridData g;
    g.SetCols(2);
    g.SetRows(2);
    // Cells, formats and widths beyond the 2 × 2 grid are ignored, and reading such a cell gives
    // an empty string.
    g.SetTextMatrix(5, 5, QStringLiteral("x"));
    g.SetColFormat(9, QStringLiteral("#,#"));
    g.SetColWidth(9, 100);
    // Only the cells inside the grid, 0,0 to 1,1, take the colour.
    g.SetCellBackColor(0, 0, 9, 9, RGB(1, 2, 3));
    EXPECT_EQ(g.TextMatrix(5, 5), QString());
    EXPECT_EQ(g.CellBackColor(1, 1), QColor(1, 2, 3)) << "a range is clipped to the grid";
    // A subtotal whose value column (9) or group column (9) lies outside the grid returns false
    // and adds no row, so the grid keeps its 2 rows.
    EXPECT_FALSE(g.Subtotal(kAggSum, -1, 9));
    EXPECT_FALSE(g.Subtotal(kAggSum, 9, 1));
    EXPECT_EQ(g.Rows(), 2);
}

TEST(GridFormatString, CaptionsAlignmentAndColumnCount)
{
    struct Case {
        QString format;
        int colsBefore;
        int colsAfter;
        QStringList captions;
    };
    // The first character of a format string ("|" or a tab) separates the items. Each item sets a
    // caption, and more items than columns add columns (2 becomes 4).
    const Case cases[] = {
        {QStringLiteral("|سال|>مبلغ|^تعداد"), 2, 4, {QString(), "سال", "مبلغ", "تعداد"}},
        {QStringLiteral("\tكد كالا\tشرح كالا"), 3, 3, {QString(), "كد كالا", "شرح كالا"}},
        // Fewer items than columns: the other columns keep their data and captions.
        {QStringLiteral("|الف"), 4, 4, {QString(), "الف", "c2", "c3"}},
    };
    for (const Case& c : cases) {
        GridData g;
        g.SetCols(c.colsBefore);
        g.SetRows(2);
        for (int col = 0; col < c.colsBefore; ++col)
            g.SetTextMatrix(0, col, QStringLiteral("c%1").arg(col));
        g.SetFormatString(c.format);
        EXPECT_EQ(g.Cols(), c.colsAfter) << c.format.toStdString();
        for (int col = 0; col < c.captions.size(); ++col)
            EXPECT_EQ(g.TextMatrix(0, col), c.captions[col]) << c.format.toStdString() << " col " << col;
    }
    GridData g;
    // A leading ">", "^" or "<" sets right, centre or left alignment and is not part of the
    // caption.
    g.SetFormatString(QStringLiteral("|>مبلغ|^تعداد|<نام"));
    EXPECT_EQ(g.ColAlignment(1), kAlignRightCenter);
    EXPECT_EQ(g.ColAlignment(2), kAlignCenterCenter);
    EXPECT_EQ(g.ColAlignment(3), kAlignLeftCenter);
}

TEST(GridColumns, KeysAndMoves)
{
    GridData g;
    fill(g, QStringLiteral("\tA\tB\tC"), {QStringLiteral("\ta1\tb1\tc1"), QStringLiteral("\ta2\tb2\tc2")});
    g.SetColKey(1, QStringLiteral("KalaCode"));
    g.SetColKey(2, QStringLiteral("KalaName"));
    g.SetColKey(3, QStringLiteral("Nerkh"));
    g.SetCellBackColor(1, 3, 1, 3, RGB(255, 0, 0));
    // Key lookups ignore letter case; ColIndex answers -1 for an unknown key, while FindCol
    // answers an empty optional.
    EXPECT_EQ(g.ColIndex(QStringLiteral("kalaname")), 2);
    EXPECT_EQ(g.ColIndex(QStringLiteral("none")), -1);
    EXPECT_EQ(g.FindCol(QStringLiteral("kalaname")), std::optional<int>(2));
    EXPECT_FALSE(g.FindCol(QStringLiteral("[KalaName]")).has_value()) << "brackets are part of a key";
    // A missing key skips the setting; its -1 would have merged every column.
    if (const auto col = g.FindCol(QStringLiteral("[KalaName]")))
        g.SetMergeCol(*col, true);
    for (int c = 0; c < g.Cols(); ++c)
        EXPECT_FALSE(g.MergeCol(c)) << c;
    // Column 3 moves to position 1 and the old columns 1 and 2 shift right. Its key and its cell
    // colour go with it, so Nerkh is now at 1.
    g.MoveColumn(3, 1);
    EXPECT_EQ(dump(g, 1, 3), QStringLiteral("c1|a1|b1\nc2|a2|b2"));
    EXPECT_EQ(g.ColIndex(QStringLiteral("Nerkh")), 1);
    EXPECT_EQ(g.CellBackColor(1, 1), QColor(255, 0, 0)) << "styles move with their column";
    EXPECT_FALSE(g.CellBackColor(1, 3).has_value());
}

class Subtotals : public ::testing::Test {
protected:
    // Month, company, amount, count.
    void SetUp() override
    {
        // Four rows across two months: amounts 10, 20, 5 and 7 make 42, and counts 1, 2, 1 and 3
        // make 7. Month 01 holds the first three rows, two of them for one company.
        fill(g, QStringLiteral("\tماه\tشركت\tمبلغ\tتعداد"),
             {QStringLiteral("\t01\tنوسار\t10\t1"), QStringLiteral("\t01\tنوسار\t20\t2"),
              QStringLiteral("\t01\tميرتاش\t5\t1"), QStringLiteral("\t02\tنوسار\t7\t3")});
        g.SetColDataType(3, kTypeDouble);
        g.SetColDataType(4, kTypeDouble);
        // Each cell is written again after its column became a double, so its text is stored under
        // the numeric type.
        for (int r = 1; r < g.Rows(); ++r) {
            g.SetTextMatrix(r, 3, g.TextMatrix(r, 3));
            g.SetTextMatrix(r, 4, g.TextMatrix(r, 4));
        }
    }
    GridData g;
};

TEST_F(Subtotals, SameGroupColumnAddsIntoTheSameRowsBelow)
{
    g.SetSubtotalPosition(kSubtotalBelow);
    // Both value columns are totalled under the same group column and position, so they fill the
    // same total rows. Month 01 gives 35 and 4, and month 02 gives 7 and 3.
    ASSERT_TRUE(g.Subtotal(kAggSum, 1, 3, QStringLiteral("#,#"), RGB(254, 253, 224), RGB(0, 0, 255)));
    ASSERT_TRUE(g.Subtotal(kAggSum, 1, 4, QStringLiteral("#,#"), RGB(254, 253, 224), RGB(0, 0, 255)));
    // Group column -1 asks for a grand total; with the caption it makes one row after all groups,
    // holding 42 and 7.
    ASSERT_TRUE(g.Subtotal(kAggSum, -1, 3, QStringLiteral("#,#"), RGB(254, 253, 224), RGB(255, 0, 0), true,
                           QStringLiteral("سرجمع")));
    ASSERT_TRUE(g.Subtotal(kAggSum, -1, 4, QStringLiteral("#,#"), RGB(254, 253, 224), RGB(255, 0, 0), true,
                           QStringLiteral("سرجمع")));
    EXPECT_EQ(dump(g, 1, 4), QStringLiteral("01|نوسار|10|1\n"
                                            "01|نوسار|20|2\n"
                                            "01|ميرتاش|5|1\n"
                                            "*01||35|4\n"
                                            "02|نوسار|7|3\n"
                                            "*02||7|3\n"
                                            "*سرجمع||42|7"));
    const int grand = g.Rows() - 1;
    EXPECT_EQ(g.CellForeColor(grand, 3), QColor(255, 0, 0));
    // The last argument before each caption was true, and the grand row is bold.
    EXPECT_TRUE(g.CellFontBold(grand, 2));
    EXPECT_EQ(g.CellBackColor(4, 2), QColor(254, 253, 224));
    // Month totals get outline level 1, the grand row -1, and the data rows one below the deepest
    // total, here 2. The first total row is 4, after month 01's three rows.
    EXPECT_EQ(g.RowOutlineLevel(4), 1);
    EXPECT_EQ(g.RowOutlineLevel(grand), -1);
    EXPECT_EQ(g.RowOutlineLevel(1), 2) << "data rows sit one level below the deepest total";
    EXPECT_EQ(g.FirstSubtotalRow(), 4);
}

TEST_F(Subtotals, NestedLevelsAboveInAnyCallOrder)
{
    g.SetSubtotalPosition(kSubtotalAbove);
    // Levels nest by group column, not by call order: the company totals (column 2) sit inside the
    // month totals (column 1) even though they were made first. With totals above, each total
    // precedes its rows.
    g.Subtotal(kAggSum, 2, 3);  // inner level made first
    g.Subtotal(kAggSum, 1, 3);
    g.Subtotal(kAggSum, -1, 3, QString(), kNoColor, kNoColor, true, QStringLiteral("سرجمع"));
    EXPECT_EQ(dump(g, 1, 3), QStringLiteral("*سرجمع||42\n"
                                            "*01||35\n"
                                            "*01|نوسار|30\n"
                                            "01|نوسار|10\n"
                                            "01|نوسار|20\n"
                                            "*01|ميرتاش|5\n"
                                            "01|ميرتاش|5\n"
                                            "*02||7\n"
                                            "*02|نوسار|7\n"
                                            "02|نوسار|7"));
}

TEST_F(Subtotals, DistinctCaptionsMakeDistinctRows)
{
    // A growth row without figures, then a total row: two rows, in that order.
    g.SetSubtotalPosition(kSubtotalBelow);
    // With group column -1 and no aggregate, this call makes an uncaptioned grand row without
    // figures; the sums under a caption come in a second row after it.
    g.Subtotal(kAggNone, -1, 1, QString(), RGB(220, 250, 250), RGB(10, 50, 250), true);
    g.Subtotal(kAggSum, -1, 3, QStringLiteral("#"), RGB(250, 120, 110), RGB(200, 250, 250), true,
               QStringLiteral("مجموع"));
    g.Subtotal(kAggSum, -1, 4, QStringLiteral("#"), RGB(250, 120, 110), RGB(200, 250, 250), true,
               QStringLiteral("مجموع"));
    // Averages under another caption get their own grand row; group rows without a
    // caption are shared.
    g.Subtotal(kAggAverage, -1, 3, QStringLiteral("#,#.###"), kNoColor, kNoColor, true, QStringLiteral("ميانگين"));
    // The average row divides 42 over 4 rows, giving 10.5 under the format "#,#.###".
    EXPECT_EQ(dump(g, 1, 4), QStringLiteral("01|نوسار|10|1\n"
                                            "01|نوسار|20|2\n"
                                            "01|ميرتاش|5|1\n"
                                            "02|نوسار|7|3\n"
                                            "*|||\n"
                                            "*مجموع||42|7\n"
                                            "*ميانگين||10.5|"));
}

TEST_F(Subtotals, TrailingBlanksOfACaptionDoNotSplitARow)
{
    g.Subtotal(kAggSum, -1, 3, QStringLiteral("#,###"), kNoColor, kNoColor, true, QStringLiteral("مجموع "));
    g.Subtotal(kAggSum, -1, 4, QStringLiteral("#,###"));
    g.Subtotal(kAggSum, -1, 4, QStringLiteral("#,###"), kNoColor, kNoColor, true, QStringLiteral("مجموع"));
    // The captions differ only by a trailing blank, and the uncaptioned call shares the row, so
    // all three calls fill one grand row: 1 header + 4 data + 1 total = 6.
    EXPECT_EQ(g.Rows(), 1 + 4 + 1);
}

TEST_F(Subtotals, PercentOfGrandTotalCountAndTextColumns)
{
    // The percentage is each group's sum over the grand sum: 35 / 42 = 83.33 and 7 / 42 = 16.67.
    // The count is the number of data rows in each group, 3 and 1.
    g.Subtotal(kAggPercent, 1, 3, QStringLiteral("#,#.##"));
    g.Subtotal(kAggCount, 1, 4);
    g.Subtotal(kAggSum, 1, 2);  // a text column: its totals stay empty
    EXPECT_EQ(dump(g, 1, 4), QStringLiteral("01|نوسار|10|1\n"
                                            "01|نوسار|20|2\n"
                                            "01|ميرتاش|5|1\n"
                                            "*01||83.33|3\n"
                                            "02|نوسار|7|3\n"
                                            "*02||16.67|1"));
}

TEST_F(Subtotals, TotalOnlyLeavesCaptionsOutAndClearRemovesEverything)
{
    // The final true leaves the group caption out of the total row, row 4, so its column 1 is
    // empty while column 3 holds 35.
    g.Subtotal(kAggSum, 1, 3, QString(), kNoColor, kNoColor, false, QString(), -1, true);
    EXPECT_EQ(g.TextMatrix(4, 1), QString());
    EXPECT_EQ(g.TextMatrix(4, 3), QStringLiteral("35"));
    // kAggClear removes every total row and returns the data rows to their order, after which
    // FirstSubtotalRow is -1.
    g.Subtotal(kAggClear);
    EXPECT_EQ(dump(g, 1, 3), QStringLiteral("01|نوسار|10\n01|نوسار|20\n01|ميرتاش|5\n02|نوسار|7"));
    EXPECT_EQ(g.FirstSubtotalRow(), -1);
}

TEST_F(Subtotals, MatchFromLimitsTheColumnsCompared)
{
    // Grouping on the company alone, whatever the month: the two neighbouring
    // rows "01 نوسار" … and "02 نوسار" after "ميرتاش" still break on the company.
    g.Subtotal(kAggSum, 2, 3, QString(), kNoColor, kNoColor, false, QString(), 2);
    EXPECT_EQ(dump(g, 2, 3), QStringLiteral("نوسار|10\nنوسار|20\n*نوسار|30\nميرتاش|5\n*ميرتاش|5\nنوسار|7\n*نوسار|7"));
}

TEST_F(Subtotals, OutlineLevelsCollapseAndExpand)
{
    g.SetSubtotalPosition(kSubtotalAbove);
    g.Subtotal(kAggSum, -1, 3, QString(), kNoColor, kNoColor, true, QStringLiteral("سرجمع"));
    g.Subtotal(kAggSum, 1, 3);
    g.Subtotal(kAggSum, 2, 3);
    // Outline(1) shows only the rows at levels up to 1, the grand and month totals. Outline(2)
    // adds the company totals.
    g.Outline(1);
    EXPECT_EQ(dump(g, 1, 3, true), QStringLiteral("*سرجمع||42\n*01||35\n*02||7"));
    g.Outline(2);
    EXPECT_EQ(dump(g, 1, 3, true), QStringLiteral("*سرجمع||42\n*01||35\n*01|نوسار|30\n*01|ميرتاش|5\n*02||7\n*02|نوسار|7"));
    // Expanding one node shows its children only.
    const int nosar = g.VisibleRows()[2];
    // The first company total has two data rows. Expanding it adds them to the 6 visible rows,
    // making 8; other nodes stay folded.
    EXPECT_TRUE(g.HasChildren(nosar));
    EXPECT_TRUE(g.SetCollapsed(nosar, false));
    EXPECT_EQ(g.VisibleRows().size(), 8u);
    EXPECT_FALSE(g.SetCollapsed(g.VisibleRows()[3], true)) << "a data row is not a node";
    // Outline(-1) shows every row below the header.
    g.Outline(-1);
    EXPECT_EQ(g.VisibleRows().size(), size_t(g.Rows() - 1));
}

TEST_F(Subtotals, OutlineBelowFindsParentsAfterTheirChildren)
{
    g.SetSubtotalPosition(kSubtotalBelow);
    g.Subtotal(kAggSum, 1, 3);
    // With totals below, a total follows its children, so Outline(1) still shows only the two
    // month totals.
    g.Outline(1);
    EXPECT_EQ(dump(g, 1, 3, true), QStringLiteral("*01||35\n*02||7"));
}

TEST_F(Subtotals, SortingKeepsTotalsWithTheirGroups)
{
    g.Subtotal(kAggSum, 1, 3);
    // Sorting on the amount reorders rows only within each group and keeps each total after its
    // group. Descending puts 20 first in month 01.
    g.Sort(3, true);
    EXPECT_EQ(dump(g, 1, 3), QStringLiteral("01|ميرتاش|5\n01|نوسار|10\n01|نوسار|20\n*01||35\n02|نوسار|7\n*02||7"));
    g.Sort(3, false);
    EXPECT_EQ(g.TextMatrix(1, 3), QStringLiteral("20"));
}

TEST(GridMerge, FreeRestrictedAndCompareModes)
{
    GridData g;
    // Column A reads x, x, y, y and column B reads p, p, p, " P". The last B differs only by a
    // leading blank and case.
    fill(g, QStringLiteral("\tA\tB"),
         {QStringLiteral("\tx\tp"), QStringLiteral("\tx\tp"), QStringLiteral("\ty\tp"), QStringLiteral("\ty\t P")});
    g.SetMergeCol(1, true);
    g.SetMergeCol(2, true);
    struct Case {
        int mode;
        int compare;
        bool b12, b23, b34;  // column B merges rows 1-2, 2-3, 3-4
    };
    // Under free merging, exact compare merges B on rows 1–3, and trim-no-case compare also merges
    // row 4. RestrictAll lets B merge only where A merges too, so rows 2–3 split. RestrictCols
    // with exact compare merges only rows 1–2. FixedOnly and Never merge no data cells.
    const Case cases[] = {
        {kMergeNever, kCompareExact, false, false, false},
        {kMergeFree, kCompareExact, true, true, false},
        {kMergeFree, kCompareTrimNoCase, true, true, true},
        {kMergeRestrictAll, kCompareTrimNoCase, true, false, true},  // B follows A's runs
        {kMergeRestrictCols, kCompareExact, true, false, false},
        {kMergeFixedOnly, kCompareExact, false, false, false},
    };
    for (const Case& c : cases) {
        g.SetMergeCells(c.mode);
        g.SetMergeCompare(c.compare);
        EXPECT_EQ(g.MergesWithRow(2, 1, 2), c.b12) << c.mode << "/" << c.compare;
        EXPECT_EQ(g.MergesWithRow(3, 2, 2), c.b23) << c.mode << "/" << c.compare;
        EXPECT_EQ(g.MergesWithRow(4, 3, 2), c.b34) << c.mode << "/" << c.compare;
    }
    g.SetMergeCells(kMergeFree);
    g.SetMergeCompare(kCompareExact);
    // MergedRange gives the first and last rows of the run: A's x rows are 1–2, and B's exact p
    // rows are 1–3.
    EXPECT_EQ(g.MergedRange(2, 1), std::make_pair(1, 2));
    EXPECT_EQ(g.MergedRange(3, 2), std::make_pair(1, 3));
    g.SetTextMatrix(2, 1, QString());
    g.SetTextMatrix(1, 1, QString());
    EXPECT_FALSE(g.MergesWithRow(2, 1, 1)) << "empty cells never merge";
}

TEST(GridFind, FindsFromARowWithOrWithoutCase)
{
    GridData g;
    fill(g, QStringLiteral("\tName"),
         {QStringLiteral("\tMnu_OlapSaleX"), QStringLiteral("\tmnu_olapsale"), QStringLiteral("\tMnu_Other")});
    // With both flags false the search ignores case and accepts the longer "Mnu_OlapSaleX" at row
    // 1. Starting at row 2, it returns the first hit from there on.
    EXPECT_EQ(g.FindRow(QStringLiteral("Mnu_OlapSale"), 1, 1, false, false), 1);
    EXPECT_EQ(g.FindRow(QStringLiteral("Mnu_OlapSale"), 2, 1, false, false), 2);
    // With both flags true, "Mnu_OlapSale" matches neither row 1's longer text nor row 2's lower
    // case. "mnu_olapsale" matches row 2, and column 7, outside the grid, finds nothing.
    EXPECT_EQ(g.FindRow(QStringLiteral("Mnu_OlapSale"), 1, 1, true, true), -1);
    EXPECT_EQ(g.FindRow(QStringLiteral("mnu_olapsale"), 1, 1, true, true), 2);
    EXPECT_EQ(g.FindRow(QStringLiteral("x"), 1, 7, false, false), -1);
}

TEST(GridSave, TabTextWithFixedCellsAndHiddenColumnsLeftOut)
{
    GridData g;
    fill(g, QStringLiteral("\tكد\tنام\tمبلغ"),
         {QStringLiteral("\t1\tشير\t1500"), QStringLiteral("\t2\tنان\tبا\ttab")});
    g.SetColFormat(3, QStringLiteral("#,#"));
    g.SetTextMatrix(2, 2, QStringLiteral("دو\tخطي"));
    g.SetColHidden(1, true);
    // The hidden column 1 is left out, amounts appear in their display format, a tab inside a cell
    // becomes a space, and lines end with CRLF. true includes the header row and the selector
    // column, which is why each line there starts with a tab.
    EXPECT_EQ(g.TabText(true), QStringLiteral("\tنام\tمبلغ\r\n\tشير\t1,500\r\n\tدو خطي\tبا\r\n"));
    EXPECT_EQ(g.TabText(false), QStringLiteral("شير\t1,500\r\nدو خطي\tبا\r\n"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grid.xls"));
    QString error;
    ASSERT_TRUE(g.SaveGrid(path, kSaveTabText, true, &error)) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file is a UTF-8 byte-order mark followed by the tab text.
    EXPECT_EQ(file.readAll(), QByteArray("\xEF\xBB\xBF") + g.TabText(true).toUtf8());

    EXPECT_FALSE(g.SaveGrid(dir.filePath(QStringLiteral("missing/grid.xls")), kSaveTabText, true, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(g.SaveGrid(path, 1, true, &error)) << "only the tab-text format is known";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("grid.xls")})
        << "a failed save leaves no file behind";
}

// What the grid does not show is not written: rows the user filtered away and rows
// folded under a collapsed total; the totals themselves stay.
TEST(GridSave, TabTextLeavesOutRowsTheGridDoesNotShow)
{
    GridData g;
    fill(g, QStringLiteral("\tشعبه\tمبلغ"),
         {QStringLiteral("\tتهران\t10"), QStringLiteral("\tتهران\t20"), QStringLiteral("\tشيراز\t5"),
          QStringLiteral("\tيزد\t7")});
    // Row 4 is the third branch's only row.
    g.SetRowHidden(4, true);  // filtered away
    g.SetSubtotalPosition(kSubtotalAbove);
    g.Subtotal(kAggSum, 1, 2);
    for (int r = 1; r < g.Rows(); ++r)
        if (g.IsSubtotal(r) && g.TextMatrix(r, 1) == QStringLiteral("تهران"))
            g.SetCollapsed(r, true);
    // يزد's total stays although its one row was filtered away: the grid shows it.
    EXPECT_EQ(g.TabText(false), QStringLiteral("تهران\t30\r\nشيراز\t5\r\nشيراز\t5\r\nيزد\t7\r\n"));
}

// A level made again after the rows changed is laid out again, also when only the
// bounds of its groups moved and their number stayed the same.
TEST(GridSubtotals, ALevelMadeAgainFollowsMovedGroupBounds)
{
    GridData g;
    fill(g, QStringLiteral("\tشعبه\tمبلغ"),
         {QStringLiteral("\tالف\t1"), QStringLiteral("\tالف\t2"), QStringLiteral("\tب\t4"), QStringLiteral("\tب\t8")});
    g.SetSubtotalPosition(kSubtotalAbove);
    g.Subtotal(kAggSum, 1, 2);
    EXPECT_EQ(dump(g, 1, 2), QStringLiteral("*الف|3\nالف|1\nالف|2\n*ب|12\nب|4\nب|8"));
    // The second row moves to the other branch: still two groups, of one and three rows.
    g.SetTextMatrix(3, 1, QStringLiteral("ب"));
    // After the change and the sort, the first branch has one row and the second three.
    g.Sort(1, true);
    // Remaking the same level regroups rows 1 and 2+4+8, giving totals 1 and 14.
    g.Subtotal(kAggSum, 1, 2);
    EXPECT_EQ(dump(g, 1, 2), QStringLiteral("*الف|1\nالف|1\n*ب|14\nب|2\nب|4\nب|8"));
}

TEST(GridRows, RemoveClearAndShrink)
{
    GridData g;
    fill(g, QStringLiteral("\tA"), {QStringLiteral("\t1"), QStringLiteral("\t2"), QStringLiteral("\t3")});
    // RemoveItem(2) removes the second data row, leaving 1 and 3.
    g.RemoveItem(2);
    EXPECT_EQ(dump(g, 1, 1), QStringLiteral("1\n3"));
    g.SetRows(1);
    g.SetRows(3);
    // Shrinking to the header row and growing back to 3 gives two empty data rows, and the header
    // keeps its caption.
    EXPECT_EQ(dump(g, 1, 1), QStringLiteral("\n")) << "rows added again are empty";
    EXPECT_EQ(g.TextMatrix(0, 1), QStringLiteral("A"));
    g.SetTextMatrix(1, 1, QStringLiteral("x"));
    // Clear empties the data cells but keeps the fixed header's captions.
    g.Clear();
    EXPECT_EQ(g.TextMatrix(1, 1), QString());
    EXPECT_EQ(g.TextMatrix(0, 1), QStringLiteral("A"));
}

TEST(GridStyles, AStyleBelongsToItsCellAlone)
{
    GridData g;
    fill(g, QStringLiteral("\tA\tB"), {QStringLiteral("\t1\t10"), QStringLiteral("\t2\t20"), QStringLiteral("\t3\t30")});
    // The back colour covers the block of rows 1–3 and columns 1–2, while the fore colour and the
    // format each apply to one cell only.
    g.SetCellBackColor(1, 1, 3, 2, RGB(255, 0, 0));
    g.SetCellForeColor(2, 2, 2, 2, RGB(0, 0, 255));
    g.SetCellFormat(3, 2, 3, 2, QStringLiteral("#,#.00"));
    EXPECT_EQ(g.CellBackColor(2, 2), QColor(255, 0, 0));
    EXPECT_EQ(g.CellForeColor(2, 2), QColor(0, 0, 255));
    EXPECT_FALSE(g.CellForeColor(1, 2).has_value()) << "a change to one cell leaves its neighbours of the same style";
    EXPECT_FALSE(g.CellForeColor(3, 2).has_value());
    // The "#,#.00" format set on cell 3,2 alone shows 30 as 30.00, while its neighbour shows plain
    // 20.
    EXPECT_EQ(g.DisplayText(3, 2), QStringLiteral("30.00"));
    EXPECT_EQ(g.DisplayText(2, 2), QStringLiteral("20"));

    g.SetEmpty(2, 2);
    // Emptying a cell and writing it again keeps its fore colour.
    g.SetTextMatrix(2, 2, QStringLiteral("21"));
    EXPECT_EQ(g.CellForeColor(2, 2), QColor(0, 0, 255)) << "a new value keeps the cell's style";
    // kNoColor removes the back colour from row 1 only; row 2 keeps its red.
    g.SetCellBackColor(1, 1, 1, 2, kNoColor);
    EXPECT_FALSE(g.CellBackColor(1, 1).has_value());
    EXPECT_EQ(g.CellBackColor(2, 1), QColor(255, 0, 0));

    g.RemoveItem(1);
    g.AddItem(QStringLiteral("\t4\t40"));
    // RemoveItem shifts the rows below up together with their styles. The appended row has no back
    // colour, and its column has no format, so 40 shows plain.
    EXPECT_EQ(dump(g, 1, 2), QStringLiteral("2|21\n3|30.00\n4|40"));
    EXPECT_EQ(g.CellForeColor(1, 2), QColor(0, 0, 255)) << "styles move with their rows";
    EXPECT_FALSE(g.CellBackColor(3, 1).has_value()) << "a new row starts plain";
    g.SetCols(2);
    // Shrinking to 2 columns drops column 2 with its styles, so the regrown column starts plain.
    g.SetCols(3);
    EXPECT_FALSE(g.CellBackColor(1, 2).has_value()) << "a column removed takes its styles";
}

TEST(GridStyles, MoreDistinctStylesThanAShortIndexHolds)
{
    // Every cell its own colour: more distinct styles than 16 bits number.
    constexpr int kRows = 70000;
    GridData g;
    g.SetCols(2);
    g.SetRows(kRows + 1);
    // The red and green channels take the low two bytes of the row number and blue is fixed at 7,
    // so every row from 1 to 70000 gets its own colour.
    auto colour = [](int r) { return RGB(r & 0xFF, (r >> 8) & 0xFF, 7); };
    for (int r = 1; r <= kRows; ++r)
        g.SetCellBackColor(r, 1, r, 1, colour(r));
    // The sampled rows sit on either side of the 8-bit and 16-bit boundaries.
    for (int r : {1, 255, 65534, 65535, 65536, kRows})
        EXPECT_EQ(g.CellBackColor(r, 1), ToQColor(colour(r))) << r;
    // Column 1 moves to 0, carrying all 70000 styles. Adding bold to one cell keeps that cell's
    // colour.
    g.MoveColumn(1, 0);
    EXPECT_EQ(g.CellBackColor(kRows, 0), ToQColor(colour(kRows))) << "kept apart, still moves with its column";
    g.SetCellFontBold(kRows, 0, kRows, 0, true);
    EXPECT_EQ(g.CellBackColor(kRows, 0), ToQColor(colour(kRows)));
    EXPECT_TRUE(g.CellFontBold(kRows, 0));

    // Half the grid to one colour: the unused styles make room again.
    g.SetCellBackColor(1, 0, kRows / 2, 0, RGB(1, 2, 3));
    for (int r = kRows / 2 + 1; r <= kRows; r += 997)
        g.SetCellForeColor(r, 0, r, 0, RGB(9, 9, r & 0xFF));
    EXPECT_EQ(g.CellBackColor(2, 0), QColor(1, 2, 3));
    for (int r = kRows / 2 + 1; r <= kRows; r += 997) {
        EXPECT_EQ(g.CellBackColor(r, 0), ToQColor(colour(r))) << r;
        EXPECT_EQ(g.CellForeColor(r, 0), QColor(9, 9, r & 0xFF)) << r;
    }
    // After removing row 1, the last row's colour sits one row higher.
    g.RemoveItem(1);
    EXPECT_EQ(g.CellBackColor(kRows - 1, 0), ToQColor(colour(kRows)));
}
