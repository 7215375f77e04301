/*
 * Runs the login and keeps the state that outlives it: the main window's hooks and the hidden
 * filter window, both in function-local statics. LoginUser wraps loginUser so that a db::Error
 * from any step is reported and becomes false. loginUser checks the code and credential, then
 * settles the location, identifier, user and company in the session values. After that it loads
 * the rights window, prepares the filter window when there are windows, and makes the report
 * connection and report manager. OnlyLoginWindowsLoaded and ReleaseSessionWindows serve the later
 * end of the session.
 */
#include "security/login/Login.h"

#include "app/Connections.h"
#include "app/FieldCaptions.h"
#include "datalib/CFilterCtrl.h"
#include "datalib/CSystem.h"
#include "grids/Context.h"
#include "grids/FormBase.h"
#include "grids/frmFilter.h"
#include "platform/db/Error.h"
#include "platform/os/Interaction.h"
#include "printing/CReportMan.h"
#include "security/Credential.h"
#include "security/Session.h"
#include "security/login/frmAccess.h"
#include "security/login/frmUserSystemLocation.h"

#include <QApplication>
#include <QMdiSubWindow>

#include <algorithm>
#include <limits>
#include <vector>

namespace security::login {

namespace {

MainWindowHooks*& hooks()
{
    static MainWindowHooks* main = nullptr;
    return main;
}

std::unique_ptr<grids::frmFilter>& filterWindow()
{
    static std::unique_ptr<grids::frmFilter> window;
    return window;
}

constexpr int kMessageFlags = platform::mb::OkCancel | platform::mb::RightAligned;

// Shows the message and returns false, so callers can end with return wrongPassword(). Every
// failure of the code or the credential gives this same message.
bool wrongPassword()
{
    platform::MsgBox(QStringLiteral("كلمه رمز اشتباه است"), kMessageFlags, QStringLiteral("خطا"));
    return false;
}

// The name a window goes by when the login looks through the loaded windows.
bool isLoadedWindow(const QWidget* widget)
{
    // A form counts while it is loaded, even when hidden, as the rights and filter windows are.
    // Any other widget counts only while visible.
    if (const auto* form = qobject_cast<const grids::FormBase*>(widget))
        return form->IsLoaded() || form->isVisible();
    return widget->isVisible();
}

}  // namespace

void SetMainWindow(MainWindowHooks* main)
{
    hooks() = main;
}

MainWindowHooks* MainWindow()
{
    return hooks();
}

bool OnlyLoginWindowsLoaded()
{
    static const QStringList allowed{QStringLiteral("mdiMain"), QStringLiteral("frmXLogin"),
                                     QStringLiteral("frmAccess"), QStringLiteral("frmFilter"),
                                     QStringLiteral("frmAlert")};
    QList<QWidget*> windows = QApplication::topLevelWidgets();
    // Widgets inside the main window's MDI sub-windows are not top-level, so they are added by
    // hand; the sub-window frames themselves are skipped below.
    if (hooks() && hooks()->MainWidget())
        for (QMdiSubWindow* sub : hooks()->MainWidget()->findChildren<QMdiSubWindow*>())
            if (sub->widget())
                windows << sub->widget();
    for (QWidget* window : std::as_const(windows)) {
        // Sub-window frames, popups, tooltips and menus are not treated as windows of their own.
        if (window->inherits("QMdiSubWindow") || window->windowType() == Qt::Popup ||
            window->windowType() == Qt::ToolTip || window->inherits("QMenu"))
            continue;
        // Any loaded window whose object name is not in the list makes the answer false.
        if (!isLoadedWindow(window) || allowed.contains(window->objectName()))
            continue;
        return false;
    }
    return true;
}

grids::frmFilter* FilterWindow()
{
    return filterWindow().get();
}

void ReleaseSessionWindows()
{
    // The rights window goes first. The filter control then lets go of the filter window and its
    // picture box before the window is destroyed, so the control holds no pointer into it.
    UnloadAccessWindow();
    if (datalib::CSystem* system = datalib::SystemObject()) {
        system->FilterCtrl().SetFilterForm(nullptr);
        system->FilterCtrl().SetFilterPictureBox(nullptr);
    }
    filterWindow().reset();
}

namespace {

// The locations a user may work at in the system, with the location window's own
// statement (both are whole numbers the program made).
std::vector<std::pair<db::Decimal, QString>> userLocations(datalib::CConnection& common, int systemNo, int user)
{
    db::Recordset rows = common.Connection().Execute(QStringLiteral("Select * from V_UserSystemLocation WHERE UserId = ") +
                                                     QString::number(user) + QStringLiteral(" AND SystemNO = ") +
                                                     QString::number(systemNo) +
                                                     QStringLiteral(" ORDER BY SystemLocationSN "));
    std::vector<std::pair<db::Decimal, QString>> locations;
    for (; !rows.atEOF(); rows.MoveNext()) {
        const auto serial = rows.value(QStringLiteral("SystemLocationSN")).toDecimal();
        // Rows whose serial does not read as a decimal are dropped. The others are brought to
        // scale 4, as the session's location serial is, keeping the serial as read if rescaling
        // fails.
        if (serial)
            locations.emplace_back(serial->rescaled(4).value_or(*serial), rows.value(QStringLiteral("Sharh")).toString());
    }
    return locations;
}

}  // namespace

namespace {

// Declared ahead so LoginUser can wrap it.
bool loginUser(int systemNo, const QString& userCode, const QString& credentialText, const LoginOptions& options);

}  // namespace

bool LoginUser(int systemNo, const QString& userCode, const QString& credentialText, const LoginOptions& options)
{
    // The login runs from a button: a server that fails on the way is reported, and the
    // login fails instead of ending the program.
    try {
        return loginUser(systemNo, userCode, credentialText, options);
    } catch (const db::Error& error) {
        datalib::ReportError(error, datalib::kServerFailure);
        return false;
    }
}

namespace {

bool loginUser(int systemNo, const QString& userCode, const QString& credentialText, const LoginOptions& options)
{
    SessionValues& s = grids::context().session();
    datalib::CSystem* system = datalib::SystemObject();
    std::unique_ptr<datalib::CConnection>& securityConnection = app::SecurityConnection();
    std::unique_ptr<datalib::CConnection>& common = app::CommonConnection();
    // All three objects must exist before the login. Without any of them nothing is checked and
    // the session values stay as they were.
    if (!system || !securityConnection || !common) {
        platform::MsgBox(QStringLiteral("خطا در اتصال"));
        return false;
    }
    // 1. An empty, non-numeric or out-of-range user code is a wrong password.
    bool numeric = false;
    const qint64 code = userCode.trimmed().toLongLong(&numeric);
    // A code beyond int's range, such as 3000000000, is refused here instead of being cut short by
    // the cast below.
    if (userCode.trimmed().isEmpty() || credentialText.isEmpty() || !numeric ||
        code < std::numeric_limits<int>::min() || code > std::numeric_limits<int>::max())
        return wrongPassword();
    const int user = int(code);

    // 2–4. The user's row, then the credential.
    int personnelNo = 0;
    QString userName;
    QString semat;
    qint16 status = 0;
    // The procedure fills the personnel number, name, post and status through the pointers; only
    // the name and status are used.
    const int rc = securityConnection->CallSP(QStringLiteral("_sp_GetAppUserInfo"),
                                              {systemNo, user, &personnelNo, &userName, &semat, &status});
    s.CurrentUserName = userName;
    // A non-zero return, a status of zero or less, and a credential that does not match the stored
    // hash all give the same message. VerifyUser is given this connection's server and login.
    if (rc != 0 || status <= 0 ||
        !VerifyUser(securityConnection->SQLServerName(), securityConnection->SQLUserId(),
                    securityConnection->SQLPassword(), QString::number(user), credentialText))
        return wrongPassword();

    // 5–7. The working location.
    qint16 count = 0;
    // The count of the user's locations in this system picks one of three ways below: named
    // without windows, the only location, or the location window.
    common->CallSP(QStringLiteral("_sp_Count_SystemLocation"), {systemNo, user, &count});
    // Without windows the list is read only when there are two or more locations or one is named.
    // A lone location with no name falls to the next branch.
    if (options.headless && (count >= 2 || options.location)) {
        // Without windows the location is named, and must be one of the user's.
        std::vector<std::pair<db::Decimal, QString>> locations;
        try {
            locations = userLocations(*common, systemNo, user);
        } catch (const db::Error& error) {
            platform::MsgBox(QStringLiteral("خطا در اتصال") + u'\n' + error.message(), kMessageFlags, QStringLiteral("خطا"));
            return false;
        }
        QStringList listed;
        for (const auto& [serial, name] : locations)
            listed << serial.toString() + QStringLiteral(" ") + name;
        if (!options.location) {
            platform::MsgBox(QStringLiteral("Several locations: name one with location=<serial>: ") +
                                 listed.join(QStringLiteral(", ")),
                             kMessageFlags, QStringLiteral("خطا"));
            return false;
        }
        // The named serial is compared with Decimal equality against the serials as rescaled in
        // userLocations.
        const auto chosen = std::find_if(locations.begin(), locations.end(), [&](const auto& location) {
            return location.first == *options.location;
        });
        if (chosen == locations.end()) {
            platform::MsgBox(QStringLiteral("Location %1 is not one of the user's: ").arg(options.location->toString()) +
                                 listed.join(QStringLiteral(", ")),
                             kMessageFlags, QStringLiteral("خطا"));
            return false;
        }
        s.CurrentLocationSN = chosen->first;
        s.CurrentLocationName = chosen->second;
    } else if (count < 2) {
        db::Decimal serial(0, 4);
        QString name;
        // With fewer than two locations the procedure hands back the one location; a non-zero
        // return means there is none.
        if (common->CallSP(QStringLiteral("_sp_GetSystemLocationInfo"), {systemNo, user, &serial, &name}) != 0) {
            // Without a location there is no login.
            platform::MsgBox(QStringLiteral("اجازه كار با سيستم را نداريد"), kMessageFlags, QStringLiteral("خطا"));
            return false;
        }
        s.CurrentLocationSN = serial;
        s.CurrentLocationName = name;
    } else {
        // The window's own statement reads the same view, narrowed further by the command-line
        // company number when one is set.
        frmUserSystemLocation locations;
        locations.aUserID = QString::number(user);
        if (!locations.Load())
            return false;  // its list could not be read (reported)
        if (MainWindowHooks* main = hooks()) {
            // The main window is shown first so that the modal location window has a visible
            // parent.
            main->StopFirstFormTimer();
            main->ShowMainWindow();
        }
        locations.ShowModal(hooks() ? hooks()->MainWidget() : nullptr);
        if (!locations.Chosen())
            return false;  // closed without a choice: no location, no login
        s.CurrentLocationSN = locations.ChosenLocationSN();
        s.CurrentLocationName = locations.ChosenLocationName();
    }

    // 8–10. Identifier, user, company.
    db::Decimal identifier(0, 4);
    // The identifier depends on the chosen location, so it is read only once the location is
    // settled. It starts at zero (scale 4), which step 15 reads as view only.
    common->CallSP(QStringLiteral("_sp_GetIdentifier"), {s.CurrentLocationSN, &identifier});
    s.CurrentIdentifier = identifier;
    s.CurrentUserID = user;
    // The user ID reaches the session and the system object only here, after the location is
    // settled.
    system->SetUserID(user);
    QString companyName;
    int companyNo = 0;
    common->CallSP(QStringLiteral("_sp_GetCompanyID_A2"), {s.CurrentLocationSN, &companyName, &companyNo});
    s.CurrentCompanyName = companyName;
    s.CurrentCompanyID = QString::number(companyNo);

    // 11. Rights.
    AccessWindow().Load();
    AccessWindow().RefreshAccess();

    // 12. The filter window, loaded hidden, for the data views' filter command (a login
    // without windows has no data views).
    if (!options.headless) {
        // The filter window is made once per run and loaded again at each later login.
        if (!filterWindow())
            filterWindow() = std::make_unique<grids::frmFilter>();
        filterWindow()->Load();
        filterWindow()->hide();
        system->FilterCtrl().SetFilterForm(filterWindow().get());
        system->FilterCtrl().SetFilterPictureBox(filterWindow()->picFilter);
    }

    // 13–14. The report connection, the report manager and the field captions.
    bool made = false;
    // The report manager and field captions are set up only when made comes back true; otherwise
    // the ones already there stay.
    app::MakeConnection(app::ReportConnection(), QStringLiteral("Main"), made);
    std::unique_ptr<datalib::CConnection>& report = app::ReportConnection();
    if (made && report) {
        auto& manager = printing::ReportManager();
        manager = std::make_unique<printing::CReportMan>();
        manager->SetTemplate(system);
        manager->DefineConnection(report.get());
        app::DefineFieldCaptions([&report](const QString& field, const QString& caption) {
            report->DefineField(field, caption);
        });
    }
    if (!report) {
        platform::MsgBox(QStringLiteral("خطا در اتصال"));
        return false;
    }
    // 15. A location without an identifier works view only; the next login on the same
    // connection starts from full rights again.
    report->SetAccessRight(s.CurrentIdentifier == db::Decimal(0, 4) ? 8 : 0);
    return true;
}

}  // namespace

}  // namespace security::login
