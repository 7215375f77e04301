// CDataView: fields, life and building its bars, identity, filter and print; the viewer.

#include "datalib/CDataView.h"

#include "datalib/CReportCtrl.h"
#include "datalib/CSystem.h"
#include "datalib/LibraryInterface.h"
#include "platform/report/ReportViewer.h"

#include "datalib/CConnection.h"
#include "datalib/CFilterCtrl.h"
#include "datalib/CSystem.h"
#include "datalib/LibraryInterface.h"
#include "datalib/OwningForm.h"
#include "datalib/SarCommand.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace datalib {

using platform::grid::GridData;

namespace {

// Function-local static that holds the handler installed by SetPrintHandler. It is built on first
// use, shared by every view, and stays empty until a handler is set.
std::function<void(CDataView*)>& printHandler()
{
    static std::function<void(CDataView*)> handler;
    return handler;
}

struct CommandInfo {
    int command;
    const char* name;
    const char* caption;
};

// Maps each command number to its name, as CommandName returns it, and to the caption its button
// shows. Init and makeButton look captions up here, so each command Init places on a bar must have
// an entry.
const CommandInfo kCommands[] = {
    {kCmdNew, "New", "جديد"},
    {kCmdEdit, "Edit", "اصلاح"},
    {kCmdDelete, "Delete", "حذف"},
    {kCmdSave, "Save", "ذخيره"},
    {kCmdAbort, "Abort", "انصراف"},
    {kCmdFind, "Find", "جستجو"},
    {kCmdFilter, "Filter", "فيلتر"},
    {kCmdPrint, "Print", "چاپ"},
    {kCmdRefresh, "Refresh", "بازخواني"},
    {kCmdClose, "Close", "خروج"},
    {kCmdBatchSave, "BatchSave", "ذخيره همه"},
    {kCmdBatchAbort, "BatchAbort", "انصراف از همه"},
    {kCmdFirst, "First", "اولين"},
    {kCmdPrev, "Prev", "قبلي"},
    {kCmdNext, "Next", "بعدي"},
    {kCmdLast, "Last", "آخرين"},
};

// Linear search over kCommands; nullptr for a number that has no entry.
const CommandInfo* commandInfo(int command)
{
    for (const CommandInfo& info : kCommands)
        if (info.command == command)
            return &info;
    return nullptr;
}

}  // namespace

QString CommandName(int command)
{
    const CommandInfo* info = commandInfo(command);
    // Unknown numbers give an empty string, so makeButton then names the button just "cmd".
    return info ? QString::fromLatin1(info->name) : QString();
}

// ---------------------------------------------------------------- fields

void CField::SetValue(const db::Value& value)
{
    // The value is kept even without a control. control_ is a QPointer, so a deleted control reads
    // as null and only the value changes.
    value_ = value;
    if (!control_)
        return;
    // The first matching widget type shows the value; any other widget type only keeps the value.
    // Labels are written here but not read back by ReadControl.
    if (auto* edit = qobject_cast<QLineEdit*>(control_))
        edit->setText(value.toString());
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(control_))
        plain->setPlainText(value.toString());
    else if (auto* rich = qobject_cast<QTextEdit*>(control_))
        rich->setPlainText(value.toString());
    else if (auto* check = qobject_cast<QCheckBox*>(control_))
        check->setChecked(value.toBool());
    else if (auto* label = qobject_cast<QLabel*>(control_))
        label->setText(value.toString());
}

void CField::ReadControl()
{
    if (!control_)
        return;
    // Text controls always give text values and a check box a bit, whatever the field's kind. A
    // label or another widget type leaves value_ unchanged.
    if (auto* edit = qobject_cast<QLineEdit*>(control_))
        value_ = db::Value::text(edit->text());
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(control_))
        value_ = db::Value::text(plain->toPlainText());
    else if (auto* rich = qobject_cast<QTextEdit*>(control_))
        value_ = db::Value::text(rich->toPlainText());
    else if (auto* check = qobject_cast<QCheckBox*>(control_))
        value_ = db::Value::bit(check->isChecked());
}

// Duplicate names are not checked; lookup by name finds the first one added. The reference stays
// valid as the vector grows, because each field lives on the heap, until Clear.
CField& CFields::Add(const QString& name, QWidget* control, int kind, const QString& caption)
{
    auto field = std::make_unique<CField>(name);
    field->control_ = control;
    field->kind_ = kind;
    field->caption_ = caption;
    fields_.push_back(std::move(field));
    return *fields_.back();
}

QString CFields::CaptionOf(const QString& name) const
{
    // First field whose name matches without regard to case.
    for (const auto& field : fields_)
        if (field->Name().compare(name, Qt::CaseInsensitive) == 0)
            return field->Caption();
    return QString();
}

CField* CFields::Item(const QString& name)
{
    for (const auto& field : fields_)
        if (field->Name().compare(name, Qt::CaseInsensitive) == 0)
            return field.get();
    return nullptr;
}

QStringList CFields::Names() const
{
    QStringList names;
    for (const auto& field : fields_)
        names << field->Name();
    return names;
}

// ---------------------------------------------------------------- life

CDataView::CDataView() = default;

CDataView::~CDataView() = default;

void CDataView::Initialize(CConnection* connection)
{
    // The access right is taken from the connection only here; a null connection keeps the current
    // right.
    connection_ = connection;
    // A view-only connection makes view-only data views.
    if (connection)
        accessRight_ = connection->AccessRight();
}

void CDataView::Done()
{
    // Runs once; later calls do nothing.
    if (done_)
        return;
    done_ = true;
    DataViewEvents* raiser = raiser_;
    // The raiser is cleared before the callback, so a callback that calls Done again, or triggers
    // events, finds no raiser.
    raiser_ = nullptr;
    if (raiser)
        raiser->DataView_Terminated();
}

void CDataView::SetPrintHandler(std::function<void(CDataView*)> handler)
{
    printHandler() = std::move(handler);
}

void CDataView::Init(QWidget* picGrid, QWidget* picDetails, QWidget* picCommands, QWidget* picNavigation, int options)
{
    options_ = options;
    picGrid_ = picGrid;
    picDetails_ = picDetails;
    picCommands_ = picCommands;
    picNavigation_ = picNavigation;
    // Without a grid container nothing is built, not even the command or navigation bars.
    if (!picGrid)
        return;
    // The grid is a child of the container, so it is deleted with it; flexGrid_ holds a QPointer
    // that then reads as null.
    auto* grid = new platform::grid::FlexGrid(picGrid);
    grid->setObjectName(QStringLiteral("FlexGrid"));
    if (!picGrid->layout()) {
        auto* layout = new QVBoxLayout(picGrid);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    picGrid->layout()->addWidget(grid);
    // The grid starts as one fixed row and one fixed column until rows are filled in.
    grid->SetCols(1);
    grid->SetRows(1);
    grid->SetFixedRows(1);
    grid->SetFixedCols(1);
    grid->SetAutoResize(true);
    grid->SetSelectionMode(platform::grid::kSelectByRow);
    flexGrid_.grid_ = grid;
    connect(grid, &platform::grid::FlexGrid::RowColChange, this, [this] { rowChanged(); });
    // A sort puts another row under the cursor: the fields follow it, or an edit
    // would write the values shown onto the row that was there before.
    connect(grid, &platform::grid::FlexGrid::AfterSort, this, [this] { FetchCurRecord(); });
    // Edits in the grid mark the row as updated for batch saving.
    connect(grid, &platform::grid::FlexGrid::AfterEdit, this, [this](int row, int col) { gridEdited(row, col); });

    auto bar = [&](QWidget* container, const std::vector<int>& commands) {
        if (!container)
            return;
        // The bar runs top to bottom when the container is more than twice as tall as wide: 40×200
        // is vertical, 200×40 is horizontal. A box layout already present keeps its own direction.
        const bool vertical = container->height() > container->width() * 2;
        QBoxLayout* layout = qobject_cast<QBoxLayout*>(container->layout());
        if (!layout) {
            layout = new QBoxLayout(vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, container);
            layout->setContentsMargins(2, 2, 2, 2);
            layout->setSpacing(2);
        }
        for (int command : commands)
            layout->addWidget(makeButton(container, command, QString::fromUtf8(commandInfo(command)->caption), vertical));
        // The trailing stretch keeps the buttons at the start of the bar; the position label is
        // inserted just before it.
        layout->addStretch(1);
    };
    // Buttons follow the order of these checks. For example, options 34 (edit commands plus close)
    // give New, Edit, Delete, Save, Abort, Close.
    std::vector<int> commands;
    if (options & kOptEditCommands)
        commands.insert(commands.end(), {kCmdNew, kCmdEdit, kCmdDelete, kCmdSave, kCmdAbort});
    if (options & kOptFindFilter)
        commands.insert(commands.end(), {kCmdFind, kCmdFilter});
    if (options & kOptPrint)
        commands.push_back(kCmdPrint);
    if (options & kOptRefresh)
        commands.push_back(kCmdRefresh);
    if (options & kOptBatch)
        commands.insert(commands.end(), {kCmdBatchSave, kCmdBatchAbort});
    if (options & kOptClose)
        commands.push_back(kCmdClose);
    bar(picCommands, commands);
    bar(picNavigation, {kCmdFirst, kCmdPrev, kCmdNext, kCmdLast});
    if (picNavigation && (options & kOptRecordCount)) {
        position_ = new QLabel(picNavigation);
        position_->setObjectName(QStringLiteral("lblPosition"));
        // Inserting at count() - 1 places the label after Last and before the stretch.
        if (auto* layout = qobject_cast<QBoxLayout*>(picNavigation->layout()))
            layout->insertWidget(layout->count() - 1, position_);
    }
    if (picDetails && !(options & kOptDetails))
        picDetails->hide();
    // Reapplies the stored edit-in-grid setting to the new grid. The commands and the position
    // label are then brought up to date.
    SetEditInGrid(editInGrid_);
    updateCommands();
    showPosition();
}

QAbstractButton* CDataView::makeButton(QWidget* bar, int command, const QString& caption, bool vertical)
{
    auto* button = new SarCommand(bar);
    // Names the button "cmd" plus the command name, such as "cmdPrint". The command number is kept
    // as a property as well.
    button->setObjectName(QStringLiteral("cmd") + CommandName(command));
    button->setProperty("command", command);
    button->setText(caption);
    connect(button, &QAbstractButton::clicked, this, [this, command] { RunCommand(command); });
    // The interface object may adjust each button when a system object and its interface exist.
    if (CSystem* system = SystemObject(); system && system->Interface())
        system->Interface()->SetCommandProperties(this, button, CommandName(command), vertical);
    // A second button for the same command replaces the first in this map.
    buttons_[command] = button;
    return button;
}

// ---------------------------------------------------------------- identity, filter, print

QString CDataView::id() const
{
    if (!settingId_.isEmpty())
        return settingId_;
    // Empty when there is no grid container or it has no owning form.
    QWidget* form = OwningForm(picGrid_);
    return form ? form->objectName() : QString();
}

void CDataView::ShowFilter()
{
    if (CSystem* system = SystemObject())
        system->FilterCtrl().Show(this);
}

void CDataView::SetFilter(const FilterCriteria& criteria)
{
    // Kept so a failing refresh can restore the former criteria.
    const FilterCriteria previous = filter_;
    filter_ = criteria;
    platform::grid::FlexGrid* g = Grid();
    // Views that build their own statement read the rows again. An exception restores the old
    // filter and is thrown on to the caller.
    if (!fromDataSource_) {
        try {
            Refresh();
        } catch (...) {
            filter_ = previous;
            throw;
        }
        return;
    }
    if (!g)
        return;
    g->BeginUpdate();
    // Views filled from a recordset filter on the client, starting below the fixed rows. Subtotal
    // rows are left as they are. Without an accepts function every row is shown, and where and
    // values are not used here.
    for (int r = g->FixedRows(); r < g->Rows(); ++r)
        if (!g->IsSubtotal(r))
            g->SetRowHidden(r, criteria.accepts && !criteria.accepts(*g, r));
    g->EndUpdate();
    g->Refresh();
}

void CDataView::PrintGrid()
{
    // A handler that is set replaces the whole default print path.
    if (printHandler()) {
        printHandler()(this);
        return;
    }
    // The program's interface object makes the printed report; its preview opens
    // through the program's window host.
    CSystem* system = SystemObject();
    LibraryInterface* library = system ? system->Interface() : nullptr;
    if (!library || !Grid())
        return;
    // Until the report exists the unique_ptr owns the controller, so a null report frees it on
    // return.
    auto controller = std::make_unique<CReportCtrl>(this);
    platform::report::Report* report = library->GetReportForm(controller.get());
    if (!report)
        return;
    // The controller lives as long as its report.
    controller.release()->setParent(report);
    platform::report::ShowPreview(report);
}

CReportCtrl* CDataView::ReportCtrl()
{
    // No Qt parent is set; the caller must delete it.
    return new CReportCtrl(this);
}

// ---------------------------------------------------------------- viewer

CViewer::CViewer()
{
    // The viewer is its view's event raiser and passes events on to its own raiser.
    view_.SetEventRaiser(this);
}

CViewer::~CViewer()
{
    // Cleared so the view, destroyed after this body, holds no pointer to the viewer.
    view_.SetEventRaiser(nullptr);
}

void CViewer::Init(QWidget* picGrid, QWidget* picNavigation)
{
    // Only the grid and the navigation bar are built, and the navigation bar shows the record
    // count.
    view_.Init(picGrid, nullptr, nullptr, picNavigation, kOptRecordCount);
}

void CViewer::Done()
{
    view_.Done();
}

void CViewer::DataView_CommandClick(int command, bool& cancel)
{
    // cancel passes through by reference, so the viewer's raiser can cancel the default action.
    if (raiser_)
        raiser_->Viewer_CommandClick(command, cancel);
}

void CViewer::DataView_AfterCommandClick(int command)
{
    if (raiser_)
        raiser_->Viewer_AfterCommandClick(command);
}

void CViewer::DataView_GetGridProperties()
{
    if (raiser_)
        raiser_->Viewer_GetGridProperties();
}

void CViewer::DataView_Terminated()
{
    // Same pattern as CDataView::Done: the raiser is cleared before it is told, so it hears of the
    // end only once.
    ViewerEvents* raiser = raiser_;
    raiser_ = nullptr;
    if (raiser)
        raiser->Viewer_Terminated();
}

}  // namespace datalib
