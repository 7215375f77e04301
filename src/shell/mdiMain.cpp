#include "shell/mdiMain.h"

#include "datalib/CSystem.h"
#include "grids/FormSetup.h"
#include "platform/os/Clock.h"
#include "platform/os/NumberFormat.h"
#include "platform/os/UserAccount.h"

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>

namespace shell {
namespace {

struct PanelDefinition {
    const char* key;
    const char* text;
};

// In the order they stand on the bar, from the right.
constexpr PanelDefinition kPanels[] = {
    {"NumLock", "NUM"}, {"CapsLock", "CAPS"}, {"Version", ""}, {"CurrentUser", ""},
    {"CurrentStation", ""}, {"Alert", ""}, {"Time", ""}, {"Date", ""},
};

}  // namespace

mdiMain::mdiMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mdiMain"));
    setWindowTitle(QStringLiteral("سيستم گزارشات"));
    setLayoutDirection(Qt::RightToLeft);

    mdiArea_ = new QMdiArea(this);
    mdiArea_->setObjectName(QStringLiteral("MDIClient"));
    mdiArea_->setBackground(QColor(192, 192, 255));
    setCentralWidget(mdiArea_);
    // Every window centres in this area and takes this window's icon.
    grids::SetMainWindowClientArea(mdiArea_);
    grids::SetMainWindowIcon(windowIcon());

    // Until a user logs in, leaving is the only command.
    mnuExit_ = menuBar()->addAction(QStringLiteral("خروج"));
    mnuExit_->setObjectName(QStringLiteral("mnuExit"));
    connect(mnuExit_, &QAction::triggered, this, [this] { mnuExit_Click(); });

    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    for (const PanelDefinition& panelDefinition : kPanels) {
        auto* label = new QLabel(QString::fromUtf8(panelDefinition.text), bar);
        label->setObjectName(QString::fromLatin1(panelDefinition.key));
        label->setFrameShape(QFrame::StyledPanel);
        label->setFrameShadow(QFrame::Sunken);
        label->setContentsMargins(6, 0, 6, 0);
        bar->addPermanentWidget(label, QLatin1String(panelDefinition.key) == QLatin1String("CurrentUser") ? 1 : 0);
    }
    panel(QStringLiteral("Alert"))->hide();

    Form_Load();
}

QLabel* mdiMain::panel(const QString& key) const
{
    return statusBar()->findChild<QLabel*>(key, Qt::FindDirectChildrenOnly);
}

QString mdiMain::programVersion()
{
    return QStringLiteral("%1.%2.%3").arg(REPORTS_VERSION_MAJOR).arg(REPORTS_VERSION_MINOR).arg(REPORTS_VERSION_PATCH);
}

void mdiMain::Form_Load()
{
    panel(QStringLiteral("Version"))->setText(QStringLiteral("نسخه : ") + programVersion());
    panel(QStringLiteral("CurrentStation"))->setText(platform::userAccount().loginName());
    if (datalib::CSystem* system = datalib::SystemObject())
        panel(QStringLiteral("Date"))->setText(system->ShamsiDate(platform::clock().today(), 3));
    panel(QStringLiteral("Time"))->setText(platform::clock().now().toString(QStringLiteral("HH:mm")));
    platform::SetNumberSeparators();
}

void mdiMain::mnuExit_Click()
{
    close();
}

}  // namespace shell
