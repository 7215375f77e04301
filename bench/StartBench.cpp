// From start to the login window, offscreen: the security connections, the
// application check, the main window with its menus and the login window. Once warm
// inside one process, and as a user sees it: the whole program from exec to the
// login window's first paint.
#include "app/Connections.h"
#include "app/Startup.h"
#include "datalib/CSystem.h"
#include "demo/generator/Generator.h"
#include "demo/procedures/Procedures.h"
#include "platform/db/embedded/EmbeddedServer.h"
#include "security/login/Login.h"
#include "security/login/frmXLogin.h"
#include "shell/mdiMain.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <ctime>

#include <unistd.h>

#include <benchmark/benchmark.h>

namespace {

QTemporaryDir& home()
{
    static QTemporaryDir dir;
    return dir;
}

void makeServers()
{
    demo::GeneratorOptions options;
    options.outputDirectory = home().filePath(QStringLiteral("servers"));
    options.seed = 7;
    options.scale = demo::Scale::Small;
    options.today = QDate::currentDate();
    demo::generate(options);
    auto server = std::make_shared<db::embedded::EmbeddedServer>(options.outputDirectory);
    demo::registerProcedures(*server);
    db::embedded::EmbeddedServer::install(server);
    QFile::copy(QStringLiteral(REPORTS_SOURCE_DIR "/config/Deployment.ini"), home().filePath(QStringLiteral("Deployment.ini")));
    QFile startInfo(home().filePath(QStringLiteral("StartInfo.ini")));
    if (startInfo.open(QIODevice::WriteOnly))
        startInfo.write("[reports]\nServerIP=embedded\n");
}

// The demo servers, made once for every benchmark here.
void prepare()
{
    static const bool made = (makeServers(), true);
    Q_UNUSED(made);
}

void BM_StartToLoginWindow(benchmark::State& state)
{
    prepare();
    for (auto _ : state) {
        app::SetAppPaths(home().filePath(QStringLiteral("reports")));
        datalib::CreateSystemObject();
        app::InstallServerDateQuery();
        if (!app::OpenSecurityConnections())
            state.SkipWithError("the security connections did not open");
        {
            shell::mdiMain window;
            window.resize(1024, 700);
            window.show();
            window.tmrFirstForm_Timer();
            QApplication::processEvents();
            if (!window.findChild<security::login::frmXLogin*>())
                state.SkipWithError("no login window");
            state.PauseTiming();
        }
        security::login::ReleaseSessionWindows();
        app::CloseConnection(app::CommonConnection());
        app::CloseConnection(app::SecurityConnection());
        datalib::ReleaseSystemObject();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartToLoginWindow)->Unit(benchmark::kMillisecond);

qint64 monotonicNanoseconds()
{
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The program beside its own start files, on the benchmark's demo servers: a link to
// the built executable (its directory is where it looks for them).
QString installedProgram()
{
    static QTemporaryDir dir(QStringLiteral(REPORTS_BINARY_DIR "/bench-start-XXXXXX"));
    const QString program = dir.filePath(QStringLiteral("reports"));
    if (!QFile::exists(program)) {
        // A hard link keeps the directory the program finds itself in; a copy when not.
        if (::link(REPORTS_PROGRAM, program.toLocal8Bit().constData()) != 0)
            QFile::copy(QStringLiteral(REPORTS_PROGRAM), program);
        QFile::copy(QStringLiteral(REPORTS_SOURCE_DIR "/config/Deployment.ini"), dir.filePath(QStringLiteral("Deployment.ini")));
        QSettings deployment(dir.filePath(QStringLiteral("Deployment.ini")), QSettings::IniFormat);
        deployment.setValue(QStringLiteral("EmbeddedServer/Directory"), home().filePath(QStringLiteral("servers")));
        deployment.sync();
        QFile startInfo(dir.filePath(QStringLiteral("StartInfo.ini")));
        if (startInfo.open(QIODevice::WriteOnly))
            startInfo.write("[reports]\nServerIP=embedded\n");
    }
    return program;
}

void BM_ProcessStartToLoginPaint(benchmark::State& state)
{
    prepare();
    const QString program = installedProgram();
    static const QRegularExpression painted(QStringLiteral("monotonic (\\d+) ns"));
    for (auto _ : state) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("REPORTS_FIRST_PAINT"), QStringLiteral("frmXLogin"));
        process.setProcessEnvironment(environment);
        const qint64 started = monotonicNanoseconds();
        process.start(program, {});
        if (!process.waitForFinished(60000)) {
            state.SkipWithError("the program did not end");
            break;
        }
        const QRegularExpressionMatch m = painted.match(QString::fromLocal8Bit(process.readAllStandardOutput()));
        if (!m.hasMatch()) {
            state.SkipWithError("the login window was not painted");
            break;
        }
        state.SetIterationTime(double(m.captured(1).toLongLong() - started) / 1e9);
    }
}
BENCHMARK(BM_ProcessStartToLoginPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
