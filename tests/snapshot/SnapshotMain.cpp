// Renders the program's windows offscreen to PNG files, with a fixed clock and user,
// so that a person can look at them: snapshot <output directory>
#include "app/Startup.h"
#include "datalib/CSystem.h"
#include "platform/ui/Fonts.h"
#include "shell/mdiMain.h"
#include "support/Doubles.h"

#include <QApplication>
#include <QDir>
#include <QMdiArea>

#include <cstdio>

namespace {

bool save(QWidget& window, const QString& directory, const QString& name)
{
    const QString path = QDir(directory).filePath(name + QStringLiteral(".png"));
    const bool ok = window.grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    platform::ui::installFontSubstitutions();
    const QString directory = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("snapshots");
    QDir().mkpath(directory);

    testing_support::ServiceDoubles doubles;
    doubles.clock.setNow(QDateTime(QDate(2026, 12, 13), QTime(10, 30)));
    doubles.user = testing_support::FakeUserAccount(QStringLiteral("manager"));
    datalib::CreateSystemObject();

    bool ok = true;
    {
        shell::mdiMain window;
        window.resize(1024, 700);
        window.show();
        ok &= save(window, directory, QStringLiteral("mdiMain"));
    }
    datalib::ReleaseSystemObject();
    return ok ? 0 : 1;
}
