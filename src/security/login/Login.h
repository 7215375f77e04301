#pragma once
// The login: the user's check against the security database, the working location and
// its identifier, the rights, the filter window and the report connection.

#include "platform/db/Value.h"

#include <QString>

#include <optional>

class QWidget;

namespace grids {
class frmFilter;
}

namespace security::login {

// This application's system number in the security and common databases.
inline constexpr int kSystemNO = 62;

// What the login asks of the main window.
class MainWindowHooks {
public:
    virtual ~MainWindowHooks() = default;
    virtual void EnableMenus() = 0;
    virtual void DisableMenus() = 0;
    virtual void NewUserInfo() = 0;
    virtual void After_Login() = 0;
    // Stops the timer that opens the login window, and shows the main window, before
    // the location window goes over it.
    virtual void StopFirstFormTimer() = 0;
    virtual void ShowMainWindow() = 0;
    virtual QWidget* MainWidget() = 0;
};

void SetMainWindow(MainWindowHooks* hooks);
MainWindowHooks* MainWindow();

// How a login runs without windows (a report run from the command line): the
// location is the user's only one, or the one named here when he has several; the
// location window and the filter window are never made.
struct LoginOptions {
    bool headless = false;
    std::optional<db::Decimal> location;
};

// Checks the user, settles the session values, loads the rights and makes the report
// connection. False, after its message, when any of it fails.
bool LoginUser(int systemNo, const QString& userCode, const QString& credentialText,
               const LoginOptions& options = LoginOptions());

// True when no window other than the main window, the login window, the rights
// window, the filter window and the alert window is loaded.
bool OnlyLoginWindowsLoaded();

// The filter window loaded hidden at login; released with ReleaseSessionWindows.
grids::frmFilter* FilterWindow();
// Unloads the rights, filter and alert windows at the end of the run.
void ReleaseSessionWindows();

}  // namespace security::login
