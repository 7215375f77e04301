/*
 * Shared pieces of grid export: cursor handling, message boxes, the file-name question, the
 * tab-text save, the HTML look, the spreadsheet-program lookup and the modal export window.
 * Override cursors stack: WaitCursor pushes the hourglass and NormalCursor pushes an arrow over it
 * for each question or message. Each pop then returns to the cursor below. Every message goes
 * through detail::Message, and every write failure through ShowWriteFailure.
 */
#include "grids/GridExport.h"

#include "datalib/CSystem.h"
#include "grids/Frm_ExportToExcel.h"
#include "platform/grid/FlexGrid.h"
#include "platform/os/Interaction.h"
#include "platform/os/ProcessLauncher.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QCursor>
#include <QPointer>
#include <QStandardPaths>

#include <optional>

namespace grids {

using platform::grid::FlexGrid;
using platform::grid::FromQColor;
using platform::grid::GridData;
using platform::grid::WinColor;

namespace {

const QString kXlsFilter = QStringLiteral("Excel Format (*.xls)|*.xls");
const QString kXlsExtension = QStringLiteral(".xls");
const QString kSaved = QStringLiteral("فايل ذخيره شد");
const QString kCannotSave = QStringLiteral("ذخيره فايل ممكن نيست");
const QString kSavedNotOpened = QStringLiteral("فايل ذخيره شد ولي باز نشد");
const QString kTitle = QStringLiteral("EXCEL");

// While a question or a message is up, the pointer is the normal one, also when the
// work around it shows the hourglass.
class NormalCursor {
public:
    // Pushes the arrow only when an override is already active. active_ makes the destructor pop
    // exactly what was pushed, so with no hourglass nothing is touched.
    NormalCursor() : active_(QApplication::overrideCursor() != nullptr)
    {
        if (active_)
            QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~NormalCursor()
    {
        if (active_)
            QApplication::restoreOverrideCursor();
    }
    NormalCursor(const NormalCursor&) = delete;
    NormalCursor& operator=(const NormalCursor&) = delete;

private:
    bool active_;
};


QString defaultSpreadsheetProgram()
{
    // The first executable found on the PATH in this order wins; when none is found, the result is
    // empty.
    for (const char* name : {"libreoffice", "soffice", "localc", "gnumeric", "onlyoffice-desktopeditors"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

SpreadsheetProgramLookup& spreadsheetLookup()
{
    // Function-local static holding the replaceable lookup. It is empty until
    // SetSpreadsheetProgramLookup stores one.
    static SpreadsheetProgramLookup lookup;
    return lookup;
}

}  // namespace

// ---------------------------------------------------------------- cursor, messages

WaitCursor::WaitCursor()
{
    // One push per object and one pop in the destructor, so nested WaitCursors unwind in order.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    QApplication::restoreOverrideCursor();
}

void ShowWriteFailure(const QString& reason)
{
    detail::Message(kCannotSave + QLatin1Char('\n') + reason, platform::mb::Critical | platform::mb::RtlReading,
                    kTitle);
}

QString GetFileName_PJ(const QString& aFilter, const QString& aDefaultExt, bool aShowOpen, const QString& aFileName)
{
    NormalCursor normal;
    platform::ui::FileDialogRequest request;
    request.filter = aFilter;
    request.defaultExtension = aDefaultExt;
    request.fileName = aFileName;
    platform::ui::FileDialogs& dialogs = platform::ServiceSlot<platform::ui::FileDialogs>::get();
    // The dialog is parented to the active window, which may be null.
    QWidget* parent = QApplication::activeWindow();
    return aShowOpen ? dialogs.openFileName(parent, request) : dialogs.saveFileName(parent, request);
}

bool OpenWithDefaultProgram(const QString& path)
{
    // True means only that xdg-open started, not that the file opened.
    if (platform::ServiceSlot<platform::ProcessLauncher>::get().start(QStringLiteral("xdg-open"), {path}))
        return true;
    detail::Message(kSavedNotOpened + QLatin1Char('\n') + path, platform::mb::Exclamation | platform::mb::RtlReading,
                    kTitle);
    return false;
}

// ---------------------------------------------------------------- tab text

namespace detail {
int Message(const QString& prompt, int flags, const QString& title)
{
    NormalCursor normal;
    // The system object's message box is preferred; platform::MsgBox is used when there is none.
    // The box's answer is returned.
    if (datalib::CSystem* system = datalib::SystemObject())
        return system->MsgBox(prompt, flags, title);
    return platform::MsgBox(prompt, flags, title);
}

void SaveTabText(const GridData& grid, bool hourglass)
{
    const QString path = GetFileName_PJ(kXlsFilter, kXlsExtension, false, QString());
    if (path.isEmpty())
        return;
    QString error;
    bool saved = false;
    {
        // The optional keeps the hourglass conditional but still scoped to the write alone, so it
        // is gone before either message appears.
        std::optional<WaitCursor> wait;
        if (hourglass)
            wait.emplace();
        saved = grid.SaveGrid(path, platform::grid::kSaveTabText, true, &error);
    }
    if (!saved) {
        ShowWriteFailure(error);
        return;
    }
    detail::Message(kSaved, platform::mb::Information | platform::mb::RtlReading, kTitle);
}
}  // namespace detail

void SaveGridAsTabText(const GridData& grid)
{
    // The direct export has no surrounding hourglass, so it asks for its own.
    detail::SaveTabText(grid, true);
}

// ---------------------------------------------------------------- HTML

bool SaveGridAsHtml(const FlexGrid& grid, const QString& path, QString* error)
{
    // The HTML takes the screen control's font family and its normal and fixed colours.
    platform::gridfile::HtmlLook look;
    look.fontFamily = grid.font().family();
    look.back = grid.backColor();
    look.grid = grid.gridColor();
    look.backFixed = grid.backColorFixed();
    look.foreFixed = grid.foreColorFixed();
    look.gridFixed = grid.gridColorFixed();
    return platform::gridfile::SaveGridAsHtml(grid, look, path, error);
}

// ---------------------------------------------------------------- spreadsheet

QString FindSpreadsheetProgram()
{
    const SpreadsheetProgramLookup& lookup = spreadsheetLookup();
    // An empty std::function tests false, so the PATH search is used until a lookup is set.
    return lookup ? lookup() : defaultSpreadsheetProgram();
}

SpreadsheetProgramLookup SetSpreadsheetProgramLookup(SpreadsheetProgramLookup lookup)
{
    // The current lookup is moved out before the new one is stored. Passing an empty function
    // therefore returns the old one and restores the default search.
    SpreadsheetProgramLookup previous = std::move(spreadsheetLookup());
    spreadsheetLookup() = std::move(lookup);
    return previous;
}

// ---------------------------------------------------------------- the window

void ShowExportWindow(QWidget* owner, FlexGrid* grid, qint32 TheRows_, int TheCols_, int GridStyle_,
                      const QString& WorkSheetName_)
{
    // The QPointer becomes null if the window is destroyed during ShowModal. Deleting a null
    // pointer does nothing, so the delete stays harmless.
    QPointer<Frm_ExportToExcel> form = new Frm_ExportToExcel(owner);
    form->inti(owner, grid, TheRows_, TheCols_, GridStyle_, WorkSheetName_);
    form->ShowModal(owner);
    delete form.data();
}

}  // namespace grids
