/*
 * Lists the user's locations in this system from V_UserSystemLocation and lets one be chosen.
 * loginUser fills aUserID, calls Load and shows the window modally, then reads Chosen,
 * ChosenLocationSN and ChosenLocationName. Form_Load resets the choice and builds the viewer's
 * statement, and the viewer calls Viewer_GetGridProperties to caption and dress the grid. Once the
 * window is shown, Form_Activate picks a lone row at once. cmdSelect_Click records the current
 * row's serial and name and closes; the exit button ends the program.
 */
#include "security/login/frmUserSystemLocation.h"

#include "app/Connections.h"
#include "grids/Context.h"
#include "platform/grid/FlexGrid.h"
#include "platform/os/Interaction.h"
#include "security/Session.h"
#include "security/login/Login.h"

#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace security::login {

using namespace platform::grid;

frmUserSystemLocation::frmUserSystemLocation(QWidget* parent) : grids::FormBase(parent)
{
    setObjectName(QStringLiteral("frmUserSystemLocation"));
    setWindowTitle(QStringLiteral("سيستمهاي در دسترس"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    resize(760, 300);
    picGrid = new QWidget(this);
    picGrid->setObjectName(QStringLiteral("picGrid"));
    cmdSelect = new QPushButton(QStringLiteral("انتخاب"), this);
    cmdSelect->setObjectName(QStringLiteral("cmdSelect"));
    cmdSelect->setDefault(true);
    cmdExit = new QPushButton(QStringLiteral("بازگشت"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdSelect);
    buttons->addStretch(1);
    buttons->addWidget(cmdExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picGrid, 1);
    layout->addLayout(buttons);
    connect(cmdSelect, &QPushButton::clicked, this, [this] { cmdSelect_Click(); });
    // Leaving the location window ends the program.
    connect(cmdExit, &QPushButton::clicked, this, [this] {
        platform::programExit().exit(0);
        close();
    });
}

frmUserSystemLocation::~frmUserSystemLocation()
{
    if (viewer_)
        viewer_->Done();
}

void frmUserSystemLocation::Form_Load()
{
    // Both flags are reset on each load, so a reused window starts with no choice and may pick a
    // lone row again.
    chosen_ = false;
    activated_ = false;
    viewer_ = grids::CreateViewer(app::CommonConnection().get());
    viewer_->Init(picGrid, nullptr);
    connect(viewer_.get(), &grids::CXViewer::GetGridProperties, this, [this] { Viewer_GetGridProperties(); });
    // aUserID must be set by the caller before Load. The company condition is added only when a
    // company number came from the command line.
    QString where = QStringLiteral("UserId = ") + aUserID + QStringLiteral(" AND SystemNO = ") + QString::number(kSystemNO);
    if (grids::context().session().CommandLineCompanyNo != 0)
        where += QStringLiteral(" AND CompanyNo = ") + QString::number(grids::context().session().CommandLineCompanyNo);
    viewer_->SetSQLSelect(QStringLiteral("Select * from V_UserSystemLocation"));
    viewer_->SetSQLWhere(where);
    viewer_->SetSQLOrderBy(QStringLiteral("SystemLocationSN "));
    viewer_->Refresh();
}

void frmUserSystemLocation::Viewer_GetGridProperties()
{
    FlexGrid* g = viewer_->Grid();
    const struct {
        const char* key;
        const char* caption;
    } captions[] = {
        {"SystemLocationSN", "كد محل تماس"}, {"Sharh", "سيستم محل تماس"}, {"UserGroupSharh", "گروه كاربري"},
        {"CompanySharh", "شركت"},           {"Identifier", "Identifier"},  {"ServerIP", "ServerIP"},
        {"ServerName", "سرور"},             {"UserID", "كد كاربر"},        {"CompanyNO", "شماره شركت"},
        {"SystemNO", "شماره سيستم"},
    };
    // Captions go into header row 0, and only for the columns the statement returned.
    for (const auto& c : captions) {
        const int col = g->ColIndex(QString::fromLatin1(c.key));
        if (col >= 0)
            g->SetTextMatrix(0, col, QString::fromUtf8(c.caption));
    }
    QFont font = g->font();
    font.setPointSize(9);
    font.setBold(false);
    g->setFont(font);
    g->SetBackColor(RGB(150, 250, 250));
    g->SetRowHeight(-1, 360);
    g->SetSelectionMode(kSelectByRow);
    g->SetAllowUserFreezing(kAllowBoth);
    g->SetAllowUserResizing(kAllowBoth);
    g->SetEditable(kEditNone);
    g->SetFocusRect(kFocusNone);
    g->SetColHidden(g->ColIndex(QStringLiteral("ServerIP")), true);
    // Widths are fitted across all columns after the captions and font are set, so the captions
    // count toward the widths.
    g->AutoSize(0, g->Cols() - 1);
}

void frmUserSystemLocation::showEvent(QShowEvent* event)
{
    grids::FormBase::showEvent(event);
    // One row is chosen at once, as soon as the window is up.
    QTimer::singleShot(0, this, [this] { Form_Activate(); });
}

void frmUserSystemLocation::Form_Activate()
{
    // activated_ makes the automatic choice happen only once per load, even if the window is shown
    // again.
    if (activated_ || !viewer_ || !isVisible())
        return;
    activated_ = true;
    // Exactly one data row below the fixed rows: 2 rows with 1 fixed leaves 1, and the select
    // button is clicked on the user's behalf.
    if (viewer_->Grid()->Rows() - viewer_->Grid()->FixedRows() == 1)
        cmdSelect->click();
}

void frmUserSystemLocation::cmdSelect_Click()
{
    FlexGrid* g = viewer_ ? viewer_->Grid() : nullptr;
    if (g && g->Rows() > g->FixedRows()) {
        // With no current data row, the first data row is taken.
        const int row = g->Row() >= g->FixedRows() ? g->Row() : g->FixedRows();
        const auto serial = db::Decimal::fromString(g->TextMatrix(row, g->ColIndex(QStringLiteral("SystemLocationSN"))));
        // A serial cell that does not read as a decimal leaves chosen_ false, so closing counts as
        // no choice.
        if (serial) {
            chosen_ = true;
            // Brought to scale 4 like the other location serials, falling back to the value as
            // read.
            locationSN_ = serial->rescaled(4).value_or(*serial);
            locationName_ = g->TextMatrix(row, g->ColIndex(QStringLiteral("Sharh")));
        }
    }
    // The window closes in every case; without a recorded row loginUser sees no choice and fails
    // the login.
    close();
}

void frmUserSystemLocation::Form_Unload(bool& cancel)
{
    Q_UNUSED(cancel);
    // The unload is never cancelled; the viewer is released here.
    if (viewer_) {
        viewer_->Done();
        viewer_.reset();
    }
}

}  // namespace security::login
