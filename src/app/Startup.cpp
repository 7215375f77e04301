#include "app/Startup.h"

#include "app/Connections.h"
#include "app/Deployment.h"
#include "calendar/DateModule.h"
#include "datalib/CSystem.h"
#include "grids/Context.h"
#include "platform/db/embedded/EmbeddedServer.h"
#include "platform/os/Clock.h"
#include "platform/os/CommandLine.h"
#include "platform/db/Error.h"
#include "platform/db/StatementTrace.h"
#include "platform/os/Interaction.h"
#include "platform/ui/Application.h"
#include "platform/ui/TerminationWatch.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/QtInteraction.h"
#include "security/Credential.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cstdio>
#include <cstring>
#include <ctime>

#include <unistd.h>

namespace app {
namespace {

AppPaths& pathsSlot()
{
    static AppPaths paths;
    return paths;
}

bool isWritableDirectory(const QString& directory)
{
    // Permission bits do not tell (read-only mounts, ACLs): try it.
    QTemporaryFile probe(directory + QStringLiteral("write-probe-XXXXXX"));
    return probe.open();
}

void showRegistrationFailure()
{
    platform::MsgBox(QStringLiteral("Template not registered !?"), platform::mb::Critical | platform::mb::OkCancel,
                     QStringLiteral("ERROR Registering Template"));
}

// "reports --encode TEXT" prints the stored form of a password for StartInfo.ini and
// the preferences; without TEXT it reads one line from standard input, which keeps the
// password out of process listings.
int runEncode(int argc, char** argv, platform::ProcessCommandLine& commandLine)
{
    QString text;
    if (argc >= 3) {
        text = QString::fromLocal8Bit(argv[2]);
        commandLine.eraseArgument(2);
    } else {
        char buffer[4096];
        if (std::fgets(buffer, sizeof buffer, stdin))
            text = QString::fromLocal8Bit(buffer).chopped(std::strchr(buffer, '\n') ? 1 : 0);
        std::memset(buffer, 0, sizeof buffer);
    }
    std::printf("%s\n", qPrintable(datalib::CSystem::EncodeStr(text)));
    return 0;
}

// "reports --credential" reads a user code and a password, one per line, from standard
// input and prints the credential text a launcher passes on the command line.
int runCredential()
{
    char code[256] = {};
    char password[4096] = {};
    const bool read = std::fgets(code, sizeof code, stdin) && std::fgets(password, sizeof password, stdin);
    auto line = [](const char* buffer) {
        QString text = QString::fromLocal8Bit(buffer);
        while (text.endsWith(u'\n') || text.endsWith(u'\r'))
            text.chop(1);
        return text;
    };
    int result = 1;
    if (read) {
        std::printf("%s\n", qPrintable(security::MakeCredential(line(code), line(password))));
        result = 0;
    } else {
        std::fprintf(stderr, "reports --credential: give the user code and the password on two lines\n");
    }
    std::memset(password, 0, sizeof password);
    return result;
}

// REPORTS_FIRST_PAINT names a window (frmXLogin): once it has painted for the first
// time, the program says how long after its start that was and ends as Exit does. It
// is how the start-up is measured as a user sees it, from exec to a window on screen.
class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(QString windowName, std::function<QWidget*()> mainWindow)
        : name_(std::move(windowName)), mainWindow_(std::move(mainWindow))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!seen_ && event->type() == QEvent::Paint && watched->objectName() == name_) {
            seen_ = true;
            // The paint runs after the filter: report once it is done.
            QTimer::singleShot(0, this, [this] { painted(); });
        }
        return false;
    }

private:
    void painted()
    {
        timespec now = {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const qint64 monotonic = qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
        std::printf("first paint of %s: %lld ms after the start (monotonic %lld ns)\n", qPrintable(name_),
                    millisecondsSinceStart(), static_cast<long long>(monotonic));
        std::fflush(stdout);
        qApp->removeEventFilter(this);
        if (QWidget* window = mainWindow_())
            window->close();
        platform::programExit().exit(0);
    }

    // From the process's start as the kernel counts it (in clock ticks since boot).
    static long long millisecondsSinceStart()
    {
        QFile stat(QStringLiteral("/proc/self/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray text = stat.readAll();
        // Fields after the command name (which may hold spaces) start after its ")".
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 20)
            return -1;
        const double startSeconds = fields[19].toDouble() / double(sysconf(_SC_CLK_TCK));
        timespec boot = {};
        clock_gettime(CLOCK_BOOTTIME, &boot);
        return static_cast<long long>((double(boot.tv_sec) + boot.tv_nsec / 1e9 - startSeconds) * 1000.0);
    }

    QString name_;
    std::function<QWidget*()> mainWindow_;
    bool seen_ = false;
};

}  // namespace

QString ExeNameOf(const QString& executableFileName)
{
    QString name = QFileInfo(executableFileName).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        name.truncate(dot);
    if (name.endsWith(QStringLiteral("exe"), Qt::CaseInsensitive))
        name.chop(3);
    return name;
}

QString WithTrailingSeparator(const QString& directory)
{
    if (directory.endsWith(QLatin1Char('/')) || directory.endsWith(QDir::separator()))
        return directory;
    return directory + QLatin1Char('/');
}

const AppPaths& appPaths()
{
    return pathsSlot();
}

void SetAppPaths(const QString& executablePath, const QString& fallbackWorkDirectory)
{
    AppPaths& paths = pathsSlot();
    const QFileInfo exe(executablePath);
    paths.exeName = ExeNameOf(exe.fileName());
    // The shared windows name their settings after the executable and reach the
    // session's reporting connection.
    grids::context().setExeName(paths.exeName);
    paths.appDirectory = WithTrailingSeparator(exe.absolutePath());
    if (isWritableDirectory(paths.appDirectory)) {
        paths.workDirectory = paths.appDirectory;
    } else {
        QString fallback = fallbackWorkDirectory;
        if (fallback.isEmpty())
            fallback = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                       + QStringLiteral("/management-reports");
        QDir().mkpath(fallback);
        paths.workDirectory = WithTrailingSeparator(fallback);
    }
}

bool RegisterDataLibrary(const QString& file)
{
    if (file.isEmpty())
        return false;
    return QFileInfo(file).isReadable();
}

QString EmbeddedServerDirectory()
{
    const QString configured = DeploymentValue(QStringLiteral("EmbeddedServer"), QStringLiteral("Directory")).trimmed();
    if (!configured.isEmpty())
        return configured;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/management-reports/servers");
}

void StartEmbeddedServer(const ServerProcedures& procedures)
{
    auto server = std::make_shared<db::embedded::EmbeddedServer>(EmbeddedServerDirectory());
    server->setLinkedServers(DeploymentValue(QStringLiteral("EmbeddedServer"), QStringLiteral("LinkedServers"))
                                 .split(QLatin1Char(','), Qt::SkipEmptyParts));
    if (procedures)
        procedures(*server);
    db::embedded::EmbeddedServer::install(std::move(server));
}

void ShowEscapedError(const std::exception* error)
{
    datalib::CSystem* system = datalib::SystemObject();
    if (const auto* database = dynamic_cast<const db::Error*>(error)) {
        // A database error that no window caught: the library's own report.
        datalib::ReportError(*database, datalib::kServerFailure);
        return;
    }
    const QString text = error ? QString::fromLocal8Bit(error->what()) : QStringLiteral("unknown error");
    if (system)
        system->Log(QStringLiteral("An error escaped its window: ") + text);
    platform::MsgBox(QStringLiteral("خطا") + u'\n' + text, platform::mb::Critical | platform::mb::RtlReading,
                     QStringLiteral("خطا"));
}

std::unique_ptr<QObject> WatchTheDesktopSession(std::function<QWidget*()> mainWindow)
{
    auto watch = std::make_unique<platform::ui::TerminationWatch>();
    QObject::connect(watch.get(), &platform::ui::TerminationWatch::requested, watch.get(),
                     [mainWindow = std::move(mainWindow)](int number) {
                         if (datalib::CSystem* system = datalib::SystemObject())
                             system->Log(QStringLiteral("Signal %1: the program closes").arg(number));
                         if (QWidget* window = mainWindow())
                             window->close();
                         platform::programExit().exit(0);
                     });
    return watch;
}

bool PrepareStart(const QString& executablePath)
{
    // The common-controls initialisation of other platforms has no counterpart here.
    datalib::CSystem* system = datalib::CreateSystemObject();
    system->SetDateFormat(0);
    calendar::InitDateTables();
    SetAppPaths(executablePath);

    // The library check: its date service must answer.
    if (system->ShamsiDate(platform::clock().today(), 0).size() != 6 && !RegisterDataLibrary(QString())) {
        showRegistrationFailure();
        return false;
    }

    system->SetLogFileName(appPaths().logFile());
    system->SetSetFileName(appPaths().setFile());
    system->Log(QStringLiteral("Start of %1").arg(appPaths().exeName));
    // The statement trace, when the administrator asked for one (off by default).
    db::StartStatementTrace(DeploymentValue(QStringLiteral("Diagnostics"), QStringLiteral("StatementTrace")),
                            appPaths().appDirectory);
    return true;
}

int RunApplication(int argc, char** argv, const std::function<std::unique_ptr<QWidget>()>& makeMainWindow)
{
    StartOptions options;
    options.makeMainWindow = makeMainWindow;
    return RunApplication(argc, argv, options);
}

int RunApplication(int argc, char** argv, const StartOptions& options)
{
    platform::ProcessCommandLine commandLine(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "--encode") == 0)
        return runEncode(argc, argv, commandLine);
    if (argc >= 2 && std::strcmp(argv[1], "--credential") == 0)
        return runCredential();
    // A command instead of the main window: its words are read (and any credential
    // among them wiped) before anything else starts.
    std::function<int(const QStringList&)> command;
    QStringList commandWords;
    if (argc >= 2) {
        const auto found = options.commands.find(QString::fromLocal8Bit(argv[1]));
        if (found != options.commands.end()) {
            command = found->second;
            for (int i = 2; i < argc; ++i)
                commandWords << QString::fromLocal8Bit(argv[i]);
            for (int i = 2; i < argc; ++i)
                commandLine.eraseArgument(i);
            // Nothing is shown: the offscreen platform serves fonts and painting.
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
        }
    }
    if (!command) {
        // A login from the command line: its credential (the second word) is taken out of
        // the argument memory first thing, before any connection is tried. The words
        // stay readable to the program in the command line's own copy.
        if (argc >= 3)
            commandLine.eraseArgument(2);
        platform::ServiceSlot<platform::CommandLine>::install(&commandLine);
    }

    platform::ui::Application application(argc, argv);
    platform::ui::Application::setEscapedErrorHandler(ShowEscapedError);
    QApplication::setApplicationDisplayName(QStringLiteral("سيستم گزارشات"));
    QApplication::setLayoutDirection(Qt::RightToLeft);
    // A command answers on the console: nobody is there to answer a window, so its
    // messages (also those of the start-up) go to standard error.
    if (!command)
        platform::ui::installWindowServices();
    platform::ui::installFontSubstitutions();

    int result = 1;
    bool started = PrepareStart(QCoreApplication::applicationFilePath());
    if (started) {
        StartEmbeddedServer(options.serverProcedures);
        InstallServerDateQuery();
        started = OpenSecurityConnections();
    }
    if (started && !platform::programExit().exitRequested() && command) {
        result = command(commandWords);
    } else if (started && !platform::programExit().exitRequested() && options.makeMainWindow) {
        std::unique_ptr<QWidget> mainWindow;
        const auto watch = WatchTheDesktopSession([&mainWindow] { return mainWindow.get(); });
        std::unique_ptr<FirstPaintWatch> firstPaint;
        if (const QString name = qEnvironmentVariable(kFirstPaintVariable); !name.isEmpty())
            firstPaint = std::make_unique<FirstPaintWatch>(name, [&mainWindow] { return mainWindow.get(); });
        mainWindow = options.makeMainWindow();
        if (!platform::programExit().exitRequested()) {
            mainWindow->showMaximized();
            result = QApplication::exec();
        } else {
            // Ended while it was being made: it still unloads as an exit does.
            mainWindow->close();
            result = platform::programExit().exitCode();
        }
    } else if (platform::programExit().exitRequested()) {
        result = platform::programExit().exitCode();
    }
    CloseConnection(ReportConnection());
    CloseConnection(CommonConnection());
    CloseConnection(SecurityConnection());
    if (datalib::SystemObject())
        datalib::SystemObject()->Done();
    datalib::ReleaseSystemObject();
    platform::ServiceSlot<platform::CommandLine>::install(nullptr);
    return result;
}

}  // namespace app
