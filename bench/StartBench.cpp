// From start to the login window, offscreen: the security connections, the
// application check, the main window with its menus and the login window.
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
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QTemporaryDir& home()
{
    static QTemporaryDir dir;
    return dir;
}

void prepare()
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

void BM_StartToLoginWindow(benchmark::State& state)
{
    static const bool prepared = (prepare(), true);
    Q_UNUSED(prepared);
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

}  // namespace
