#pragma once
// A user's way into a window: the main window shown, its login form filled in and
// confirmed (the first location picked when the user has several), then the menu item
// triggered. For tests that link the shell.

#include "security/login/frmUserSystemLocation.h"
#include "security/login/frmXLogin.h"
#include "shell/mdiMain.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <memory>

namespace testing_support {

// The window the menu item opened, nullptr when the login or the menu item failed.
inline QWidget* OpenFromMenu(std::unique_ptr<shell::mdiMain>& main, const QString& user, const QString& password,
                             const QString& menuItem, const QString& windowName)
{
    main = std::make_unique<shell::mdiMain>();
    main->show();
    main->tmrFirstForm_Timer();
    auto* login = main->findChild<security::login::frmXLogin*>();
    if (!login)
        return nullptr;
    // A user of several locations picks one in the (modal) location window.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* locations = qobject_cast<security::login::frmUserSystemLocation*>(w);
                locations && locations->isVisible())
                locations->cmdSelect->click();
    });
    login->txtUserID->setText(user);
    login->txtPassword->setText(password);
    login->cmdOK->click();
    QAction* item = main->menuItem(menuItem);
    if (!item || !item->isVisible())
        return nullptr;
    item->trigger();
    return main->OpenedWindow(windowName);
}

}  // namespace testing_support
