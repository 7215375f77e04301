/*
 * Provides the demo server databases the tests run on. For each of the two fixed todays,
 * GeneratedDemoServers makes one per-process copy in a temporary directory, taken from the
 * build-tree fixture when it exists and generated on the spot otherwise, and caches its path.
 * CopyDemoServers copies that set into a test's own directory, InstallDemoServer puts an embedded
 * server with the demo procedures on such a directory, and WriteStartFiles adds the two ini files
 * a start-up reads.
 */
#include "support/DemoServers.h"

#include "demo/generator/Generator.h"
#include "demo/procedures/Procedures.h"
#include "platform/db/embedded/EmbeddedServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>

namespace testing_support {
namespace {

// Where the test run's fixture generates the servers, one directory per today.
QString fixtureOf(DemoToday which)
{
    // The fixture directory is named by the today as yyyyMMdd, so the servers of each today sit in
    // a directory of their own.
    return QDir(QStringLiteral(REPORTS_DEMO_SERVERS_DIR)).filePath(DemoServersToday(which).toString(QStringLiteral("yyyyMMdd")));
}

void copyFiles(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    const QDir source(from);
    for (const QString& file : source.entryList({QStringLiteral("*.sqlite")}, QDir::Files)) {
        const QString target = QDir(to).filePath(file);
        // QFile::copy does not overwrite an existing file, so an earlier copy is removed first;
        // only the top-level .sqlite files of the source are copied.
        QFile::remove(target);
        if (!QFile::copy(source.filePath(file), target))
            throw std::runtime_error("cannot copy " + source.filePath(file).toStdString());
        // A copy of a read-only file stays read-only; the tests write into theirs.
        QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
    }
}

}  // namespace

QDate DemoServersToday(DemoToday which) { return which == DemoToday::NewYear ? QDate(2021, 4, 9) : QDate(2026, 12, 13); }

const QString& GeneratedDemoServers(DemoToday which)
{
    // Function statics: the temporary directory lives until the process ends and the map keeps one
    // path per today, so later calls return the same copy without copying again; std::map never
    // moves its elements, so the returned reference stays valid.
    static QTemporaryDir dir;
    static std::map<DemoToday, QString> copies;
    const auto found = copies.find(which);
    if (found != copies.end())
        return found->second;
    const QString target = dir.filePath(QStringLiteral("servers-") + DemoServersToday(which).toString(QStringLiteral("yyyyMMdd")));
    const QString fixture = fixtureOf(which);
    // Common.sqlite is taken as the sign that the fixture was generated; without it the servers
    // are generated straight into target.
    if (QFileInfo::exists(QDir(fixture).filePath(QStringLiteral("Common.sqlite")))) {
        copyFiles(fixture, target);
    } else {
        // A test program run by hand, outside the test run that makes the fixture.
        std::fprintf(stderr, "%s is missing: generating the demo servers for this process\n", qPrintable(fixture));
        demo::GeneratorOptions options;
        options.outputDirectory = target;
        options.seed = kDemoServersSeed;
        options.scale = demo::Scale::Small;
        options.today = DemoServersToday(which);
        demo::generate(options);
    }
    return copies.emplace(which, target).first->second;
}

QString CopyDemoServers(const QString& dir, DemoToday which)
{
    // Copies from this process's copy, which the first call for that today makes, not from the
    // fixture itself.
    copyFiles(GeneratedDemoServers(which), dir);
    return dir;
}

void InstallDemoServer(const QString& dir)
{
    auto server = std::make_shared<db::embedded::EmbeddedServer>(dir);
    // The procedures are registered before the server is installed.
    demo::registerProcedures(*server);
    db::embedded::EmbeddedServer::install(server);
}

void WriteStartFiles(const QString& dir)
{
    QFile::copy(QStringLiteral(REPORTS_SOURCE_DIR "/config/Deployment.ini"), QDir(dir).filePath(QStringLiteral("Deployment.ini")));
    QFile startInfo(QDir(dir).filePath(QStringLiteral("StartInfo.ini")));
    if (!startInfo.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write StartInfo.ini");
    // ServerIP=embedded is the value that routes the start-up's connections to the installed
    // embedded server.
    startInfo.write("[reports]\nServerIP=embedded\n");
}

}  // namespace testing_support
