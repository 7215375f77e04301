/*
 * Builds the main MDI window and drives the session around it. The constructor registers the MDI
 * area, the icon and OpenWindow as the window host that every window opens through. It then builds
 * menus and status panels, runs Form_Load (which may log in from the command line), and arms the
 * one-shot timer that opens the login window. After a login, EnableMenus shows the items the user
 * has rights to, and After_Login starts the clock watch, which compares the workstation's date and
 * time with the server's every ten seconds. OpenWindow keeps one instance per name in windows_
 * unless asked for a new one, and Form_Unload, guarded to run once, logs out and closes
 * everything.
 */
#include "shell/mdiMain.h"

#include "app/Connections.h"
#include "calendar/ServerDate.h"
#include "datalib/CSystem.h"
#include "grids/Context.h"
#include "grids/FormSetup.h"
#include "grids/GridExport.h"
#include "platform/os/Clock.h"
#include "platform/os/CommandLine.h"
#include "platform/os/Interaction.h"
#include "platform/os/NumberFormat.h"
#include "platform/os/UserAccount.h"
#include "printing/CReportMan.h"
#include "printing/CXInterface.h"
#include "security/Session.h"
#include "security/login/ActivityLog.h"
#include "security/login/frmAccess.h"
#include "security/login/frmXLogin.h"
#include "shell/ImageList.h"
#include "shell/ReportMenu.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>

#include <stdexcept>

namespace shell {

using security::login::LogActivity;

namespace {

// key becomes the label's object name, which panel() looks up; text is only the label's first
// text.
struct PanelDefinition {
    const char* key;
    const char* text;
};

// In the order they stand on the bar, from the right.
constexpr PanelDefinition kPanels[] = {
    {"NumLock", "NUM"}, {"CapsLock", "CAPS"}, {"Version", ""}, {"CurrentUser", ""},
    {"CurrentStation", ""}, {"Alert", ""}, {"Time", ""}, {"Date", ""},
};

// name becomes the action's object name, its key in items_ and the right name GetAccessFlags
// checks; caption "-" makes a separator; a null shortcut means none.
struct MenuDefinition {
    const char* name;
    const char* caption;
    const char* shortcut;
};

// Only names that also appear as a menuName in ReportMenu get a handler in buildMenus. The others
// exist only to be shown or hidden by rights.
const MenuDefinition kGeneralReports[] = {
    {"mnuStartReportTree", "گزارش مقايسه توليد و فروش", nullptr},
    {"mnuGraphPish_Foroosh", "نمودار مقايسه پيش بيني فروش و فروش واقعي", nullptr},
    {"mnuGraphPB_Tolid_Sale", "نمودار مقايسه پيش بيني ،  توليد و فروش", nullptr},
    {"mnuGraphPB_BT_Tolid", "نمودار مقايسه اي پيش بيني فروش و برنامه توليد و توليد واقعي", nullptr},
    {"Mnu_RptEstimateToHaml", "گزارش مقايسه اي برنامه هاي فروش و حمل با عملكرد واقعي", nullptr},
    {"mnuRGheymatDiff", "گزارش مقايسه قيمتهاي خريد دو دوره - صرفه جويي", nullptr},
    {"Mnu_RptSaleCompare", "گزارش مقايسه فروش محصولات شركتهاي پخش ", nullptr},
    {"MNuRptArzeshMjd", "گزارش ارزش موجودي", nullptr},
};

const MenuDefinition kAnalyticalReports[] = {
    {"Mnu_OlapSale", "گزارش تحليلي فروش", nullptr},
    {"Mnu_OlapWarehouse", "گزارش تحليلي خريد", nullptr},
    {"Mnu_OlapPayroll", "گزارش تحليلي حقوق", nullptr},
    {"Mnu_olapPersonnel", "گزارش تحليلي پرسنل", nullptr},
    {"mnuOlap_Vosoul", "گزارش تحليلي دوره وصول", nullptr},
    {"Mnu_OlapPayment", "گزارش تحليلي وصول", nullptr},
    {"mnu_OlapAnbar", "گزارش تحليلي موجودي انبارها", nullptr},
    {"mnuolapTolid", "گزارش تحليلي توليد محصولات", nullptr},
    {"divide", "-", nullptr},
    {"mnuRptSaleOnCategory", "گزارش تجميعي عملکرد فروش بر اساس گروه کالا ", nullptr},
    {"mnuSellerOperation", "گزارش عملكرد استراتژيك فروشندگان", nullptr},
    {"mnuranking", "گزارش پوشش مشتريان", "Ctrl+F8"},
    {"mnu_SalesMonitoring", "گزارش به لحظه و آماري فروش", "Ctrl+F9"},
    {"mnu_supplychain", "گزارش  تحليلي عملكرد زنجيره تامين", "Ctrl+F7"},
};

const MenuDefinition kWindowCommands[] = {
    {"mnuMinimizeAll", "همه بصورت نشانه", nullptr},
    {"mnuRestoreAll", "همه بصورت اوليه", nullptr},
    {"mnuCascade", "نمايش آبشاري", nullptr},
    {"mnuTileHorizontal", "نمايش كنار هم - افقي", nullptr},
    {"mnuTileVertical", "نمايش كنار هم - عمودي", nullptr},
    {"mnuArrangeIcons", "مرتب سازي نشانه ها", nullptr},
};

// The title only until NewUserInfo replaces it with the location and server name.
constexpr const char* kMainCaption = "سيستم گزارشات";

}  // namespace

mdiMain::mdiMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mdiMain"));
    setWindowTitle(QString::fromUtf8(kMainCaption));
    setLayoutDirection(Qt::RightToLeft);
    setWindowIcon(ImageListPicture(QStringLiteral("Report")));

    mdiArea_ = new QMdiArea(this);
    mdiArea_->setObjectName(QStringLiteral("MDIClient"));
    // The same colour as the bottom of the login window's gradient.
    mdiArea_->setBackground(QColor(192, 192, 255));
    setCentralWidget(mdiArea_);
    // Every window centres in this area and takes this window's icon, and opens here.
    grids::SetMainWindowClientArea(mdiArea_);
    grids::SetMainWindowIcon(windowIcon());
    // The host forwards to OpenWindow; the destructor clears it along with the client area.
    grids::SetWindowHost([this](const QString& name, const grids::WindowFactory& make, const OpenOptions& options) {
        return OpenWindow(name, make, options);
    });

    // The menus must exist before Form_Load, whose DisableMenus walks items_.
    buildMenus();

    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    for (const PanelDefinition& panelDefinition : kPanels) {
        auto* label = new QLabel(QString::fromUtf8(panelDefinition.text), bar);
        label->setObjectName(QString::fromLatin1(panelDefinition.key));
        label->setFrameShape(QFrame::StyledPanel);
        label->setFrameShadow(QFrame::Sunken);
        label->setContentsMargins(6, 0, 6, 0);
        // Only CurrentUser gets stretch 1, so it takes all spare width on the bar.
        bar->addPermanentWidget(label, QLatin1String(panelDefinition.key) == QLatin1String("CurrentUser") ? 1 : 0);
    }
    // Alert stays hidden here, and NewUserInfo hides it again on each call.
    panel(QStringLiteral("Alert"))->hide();

    tmrFirstForm_ = new QTimer(this);
    tmrFirstForm_->setObjectName(QStringLiteral("tmrFirstForm"));
    // 100 ms after start; single-shot, so the login window opens at most once per start().
    tmrFirstForm_->setInterval(100);
    tmrFirstForm_->setSingleShot(true);
    connect(tmrFirstForm_, &QTimer::timeout, this, [this] { tmrFirstForm_Timer(); });
    tmrCheckDate_ = new QTimer(this);
    tmrCheckDate_->setObjectName(QStringLiteral("tmrCheckDate"));
    // Every 10000 ms (ten seconds), but it is only started by After_Login, and never for
    // privileged users.
    tmrCheckDate_->setInterval(10000);
    connect(tmrCheckDate_, &QTimer::timeout, this, [this] { tmrCheckDate_Timer(); });
    auto* clockPanel = new QTimer(this);
    // The panel shows HH:mm, so a 30 s refresh is at most half a minute late.
    clockPanel->setInterval(30000);
    connect(clockPanel, &QTimer::timeout, this, [this] {
        panel(QStringLiteral("Time"))->setText(platform::clock().now().toString(QStringLiteral("HH:mm")));
    });
    clockPanel->start();

    // Registered before Form_Load, so its command-line login already runs with this as the main
    // window.
    security::login::SetMainWindow(this);
    Form_Load();
    // The login window comes 100 ms after the window is up, unless the command line
    // logged in (or tried to: a failed command-line login leaves only exit). Started
    // after the load, so that it cannot fire inside the load's own messages.
    if (!commandLineLogin_ && !platform::programExit().exitRequested())
        tmrFirstForm_->start();
}

// If closeEvent already unloaded, Form_Unload returns at once. The main window is cleared only if
// it is still this one.
mdiMain::~mdiMain()
{
    Form_Unload();
    if (security::login::MainWindow() == this)
        security::login::SetMainWindow(nullptr);
    grids::SetMainWindowClientArea(nullptr);
    grids::SetWindowHost(nullptr);
}

// ---------------------------------------------------------------- menus

void mdiMain::buildMenus()
{
    // Separators are registered in items_ under their own names too (e.g. "divide"), so
    // DisableMenus and EnableMenus set their visibility like any item.
    auto add = [this](QMenu* menu, const MenuDefinition& d) {
        QAction* action = nullptr;
        if (QLatin1String(d.caption) == QLatin1String("-")) {
            action = menu->addSeparator();
        } else {
            action = menu->addAction(QString::fromUtf8(d.caption));
            if (d.shortcut)
                action->setShortcut(QKeySequence(QString::fromLatin1(d.shortcut)));
        }
        action->setObjectName(QString::fromLatin1(d.name));
        items_.insert(action->objectName(), action);
        return action;
    };
    // The QMenu is named name + "_Menu" while its menu action carries the plain name. The rights
    // and items_ therefore address a top menu through its action.
    auto topMenu = [this](const char* name, const char* caption) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(caption));
        menu->setObjectName(QString::fromLatin1(name) + QStringLiteral("_Menu"));
        menu->menuAction()->setObjectName(QString::fromLatin1(name));
        items_.insert(QString::fromLatin1(name), menu->menuAction());
        return menu;
    };
    QMenu* general = topMenu("mnuGozareshha", "گزارشات عمومي");
    for (const MenuDefinition& d : kGeneralReports)
        add(general, d);
    QMenu* analytical = topMenu("Mnu_mis", "گزارشات تحليلي");
    for (const MenuDefinition& d : kAnalyticalReports)
        add(analytical, d);
    windowMenu_ = topMenu("mnuWindows", "فرم هاي باز");
    for (const MenuDefinition& d : kWindowCommands)
        add(windowMenu_, d);
    // The window list is rebuilt each time the menu opens, so it always shows the current
    // subwindows.
    connect(windowMenu_, &QMenu::aboutToShow, this, [this] { fillWindowMenu(); });
    connect(items_.value(QStringLiteral("mnuMinimizeAll")), &QAction::triggered, this, [this] { minimiseAll(true); });
    connect(items_.value(QStringLiteral("mnuRestoreAll")), &QAction::triggered, this, [this] { minimiseAll(false); });
    connect(items_.value(QStringLiteral("mnuCascade")), &QAction::triggered, mdiArea_, &QMdiArea::cascadeSubWindows);
    connect(items_.value(QStringLiteral("mnuTileHorizontal")), &QAction::triggered, this,
            [this] { tile(Qt::Horizontal); });
    connect(items_.value(QStringLiteral("mnuTileVertical")), &QAction::triggered, this, [this] { tile(Qt::Vertical); });
    connect(items_.value(QStringLiteral("mnuArrangeIcons")), &QAction::triggered, this, [this] { arrangeIcons(); });

    // Exit sits directly on the menu bar; DisableMenus keeps only this item visible.
    QAction* exit = menuBar()->addAction(QStringLiteral("خروج"));
    exit->setObjectName(QStringLiteral("mnuExit"));
    items_.insert(exit->objectName(), exit);
    connect(exit, &QAction::triggered, this, [this] { mnuExit_Click(); });
    // The report windows: one row each in the menu table, opened through the host.
    for (const ReportMenuEntry& entry : ReportMenu()) {
        // A table row whose menu item is not defined above is skipped and gets no menu entry.
        QAction* action = items_.value(entry.menuName);
        if (!action)
            continue;
        // The row is captured by reference; ReportMenu's table is a function-static vector, so the
        // row lives as long as the program.
        connect(action, &QAction::triggered, this,
                [&entry] { grids::ShowMdiChild(entry.windowName, entry.make, entry.options); });
    }
}

QAction* mdiMain::menuItem(const QString& name) const
{
    return items_.value(name);
}

QStringList mdiMain::menuNames() const
{
    return items_.keys();
}

void mdiMain::DisableMenus()
{
    // This hides top menus as well as items, so the bar shows only Exit.
    for (QAction* action : std::as_const(items_))
        action->setVisible(action->objectName() == QLatin1String("mnuExit"));
    NewUserInfo();
}

void mdiMain::EnableMenus()
{
    // Each visible item, Exit included, depends on the user having a right of that exact object
    // name.
    for (QAction* action : std::as_const(items_))
        action->setVisible(security::login::GetAccessFlags(action->objectName()) != 0);
}

void mdiMain::fillWindowMenu()
{
    // Only the actions added by the last fill are removed; the six fixed commands stay.
    for (QAction* action : std::as_const(windowListActions_)) {
        windowMenu_->removeAction(action);
        delete action;
    }
    windowListActions_.clear();
    const QList<QMdiSubWindow*> windows = mdiArea_->subWindowList();
    if (windows.isEmpty())
        return;
    windowListActions_ << windowMenu_->addSeparator();
    int n = 0;
    for (QMdiSubWindow* sub : windows) {
        // The number after "&" becomes the item's accelerator: "&1 title", "&2 title", and so on.
        QAction* action = windowMenu_->addAction(QStringLiteral("&%1 %2").arg(++n).arg(sub->windowTitle()));
        action->setCheckable(true);
        action->setChecked(sub == mdiArea_->activeSubWindow());
        // The subwindow pointer is captured, but the actions are rebuilt on each opening of the
        // menu.
        connect(action, &QAction::triggered, this, [this, sub] {
            if (sub->isMinimized())
                sub->showNormal();
            mdiArea_->setActiveSubWindow(sub);
        });
        windowListActions_ << action;
    }
}

void mdiMain::minimiseAll(bool minimise)
{
    for (QMdiSubWindow* sub : mdiArea_->subWindowList()) {
        // Windows whose widget name starts with "mdi", in any case, are left as they are.
        const QString name = sub->widget() ? sub->widget()->objectName() : QString();
        if (name.startsWith(QLatin1String("mdi"), Qt::CaseInsensitive))
            continue;
        if (minimise)
            sub->showMinimized();
        else
            sub->showNormal();
    }
}

void mdiMain::tile(Qt::Orientation orientation)
{
    QList<QMdiSubWindow*> windows;
    // Only visible windows that are not minimised are tiled; minimised ones keep their icon place.
    for (QMdiSubWindow* sub : mdiArea_->subWindowList())
        if (!sub->isMinimized() && sub->isVisible())
            windows << sub;
    if (windows.isEmpty())
        return;
    const QRect area = mdiArea_->viewport()->rect();
    const int n = int(windows.size());
    for (int i = 0; i < n; ++i) {
        windows[i]->showNormal();
        if (orientation == Qt::Horizontal)
            windows[i]->setGeometry(0, area.height() * i / n, area.width(), area.height() / n);
        else
            windows[i]->setGeometry(area.width() * i / n, 0, area.width() / n, area.height());
    }
}

void mdiMain::arrangeIcons()
{
    const QRect area = mdiArea_->viewport()->rect();
    int x = 0;
    for (QMdiSubWindow* sub : mdiArea_->subWindowList()) {
        if (!sub->isMinimized())
            continue;
        const QSize size = sub->size();
        // In right-to-left layout, icons fill in from the right edge. With a width of 800 and
        // icons 160 wide, they go to x 640, then 480.
        sub->move(isRightToLeft() ? area.width() - x - size.width() : x, area.height() - size.height());
        x += size.width();
    }
}

void mdiMain::mnuExit_Click()
{
    // The close runs Form_Unload before the program is asked to exit with code 0.
    close();
    platform::programExit().exit(0);
}

// ---------------------------------------------------------------- status bar and caption

QLabel* mdiMain::panel(const QString& key) const
{
    // Only direct children of the bar are searched, by a kPanels key; any other key gives null.
    return statusBar()->findChild<QLabel*>(key, Qt::FindDirectChildrenOnly);
}

QString mdiMain::programVersion()
{
    // Built from the three build macros, e.g. "3.1.4".
    return QStringLiteral("%1.%2.%3").arg(REPORTS_VERSION_MAJOR).arg(REPORTS_VERSION_MINOR).arg(REPORTS_VERSION_PATCH);
}

QIcon mdiMain::ImageList(const QString& key) const
{
    return ImageListPicture(key);
}

QStringList mdiMain::ImageListKeys()
{
    return ImageListPictureKeys();
}

void mdiMain::NewUserInfo()
{
    const security::SessionValues& s = grids::context().session();
    panel(QStringLiteral("CurrentUser"))->setText(s.CurrentUserName);
    panel(QStringLiteral("CurrentStation"))->setText(platform::userAccount().loginName());
    // Alert is reset to sunken and hidden on each refresh of the user info.
    panel(QStringLiteral("Alert"))->setFrameShadow(QFrame::Sunken);
    panel(QStringLiteral("Alert"))->hide();
    if (datalib::CSystem* system = datalib::SystemObject())
        panel(QStringLiteral("Date"))->setText(system->ShamsiDate(platform::clock().today(), 3));
    panel(QStringLiteral("Version"))->setText(QStringLiteral("نسخه : ") + programVersion());
    // The report user name is set only while a report manager exists.
    if (printing::ReportManager())
        printing::CReportMan::SetrpUserName(s.CurrentUserName);
    setWindowTitle(QStringLiteral(" سيستم گزارشات مديريتي - ") + s.CurrentLocationName + QStringLiteral(" - ") +
                   app::ReportServerName());
}

// ---------------------------------------------------------------- load and unload

void mdiMain::Form_Load()
{
    // Everything but Exit is hidden until a login succeeds.
    DisableMenus();
    // The day checkDate compares against; a change of day ends the program.
    sessionStart_ = platform::clock().today();
    panel(QStringLiteral("Time"))->setText(platform::clock().now().toString(QStringLiteral("HH:mm")));

    // A login from the command line: user code, credential text, encoded company.
    QList<QString> words{QString(), QString(), QString()};
    // Fills up to three words; two or more means the command line gave at least a user code and a
    // credential.
    if (platform::GetCommandLineWords(words) >= 2) {
        // Set whether or not the login succeeds, so the constructor never starts the login timer
        // after a command-line attempt.
        commandLineLogin_ = true;
        // The start routine has already wiped the credential from the argument memory.
        security::SessionValues& s = grids::context().session();
        // The third word is decoded, trimmed and read as an int; text that is not a number gives
        // 0.
        if (!words[2].isEmpty())
            if (datalib::CSystem* system = datalib::SystemObject())
                s.CommandLineCompanyNo = system->DecodeStr(words[2]).trimmed().toInt();
        if (security::login::LoginUser(security::login::kSystemNO, words[0], words[1])) {
            s.LoggedIn = true;
            NewUserInfo();
            EnableMenus();
            After_Login();
        }
        tmrFirstForm_->stop();
    }

    // interface_ is owned by this window and lent to the system object, which Form_Unload detaches
    // before Done.
    if (datalib::CSystem* system = datalib::SystemObject()) {
        system->SetCommandLibName(QStringLiteral("Sarbuttons.SarCommand"));
        interface_ = std::make_unique<printing::CXInterface>();
        system->SetInterface(interface_.get());
        system->SetActiveReportClassName(QStringLiteral("DDActiveReports2"));
    }
    app::LoadPreferences();
    platform::SetNumberSeparators();
}

void mdiMain::closeEvent(QCloseEvent* event)
{
    // Unloads here; the destructor's second call then returns at the guard.
    Form_Unload();
    QMainWindow::closeEvent(event);
}

void mdiMain::Form_Unload()
{
    // closeEvent and the destructor both call this function; the flag makes the second call do
    // nothing.
    if (unloaded_)
        return;
    unloaded_ = true;
    tmrCheckDate_->stop();
    tmrFirstForm_->stop();
    // A Logout row is written only when a report connection exists.
    if (app::ReportConnection())
        LogActivity(QStringLiteral("Logout"), db::Decimal(0, 0), -1, objectName(), windowTitle(), QString(), QString());
    security::login::ReleaseSessionWindows();
    // windows_ holds QPointers, so windows already closed and deleted read null and are skipped.
    for (const QPointer<QWidget>& window : std::as_const(windows_))
        if (window)
            window->close();
    // The same ending as the command-line runner's SessionEnd: Done, then the holder is dropped.
    if (auto& manager = printing::ReportManager()) {
        manager->Done();
        manager.reset();
    }
    if (datalib::CSystem* system = datalib::SystemObject()) {
        system->SetInterface(nullptr);
        system->Done();
    }
}

// ---------------------------------------------------------------- login

void mdiMain::tmrFirstForm_Timer()
{
    tmrFirstForm_->stop();
    // The timer has already stopped, so a refusal here leaves no login window until something
    // starts it again.
    if (!security::login::OnlyLoginWindowsLoaded()) {
        platform::MsgBox(QStringLiteral("ابتدا كليه فرمهاي باز را ببنديد"), platform::mb::Exclamation);
        return;
    }
    auto* login = new security::login::frmXLogin;
    login->setAttribute(Qt::WA_DeleteOnClose);
    // The login window is an MDI child with fixed dialog flags, not a top-level dialog.
    QMdiSubWindow* sub = mdiArea_->addSubWindow(login, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                                                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // The login widget deletes itself on close, and its frame then closes and is deleted too.
    connect(login, &QObject::destroyed, sub, &QWidget::close);
    login->Load();
    sub->show();
    sub->adjustSize();
    // Centred after adjustSize, so the final frame size is used.
    grids::CenterForm(login);
    login->setFocus();
    login->txtUserID->setFocus();
    activateWindow();
}

void mdiMain::StopFirstFormTimer()
{
    tmrFirstForm_->stop();
}

void mdiMain::ShowMainWindow()
{
    if (!isVisible())
        showMaximized();
}

void mdiMain::After_Login()
{
    datalib::CSystem* system = datalib::SystemObject();
    const int user = system ? system->UserID() : 0;
    // User IDs 42 and 69 are marked privileged; with no system object the ID is 0, which is not.
    grids::context().session().PrivilegedUser = user == 42 || user == 69;
    if (grids::context().session().PrivilegedUser)
        tmrCheckDate_->stop();
    else
        tmrCheckDate_->start();
    // One check runs at once, even for privileged users whose timer is stopped.
    tmrCheckDate_Timer();
    LogActivity(QStringLiteral("Login"), db::Decimal(0, 0), -1, objectName(), windowTitle(), QStringLiteral("Version"),
                programVersion());
}

// ---------------------------------------------------------------- the clock watch

void mdiMain::tmrCheckDate_Timer()
{
    // Its messages run the event loop: a tick inside one must not check again, and
    // once the program is ending nothing more is checked or written.
    if (checkingDate_ || platform::programExit().exitRequested())
        return;
    // The flag stays set during checkDate, so ticks that arrive while a message is open return at
    // once.
    checkingDate_ = true;
    checkDate();
    checkingDate_ = false;
}

void mdiMain::checkDate()
{
    const auto ending = [] { return platform::programExit().exitRequested(); };
    platform::Clock& clock = platform::clock();
    // On a change of day the watch stops, a critical message shows, and the program exits with
    // code 1.
    if (clock.today() != sessionStart_) {
        tmrCheckDate_->stop();
        platform::MsgBox(QStringLiteral("تاريخ سيستم نسبت به لحظه ورود تغيير پيدا کرده است"),
                         platform::mb::Critical | platform::mb::RtlReading, QStringLiteral("خروج اضطراري از سيستم"));
        platform::programExit().exit(1);
        return;
    }
    datalib::CSystem* system = datalib::SystemObject();
    if (!system)
        return;
    try {
        const QString local = system->ShamsiDate(clock.today(), 3);
        const QString server = calendar::ServerJalaliDate(QStringLiteral("Full"));
        // After each server call the program may have begun to exit; from then on nothing is
        // logged or set.
        if (ending())
            return;
        if (local != server) {
            // The key is "local|server". A pair is logged once, and is logged again only after a
            // different pair is seen in between.
            const QString difference = local + u'|' + server;
            if (difference != loggedDateDifference_) {
                LogActivity(QStringLiteral("Date"), db::Decimal(0, 0), -1, QStringLiteral("SysDate"), local, server,
                            QString());
                loggedDateDifference_ = difference;
            }
            // The server's date is read as M/d/yyyy; if it does not parse, the clock is left
            // unset.
            const QDate serverDay = QDate::fromString(calendar::ServerGregorianDate(), QStringLiteral("M/d/yyyy"));
            if (ending())
                return;
            if (serverDay.isValid()) {
                const platform::SetClockResult set = clock.setSystemDateTime(QDateTime(serverDay, clock.now().time()));
                // After a successful set, sessionStart_ follows the new day, so the next tick does
                // not take it for a change of day and exit.
                if (set.ok)
                    sessionStart_ = clock.today();
                else
                    system->Log(QStringLiteral("The workstation's date could not be set: ") + set.error);
            }
        }
        const QString localTime = clock.now().toString(QStringLiteral("HH:mm"));
        const QString serverTime = calendar::ServerTime(QStringLiteral("View"));
        if (ending())
            return;
        if (localTime != serverTime) {
            // Logged once per offset: a clock the system will not let us set does not
            // write a row every ten seconds.
            const int offset = QTime::fromString(localTime, QStringLiteral("HH:mm"))
                                   .secsTo(QTime::fromString(serverTime, QStringLiteral("HH:mm"))) / 60;
            // The offset is in whole minutes. For local 10:05 and server 10:08, 180 s / 60 gives
            // "3", which is the log key.
            const QString difference = QString::number(offset);
            if (difference != loggedTimeDifference_) {
                LogActivity(QStringLiteral("Time"), db::Decimal(0, 0), -1, QStringLiteral("Time"), localTime,
                            serverTime, QString());
                loggedTimeDifference_ = difference;
            }
            // The exact server time is HH:mm:ss; today's local date is kept and only the time is
            // set.
            const QTime exact = QTime::fromString(calendar::ServerTime(QString()), QStringLiteral("HH:mm:ss"));
            if (ending())
                return;
            if (exact.isValid()) {
                const platform::SetClockResult set = clock.setSystemDateTime(QDateTime(clock.today(), exact));
                if (!set.ok)
                    system->Log(QStringLiteral("The workstation's time could not be set: ") + set.error);
            }
        } else {
            // Matching minutes clear the key, so a later drift logs again even if it repeats an
            // earlier offset.
            loggedTimeDifference_.clear();
        }
    } catch (const std::exception& error) {
        // The server cannot be reached now: the next tick tries again.
        system->Log(QStringLiteral("Clock check: ") + QString::fromLocal8Bit(error.what()));
    }
}

// ---------------------------------------------------------------- files and windows

QString mdiMain::GetFileName_PJ(const QString& aFilter, const QString& aDefaultExt, bool aShowOpen,
                                const QString& aFileName)
{
    return grids::GetFileName_PJ(aFilter, aDefaultExt, aShowOpen, aFileName);
}

// A linear search over the subwindows; null if the widget is not in the MDI area.
QMdiSubWindow* mdiMain::subWindowOf(QWidget* window) const
{
    for (QMdiSubWindow* sub : mdiArea_->subWindowList())
        if (sub->widget() == window)
            return sub;
    return nullptr;
}

QWidget* mdiMain::OpenedWindow(const QString& name) const
{
    return windows_.value(name);
}

QWidget* mdiMain::OpenWindow(const QString& name, const std::function<QWidget*()>& make, const OpenOptions& options)
{
    // newInstance skips both the lookup and the registration. A closed registered window reads as
    // null through its QPointer and is made again.
    QWidget* window = options.newInstance ? nullptr : windows_.value(name).data();
    if (!window) {
        window = make ? make() : nullptr;
        if (!window)
            return nullptr;
        // A window with no object name takes the name it was opened under.
        if (window->objectName().isEmpty())
            window->setObjectName(name);
        if (!options.newInstance)
            windows_.insert(name, window);
        QMdiSubWindow* added = mdiArea_->addSubWindow(window);
        // The frame deletes on close, which also deletes the window and clears its windows_ entry.
        added->setAttribute(Qt::WA_DeleteOnClose);
    }
    // Looked up for both new and existing windows.
    QMdiSubWindow* sub = subWindowOf(window);
    // The key goes into the log as a Decimal with scale 0: 0 for kind A and 1000 for kind B.
    auto log = [&](const QString& kind, int key, const QString& logName, const QString& value1) {
        LogActivity(kind, db::Decimal(key, 0), -1, logName, value1, QString(), QString());
    };
    // The opening's step, right after the show (after a row that kind B writes first).
    auto beforeLog = [&] {
        if (options.beforeLog)
            options.beforeLog(window);
    };
    // The kinds differ in order. A shows, runs beforeLog, then logs "Form". B can log before or
    // after the show. C shows without logging and sets its caption after the show.
    switch (options.kind) {
    case OpenKind::A:
        if (!options.caption.isEmpty())
            window->setWindowTitle(options.caption);
        sub->show();
        window->show();
        // Without focusAndState the window is shown but neither restored nor activated.
        if (options.focusAndState) {
            sub->showNormal();
            mdiArea_->setActiveSubWindow(sub);
            window->setFocus();
        }
        beforeLog();
        log(QStringLiteral("Form"), 0, name, window->windowTitle());
        // Centring comes after the log row, so the row is written before the window moves.
        if (options.centre)
            grids::CenterForm(window);
        break;
    case OpenKind::B:
        if (!options.caption.isEmpty())
            window->setWindowTitle(options.caption);
        // The log kind falls back to the window name; the menu caption fills the log's name field.
        if (options.log && options.logBeforeShow)
            log(options.logKind.isEmpty() ? name : options.logKind, 1000, options.menuCaption, QString());
        sub->show();
        window->show();
        mdiArea_->setActiveSubWindow(sub);
        beforeLog();
        if (options.log && !options.logBeforeShow)
            log(options.logKind.isEmpty() ? name : options.logKind, 1000, options.menuCaption, QString());
        break;
    case OpenKind::C:
        sub->show();
        window->show();
        if (options.focusAndState) {
            mdiArea_->setActiveSubWindow(sub);
            window->setFocus();
        }
        if (!options.caption.isEmpty())
            window->setWindowTitle(options.caption);
        beforeLog();
        break;
    }
    // afterShow runs for every kind, last of all.
    if (options.afterShow)
        options.afterShow(window);
    // Null only when there is no factory or it returns null; otherwise the existing or new window.
    return window;
}

}  // namespace shell
