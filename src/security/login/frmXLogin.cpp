/*
 * Shows the login dialog and turns its two fields into one login attempt. The constructor builds
 * the fields, OK and Cancel, and an off-window default button whose click moves the focus, so
 * Enter walks from the user code to the password to OK. cmdOK_Click makes a credential from both
 * fields and calls LoginUser. On success it marks the session logged in and has the main window
 * hooks enable menus, refresh user info and run After_Login; on failure it hides menus and counts
 * the failure in failures_, which Form_Load resets. The window closes on success, on the third
 * failure, or on Cancel.
 */
#include "security/login/frmXLogin.h"

#include "app/Connections.h"
#include "datalib/CSystem.h"
#include "grids/Context.h"
#include "platform/os/Interaction.h"
#include "security/Credential.h"
#include "security/Session.h"
#include "security/login/Login.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace security::login {

frmXLogin::frmXLogin(QWidget* parent) : grids::FormBase(parent)
{
    setObjectName(QStringLiteral("frmXLogin"));
    setWindowTitle(QStringLiteral("ورود كاربر"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    setFixedSize(360, 190);

    lblLabels_4 = new QLabel(QStringLiteral("كد كاربر"), this);
    lblLabels_4->setObjectName(QStringLiteral("lblLabels_4"));
    txtUserID = new QLineEdit(this);
    txtUserID->setObjectName(QStringLiteral("txtUserID"));
    lblLabels_1 = new QLabel(QStringLiteral("&رمز ورود"), this);
    lblLabels_1->setObjectName(QStringLiteral("lblLabels_1"));
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    lblLabels_1->setBuddy(txtPassword);
    cmdOK = new QPushButton(QStringLiteral("تاييد"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("لغو"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // The default button stands off the window: Enter in a field presses it, and it
    // moves the focus on, as a Tab would.
    cmdNext = new QPushButton(QStringLiteral("Next"), this);
    cmdNext->setObjectName(QStringLiteral("cmdNext"));
    // cmdNext is the dialog's one default button, so Enter in either line edit presses it; OK and
    // Cancel are only auto-default and take Enter just while they hold the focus themselves.
    cmdNext->setDefault(true);
    cmdOK->setAutoDefault(true);
    cmdCancel->setAutoDefault(true);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(24, 28, 24, 16);
    layout->addWidget(lblLabels_4, 0, 0);
    layout->addWidget(txtUserID, 0, 1);
    layout->addWidget(lblLabels_1, 1, 0);
    layout->addWidget(txtPassword, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons, 2, 0, 1, 2);
    // The chain runs user code, password, OK, Cancel, which is also the path cmdNext's
    // focusNextChild follows on each Enter.
    setTabOrder(txtUserID, txtPassword);
    setTabOrder(txtPassword, cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    // Both fields route their events through eventFilter below, which is how a FocusIn reaches the
    // select-all step.
    txtUserID->installEventFilter(this);
    txtPassword->installEventFilter(this);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdNext, &QPushButton::clicked, this, [this] { focusNextChild(); });
}

void frmXLogin::Form_Load()
{
    failures_ = 0;
    // The button keeps its y but goes 10000 pixels left of the window; it stays enabled, so it
    // still catches Enter while never being seen or clicked.
    cmdNext->move(-10000, cmdNext->y());
    txtUserID->selectAll();
}

void frmXLogin::Form_Activate()
{
    txtUserID->setFocus();
}

bool frmXLogin::eventFilter(QObject* watched, QEvent* event)
{
    // A field that takes the focus shows its whole text selected.
    if (event->type() == QEvent::FocusIn)
        if (auto* edit = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, edit, &QLineEdit::selectAll);
    // The selection is queued on a zero-delay timer, so it runs only after the focus event itself
    // has been handled. The event is always passed on to the base, so the focus change still takes
    // place.
    return grids::FormBase::eventFilter(watched, event);
}

void frmXLogin::paintEvent(QPaintEvent* event)
{
    // The window's background picture: a quiet band of the program's blue.
    QPainter painter(this);
    // The gradient runs top to bottom; its bottom colour (192, 192, 255) is the same as the MDI
    // area background that mdiMain sets.
    QLinearGradient band(0, 0, 0, height());
    band.setColorAt(0, QColor(214, 220, 255));
    band.setColorAt(1, QColor(192, 192, 255));
    painter.fillRect(rect(), band);
    painter.setPen(QColor(160, 160, 230));
    // A rule 14 pixels from the top with 12-pixel insets: on the fixed 360-pixel width it runs
    // from x 12 to x 348.
    painter.drawLine(12, 14, width() - 12, 14);
    // The background is painted first, so anything the base class draws lands on top of it.
    grids::FormBase::paintEvent(event);
}

void frmXLogin::cmdOK_Click()
{
    SessionValues& s = grids::context().session();
    MainWindowHooks* main = MainWindow();
    // Any other open window blocks the login; the attempt is not counted as a failure.
    if (!OnlyLoginWindowsLoaded()) {
        platform::MsgBox(QStringLiteral("ابتدا كليه فرمهاي باز را ببنديد"), platform::mb::Exclamation);
        return;
    }
    // Cleared before the attempt, so a failed login always leaves the session logged out.
    s.LoggedIn = false;
    const QString credential = MakeCredential(txtUserID->text(), txtPassword->text());
    // The password is not kept in the window once its credential is made.
    txtPassword->clear();
    // The user code is read again here, after the password field was cleared; only the password
    // was emptied.
    if (LoginUser(kSystemNO, txtUserID->text(), credential)) {
        s.LoggedIn = true;
        // Passes the session's CurrentUserID to the system object, and only when one exists.
        if (datalib::CSystem* system = datalib::SystemObject())
            system->SetUserID(s.CurrentUserID);
        if (main) {
            main->EnableMenus();
            main->NewUserInfo();
            main->After_Login();
        }
    } else {
        s.PrivilegedUser = false;
        ++failures_;
        // Focus is moved only when the field is shown; setFocus on a hidden widget would not take.
        if (txtPassword->isVisible()) {
            txtPassword->setFocus();
            txtPassword->selectAll();
        }
        s.CurrentUserName.clear();
        if (main) {
            main->DisableMenus();
            main->NewUserInfo();
        }
        // The first and second failures return with the window still open. The third (failures_ =
        // 3) falls through to load preferences and close, while LoggedIn stays false from the step
        // above.
        if (failures_ <= 2) {
            s.LoggedIn = false;
            return;
        }
    }
    // Reached on a successful login or on the third failure.
    app::LoadPreferences();
    close();
    if (main && main->MainWidget())
        main->MainWidget()->setFocus();
}

void frmXLogin::cmdCancel_Click()
{
    SessionValues& s = grids::context().session();
    // Menus are hidden only when no user is logged in; LoggedIn is then cleared in both cases
    // before the window closes.
    if (!s.LoggedIn)
        if (MainWindowHooks* main = MainWindow())
            main->DisableMenus();
    s.LoggedIn = false;
    close();
}

}  // namespace security::login
