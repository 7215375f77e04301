/*
 * A test-only window that runs a grouped customer query through a data view and formats the
 * resulting grid the way report windows do. The constructor lays out three placeholder widgets,
 * gives the query's columns captions on the connection and sets up the view with the statement and
 * its order. Run then refreshes the view and calls Dress, which styles the grid, adds subtotals
 * and outlines it. The destructor rolls back the form tuning and releases the view.
 */
#include "support/GridDemoWindow.h"

#include "datalib/CConnection.h"
#include "grids/FormSetup.h"
#include "platform/grid/FlexGrid.h"

#include <QVBoxLayout>

namespace testing_support {

using namespace platform::grid;

QString GridDemoWindow::Statement()
{
    // One row per branch, seller and customer category: Customers counts all, Active those with
    // IsActive = 1, and ActivePercent is Active * 100.0 / Customers, so 3 active of 4 gives 75.0;
    // the 100.0 keeps the division from being an integer one.
    return QStringLiteral(
        "SELECT b.BranchName AS BranchName, s.SellerName AS SellerName, cc.CustCatDesc AS CustCatDesc, "
        "COUNT(*) AS Customers, SUM(CASE WHEN c.IsActive = 1 THEN 1 ELSE 0 END) AS Active, "
        "SUM(CASE WHEN c.IsActive = 1 THEN 1 ELSE 0 END) * 100.0 / COUNT(*) AS ActivePercent "
        "FROM Customers c INNER JOIN CompanyBranch b ON c.BranchID = b.BranchID "
        "INNER JOIN Sellers s ON c.SellerID = s.SellerID INNER JOIN CustCat cc ON c.CustCatID = cc.CustCatID "
        "GROUP BY b.BranchName, s.SellerName, cc.CustCatDesc");
}

GridDemoWindow::GridDemoWindow(datalib::CConnection* connection, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmGridDemo"));
    setWindowTitle(QStringLiteral("مشتريان به تفكيك شعبه و فروشنده"));
    setLayoutDirection(Qt::RightToLeft);
    resize(900, 560);
    auto* layout = new QVBoxLayout(this);
    PicC = new QWidget(this);
    PicC->setObjectName(QStringLiteral("PicC"));
    PicG = new QWidget(this);
    PicG->setObjectName(QStringLiteral("PicG"));
    PicN = new QWidget(this);
    PicN->setObjectName(QStringLiteral("PicN"));
    layout->addWidget(PicC);
    layout->addWidget(PicG, 1);
    layout->addWidget(PicN);
    // Captions are defined per result column on the connection before the view is created from it.
    connection->DefineField(QStringLiteral("BranchName"), QStringLiteral("شعبه"));
    connection->DefineField(QStringLiteral("SellerName"), QStringLiteral("فروشنده"));
    connection->DefineField(QStringLiteral("CustCatDesc"), QStringLiteral("گروه مشتري"));
    connection->DefineField(QStringLiteral("Customers"), QStringLiteral("تعداد مشتري"));
    connection->DefineField(QStringLiteral("Active"), QStringLiteral("مشتري فعال"));
    connection->DefineField(QStringLiteral("ActivePercent"), QStringLiteral("درصد فعال"));
    view_ = grids::CreateDataView(connection);
    view_->Init(PicG, nullptr, PicC, PicN, 208);
    view_->SetAccessRight(8);
    view_->SetEditInGrid(false);
    view_->SetSQLSelect(Statement());
    // The order follows the GROUP BY columns, so the rows of one branch and seller lie together
    // for the merging and outline Dress adds.
    view_->SetSQLOrderBy(QStringLiteral("b.BranchName, s.SellerName, cc.CustCatDesc"));
    grids::SetupForm(this);
    grids::TheManiFest().ChangeCtlContainer(this, true);
}

GridDemoWindow::~GridDemoWindow()
{
    // The tuning is rolled back before the view is released; view_ is checked in case no view was
    // made.
    grids::TheManiFest().RollbackTuning(this);
    if (view_)
        view_->Done();
}

void GridDemoWindow::Run()
{
    // The grid stays hidden while it is filled and styled, and appears only once dressed.
    PicG->hide();
    view_->Refresh();
    Dress();
    PicG->show();
}

void GridDemoWindow::Dress()
{
    FlexGrid* g = view_->Grid();
    // Drawing is off for the whole dressing and turned back on, buffered, at the very end.
    g->SetRedraw(kRedrawOff);
    g->SetExplorerBar(7);
    g->Subtotal(kAggClear);
    g->SetAutoResize(true);
    g->SetAutoSizeMode(0);
    g->SetOutlineCol(0);
    g->SetOutlineBar(4);
    g->SetEllipsis(2);
    g->SetExtendLastCol(true);
    g->SetSubtotalPosition(kSubtotalAbove);
    const WinColor lightYellow = RGB(254, 253, 224);
    // Each column from index 4 to the last gets subtotals at levels -1, 1 and 2 plus a number
    // format: the last column averages with two decimals, the others sum as whole numbers; with 7
    // columns, 4 and 5 are summed and 6 averaged.
    for (int c = 4; c < g->Cols(); ++c) {
        const bool percent = c == g->Cols() - 1;
        const QString format = percent ? QStringLiteral("#,#.##") : QStringLiteral("#,#");
        const int aggregate = percent ? kAggAverage : kAggSum;
        // Only the level -1 subtotal carries its own caption and red text; the other two levels
        // use blue text.
        g->Subtotal(aggregate, -1, c, format, lightYellow, RGB(255, 0, 0), true, QStringLiteral("سرجمع"));
        g->Subtotal(aggregate, 1, c, format, lightYellow, RGB(0, 0, 255));
        g->Subtotal(aggregate, 2, c, format, RGB(249, 253, 224), RGB(0, 0, 255));
        g->SetColFormat(c, format);
    }
    g->SetAllowUserResizing(3);
    g->SetAllowUserFreezing(3);
    g->SetBackColorFrozen(RGB(255, 224, 192));
    g->SetColAlignment(-1, kAlignRightCenter);
    // The first two columns stay in place when scrolling sideways, on the colour set just above.
    g->SetFrozenCols(2);
    g->SetRowHeight(-1, 350);
    g->SetRowHeight(0, 600);
    g->SetWordWrap(true);
    g->SetExtendLastCol(false);
    g->SetMergeCells(kMergeFree);
    // Columns 1 and 2 allow merging of equal neighbouring cells under the free merge mode set
    // above.
    for (int c = 1; c <= 2; ++c)
        g->SetMergeCol(c, true);
    // Sized over every column only after formats, wrapping and merging are set, so the widths fit
    // the final cells.
    g->AutoSize(0, g->Cols() - 1);
    g->SetOutlineBar(1);
    g->Outline(2);
    g->SetRedraw(kRedrawBuffered);
}

}  // namespace testing_support
