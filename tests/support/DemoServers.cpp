#include "support/DemoServers.h"

#include "demo/generator/Generator.h"
#include "demo/procedures/Procedures.h"
#include "platform/db/embedded/EmbeddedServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>

namespace testing_support {

const QString& GeneratedDemoServers()
{
    static QTemporaryDir dir;
    static const QString servers = [] {
        demo::GeneratorOptions options;
        options.outputDirectory = dir.filePath(QStringLiteral("servers"));
        options.seed = 7;
        options.scale = demo::Scale::Small;
        options.today = QDate(2026, 12, 13);
        demo::generate(options);
        return options.outputDirectory;
    }();
    return servers;
}

QString CopyDemoServers(const QString& dir)
{
    QDir().mkpath(dir);
    const QDir source(GeneratedDemoServers());
    for (const QString& file : source.entryList(QDir::Files))
        QFile::copy(source.filePath(file), QDir(dir).filePath(file));
    return dir;
}

void InstallDemoServer(const QString& dir)
{
    auto server = std::make_shared<db::embedded::EmbeddedServer>(dir);
    demo::registerProcedures(*server);
    db::embedded::EmbeddedServer::install(server);
}

void WriteStartFiles(const QString& dir)
{
    QFile::copy(QStringLiteral(REPORTS_SOURCE_DIR "/config/Deployment.ini"), QDir(dir).filePath(QStringLiteral("Deployment.ini")));
    QFile startInfo(QDir(dir).filePath(QStringLiteral("StartInfo.ini")));
    if (!startInfo.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write StartInfo.ini");
    startInfo.write("[reports]\nServerIP=embedded\n");
}

}  // namespace testing_support
