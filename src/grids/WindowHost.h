#pragma once
// One way every window opens inside the main window: menu commands, windows that open
// windows and report previews all call ShowMdiChild, so that the window menu,
// minimise-all and the single instance of a window see every window. The main window
// installs itself as the host; without one (tests of a single window) the window is
// made and shown on its own.

#include <QString>

#include <functional>

class QWidget;

namespace grids {

// How a window is opened.
enum class OpenKind {
    A,  // show, focus, normal state, a "Form" log row, centred
    B,  // analytical: show, then a log row with the window's name as the kind and key 1000
    C,  // show and focus, no log row
};

struct OpenOptions {
    OpenKind kind = OpenKind::A;
    bool centre = true;             // kind A
    bool focusAndState = true;      // kinds A and C
    QString caption;                // set before showing (kind A, B) or after (kind C)
    QString logKind;                // kind B: the log row's kind when not the window's name
    QString menuCaption;            // kind B: the log row's name
    bool log = true;                // kind B: some windows are opened without a row
    bool logBeforeShow = false;     // kind B
    bool newInstance = false;       // a new window each time instead of the single one
    // Runs once the window is shown, before its log row, so that a row that names the
    // caption sees what the step put there (a report run at once sets its caption).
    std::function<void(QWidget*)> beforeLog;
    std::function<void(QWidget*)> afterShow;  // after the log row and the centring
};

// Makes a window: the window's class under its given name, not yet shown.
using WindowFactory = std::function<QWidget*()>;
// The host: opens the single window of that name (made by make() the first time, every
// time for a new instance) and returns it; nullptr when make() made none.
using WindowHost = std::function<QWidget*(const QString& name, const WindowFactory& make, const OpenOptions& options)>;

// The main window installs itself; an empty host uninstalls it.
void SetWindowHost(WindowHost host);
QWidget* ShowMdiChild(const QString& name, const WindowFactory& make, const OpenOptions& options);

}  // namespace grids
