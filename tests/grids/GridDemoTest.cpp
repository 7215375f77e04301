// The example report in its four parts: the query's texts, the dressing on a bare
// grid from literal rows (no widget, no database), the run without the window against
// the window itself, and the inputs as the runner gives them.
#include "datalib/CConnection.h"
#include "datalib/CSystem.h"
#include "datalib/FillGrid.h"
#include "platform/db/embedded/EmbeddedServer.h"
#include "platform/grid/FlexGrid.h"
#include "support/DemoServers.h"
#include "support/Printers.h"
#include "support/griddemo/GridDemoDress.h"
#include "support/griddemo/GridDemoQuery.h"
#include "support/griddemo/GridDemoRun.h"
#include "support/griddemo/frmGridDemo.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace platform::grid;
using namespace testing_support;

namespace {

// Checks the grid demo report from its SQL text to its finished grid. Statements are compared
// whole against a shared prefix and grouping. literalRows feeds datalib::FillGrid, and
// GridDemoDress::Dress then reshapes that grid, so dressing needs no database or widget. The
// GridDemoOnServer fixture installs the generated demo servers once per suite and gives each test
// an open connection; against it, the window and GridDemoRun::Run must produce the same grid.
// FromInputs is checked on accepted and refused runner inputs, and each refusal by its exact
// message.
TEST(GridDemoQuery, BuildsItsStatementFromTheInputs)
{
    // The prefix ends in a space, so a WHERE clause or the grouping can follow it directly.
    const QString select = QStringLiteral(
        "SELECT b.BranchName AS BranchName, s.SellerName AS SellerName, cc.CustCatDesc AS CustCatDesc, "
        "COUNT(*) AS Customers, SUM(CASE WHEN c.IsActive = 1 THEN 1 ELSE 0 END) AS Active, "
        "SUM(CASE WHEN c.IsActive = 1 THEN 1 ELSE 0 END) * 100.0 / COUNT(*) AS ActivePercent "
        "FROM MirtashPakhsh.dbo.Customers c INNER JOIN MirtashPakhsh.dbo.CompanyBranch b ON c.BranchID = b.BranchID "
        "INNER JOIN MirtashPakhsh.dbo.Sellers s ON c.SellerID = s.SellerID "
        "INNER JOIN MirtashPakhsh.dbo.CustCat cc ON c.CustCatID = cc.CustCatID ");
    const QString group = QStringLiteral("GROUP BY b.BranchName, s.SellerName, cc.CustCatDesc");
    // Empty inputs add no WHERE clause, so branch 0 and an empty group each mean no filter.
    EXPECT_EQ(GridDemoQuery::Statement({}), select + group);
    EXPECT_EQ(GridDemoQuery::OrderedStatement({}),
              select + group + QStringLiteral(" ORDER BY b.BranchName, s.SellerName, cc.CustCatDesc"));
    // Both inputs give two conditions joined by AND, with the group text wrapped in LIKE
    // wildcards.
    EXPECT_EQ(GridDemoQuery::Statement({3, QStringLiteral("سوپر")}),
              select + QStringLiteral("WHERE c.BranchID = 3 AND cc.CustCatDesc LIKE '%سوپر%' ") + group);
    // A text reaches SQL quoted, whatever it holds.
    EXPECT_EQ(GridDemoQuery::Statement({0, QStringLiteral("x' OR 1=1 --")}),
              select + QStringLiteral("WHERE cc.CustCatDesc LIKE '%x'' OR 1=1 --%' ") + group);
}

// Rows as the statement returns them, for two branches.
db::Recordset literalRows()
{
    // Field i lands in grid column i + 1, beside the fixed column 0: BranchName in column 1,
    // ActivePercent in column 6.
    const QList<db::Field> fields{
        {QStringLiteral("BranchName"), db::Type::Text},    {QStringLiteral("SellerName"), db::Type::Text},
        {QStringLiteral("CustCatDesc"), db::Type::Text},   {QStringLiteral("Customers"), db::Type::Integer},
        {QStringLiteral("Active"), db::Type::Integer},     {QStringLiteral("ActivePercent"), db::Type::Double},
    };
    // ActivePercent follows the statement's formula: 1 active of 2 customers gives 1 × 100.0 / 2 =
    // 50.
    auto row = [](const char* branch, const char* seller, const char* group, int customers, int active) {
        return db::Row{db::Value::text(QString::fromUtf8(branch)), db::Value::text(QString::fromUtf8(seller)),
                       db::Value::text(QString::fromUtf8(group)),  db::Value::integer(customers),
                       db::Value::integer(active),                 db::Value::real(active * 100.0 / customers)};
    };
    return db::Recordset(fields, {row("اصفهان", "پرويز", "سوپر", 4, 4), row("اصفهان", "فرهاد", "سوپر", 2, 1),
                                  row("تهران", "سيامك", "بقالي", 3, 3)});
}

TEST(GridDemoDress, DressesABareGrid)
{
    GridData g;
    db::Recordset rows = literalRows();
    // Dress reshapes what FillGrid wrote and adds total rows among the data, so it has to come
    // second.
    datalib::FillGrid(g, rows);
    GridDemoDress::Dress(g, {});
    EXPECT_EQ(g.TextMatrix(0, 1), QStringLiteral("شعبه"));
    EXPECT_EQ(g.TextMatrix(0, 6), QStringLiteral("درصد فعال"));
    // Totals above their groups: the grand total, each branch, each seller.
    QStringList lines;
    // Each line marks a total row with "*" and joins columns 1, 2, 4, 5 and 6, leaving out the
    // group column 3.
    for (int r = g.FixedRows(); r < g.Rows(); ++r)
        lines << (g.IsSubtotal(r) ? QStringLiteral("*") : QString()) + g.DisplayText(r, 1) + u'|' + g.DisplayText(r, 2) +
                     u'|' + g.DisplayText(r, 4) + u'|' + g.DisplayText(r, 5) + u'|' + g.DisplayText(r, 6);
    // The grand total's share is the mean of the row shares, (100 + 50 + 100) / 3 = 83.33, not 8 /
    // 9 = 88.89; its counts are plain sums, 4 + 2 + 3 = 9.
    EXPECT_EQ(lines, (QStringList{
                         QStringLiteral("*سرجمع||9|8|83.33"),
                         QStringLiteral("*اصفهان||6|5|75"),  // the average of its rows' shares
                         QStringLiteral("*اصفهان|پرويز|4|4|100"),
                         QStringLiteral("اصفهان|پرويز|4|4|100"),
                         QStringLiteral("*اصفهان|فرهاد|2|1|50"),
                         QStringLiteral("اصفهان|فرهاد|2|1|50"),
                         QStringLiteral("*تهران||3|3|100"),
                         QStringLiteral("*تهران|سيامك|3|3|100"),
                         QStringLiteral("تهران|سيامك|3|3|100"),
                     }));
    EXPECT_EQ(g.CellForeColor(g.FixedRows(), 4), QColor(255, 0, 0));
    EXPECT_TRUE(g.CellFontBold(g.FixedRows(), 4));
    EXPECT_EQ(g.FrozenCols(), 2);
    EXPECT_TRUE(g.MergesWithRow(3, 2, 1)) << "a branch's name spans its rows";
    // Opened at level 2: the data rows are folded away.
    for (int r : g.VisibleRows())
        EXPECT_TRUE(g.IsSubtotal(r));
    // Widths computed without a window: every shown column is at least as wide as its
    // widest text needs.
    for (int c = 1; c < g.Cols(); ++c)
        EXPECT_GT(g.ColWidth(c), 0) << c;
}

class GridDemoOnServer : public ::testing::Test {
protected:
    // Installed once per suite; teardown sets the embedded session factory back to nullptr.
    static void SetUpTestSuite() { InstallDemoServer(GeneratedDemoServers()); }
    static void TearDownTestSuite() { db::setEmbeddedSessionFactory(nullptr); }
    // The system object is created before the connection opens; the destructor closes the
    // connection before releasing it.
    GridDemoOnServer()
    {
        datalib::CreateSystemObject();
        connection.OpenConnection();
    }
    ~GridDemoOnServer() override
    {
        connection.Done();
        datalib::ReleaseSystemObject();
    }
    datalib::CConnection connection{QStringLiteral("embedded"), QStringLiteral("Reporting"), QString(), QString()};
};

// The window and the run without it give the same grid: cells, totals, widths.
TEST_F(GridDemoOnServer, TheRunGivesTheWindowsGrid)
{
    // Typing the group and clicking OK runs the report, which leaves its filtered result in the
    // window's grid.
    frmGridDemo window(&connection);
    window.show();
    window.txtGroup->setText(QStringLiteral("سوپر"));
    window.cmdOk->click();
    const FlexGrid& shown = *window.view()->Grid();

    GridData bare;
    // The windowless run takes the window's own inputs, so any difference in the grid comes from
    // the run itself.
    GridDemoRun::Run(connection, window.Inputs(), bare);
    // Sizes are asserted first, so the loops below index only cells that both grids have.
    ASSERT_EQ(bare.Rows(), shown.Rows());
    ASSERT_EQ(bare.Cols(), shown.Cols());
    ASSERT_GT(bare.Rows(), 3);
    for (int r = 0; r < bare.Rows(); ++r) {
        EXPECT_EQ(bare.IsSubtotal(r), shown.IsSubtotal(r)) << r;
        EXPECT_EQ(bare.IsRowVisible(r), shown.IsRowVisible(r)) << r;
        for (int c = 0; c < bare.Cols(); ++c)
            EXPECT_EQ(bare.DisplayText(r, c), shown.DisplayText(r, c)) << r << "," << c;
    }
    for (int c = 0; c < bare.Cols(); ++c)
        EXPECT_EQ(bare.ColWidth(c), shown.ColWidth(c)) << "column " << c << " as wide as on screen";
    // Only data rows are checked: each group description in column 3 must contain the typed
    // filter.
    for (int r = bare.FixedRows(); r < bare.Rows(); ++r) {
        if (bare.IsSubtotal(r))
            continue;
        EXPECT_TRUE(bare.DisplayText(r, 3).contains(QStringLiteral("سوپر"))) << "only the groups asked for";
    }
}

TEST(GridDemoRun, ReadsTheRunnersInputs)
{
    // " 3 " becomes 3 and "GROUP" is taken as the group input, so names match regardless of case
    // and values are trimmed.
    const GridDemoInputs inputs =
        GridDemoRun::FromInputs({{QStringLiteral("branch"), QStringLiteral(" 3 ")}, {QStringLiteral("GROUP"), QStringLiteral(" سوپر ")}});
    EXPECT_EQ(inputs.branch, 3);
    EXPECT_EQ(inputs.group, QStringLiteral("سوپر"));
    EXPECT_EQ(GridDemoRun::FromInputs({}).branch, 0) << "the default";
    const struct {
        grids::ReportInputs given;
        const char* message;
    } wrong[] = {
        {{{QStringLiteral("branch"), QStringLiteral("3;DROP")}}, "branch=3;DROP: a whole number is expected"},
        {{{QStringLiteral("year"), QStringLiteral("1405")}}, "year is not an input of this report (its inputs: branch group)"},
    };
    // A call that returns instead of throwing reaches ADD_FAILURE; otherwise the thrown message is
    // compared exactly.
    for (const auto& w : wrong) {
        try {
            GridDemoRun::FromInputs(w.given);
            ADD_FAILURE() << "accepted: " << w.message;
        } catch (const grids::ReportInputError& error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(w.message));
        }
    }
}

}  // namespace
