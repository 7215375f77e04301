#include "Generator.h"

#include "Databases.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace demo {
namespace {

[[noreturn]] void fail(const QString& message) { throw GeneratorError(message); }

// Only a directory that holds nothing but database files may be replaced, so that a
// mistyped --out with --force cannot wipe anything else.
void checkReplaceable(const QFileInfo& target)
{
    if (!target.isDir() || target.isSymLink())
        fail(QStringLiteral("%1 exists and is not a server directory").arg(target.filePath()));
    QDirIterator it(target.filePath(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        const QString name = entry.fileName();
        const bool database = entry.isFile() && !entry.isSymLink()
                              && (name.endsWith(QLatin1String(".sqlite")) || name.endsWith(QLatin1String(".sqlite-journal"))
                                  || name.endsWith(QLatin1String(".sqlite-wal")) || name.endsWith(QLatin1String(".sqlite-shm")));
        if (!database)
            fail(QStringLiteral("%1 holds %2, which is not a database file; it is left as it is").arg(target.filePath(), name));
    }
}

}  // namespace

bool parseScale(const QString& text, Scale& scale)
{
    if (text == QLatin1String("small"))
        scale = Scale::Small;
    else if (text == QLatin1String("default"))
        scale = Scale::Default;
    else if (text == QLatin1String("large"))
        scale = Scale::Large;
    else
        return false;
    return true;
}

QStringList databaseNames()
{
    QStringList names = {QStringLiteral("VeslanSecurity"), QStringLiteral("Common"),          QStringLiteral("Reporting"),
                         QStringLiteral("Anbar"),          QStringLiteral("ProductPlanning"), QStringLiteral("Base_Branches")};
    for (const auto& c : companyDatabases())
        names << c.database;
    return names;
}

QStringList generate(const GeneratorOptions& options)
{
    if (options.outputDirectory.trimmed().isEmpty())
        fail(QStringLiteral("no output directory given"));
    if (!options.today.isValid())
        fail(QStringLiteral("no valid \"today\" given"));

    const QFileInfo target(QDir::cleanPath(QFileInfo(options.outputDirectory).absoluteFilePath()));
    const bool replacing = target.exists() || target.isSymLink();
    if (replacing) {
        if (!options.force)
            fail(QStringLiteral("%1 already exists; give --force to replace it").arg(target.filePath()));
        checkReplaceable(target);
    }
    QDir parent = target.dir();
    if (!parent.exists() && !QDir().mkpath(parent.path()))
        fail(QStringLiteral("cannot create %1").arg(parent.path()));

    // Everything is written beside the target and moved into place at the end.
    QTemporaryDir work(parent.filePath(QLatin1Char('.') + target.fileName() + QStringLiteral(".partial-XXXXXX")));
    if (!work.isValid())
        fail(QStringLiteral("cannot create a working directory in %1: %2").arg(parent.path(), work.errorString()));
    // It becomes the server directory: readable as an ordinary directory, not only
    // by its maker as a temporary one.
    QFile::setPermissions(work.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                           | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                           | QFileDevice::ExeOther);

    QStringList written;
    try {
        BuildContext context;
        context.directory = QDir(work.path());
        context.seed = options.seed;
        context.scale = options.scale;
        context.today = options.today;
        context.sizes = sizesFor(options.scale);
        context.catalogue = buildCatalogue(options.scale);

        const auto done = [&](const QString& name) {
            written << name;
            if (options.progress)
                options.progress(name);
        };
        writeSecurity(context);
        done(QStringLiteral("VeslanSecurity"));
        writeCommon(context);
        done(QStringLiteral("Common"));
        writeReporting(context);
        done(QStringLiteral("Reporting"));
        writeAnbar(context);
        done(QStringLiteral("Anbar"));
        writeProductPlanning(context);
        done(QStringLiteral("ProductPlanning"));
        writeBaseBranches(context);
        done(QStringLiteral("Base_Branches"));
        for (const auto& company : companyDatabases()) {
            writeCompany(context, company);
            done(company.database);
        }
    } catch (const GeneratorError&) {
        throw;
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
    }

    // The old directory steps aside first (a directory cannot be renamed over one
    // that has files), and is removed only once the new one is in place.
    QString oldPath;
    if (replacing) {
        QTemporaryDir aside(parent.filePath(QLatin1Char('.') + target.fileName() + QStringLiteral(".old-XXXXXX")));
        if (!aside.isValid() || !QDir().rmdir(aside.path()))
            fail(QStringLiteral("cannot move %1 aside").arg(target.filePath()));
        aside.setAutoRemove(false);
        if (!QDir().rename(target.filePath(), aside.path()))
            fail(QStringLiteral("cannot move %1 aside").arg(target.filePath()));
        oldPath = aside.path();
    }
    if (!QDir().rename(work.path(), target.filePath())) {
        if (!oldPath.isEmpty())
            QDir().rename(oldPath, target.filePath());
        fail(QStringLiteral("cannot move the new databases to %1").arg(target.filePath()));
    }
    work.setAutoRemove(false);
    if (!oldPath.isEmpty())
        QDir(oldPath).removeRecursively();
    return written;
}

}  // namespace demo
