/*
 * Generates the demo servers once per process, at the scale BENCH_SCALE picks, into a temporary
 * directory. It then installs an embedded server over them with the demo procedures, creates the
 * system object and opens a Reporting connection. Every call returns that same connection.
 */
#include "bench/BenchServers.h"

#include "datalib/CConnection.h"
#include "datalib/CSystem.h"
#include "demo/generator/Generator.h"
#include "demo/procedures/Procedures.h"
#include "platform/db/embedded/EmbeddedServer.h"

#include <QDate>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace bench {

namespace {

demo::Scale scaleFromEnvironment()
{
    // Only the exact texts small and large change the scale; unset, empty or any other value gives
    // the default.
    const QByteArray wanted = qgetenv("BENCH_SCALE");
    if (wanted == "small")
        return demo::Scale::Small;
    if (wanted == "large")
        return demo::Scale::Large;
    return demo::Scale::Default;
}

}  // namespace

datalib::CConnection& ReportingConnection()
{
    // Declared before the connection, so it is made first and destroyed after it, and the
    // directory outlives the connection.
    static QTemporaryDir home;
    static std::unique_ptr<datalib::CConnection> connection = [] {
        demo::GeneratorOptions options;
        options.outputDirectory = home.filePath(QStringLiteral("servers"));
        options.scale = scaleFromEnvironment();
        options.today = QDate::currentDate();
        std::fprintf(stderr, "generating the demo servers ...\n");
        demo::generate(options);
        auto server = std::make_shared<db::embedded::EmbeddedServer>(options.outputDirectory);
        demo::registerProcedures(*server);
        db::embedded::EmbeddedServer::install(server);
        datalib::CreateSystemObject();
        auto made = std::make_unique<datalib::CConnection>(QStringLiteral("embedded"), QStringLiteral("Reporting"),
                                                           QString(), QString());
        made->OpenConnection();
        return made;
    }();
    return *connection;
}

}  // namespace bench
