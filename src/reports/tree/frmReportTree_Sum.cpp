/*
 * Modal window for the yearly totals, with a viewer in picG and buttons for columns, export and
 * exit. The caller constructs it, calls ShowGrid with the statement, the "|"-separated header and
 * the inputs, and calls ShowModal only when ShowGrid returns true. ShowGrid loads the form, runs
 * the statement, then applies the header, the dressing and the saved column settings in that
 * order. Its column settings are kept under a window name of its own, separate from the tree's.
 */
#include "reports/tree/frmReportTree_Sum.h"

#include "datalib/CConnection.h"
#include "datalib/CSystem.h"
#include "grids/Context.h"
#include "grids/GridExport.h"
#include "grids/frmShowHideCols.h"
#include "platform/db/Error.h"
#include "platform/grid/FlexGrid.h"
#include "reports/tree/ReportTreeDress.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace reports {

using namespace platform::grid;

namespace {
const QString kWindowName = QStringLiteral("frmReportTree_Sum");
}

frmReportTree_Sum::frmReportTree_Sum(datalib::CConnection* connection, QWidget* parent)
    : grids::FormBase(parent), connection_(connection)
{
    setObjectName(kWindowName);
    setWindowTitle(QStringLiteral("نمايش سرجمع گزارش مقايسه خريد و فروش"));
    // A dialog with a title and a close button only, so it cannot be minimised or maximised.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(10935 / kTwipsPerPixel, 4230 / kTwipsPerPixel);
    auto* layout = new QVBoxLayout(this);
    picG = new QWidget(this);
    picG->setObjectName(QStringLiteral("picG"));
    layout->addWidget(picG, 1);
    auto* buttons = new QHBoxLayout;
    // setAutoDefault(false) keeps these buttons from becoming the dialog's default button for
    // Enter.
    const auto button = [&](QPushButton*& b, const char* name, const char* caption) {
        b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
    };
    button(cmdShowHideCols, "cmdShowHideCols", "انتخاب ستونها");
    button(cmdExcel, "cmdExcel", "EXCEL");
    buttons->addStretch();
    button(cmdExit, "cmdExit", "خروج");
    layout->addLayout(buttons);
    // Esc closes the window, as its exit button does (a dialog's reject).
    connect(cmdExit, &QPushButton::clicked, this, [this] { close(); });
    connect(cmdShowHideCols, &QPushButton::clicked, this, [this] { cmdShowHideCols_Click(); });
    connect(cmdExcel, &QPushButton::clicked, this, [this] { cmdExcel_Click(); });
}

frmReportTree_Sum::~frmReportTree_Sum()
{
    // Form_Unload resets viewer_, so Done runs here only when the window goes away without an
    // unload.
    if (viewer_)
        viewer_->Done();
}

void frmReportTree_Sum::Form_Load()
{
    // This falls back to the session's reporting connection, and throws when there is none.
    if (!connection_)
        connection_ = grids::ReportConnection();
    if (!connection_)
        throw db::Error(QStringLiteral("There is no reporting connection."));
    viewer_ = grids::CreateViewer(connection_);
    viewer_->Init(picG, nullptr);
    viewer_->Grid()->SetSubtotalPosition(kSubtotalBelow);
}

void frmReportTree_Sum::Form_Unload(bool& cancel)
{
    Q_UNUSED(cancel);
    if (viewer_)
        viewer_->Done();
    viewer_.reset();
}

// pFormatString uses "|" between captions, and these are turned into tabs for the grid. The return
// value is false when the form cannot load or the statement fails; the failure has already been
// reported.
bool frmReportTree_Sum::ShowGrid(const QString& pSQL, const QString& pFormatString, const ReportTreeInputs& inputs)
{
    if (!Load() || !viewer_)
        return false;
    FlexGrid* g = viewer_->Grid();
    {
        // The wait cursor lives only for this block. It is restored on the error return as well,
        // since its destructor runs there too.
        grids::WaitCursor hourglass;
        try {
            viewer_->SetSQLSelect(pSQL);
            viewer_->Refresh();
        } catch (const db::Error& error) {
            datalib::ReportError(error);
            return false;
        }
        // The header, FormatSumGrid, DressSumScreen and then the saved columns follow the refresh,
        // so each works on the filled columns.
        g->SetFormatString(QString(pFormatString).replace(u'|', u'\t'));
        ReportTreeDress::FormatSumGrid(*g, inputs);
        ReportTreeDress::DressSumScreen(*g);
        grids::frmShowHideCols::LoadColsSetting(g, kWindowName);
    }
    return true;
}

void frmReportTree_Sum::cmdShowHideCols_Click()
{
    if (!viewer_ || !viewer_->Grid())
        return;
    grids::frmShowHideCols columns(this);
    columns.Load();
    columns.ShowCols(viewer_->Grid());
    columns.ShowModal(this);
    activateWindow();
    // Settings are saved under this window's own name, and the next ShowGrid restores them.
    grids::frmShowHideCols::SaveColsSetting(viewer_->Grid(), kWindowName);
}

void frmReportTree_Sum::cmdExcel_Click()
{
    // With no viewer or grid, nothing is exported.
    if (viewer_ && viewer_->Grid())
        grids::SaveGridAsTabText(*viewer_->Grid());
}

}  // namespace reports
