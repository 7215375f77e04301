/*
 * Builds the report window: a group text box and a confirm button above three panels, which are
 * handed to the data view's Init, with PicG stretching. On confirm, the inputs become the query's
 * statement and order, the view refreshes, and the grid is dressed. A database error keeps the
 * former rows and is reported instead.
 */
#include "support/griddemo/frmGridDemo.h"

#include "datalib/CConnection.h"
#include "datalib/CSystem.h"
#include "grids/Context.h"
#include "grids/FormSetup.h"
#include "platform/db/Error.h"
#include "platform/grid/FlexGrid.h"
#include "support/griddemo/GridDemoDress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace testing_support {

using namespace platform::grid;

frmGridDemo::frmGridDemo(datalib::CConnection* connection, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmGridDemo"));
    setWindowTitle(QStringLiteral("مشتريان به تفكيك شعبه و فروشنده"));
    setLayoutDirection(Qt::RightToLeft);
    resize(900, 560);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("گروه مشتري:"), this));
    txtGroup = new QLineEdit(this);
    txtGroup->setObjectName(QStringLiteral("txtGroup"));
    bar->addWidget(txtGroup);
    cmdOk = new QPushButton(QStringLiteral("تاييد"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    bar->addWidget(cmdOk);
    bar->addStretch();
    layout->addLayout(bar);
    PicC = new QWidget(this);
    PicC->setObjectName(QStringLiteral("PicC"));
    PicG = new QWidget(this);
    PicG->setObjectName(QStringLiteral("PicG"));
    PicN = new QWidget(this);
    PicN->setObjectName(QStringLiteral("PicN"));
    layout->addWidget(PicC);
    layout->addWidget(PicG, 1);
    layout->addWidget(PicN);
    // A null connection falls back to the session's reporting connection.
    view_ = grids::CreateDataView(connection ? connection : grids::ReportConnection());
    view_->Init(PicG, nullptr, PicC, PicN, 208);
    view_->SetAccessRight(8);
    view_->SetEditInGrid(false);
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    grids::SetupForm(this);
    grids::TheManiFest().ChangeCtlContainer(this, true);
}

frmGridDemo::~frmGridDemo()
{
    // The manifest's tuning for this window is undone first; then the view is told it is done,
    // before the unique_ptr frees it.
    grids::TheManiFest().RollbackTuning(this);
    if (view_)
        view_->Done();
}

GridDemoInputs frmGridDemo::Inputs() const
{
    GridDemoInputs inputs;
    // Only the group is read, because the window has no branch control. The branch keeps its
    // default 0, meaning every branch.
    inputs.group = txtGroup->text().trimmed();
    return inputs;
}

void frmGridDemo::cmdOk_Click()
{
    const GridDemoInputs inputs = Inputs();
    FlexGrid* g = view_->Grid();
    // The grid panel is hidden and redraw is turned off while the view reloads. Both the error
    // path and the success path show it again.
    PicG->hide();
    g->SetRedraw(kRedrawOff);
    try {
        view_->SetSQLSelect(GridDemoQuery::Statement(inputs));
        view_->SetSQLOrderBy(GridDemoQuery::OrderBy());
        view_->Refresh();
    } catch (const db::Error& error) {
        // The grid keeps its former rows; the user is told why.
        g->SetRedraw(kRedrawBuffered);
        PicG->show();
        datalib::ReportError(error);
        return;
    }
    // Dressing runs only after Refresh succeeds, with the same inputs that built the statement.
    // DressScreen, which the headless Run never calls, comes after it.
    GridDemoDress::Dress(*g, inputs);
    GridDemoDress::DressScreen(*g);
    PicG->show();
}

}  // namespace testing_support
