/*
 * Dresses the demo report grid in two steps. Dress works on the GridData and sets captions by
 * field name, subtotals, number formats, alignment, frozen and merged key columns, row heights,
 * sizes and the starting outline. DressScreen then sets the options that only the on-screen
 * control has and turns buffered redraw on.
 */
#include "support/griddemo/GridDemoDress.h"

#include "platform/grid/FlexGrid.h"

namespace testing_support {

using namespace platform::grid;

// A caption is written only for a field the result actually has, and fields missing from the
// result are skipped.
void GridDemoDress::Dress(GridData& g, const GridDemoInputs& inputs)
{
    Q_UNUSED(inputs);
    const struct {
        const char* key;
        const char* caption;
    } captions[] = {
        {"BranchName", "شعبه"},       {"SellerName", "فروشنده"},  {"CustCatDesc", "گروه مشتري"},
        {"Customers", "تعداد مشتري"}, {"Active", "مشتري فعال"}, {"ActivePercent", "درصد فعال"},
    };
    for (const auto& c : captions) {
        const int col = g.ColIndex(QString::fromLatin1(c.key));
        if (col >= 0)
            g.SetTextMatrix(0, col, QString::fromUtf8(c.caption));
    }
    g.Subtotal(kAggClear);
    g.SetAutoResize(true);
    g.SetAutoSizeMode(kAutoSizeColWidth);
    g.SetOutlineCol(0);
    g.SetOutlineBar(kOutlineCompleteLeaf);
    g.SetSubtotalPosition(kSubtotalAbove);
    const WinColor lightYellow = RGB(254, 253, 224);
    // Totals and formats start at column index 4. The last column is averaged with two decimals
    // and the others are summed. With Cols() at 6, column 4 gets a sum in "#,#" and column 5 an
    // average in "#,#.##", each through the three Subtotal calls with -1, 1 and 2.
    for (int c = 4; c < g.Cols(); ++c) {
        const bool percent = c == g.Cols() - 1;
        const QString format = percent ? QStringLiteral("#,#.##") : QStringLiteral("#,#");
        const int aggregate = percent ? kAggAverage : kAggSum;
        g.Subtotal(aggregate, -1, c, format, lightYellow, RGB(255, 0, 0), true, QStringLiteral("سرجمع"));
        g.Subtotal(aggregate, 1, c, format, lightYellow, RGB(0, 0, 255));
        g.Subtotal(aggregate, 2, c, format, RGB(249, 253, 224), RGB(0, 0, 255));
        g.SetColFormat(c, format);
    }
    g.SetColAlignment(-1, kAlignRightCenter);
    g.SetFrozenCols(2);
    g.SetRowHeight(-1, 350);
    g.SetRowHeight(0, 600);
    g.SetWordWrap(true);
    g.SetMergeCells(kMergeFree);
    // Columns 1 and 2 merge equal neighbouring cells under the free merge mode.
    for (int c = 1; c <= 2; ++c)
        g.SetMergeCol(c, true);
    // Sizes every column after the totals rows exist, so the total rows are measured too.
    g.AutoSize(0, g.Cols() - 1);
    g.SetOutlineBar(kOutlineComplete);
    g.Outline(2);
}

void GridDemoDress::DressScreen(FlexGrid& g)
{
    g.SetExplorerBar(7);
    g.SetEllipsis(2);
    g.SetExtendLastCol(false);
    g.SetAllowUserResizing(3);
    g.SetAllowUserFreezing(3);
    g.SetBackColorFrozen(RGB(255, 224, 192));
    // Set last, after every other screen setting.
    g.SetRedraw(kRedrawBuffered);
}

}  // namespace testing_support
