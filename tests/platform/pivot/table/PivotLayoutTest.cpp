// The pivot's layout without a window: placing and moving, totals placed twice, the
// view state's text and its restore with members the cube no longer has; cell texts.
#include "platform/pivot/table/PivotLayout.h"
#include "platform/pivot/table/PivotGrid.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace platform::pivot;
using namespace platform::pivot::table;

namespace {

// Only the names, two empty fields per field set and one total are filled; the levels used below
// (1 and 2) lie within those two fields.
CubeDef cube()
{
    CubeDef c;
    c.name = QStringLiteral("Sales");
    for (const char* name : {"D_Shop", "D_Date", "D_Product"}) {
        CubeFieldSet s;
        s.name = QString::fromLatin1(name);
        s.fields.resize(2);
        c.fieldSets.push_back(s);
    }
    CubeTotal t;
    t.name = QStringLiteral("تعداد فروش");
    c.totals.push_back(t);
    return c;
}

}  // namespace

// Placing a field set at an index inserts it there, and leaving out the index appends it.
TEST(PivotLayoutTest, PlacingMovesAFieldSetBetweenAndWithinAxes)
{
    PivotLayout l;
    l.place(Axis::Rows, QStringLiteral("D_Shop"));
    l.place(Axis::Rows, QStringLiteral("D_Date"));
    l.place(Axis::Rows, QStringLiteral("D_Product"), 0);
    EXPECT_EQ(l.fieldSets(Axis::Rows), QStringList({"D_Product", "D_Shop", "D_Date"}));
    // Within the axis the position counts the places before the move.
    l.place(Axis::Rows, QStringLiteral("D_Product"), 2);
    EXPECT_EQ(l.fieldSets(Axis::Rows), QStringList({"D_Shop", "D_Product", "D_Date"}));
    // rows[0] is D_Shop at this point.
    l.rows[0].levels = 2;
    l.place(Axis::Columns, QStringLiteral("D_Shop"));
    EXPECT_EQ(l.fieldSets(Axis::Rows), QStringList({"D_Product", "D_Date"}));
    ASSERT_EQ(l.columns.size(), 1u);
    EXPECT_EQ(l.columns[0].levels, 2);  // its opening goes with it
    l.place(Axis::Filters, QStringLiteral("D_Date"));
    EXPECT_EQ(l.axisOf(QStringLiteral("D_Date")), Axis::Filters);
    // remove returns true only when the field set was placed somewhere, so the second call returns
    // false.
    EXPECT_TRUE(l.remove(QStringLiteral("D_Date")));
    EXPECT_FALSE(l.axisOf(QStringLiteral("D_Date")).has_value());
    EXPECT_FALSE(l.remove(QStringLiteral("D_Date")));
}

TEST(PivotLayoutTest, ATotalPlacedAgainStaysWhereItIs)
{
    PivotLayout l;
    l.addTotal(QStringLiteral("a"));
    l.addTotal(QStringLiteral("b"));
    l.addTotal(QStringLiteral("c"));
    // A duplicate name returns false and leaves the order unchanged.
    EXPECT_FALSE(l.addTotal(QStringLiteral("a")));
    EXPECT_EQ(l.totals, QStringList({"a", "b", "c"}));
    // In [a, b, c], index 3 is past the end, so a moves last: [b, c, a].
    l.moveTotal(QStringLiteral("a"), 3);
    EXPECT_EQ(l.totals, QStringList({"b", "c", "a"}));
    // A sort by a total that leaves goes with it.
    l.rowSort = AxisSort{QStringLiteral("c"), true};
    l.removeTotal(QStringLiteral("c"));
    EXPECT_FALSE(l.rowSort.has_value());
}

TEST(PivotLayoutTest, ViewStateRoundTripsAndRestoreReportsWhatIsGone)
{
    PivotLayout l;
    l.place(Axis::Rows, QStringLiteral("D_Shop"));
    l.axisItem(QStringLiteral("D_Shop"))->expanded = QStringList{QStringLiteral("مركز"), QStringLiteral("جنوب")};
    // The filter covers level 2 of D_Product and lists members "1" and "99".
    l.setFilter({QStringLiteral("D_Product"), 2, {QStringLiteral("1"), QStringLiteral("99")}, false});
    l.rowSort = AxisSort{QStringLiteral("تعداد فروش"), false};
    const ViewState state = viewStateOf(l);
    // The state goes through its JSON text and back, and must compare equal.
    const auto back = ViewState::fromJson(state.toJson());
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(*back == state);
    EXPECT_FALSE(ViewState::fromJson("{not json").has_value());

    // The cube lost product 99 and the region "جنوب"; the field set D_Gone is not there.
    ViewState withGone = *back;
    withGone.filters.push_back({QStringLiteral("D_Gone"), 1, {QStringLiteral("x")}, false});
    // MemberKeys maps a field set and a level to the member keys the cube still has.
    MemberKeys members;
    members[QStringLiteral("D_Product")][2] = QStringList{QStringLiteral("1"), QStringLiteral("2")};
    members[QStringLiteral("D_Shop")][1] = QStringList{QStringLiteral("مركز"), QStringLiteral("شمال غرب")};
    PivotLayout fresh;
    fresh.place(Axis::Rows, QStringLiteral("D_Shop"));
    // Each gone member is reported as "field set: key" and each unknown field set by its name
    // alone: filters first, then the opened members of the axes.
    const QStringList missing = restoreViewState(fresh, withGone, cube(), members);
    EXPECT_EQ(missing, QStringList({"D_Product: 99", "D_Gone", "D_Shop: جنوب"}));
    ASSERT_NE(fresh.filterOf(QStringLiteral("D_Product")), nullptr);
    EXPECT_EQ(fresh.filterOf(QStringLiteral("D_Product"))->members, QStringList({"1"}));
    EXPECT_EQ(fresh.axisItem(QStringLiteral("D_Shop"))->expanded, QStringList({"مركز"}));
    // The sort survives because its total is still in the cube, and its direction is kept as
    // saved.
    ASSERT_TRUE(fresh.rowSort.has_value());
    EXPECT_FALSE(fresh.rowSort->descending);
}

TEST(PivotLayoutTest, AFilterLeftWithNoMemberIsDroppedNotAppliedEmpty)
{
    // Including nothing would hide every fact of the view.
    ViewState state;
    state.filters.push_back({QStringLiteral("D_Product"), 2, {QStringLiteral("99")}, false});
    MemberKeys members;
    members[QStringLiteral("D_Product")][2] = QStringList{QStringLiteral("1")};
    PivotLayout l;
    // The lost member is reported, and the filter is then removed rather than kept with no
    // members.
    EXPECT_EQ(restoreViewState(l, state, cube(), members), QStringList({"D_Product: 99"}));
    EXPECT_TRUE(l.filters.empty());
}

TEST(PivotGridTest, CellsAreFormattedAndExactMoneyKeepsEveryDigit)
{
    struct Case {
        CellValue value;
        const char* format;
        const char* text;
    };
    // In exact(v, s), s is the number of decimals: 12345 with s = 2 is 123.45, and "#,#.#" rounds
    // it to 123.5. A zero under "#,#" prints as an empty text, as does an empty CellValue.
    // 9,300,000,000,000,003.12 rounds down and .50 rounds up to ...004; the negative .50 keeps one
    // decimal as .5. "General" and "#" print no group separators.
    const std::vector<Case> cases = {
        {CellValue::exact(-1234, 0), "#,#", "-1,234"},
        {CellValue::exact(0, 0), "#,#", ""},
        {CellValue(), "#,#", ""},
        {CellValue::exact(12345, 2), "#,#.#", "123.5"},
        {CellValue::real(25.26), "#,#.#", "25.3"},
        {CellValue::exact(1234, 0), "General", "1234"},
        // 3 × 3,100,000,000,000,001: a double would print ...004.
        {CellValue::exact(9300000000000003, 0), "#,#", "9,300,000,000,000,003"},
        {CellValue::exact(-9300000000000003, 0), "#", "-9300000000000003"},
        {CellValue::exact(930000000000000312, 2), "#,#", "9,300,000,000,000,003"},
        {CellValue::exact(930000000000000350, 2), "#,#", "9,300,000,000,000,004"},
        {CellValue::exact(-930000000000000350, 2), "#,#.#", "-9,300,000,000,000,003.5"},
    };
    // The format and the expected text are streamed into the failure message so the failing case
    // can be told apart.
    for (const Case& c : cases)
        EXPECT_EQ(formatCell(c.value, QString::fromLatin1(c.format)), QString::fromUtf8(c.text))
            << c.format << " " << c.text;
}
