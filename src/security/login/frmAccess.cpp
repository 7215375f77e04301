/*
 * Keeps the session's rights window, made on first use and held in a function-local static. Its
 * viewer on the common connection holds the user's rows from _spv_SystemUserAccess. RefreshAccess
 * reloads those rows for the session's user and location, and GetAccessFlags reads them back by
 * program name as bit flags. The close box only hides the window; UnloadAccessWindow first allows
 * the unload, then destroys the window.
 */
#include "security/login/frmAccess.h"

#include "app/Connections.h"
#include "grids/Context.h"
#include "platform/grid/FlexGrid.h"
#include "security/Session.h"
#include "security/login/Login.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace security::login {

namespace {

std::unique_ptr<frmAccess>& instance()
{
    static std::unique_ptr<frmAccess> window;
    return window;
}

bool granted(const QString& cell)
{
    // After trimming, a cell grants when it is neither blank nor "0", so "1", "-1" and "True" all
    // grant.
    const QString t = cell.trimmed();
    return !t.isEmpty() && t != QLatin1String("0");
}

}  // namespace

frmAccess::frmAccess(QWidget* parent) : grids::FormBase(parent)
{
    setObjectName(QStringLiteral("frmAccess"));
    setWindowTitle(QStringLiteral("دستيابيهاي كاربران"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    resize(520, 360);
    picGrid = new QWidget(this);
    picGrid->setObjectName(QStringLiteral("picGrid"));
    cmdExit = new QPushButton(QStringLiteral("بازگشت"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picGrid, 1);
    layout->addWidget(cmdExit, 0, Qt::AlignLeft);
    connect(cmdExit, &QPushButton::clicked, this, [this] { hide(); });
}

frmAccess::~frmAccess()
{
    if (viewer_)
        viewer_->Done();
}

void frmAccess::Form_Load()
{
    viewer_ = grids::CreateViewer(app::CommonConnection().get());
    viewer_->Init(picGrid, nullptr);
    accessGrid_ = viewer_->Grid();
}

void frmAccess::Form_Unload(bool& cancel)
{
    if (!allowUnload_) {
        // The close box only hides the window, after reading the rights again.
        RefreshAccess();
        cancel = true;
        hide();
        return;
    }
    if (viewer_) {
        viewer_->Done();
        viewer_.reset();
    }
}

void frmAccess::RefreshAccess()
{
    // Load comes first so that the viewer exists before rows are set on it.
    Load();
    std::unique_ptr<datalib::CConnection>& common = app::CommonConnection();
    if (!viewer_ || !common)
        return;
    const SessionValues& s = grids::context().session();
    db::Recordset rights = common->SPRecordset(QStringLiteral("_spv_SystemUserAccess"),
                                               {qint16(kSystemNO), s.CurrentUserID, s.CurrentLocationSN});
    // Rows of an earlier login must never stand for this user's rights: an empty
    // answer empties the grid.
    viewer_->SetDataSource(rights);
    rights.Close();
    // The grid pointer is taken again after each new data source.
    accessGrid_ = viewer_->Grid();
}

frmAccess& AccessWindow()
{
    if (!instance())
        instance() = std::make_unique<frmAccess>();
    return *instance();
}

void UnloadAccessWindow()
{
    if (!instance())
        return;
    // AllowUnload must come first, or Form_Unload would cancel the unload and only hide the
    // window.
    instance()->AllowUnload();
    instance()->Unload();
    instance().reset();
}

int GetAccessFlags(const QString& name)
{
    const QString wanted = name.toUpper();
    if (!instance() || !instance()->AccessGrid())
        return 0;
    const platform::grid::FlexGrid* grid = instance()->AccessGrid();
    const int nameCol = grid->ColIndex(QStringLiteral("Name"));
    if (nameCol < 0)
        return 0;
    // Each row FindRow returns is checked against the whole name, upper-cased on both sides. When
    // they differ, the search goes on from the next row.
    for (int row = grid->FindRow(name, grid->FixedRows(), nameCol, false, false); row >= 0;
         row = grid->FindRow(name, row + 1, nameCol, false, false)) {
        if (grid->TextMatrix(row, nameCol).toUpper() != wanted)
            continue;
        int flags = 0;
        const struct {
            const char* column;
            int bit;
        } columns[] = {{"Enabled", kAccessEnabled}, {"Ins", kAccessIns}, {"Upd", kAccessUpd}, {"Del", kAccessDel}};
        // A column missing from the grid adds no bit. For example, Enabled and Upd granted give 1
        // | 4 = 5.
        for (const auto& c : columns) {
            const int col = grid->ColIndex(QString::fromLatin1(c.column));
            if (col >= 0 && granted(grid->TextMatrix(row, col)))
                flags |= c.bit;
        }
        return flags;
    }
    return 0;
}

}  // namespace security::login
