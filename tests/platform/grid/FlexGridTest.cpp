/*
 * Drives a shown FlexGrid through its table view, header and signals: layout of fixed rows and
 * frozen columns, sorting by header click, outline collapse with a cancellable signal, check
 * cells, current-cell moves and auto-sizing. The fixture builds five columns — the selector, two
 * text columns, a double and a boolean — with three data rows, then shows the grid and calls
 * Refresh. Tests that change settings call Refresh again before reading the view. The view's model
 * holds only scrolling cells, so its column c shows grid column c + 1 and its rows start after the
 * fixed rows.
 */
#include "platform/grid/FlexGrid.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace platform::grid;

namespace {

class FlexGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Left-to-right is fixed so the pixel positions the tests click do not depend on the
        // layout direction.
        grid.setLayoutDirection(Qt::LeftToRight);
        grid.resize(600, 300);
        grid.SetCols(5);
        grid.SetRows(1);
        // The leading "|" separates the items and leaves the selector column 0 without a caption.
        grid.SetFormatString(QStringLiteral("|گروه|كالا|مبلغ|انتخاب"));
        grid.SetColDataType(3, kTypeDouble);
        grid.SetColDataType(4, kTypeBoolean);
        // Each row starts with a tab, so its first field is the selector's empty cell. The amounts
        // are 30, 10 and 20, and only the third row's check is set.
        for (const char* row : {"\tالف\tشير\t30\t0", "\tالف\tماست\t10\t0", "\tب\tنان\t20\t1"})
            grid.AddItem(QString::fromUtf8(row));
        grid.show();
        grid.Refresh();
    }
    QTableView* view() { return grid.view(); }
    FlexGrid grid;
};

}  // namespace

TEST_F(FlexGridTest, FixedRowsAndFrozenColumnsStayOutOfTheScrollingCells)
{
    grid.SetFixedRows(2);
    // Sizes are given in twips and read back in pixels: 600 and 300 twips make the 40 and 20 pixel
    // header rows, and 1500 twips makes the 100 pixel frozen column.
    grid.SetRowHeight(0, 600);
    grid.SetRowHeight(1, 300);
    grid.SetColWidth(0, 300);
    grid.SetColWidth(1, 1500);
    grid.SetFrozenCols(1);
    grid.Refresh();
    EXPECT_EQ(view()->horizontalHeader()->height(), 40 + 20);
    EXPECT_EQ(view()->verticalHeader()->width(), 20 + 100) << "selector and frozen column";
    EXPECT_TRUE(view()->isColumnHidden(0)) << "the frozen column is drawn by the row header";
    EXPECT_FALSE(view()->isColumnHidden(1));
    // The grid's 4 rows minus 2 fixed rows leave 2 model rows.
    EXPECT_EQ(view()->model()->rowCount(), 2) << "row 1 became a fixed row";
    grid.SetColHidden(3, true);
    grid.Refresh();
    // Hiding grid column 3 hides view column 2, because column 0 is the selector.
    EXPECT_TRUE(view()->isColumnHidden(2));
}

TEST_F(FlexGridTest, ClickingTheHeaderSortsBothWays)
{
    grid.SetExplorerBar(kExplorerSort | kExplorerMove | kExplorerArrow);
    grid.Refresh();
    QSignalSpy sorted(&grid, &FlexGrid::AfterSort);
    QHeaderView* header = view()->horizontalHeader();
    // The click lands 5 pixels inside the header section of view column 2, which shows the amounts
    // in grid column 3.
    const QPoint amount(header->sectionViewportPosition(2) + 5, 5);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, amount);
    ASSERT_EQ(sorted.count(), 1);
    // AfterSort carries the grid column (3) and the order, 1 for ascending. The ascending sort
    // puts the row with 10 first.
    EXPECT_EQ(sorted.at(0).at(0).toInt(), 3);
    EXPECT_EQ(sorted.at(0).at(1).toInt(), 1);
    EXPECT_EQ(grid.TextMatrix(1, 2), QStringLiteral("ماست"));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, amount);
    EXPECT_EQ(grid.TextMatrix(1, 2), QStringLiteral("شير"));
    // A second click on the same column reverses the order to 2, descending, so the row with 30
    // comes first.
    EXPECT_EQ(grid.SortOrder(), 2);

    grid.SetExplorerBar(0);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, amount);
    EXPECT_EQ(sorted.count(), 2) << "ExplorerBar 0: no header sorting";
}

TEST_F(FlexGridTest, OutlineButtonCollapsesUnlessCancelled)
{
    grid.SetSubtotalPosition(kSubtotalAbove);
    // Summing the amounts by group, with totals above, adds two total rows: the two groups plus
    // three data rows make 5 model rows.
    grid.Subtotal(kAggSum, 1, 3);
    grid.SetOutlineBar(kOutlineComplete);
    grid.SetOutlineCol(1);
    grid.Refresh();
    ASSERT_EQ(view()->model()->rowCount(), 5);
    const QRect node = view()->visualRect(view()->model()->index(0, 0));
    // The point 6 pixels into the first row's first cell is where the outline button is drawn.
    const QPoint button(node.left() + 6, node.center().y());

    bool refuse = true;
    QObject::connect(&grid, &FlexGrid::BeforeCollapse, &grid, [&](int, int state, bool* cancel) {
        // BeforeCollapse reports state 2, and setting *cancel keeps the rows as they are and
        // suppresses AfterCollapse.
        EXPECT_EQ(state, 2);
        *cancel = refuse;
    });
    QSignalSpy after(&grid, &FlexGrid::AfterCollapse);
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, button);
    EXPECT_EQ(view()->model()->rowCount(), 5);
    EXPECT_EQ(after.count(), 0);

    refuse = false;
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, button);
    EXPECT_EQ(view()->model()->rowCount(), 3) << "the first group's two rows are hidden";
    ASSERT_EQ(after.count(), 1);
    // AfterCollapse carries the total's grid row 1 and state 2.
    EXPECT_EQ(after.at(0).at(0).toInt(), 1);
    EXPECT_EQ(after.at(0).at(1).toInt(), 2);
}

TEST_F(FlexGridTest, CheckCellsFollowEditable)
{
    QAbstractItemModel* model = view()->model();
    const QModelIndex tick = model->index(0, 3);
    // Model column 3 is the boolean grid column 4. Checking it fails while the grid is not
    // editable and leaves the stored "0".
    EXPECT_FALSE(model->setData(tick, Qt::Checked, Qt::CheckStateRole)) << "not editable";
    EXPECT_EQ(grid.TextMatrix(1, 4), QStringLiteral("0"));

    grid.SetEditable(kEditKbdMouse);
    QSignalSpy edited(&grid, &FlexGrid::AfterEdit);
    EXPECT_TRUE(model->flags(tick) & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(model->setData(tick, Qt::Checked, Qt::CheckStateRole));
    // A checked cell is stored as "-1", and AfterEdit reports grid row 1, column 4.
    EXPECT_EQ(grid.TextMatrix(1, 4), QStringLiteral("-1"));
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited.at(0).at(0).toInt(), 1);
    EXPECT_EQ(edited.at(0).at(1).toInt(), 4);
}

TEST_F(FlexGridTest, CurrentCellAndRowColChange)
{
    QSignalSpy moved(&grid, &FlexGrid::RowColChange);
    // The column starts at 1, the first after the selector. Each real move emits RowColChange
    // once.
    grid.SetRow(2);
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_EQ(grid.Col(), 1);
    EXPECT_EQ(moved.count(), 1);
    grid.SetCol(3);
    EXPECT_EQ(grid.Col(), 3);
    EXPECT_EQ(moved.count(), 2);
    grid.SetRow(2);
    EXPECT_EQ(moved.count(), 2) << "no move, no event";
}

TEST_F(FlexGridTest, AutoSizeFitsTheWidestText)
{
    grid.SetTextMatrix(2, 2, QStringLiteral("ماست كم چرب پرچرب خانواده"));
    grid.AutoSize(0, 4);
    // After AutoSize over columns 0 to 4, column 2 must be wider than its longer neighbour column
    // 3. It must also be wider than a prefix of its longest text, measured in pixels and converted
    // to twips.
    EXPECT_GT(grid.ColWidth(2), grid.ColWidth(3));
    EXPECT_GT(grid.ColWidth(2), PixelsToTwips(QFontMetrics(grid.font()).horizontalAdvance(QStringLiteral("ماست كم چرب"))));
}
