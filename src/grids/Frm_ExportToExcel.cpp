/*
 * Builds the export window, a group box of four option buttons over an Export button, and runs the
 * chosen export. Each checked button records its index as the format; Export runs that format
 * under the hourglass and then unloads the window, whatever the outcome. inti must be called
 * before showing, because every format reads the grid and settings it stores. Formats 1 and 2 take
 * the same HTML path.
 */
#include "grids/Frm_ExportToExcel.h"

#include "grids/GridExport.h"
#include "platform/grid/FlexGrid.h"
#include "platform/os/Interaction.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <exception>

namespace grids {

namespace {
// Filters in the program's "description|pattern" form, handed to GetFileName_PJ.
const QString kXlsFilter = QStringLiteral("Excel Format (*.xls)|*.xls");
const QString kXlsxFilter = QStringLiteral("Excel Workbook (*.xlsx)|*.xlsx");
}  // namespace

Frm_ExportToExcel::Frm_ExportToExcel(QWidget* parent) : FormBase(parent)
{
    setObjectName(QStringLiteral("Frm_ExportToExcel"));
    setWindowTitle(QStringLiteral("ارسال به اكسل"));
    // This window tunes its frames first and is set up after.
    SetSetupOrder(true);

    auto* layout = new QVBoxLayout(this);
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* options = new QVBoxLayout(Frame1);
    // Caption i, button Opt_export[i] and format index i line up, so the index passed to
    // Opt_export_Click is the case chosen in cmdReportToExcel_Click.
    const char* captions[] = {"فرمت I", "فرمت II", "فرمت III", "فرمت IV"};
    for (int i = 0; i < 4; ++i) {
        auto* option = new QRadioButton(QString::fromUtf8(captions[i]), Frame1);
        option->setObjectName(QStringLiteral("Opt_export_%1").arg(i));
        options->addWidget(option);
        Opt_export[std::size_t(i)] = option;
        // toggled fires for the button going off as well as the one coming on. Reacting only to on
        // keeps selectedFormat_ on the newly checked button.
        connect(option, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                Opt_export_Click(i);
        });
    }
    // Checked after the connections exist, so Opt_export_Click(0) runs. It agrees with
    // selectedFormat_'s default of 0.
    Opt_export[0]->setChecked(true);
    layout->addWidget(Frame1);

    cmdReportToExcel = new QPushButton(QStringLiteral("Export"), this);
    cmdReportToExcel->setObjectName(QStringLiteral("cmdReportToExcel"));
    connect(cmdReportToExcel, &QPushButton::clicked, this, [this] { cmdReportToExcel_Click(); });
    layout->addWidget(cmdReportToExcel);
    resize(220, 190);
}

Frm_ExportToExcel::~Frm_ExportToExcel() = default;

void Frm_ExportToExcel::inti(QWidget* Owner_, platform::grid::FlexGrid* TheFlexgrid_, qint32 TheRows_, int TheCols_,
                             int GridStyle_, const QString& WorkSheetName_)
{
    Q_UNUSED(Owner_);
    // Held as a QPointer: if the grid is destroyed before Export, each export method sees null and
    // returns quietly.
    this->TheFlexgrid_ = TheFlexgrid_;
    this->TheRows_ = TheRows_;
    this->TheCols_ = TheCols_;
    this->GridStyle_ = GridStyle_;
    this->WorkSheetName_ = WorkSheetName_;
}

void Frm_ExportToExcel::Opt_export_Click(int Index)
{
    selectedFormat_ = Index;
}

void Frm_ExportToExcel::cmdReportToExcel_Click()
{
    {
        // The inner block restores the hourglass before Unload. The file dialogs and messages the
        // formats raise show the normal pointer over it.
        WaitCursor wait;
        // A format's own failure has been told to the user (or was a cancel); nothing
        // more is to be done about it here, and the window closes either way.
        try {
            // Indices 1 and 2 both write the HTML table; nothing outside 0..3 is ever stored.
            switch (selectedFormat_) {
            case 0: exportTabText(); break;
            case 1:
            case 2: exportHtml(); break;
            case 3: exportSpreadsheet(); break;
            default: break;
            }
        } catch (const std::exception&) {
        } catch (...) {
        }
    }
    Unload();
}

void Frm_ExportToExcel::exportTabText()
{
    // A grid of one row or fewer is not exported, and no dialog or message appears.
    if (!TheFlexgrid_ || TheFlexgrid_->Rows() <= 1)
        return;
    // False because the hourglass of cmdReportToExcel_Click is already up.
    detail::SaveTabText(*TheFlexgrid_, false);
}

void Frm_ExportToExcel::exportHtml()
{
    if (!TheFlexgrid_)
        return;
    // An empty name means the user cancelled, and the window still closes afterwards.
    const QString path = GetFileName_PJ(kXlsFilter, QStringLiteral(".xls"), false, QString());
    if (path.isEmpty())
        return;
    QString error;
    if (!SaveGridAsHtml(*TheFlexgrid_, path, &error)) {
        ShowWriteFailure(error);
        return;
    }
    OpenWithDefaultProgram(path);
}

void Frm_ExportToExcel::exportSpreadsheet()
{
    if (!TheFlexgrid_)
        return;
    // Only the presence of a spreadsheet program is checked; the written file is opened with the
    // desktop's default program, not with the program found.
    if (FindSpreadsheetProgram().isEmpty()) {
        detail::Message(QStringLiteral("You need Microsoft Excel to use this function"), platform::mb::Exclamation,
                        QStringLiteral("Print to Excel"));
        return;
    }
    // The workbook is a file the user names, like the other formats, so that it is
    // kept where the user expects it (not in a temporary folder).
    const QString path = GetFileName_PJ(kXlsxFilter, QStringLiteral(".xlsx"), false, QString());
    if (path.isEmpty())
        return;
    QString error;
    // The row and column counts, style and sheet name are the values inti stored.
    if (!SaveGridAsXlsx(*TheFlexgrid_, path, TheRows_, TheCols_, GridStyle_, WorkSheetName_, &error)) {
        ShowWriteFailure(error);
        return;
    }
    OpenWithDefaultProgram(path);
}

}  // namespace grids
