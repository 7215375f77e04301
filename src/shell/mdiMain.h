#pragma once
// The program's frame window: the report menus a user has rights to, the status bar
// with the session, the timer that opens the login window and the clock watch.

#include "grids/WindowHost.h"
#include "security/login/Login.h"

#include <QDate>
#include <QMainWindow>
#include <QMap>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTimer;

namespace printing {
class CXInterface;
}

namespace shell {

// The window host's open kinds and options (grids/WindowHost.h), by their names here.
using OpenKind = grids::OpenKind;
using OpenOptions = grids::OpenOptions;

class mdiMain : public QMainWindow, public security::login::MainWindowHooks {
    Q_OBJECT
public:
    explicit mdiMain(QWidget* parent = nullptr);
    ~mdiMain() override;

    QMdiArea* mdiArea() const { return mdiArea_; }
    // A status-bar panel by its key: NumLock, CapsLock, Version, CurrentUser,
    // CurrentStation, Alert, Time, Date.
    QLabel* panel(const QString& key) const;
    // A menu item (or top-level menu) by its control name.
    QAction* menuItem(const QString& name) const;
    QStringList menuNames() const;
    // A picture of the image list by its key ("Report", "Excel", "right", …).
    QIcon ImageList(const QString& key) const;
    static QStringList ImageListKeys();

    // "major.minor.revision" of this build.
    static QString programVersion();

    // MainWindowHooks.
    void EnableMenus() override;
    void DisableMenus() override;
    void NewUserInfo() override;
    void After_Login() override;
    void StopFirstFormTimer() override;
    void ShowMainWindow() override;
    QWidget* MainWidget() override { return this; }

    void tmrCheckDate_Timer();
    void tmrFirstForm_Timer();
    QDate SessionStartDate() const { return sessionStart_; }
    QTimer* tmrCheckDate() const { return tmrCheckDate_; }
    QTimer* tmrFirstForm() const { return tmrFirstForm_; }

    // The file name from the open (aShowOpen) or save dialog; empty when cancelled.
    QString GetFileName_PJ(const QString& aFilter, const QString& aDefaultExt, bool aShowOpen,
                           const QString& aFileName);

    // The window host this window installs (grids::ShowMdiChild): the single window of
    // that name, made by make() the first time (every time for a new instance), inside
    // the frame, opened by its kind.
    QWidget* OpenWindow(const QString& name, const std::function<QWidget*()>& make, const OpenOptions& options);
    // The single instance of a window by name, or nullptr.
    QWidget* OpenedWindow(const QString& name) const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void Form_Unload();
    void checkDate();
    void buildMenus();
    void fillWindowMenu();
    void mnuExit_Click();
    void minimiseAll(bool minimise);
    void tile(Qt::Orientation orientation);
    void arrangeIcons();
    QMdiSubWindow* subWindowOf(QWidget* window) const;

    QMdiArea* mdiArea_;
    QMenu* windowMenu_ = nullptr;
    QList<QAction*> windowListActions_;
    QMap<QString, QAction*> items_;
    QTimer* tmrFirstForm_;
    QTimer* tmrCheckDate_;
    QDate sessionStart_;
    std::unique_ptr<printing::CXInterface> interface_;
    QMap<QString, QPointer<QWidget>> windows_;
    // The last clock difference written to the log, so a refused correction is logged
    // once and not at every tick.
    QString loggedDateDifference_;
    QString loggedTimeDifference_;
    bool unloaded_ = false;
    bool commandLineLogin_ = false;
    bool checkingDate_ = false;
};

}  // namespace shell
