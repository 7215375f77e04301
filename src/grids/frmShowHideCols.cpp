/*
 * Lets the user tick which columns of a report grid are shown, and saves or restores that choice
 * per user. ShowCols copies each selectable column of the target grid into a three-column list of
 * key, caption and shown flag. Confirming writes the flags back by key. SaveColsSetting and
 * LoadColsSetting write and read one settings section per user and option name, and IsSelectable
 * decides which columns take part in all of these.
 */
#include "grids/frmShowHideCols.h"

#include "grids/Context.h"
#include "platform/grid/FlexGrid.h"
#include "platform/os/Interaction.h"
#include "platform/os/SettingsStore.h"
#include "security/Session.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace grids {

using namespace platform::grid;

namespace {

QString application()
{
    // The store is keyed by application name; with no executable name the fixed name reports is
    // used, so save and load still agree.
    return context().ExeName().isEmpty() ? QStringLiteral("reports") : context().ExeName();
}

QString section(const QString& optionName)
{
    // For user 12 and option OptName this gives ViewerSettings\12\OptName, so each user keeps a
    // separate choice per option name.
    return QStringLiteral("ViewerSettings\\") + QString::number(grids::context().session().CurrentUserID) + u'\\' +
           optionName;
}

// A stored value read as a Boolean; nullopt for a text that is not one.
std::optional<bool> readBool(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    // Any number is accepted: "0" reads as false, "1" or "-1" as true, while a text such as "yes"
    // gives nullopt.
    const double n = t.toDouble(&ok);
    if (ok)
        return n != 0;
    return std::nullopt;
}

}  // namespace

frmShowHideCols::frmShowHideCols(QWidget* parent) : FormBase(parent)
{
    setObjectName(QStringLiteral("frmShowHideCols"));
    setWindowTitle(QStringLiteral("انتخاب ستونها"));
    resize(420, 420);
    FGrid = new FlexGrid(this);
    FGrid->setObjectName(QStringLiteral("FGrid"));
    cmdTaeed = new QPushButton(QStringLiteral("تاييد"), this);
    cmdTaeed->setObjectName(QStringLiteral("cmdTaeed"));
    cmdTaeed->setDefault(true);
    cmdExit = new QPushButton(QStringLiteral("انصراف"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    cmdSelectAll = new QPushButton(QStringLiteral("همه"), this);
    cmdSelectAll->setObjectName(QStringLiteral("cmdSelectAll"));
    cmdDeselectAll = new QPushButton(QStringLiteral("هيچ كدام"), this);
    cmdDeselectAll->setObjectName(QStringLiteral("cmdDeselectAll"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdSelectAll);
    buttons->addWidget(cmdDeselectAll);
    buttons->addStretch(1);
    buttons->addWidget(cmdTaeed);
    buttons->addWidget(cmdExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FGrid, 1);
    layout->addLayout(buttons);
    connect(cmdTaeed, &QPushButton::clicked, this, [this] { cmdTaeed_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { close(); });
    connect(cmdSelectAll, &QPushButton::clicked, this, [this] { setAllShown(true); });
    connect(cmdDeselectAll, &QPushButton::clicked, this, [this] { setAllShown(false); });
}

bool frmShowHideCols::IsSelectable(const GridData& grid, int col)
{
    // Fixed columns and indices outside the grid are never offered.
    if (col < grid.FixedCols() || col >= grid.Cols())
        return false;
    const QString caption = grid.TextMatrix(0, col).trimmed().toUpper();
    // The caption is trimmed and upper-cased first, so " hidden" or "_h_i_d_d_e_n_x" also match.
    if (caption.startsWith(QLatin1String("HIDDEN")) || caption.startsWith(QLatin1String("_H_I_D_D_E_N_")))
        return false;
    const QString key = grid.ColKey(col);
    // Columns travel by key (confirm matches them with ColIndex, the store saves under the key),
    // so a blank key is left out, as is TimeStamp.
    return !key.trimmed().isEmpty() && key != QLatin1String("TimeStamp");
}

void frmShowHideCols::ShowCols(FlexGrid* vFlexGrid)
{
    target_ = vFlexGrid;
    // The list is rebuilt from nothing on each call: subtotals cleared, rows and fixed rows reset,
    // then the header row is added and made the single fixed row.
    FGrid->Subtotal(kAggClear);
    FGrid->SetRows(0);
    FGrid->SetFixedRows(0);
    FGrid->SetCols(3);
    FGrid->SetFixedCols(0);
    FGrid->SetColDataType(0, kTypeString);
    FGrid->SetColDataType(1, kTypeString);
    FGrid->SetColDataType(2, kTypeBoolean);
    // Tabs separate the cells of one AddItem row, giving the key, caption and shown columns.
    FGrid->AddItem(QStringLiteral("كد ستون\tعنوان ستون\tنمايش"));
    FGrid->SetFixedRows(1);
    if (vFlexGrid) {
        for (int c = vFlexGrid->FixedCols(); c < vFlexGrid->Cols(); ++c) {
            if (!IsSelectable(*vFlexGrid, c))
                continue;
            // A visible target column enters as True, a hidden one as False.
            FGrid->AddItem(vFlexGrid->ColKey(c) + u'\t' + vFlexGrid->TextMatrix(0, c).trimmed() + u'\t' +
                           (vFlexGrid->ColHidden(c) ? QStringLiteral("False") : QStringLiteral("True")));
        }
    }
    // The key column is shown only to a privileged user; others see caption and tick.
    FGrid->SetColHidden(0, !grids::context().session().PrivilegedUser);
    FGrid->SetEditable(kEditKbdMouse);
    FGrid->SetColAlignment(1, kAlignRightCenter);
    FGrid->SetColAlignment(2, kAlignCenterCenter);
    FGrid->AutoSize(0, 1);
    FGrid->Refresh();
}

void frmShowHideCols::setAllShown(bool shown)
{
    // Only the shown column of the list changes; the target grid is untouched until confirmation.
    for (int r = FGrid->FixedRows(); r < FGrid->Rows(); ++r)
        FGrid->SetTextMatrix(r, 2, shown ? QStringLiteral("True") : QStringLiteral("False"));
    FGrid->Refresh();
}

void frmShowHideCols::cmdTaeed_Click()
{
    // target_ is a QPointer, so a target grid destroyed while the window was open leaves it null
    // and nothing is applied.
    if (target_) {
        for (int r = FGrid->FixedRows(); r < FGrid->Rows(); ++r) {
            // Rows are matched back by key; a key the target no longer has gives a negative index
            // and is skipped.
            const int col = target_->ColIndex(FGrid->TextMatrix(r, 0));
            if (col >= 0)
                target_->SetColHidden(col, !FGrid->BoolValue(r, 2));
        }
    }
    close();
}

bool frmShowHideCols::SaveColsSetting(const GridData* vFlexGrid, const QString& vForm_OptionName)
{
    if (!vFlexGrid)
        return false;
    QList<std::pair<QString, QString>> values;
    for (int c = vFlexGrid->FixedCols(); c < vFlexGrid->Cols(); ++c) {
        // Only selectable columns are written, each as True or False under its key.
        if (IsSelectable(*vFlexGrid, c))
            values.emplace_back(vFlexGrid->ColKey(c), vFlexGrid->ColHidden(c) ? QStringLiteral("False") : QStringLiteral("True"));
    }
    QString error;
    // All values go to the store in one setValues call; on failure the store's error text is shown
    // under the fixed message.
    if (!platform::settingsStore().setValues(application(), section(vForm_OptionName), values, &error)) {
        platform::MsgBox(QStringLiteral("تنظيمات ستونها ذخيره نشد.") + u'\n' + error,
                         platform::mb::Exclamation | platform::mb::RtlReading, QStringLiteral("توجه"));
        return false;
    }
    return true;
}

void frmShowHideCols::LoadColsSetting(GridData* vFlexGrid, const QString& vForm_OptionName)
{
    if (!vFlexGrid)
        return;
    // One read of the store for the whole grid.
    const QHash<QString, QString> stored = platform::settingsStore().section(application(), section(vForm_OptionName));
    for (int c = vFlexGrid->FixedCols(); c < vFlexGrid->Cols(); ++c) {
        const bool selectable = IsSelectable(*vFlexGrid, c);
        std::optional<bool> shown;
        // A non-selectable column never consults the store: shown stays empty and value_or(false)
        // hides it. For a selectable one, stored "0" hides it, "True" shows it, and a missing key
        // or "maybe" shows it.
        if (selectable)
            shown = readBool(stored.value(vFlexGrid->ColKey(c)));
        // Nothing stored, or a stored text that is not a Boolean: the default.
        vFlexGrid->SetColHidden(c, !shown.value_or(selectable));
    }
}

}  // namespace grids
