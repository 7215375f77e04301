// The pivot widget on a small star through the real cube server and runner: change
// notifications, the batching of changes into one query, the view as copied text,
// opening members, the member filter's search, undo, and painting.
#include "platform/pivot/table/PivotTable.h"
#include "platform/pivot/table/PivotParts.h"
#include "support/PivotTestWindow.h"
#include "support/Printers.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform::pivot;
using namespace platform::pivot::table;

namespace {

// The names of the two totals in the star's cube, as `addTotal` and the captions use them.
const QString kQty = QStringLiteral("تعداد فروش");
const QString kAmount = QStringLiteral("ريال خالص فروش");

// Each test runs on a 900 by 600 widget with the "Sales" cube open. If opening fails, its error
// text goes into the failure message.
class PivotTableTest : public ::testing::Test {
protected:
    PivotTableTest()
    {
        star_ = testing_support::makePivotStar(dir_.path(), testing_support::PivotStarSize::Small);
        pivot_.resize(900, 600);
        QString error;
        EXPECT_TRUE(pivot_.open(testing_support::pivotStarConnectionText(), QStringLiteral("Sales"), {}, &error))
            << error.toStdString();
        EXPECT_TRUE(pivot_.waitForIdle());
    }
    ~PivotTableTest() override { db::setEmbeddedSessionFactory({}); }

    // Regions on the rows, quantity and net sales.
    void regionsAndTwoTotals()
    {
        pivot_.addFieldSet(Axis::Rows, QStringLiteral("D_Shop"));
        pivot_.addTotal(kQty);
        pivot_.addTotal(kAmount);
        // An ASSERT inside a helper only returns from the helper, so a failure here is recorded
        // but the calling test goes on.
        ASSERT_TRUE(pivot_.waitForIdle());
        ASSERT_EQ(pivot_.lastError(), QString());
    }

    QTemporaryDir dir_;
    std::shared_ptr<db::embedded::EmbeddedServer> star_;
    CubeServer server_{64u << 20};
    PivotTable pivot_{server_};
};

// Collects the first argument of each recorded `viewChange`, in the order emitted, so a test can
// compare the exact sequence of reasons.
std::vector<int> reasons(const QSignalSpy& spy)
{
    std::vector<int> out;
    for (const auto& call : spy)
        out.push_back(call.at(0).toInt());
    return out;
}

}  // namespace

TEST_F(PivotTableTest, OneLayoutRebuiltPerDragAndNoneForAStyleChange)
{
    regionsAndTwoTotals();
    QSignalSpy spy(&pivot_, &PivotTable::viewChange);
    // A drag of D_Date into the column zone ends in the zone's drop.
    ASSERT_TRUE(pivot_.zone(Axis::Columns)->dropAt(QStringLiteral("F"), QStringLiteral("D_Date"), 0));
    ASSERT_TRUE(pivot_.waitForIdle());
    // One drop gives exactly one layout rebuild followed by one data reload.
    EXPECT_EQ(reasons(spy), std::vector<int>({PivotTable::LayoutRebuilt, PivotTable::DataReloaded}));

    // Moving it to the rows, between and out of the zones: one each.
    spy.clear();
    ASSERT_TRUE(pivot_.zone(Axis::Rows)->dropAt(QStringLiteral("F"), QStringLiteral("D_Date"), 0));
    ASSERT_TRUE(pivot_.waitForIdle());
    EXPECT_EQ(reasons(spy), std::vector<int>({PivotTable::LayoutRebuilt, PivotTable::DataReloaded}));
    // Dropped at index 0, the set goes before D_Shop and leaves the column zone.
    EXPECT_EQ(pivot_.fieldSets(Axis::Rows), QStringList({"D_Date", "D_Shop"}));
    // A total dropped on a field set zone is refused, and changes nothing.
    spy.clear();
    EXPECT_FALSE(pivot_.zone(Axis::Rows)->dropAt(QStringLiteral("T"), kQty, 0));
    pivot_.waitForIdle();
    // A refused drop emits no `viewChange` at all.
    EXPECT_TRUE(spy.isEmpty());

    // Styling, however much of it, raises nothing and asks the server nothing.
    pivot_.setTotalNumberFormat(kQty, QStringLiteral("#,#.00"));
    pivot_.setTotalCaption(kAmount, QStringLiteral("فروش"));
    pivot_.setMemberStyle(QFont(QStringLiteral("Tahoma"), 8), Qt::blue, Qt::white);
    pivot_.setDropZoneCaption(Axis::Rows, QStringLiteral("سطرها"));
    pivot_.setTitleBarCaption(QStringLiteral("عنوان"));
    // `isBusy` being false right after the styling calls shows that no query was started.
    EXPECT_FALSE(pivot_.isBusy());
    pivot_.waitForIdle();
    EXPECT_TRUE(spy.isEmpty());
    // The caption from `setTotalCaption` shows at once in column header row 0, column 1, which is
    // the second total.
    EXPECT_EQ(pivot_.grid().columnHeaderText(0, 1), QStringLiteral("فروش"));
    // The last grid row is the grand total: a quantity of 10 under "#,#.00" reads "10.00".
    EXPECT_EQ(pivot_.grid().valueText(pivot_.grid().rows() - 1, 0), QStringLiteral("10.00"));
}

TEST_F(PivotTableTest, ChangesOfOneTurnAreOneQuery)
{
    QSignalSpy spy(&pivot_, &PivotTable::viewChange);
    regionsAndTwoTotals();  // three changes before the event loop turns
    // `regionsAndTwoTotals` waits only after all three calls, so they end in one rebuild and one
    // reload.
    EXPECT_EQ(reasons(spy), std::vector<int>({PivotTable::LayoutRebuilt, PivotTable::DataReloaded}));
    // A total placed again stays where it is and asks nothing.
    spy.clear();
    // Placing a total already present returns true and starts no query.
    EXPECT_TRUE(pivot_.addTotal(kQty));
    EXPECT_FALSE(pivot_.isBusy());
    EXPECT_EQ(pivot_.totals(), QStringList({kQty, kAmount}));
    // Names the cube does not have do nothing.
    EXPECT_FALSE(pivot_.addTotal(QStringLiteral("ناموجود")));
    EXPECT_FALSE(pivot_.addFieldSet(Axis::Rows, QStringLiteral("D_None")));
    pivot_.waitForIdle();
    // Neither the repeated name nor the unknown names emitted `viewChange`.
    EXPECT_TRUE(spy.isEmpty());
}

TEST_F(PivotTableTest, CtrlCCopiesTheViewAsTabTextAndHtml)
{
    regionsAndTwoTotals();
    // The key press goes straight to the widget with `sendEvent`, so it needs neither show nor
    // focus.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    QApplication::sendEvent(&pivot_, &press);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // Cells are split by tabs and rows end in CR LF. The first row holds the row field caption and
    // then the total captions, and amounts keep their thousands separators.
    EXPECT_EQ(data->text(),
              QStringLiteral("منطقه\tتعداد فروش\tريال خالص فروش\r\n"
                             "شمال غرب\t4\t1,900\r\n"
                             "مركز\t6\t2,266\r\n"
                             "جمع كل\t10\t4,166\r\n"));
    // In the HTML copy, member captions are th cells and values are right-aligned td cells.
    EXPECT_TRUE(data->html().contains(QStringLiteral("<th>مركز</th><td align=\"right\">6</td>")));
}

TEST_F(PivotTableTest, OpeningAMemberShowsItsChildrenAndItsSubtotal)
{
    regionsAndTwoTotals();
    PivotBody* body = pivot_.body();
    // Row 1 is "مركز": it can be opened, "شمال غرب" too; "جمع كل" cannot.
    EXPECT_EQ(body->toggleState(1, 0), 1);
    EXPECT_EQ(body->toggleState(2, 0), 0);
    body->toggle(1, 0);
    ASSERT_TRUE(pivot_.waitForIdle());
    // The children fill the second column, the first child on its parent's own row, and a "جمع
    // مركز" subtotal row follows them: 1 + 5 = 6 and -234 + 2,500 = 2,266, which matches the
    // closed row.
    EXPECT_EQ(pivot_.copyText(),
              QStringLiteral("منطقه\tشعبه\tتعداد فروش\tريال خالص فروش\r\n"
                             "شمال غرب\t\t4\t1,900\r\n"
                             "مركز\tشعبه تهران\t1\t-234\r\n"
                             "\tشعبه قم\t5\t2,500\r\n"
                             "جمع مركز\t\t6\t2,266\r\n"
                             "جمع كل\t\t10\t4,166\r\n"));
    // Once the member is open, its state reads -1.
    EXPECT_EQ(body->toggleState(1, 0), -1);
    // Ctrl+Z closes it again.
    QKeyEvent undo(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
    QApplication::sendEvent(&pivot_, &undo);
    ASSERT_TRUE(pivot_.waitForIdle());
    // Undo leaves three rows (the two regions and the grand total) and empties D_Shop's expanded
    // list.
    EXPECT_EQ(pivot_.grid().rows(), 3);
    EXPECT_EQ(pivot_.layout().axisItem(QStringLiteral("D_Shop"))->expanded, QStringList());
}

TEST_F(PivotTableTest, ColumnsAndSubtotalsAreLaidOutUnderTheirMembers)
{
    pivot_.addFieldSet(Axis::Columns, QStringLiteral("D_Date"));
    pivot_.addTotal(kQty);
    pivot_.expandAll(QStringLiteral("D_Date"));
    ASSERT_TRUE(pivot_.waitForIdle());
    // A subtotal's caption stands at its own level; 0 under "#,#" is an empty cell.
    EXPECT_EQ(pivot_.copyText(),
              QStringLiteral("\tسال 1399\tجمع سال 1399\tسال 1400\t\tجمع سال 1400\tجمع كل\r\n"
                             "\tفروردين 1399\t\tفروردين 1400\tارديبهشت 1400\t\t\r\n"
                             "\tتعداد فروش\tتعداد فروش\tتعداد فروش\tتعداد فروش\tتعداد فروش\tتعداد فروش\r\n"
                             "جمع كل\t7\t7\t\t3\t3\t10\r\n"));
    // "سال 1400" begins at data column 2, over its two months in columns 2 and 3; its subtotal
    // caption has its own cell in column 4.
    EXPECT_EQ(pivot_.grid().columnSpan(0, 2), std::make_pair(2, 3));
}

TEST_F(PivotTableTest, AColumnMemberOpensFromItsHeader)
{
    pivot_.addFieldSet(Axis::Columns, QStringLiteral("D_Date"));
    pivot_.addTotal(kQty);
    ASSERT_TRUE(pivot_.waitForIdle());
    PivotBody* body = pivot_.body();
    EXPECT_EQ(body->columnToggleState(0, 0), 1);  // سال 1399
    EXPECT_EQ(body->columnToggleState(0, 2), 0);  // جمع كل
    EXPECT_EQ(body->columnToggleState(1, 0), 0);  // the totals' row
    body->toggleColumn(0, 0);
    ASSERT_TRUE(pivot_.waitForIdle());
    // The expanded list holds the member's key "1399", not its caption "سال 1399".
    EXPECT_EQ(pivot_.layout().axisItem(QStringLiteral("D_Date"))->expanded, QStringList({"1399"}));
    // The level-1 header under it now shows its first month.
    EXPECT_EQ(pivot_.grid().columnHeaderText(1, 0), QStringLiteral("فروردين 1399"));
    EXPECT_EQ(body->columnToggleState(0, 0), -1);
}

TEST_F(PivotTableTest, TheMemberFilterSearchFoldsArabicAndPersianLetters)
{
    // `searchKey` folds the Arabic and Persian forms of the same letters into one key.
    EXPECT_EQ(platform::pivot::table::searchKey(QStringLiteral("كيك")),
              platform::pivot::table::searchKey(QStringLiteral("کیک")));
    // The mix of a zero-width non-joiner and an Arabic yeh gives the same key as the joined word
    // with a Persian yeh.
    EXPECT_EQ(searchKey(QStringLiteral("آب‌معدني")), searchKey(QStringLiteral("آبمعدنی")));

    PivotFilterPopup popup(pivot_, QStringLiteral("D_Product"));
    popup.setSearch(QStringLiteral("كيك"));
    // The group stays visible above the product it holds.
    EXPECT_EQ(popup.visibleMembers(), QStringList({"شيريني", "کیک"}));
    popup.setSearch(QStringLiteral("چای"));
    EXPECT_EQ(popup.visibleMembers(), QStringList({"نوشيدني", "چاي"}));
    // An empty search shows every group followed by its members.
    popup.setSearch(QString());
    EXPECT_EQ(popup.visibleMembers(), QStringList({"شيريني", "کیک", "نوشيدني", "چاي"}));
}

TEST_F(PivotTableTest, TheMemberFilterFiltersAndMarksItsButton)
{
    regionsAndTwoTotals();
    pivot_.addFieldSet(Axis::Filters, QStringLiteral("D_Product"));
    ASSERT_TRUE(pivot_.waitForIdle());
    {
        PivotFilterPopup popup(pivot_, QStringLiteral("D_Product"));
        // Every member checked: no filter.
        EXPECT_FALSE(popup.filter().has_value());
        // After everything is unchecked, the search leaves one product visible, and checking it
        // checks its group too.
        popup.checkAll(false);
        popup.setSearch(QStringLiteral("كيك"));
        popup.tree()->topLevelItem(0)->child(0)->setCheckState(0, Qt::Checked);  // کیک, alone under شيريني
        EXPECT_EQ(popup.tree()->topLevelItem(0)->checkState(0), Qt::Checked);
        // The other group has nothing checked, so it stays unchecked.
        EXPECT_EQ(popup.tree()->topLevelItem(1)->checkState(0), Qt::Unchecked);
        // `accept` applies the filter; the popup is destroyed at the closing brace, before the
        // query is awaited.
        popup.accept();
    }
    ASSERT_TRUE(pivot_.waitForIdle());
    ASSERT_NE(pivot_.layout().filterOf(QStringLiteral("D_Product")), nullptr);
    // One of two members left out: kept as an exclusion, so members that come later show.
    EXPECT_EQ(pivot_.layout().filterOf(QStringLiteral("D_Product"))->members, QStringList({"2"}));
    EXPECT_TRUE(pivot_.layout().filterOf(QStringLiteral("D_Product"))->exclude);
    // Only the checked product's sales are summed: 1 + 2 = 3 and 400 + 1,000 = 1,400.
    EXPECT_EQ(pivot_.copyText(),
              QStringLiteral("منطقه\tتعداد فروش\tريال خالص فروش\r\n"
                             "شمال غرب\t1\t400\r\n"
                             "مركز\t2\t1,000\r\n"
                             "جمع كل\t3\t1,400\r\n"));
    // Opened again, the popup shows the filter as it stands.
    PivotFilterPopup again(pivot_, QStringLiteral("D_Product"));
    // The member that was left out opens unchecked under the second group.
    EXPECT_EQ(again.tree()->topLevelItem(1)->child(0)->checkState(0), Qt::Unchecked);
    again.checkAll(true);
    again.accept();
    ASSERT_TRUE(pivot_.waitForIdle());
    // With every member checked again, the filter is removed altogether rather than kept as a full
    // list.
    EXPECT_EQ(pivot_.layout().filterOf(QStringLiteral("D_Product")), nullptr);
}

TEST_F(PivotTableTest, RestoringAViewStateReportsAMemberThatIsGone)
{
    regionsAndTwoTotals();
    pivot_.setExpanded(QStringLiteral("D_Shop"), QStringLiteral("مركز"), true);
    // A member filter on D_Product that names member "1".
    pivot_.setMemberFilter({QStringLiteral("D_Product"), 2, {QStringLiteral("1")}, false});
    ASSERT_TRUE(pivot_.waitForIdle());
    // A state written to JSON and read back must equal the live one.
    ViewState state = *ViewState::fromJson(pivot_.viewState().toJson());
    EXPECT_TRUE(state == pivot_.viewState());
    // A member key and an opening that the cube does not have are added to the copy.
    state.filters[0].members << QStringLiteral("77");
    state.openings[QStringLiteral("D_Shop")].expanded << QStringLiteral("غرب");

    pivot_.collapseAll();
    pivot_.clearMemberFilter(QStringLiteral("D_Product"));
    ASSERT_TRUE(pivot_.waitForIdle());
    // `restoreViewState` returns one "field: member" line for each missing entry, filters before
    // openings, and still restores the rest.
    EXPECT_EQ(pivot_.restoreViewState(state), QStringList({"D_Product: 77", "D_Shop: غرب"}));
    ASSERT_TRUE(pivot_.waitForIdle());
    // The known parts come back: the filter keeps "1" and "مركز" is open again.
    EXPECT_EQ(pivot_.layout().filterOf(QStringLiteral("D_Product"))->members, QStringList({"1"}));
    EXPECT_EQ(pivot_.layout().axisItem(QStringLiteral("D_Shop"))->expanded, QStringList({"مركز"}));
}

TEST_F(PivotTableTest, AFailedCubeLeavesAnEmptyPivotWithTheMessage)
{
    QString error;
    EXPECT_FALSE(pivot_.open(testing_support::pivotStarConnectionText(), QStringLiteral("NoSuchCube"), {}, &error));
    EXPECT_FALSE(error.isEmpty());
    // After a failed open the cube is null, the grid is empty and totals are refused.
    EXPECT_EQ(pivot_.cube(), nullptr);
    EXPECT_TRUE(pivot_.grid().isEmpty());
    EXPECT_FALSE(pivot_.addTotal(kQty));
}

TEST_F(PivotTableTest, PaintsOnlyTheRowsInView)
{
    regionsAndTwoTotals();
    pivot_.show();
    const QImage image = pivot_.grab().toImage();
    EXPECT_FALSE(image.isNull());
    // The grid has three rows and all of them fit in the widget, so three are painted.
    EXPECT_EQ(pivot_.body()->paintedRows(), 3);
    // The field list lists the cube, and its search folds letters too.
    pivot_.fieldList()->setSearch(QStringLiteral("كالا"));
    // Field list items carry a kind prefix, "F:" as used for field set drops, and the folded
    // search for "كالا" finds D_Product alone.
    EXPECT_EQ(pivot_.fieldList()->visibleItems(), QStringList({"F:D_Product"}));
}

TEST_F(PivotTableTest, RowsSortByATotalAndBackByCaption)
{
    regionsAndTwoTotals();
    pivot_.setSort(Axis::Rows, AxisSort{kQty, true});
    ASSERT_TRUE(pivot_.waitForIdle());
    // Sorting by quantity with the flag true puts "مركز" (6) above "شمال غرب" (4).
    EXPECT_EQ(pivot_.grid().rowHeaderText(0, 0), QStringLiteral("مركز"));
    EXPECT_EQ(pivot_.grid().rowHeaderText(1, 0), QStringLiteral("شمال غرب"));
    // A sort by a total that leaves the data area goes with it.
    pivot_.removeTotal(kQty);
    ASSERT_TRUE(pivot_.waitForIdle());
    // Removing the total also clears the row sort, and the regions go back to caption order.
    EXPECT_FALSE(pivot_.layout().rowSort.has_value());
    EXPECT_EQ(pivot_.grid().rowHeaderText(0, 0), QStringLiteral("شمال غرب"));
}

TEST_F(PivotTableTest, ADropInsertsWhereTheMarkerStands)
{
    pivot_.addFieldSet(Axis::Rows, QStringLiteral("D_Shop"));
    pivot_.addFieldSet(Axis::Rows, QStringLiteral("D_Date"));
    pivot_.show();
    ASSERT_TRUE(pivot_.waitForIdle());
    PivotZone* zone = pivot_.zone(Axis::Rows);
    const QRect first = zone->buttonRect(0), second = zone->buttonRect(1);
    // Right to left: the first button stands right of the second.
    ASSERT_GT(first.left(), second.left());
    const int y = first.center().y();
    // A point in the right part of the first button inserts before it and a point in its left part
    // inserts after it; a point left of the second button gives the end index, 2.
    EXPECT_EQ(zone->insertionIndex({first.right() - 2, y}), 0);
    EXPECT_EQ(zone->insertionIndex({first.left() + 2, y}), 1);
    EXPECT_EQ(zone->insertionIndex({second.left() - 5, y}), 2);
    ASSERT_TRUE(
        zone->dropAt(QStringLiteral("F"), QStringLiteral("D_Product"), zone->insertionIndex({first.left() + 2, y})));
    ASSERT_TRUE(pivot_.waitForIdle());
    // D_Product lands at index 1, between the two sets already there.
    EXPECT_EQ(pivot_.fieldSets(Axis::Rows), QStringList({"D_Shop", "D_Product", "D_Date"}));
}

TEST_F(PivotTableTest, AutofitColumnsHoldTheirWidestNumbers)
{
    // Branches and products by month: members, subtotals and the grand total of
    // different sizes in every column.
    pivot_.addFieldSet(Axis::Rows, QStringLiteral("D_Shop"));
    pivot_.addFieldSet(Axis::Columns, QStringLiteral("D_Date"));
    pivot_.addTotal(kQty);
    pivot_.addTotal(kAmount);
    pivot_.expandAll();
    pivot_.show();
    ASSERT_TRUE(pivot_.waitForIdle());
    const PivotGrid& g = pivot_.grid();
    ASSERT_GT(g.dataColumns(), 2);
    // Each column's width must hold every value text, measured with the data font on member rows
    // and the subtotal font on all other rows.
    const QFontMetrics data(pivot_.dataStyle().font), subtotal(pivot_.subtotalStyle().font);
    for (int dc = 0; dc < g.dataColumns(); ++dc)
        for (int r = 0; r < g.rows(); ++r) {
            const QFontMetrics& m = g.rowKind(r) == PivotGrid::Kind::Member ? data : subtotal;
            EXPECT_GE(pivot_.body()->dataColumnWidth(dc), m.horizontalAdvance(g.valueText(r, dc)))
                << "column " << dc << ", row " << r << ": " << g.valueText(r, dc).toStdString();
        }
}

TEST(PivotTableWidgetTest, APivotWithNoCubeShowsAndResizes)
{
    // Shown before any cube or cells: nothing measured yet.
    CubeServer server(1u << 20);
    PivotTable pivot(server);
    pivot.resize(640, 480);
    pivot.show();
    QApplication::processEvents();
    pivot.resize(320, 200);
    QApplication::processEvents();
    EXPECT_FALSE(pivot.grab().isNull());
    // Even with no cube, the title rows count 4.
    EXPECT_EQ(pivot.TitleRowCount(), 4);
    // With nothing pending, `waitForIdle(0)` returns true at once.
    EXPECT_TRUE(pivot.waitForIdle(0));
}
