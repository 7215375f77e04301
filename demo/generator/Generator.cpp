/*
 * Builds every demo database in a hidden working directory beside the output path and then swaps
 * that directory into place. generate checks the options and any existing target, then fills one
 * BuildContext (seed, scale, sizes, catalogue, business) that every writer reads. The security,
 * common and branch databases are written and closed at once. The reporting, warehouse, planning,
 * company and alert files stay open while simulate writes the facts into them; they are then
 * indexed and finished. The OLAP catalogues and production figures are summed from those finished
 * files, and user rows from an old Reporting.sqlite are carried over before the rename.
 */
#include "Generator.h"

#include "Databases.h"
#include "FactSchema.h"
#include "Simulation.h"
#include "SqliteFile.h"

#include <sqlite3.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace demo {
namespace {

// Every error leaves as a GeneratorError, so callers catch a single type; [[noreturn]] lets it
// stand where a function would otherwise need a return value.
[[noreturn]] void fail(const QString& message) { throw GeneratorError(message); }

// Only a directory that holds nothing but database files may be replaced, so that a
// mistyped --out with --force cannot wipe anything else.
void checkReplaceable(const QFileInfo& target)
{
    // A symbolic link to a directory reports isDir, so it is refused separately, as is a plain
    // file.
    if (!target.isDir() || target.isSymLink())
        fail(QStringLiteral("%1 exists and is not a server directory").arg(target.filePath()));
    // Hidden and System entries are listed too, so a dotfile cannot slip past. With no
    // Subdirectories flag the walk covers only the top level, and a subdirectory is an entry that
    // fails the isFile test below.
    QDirIterator it(target.filePath(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        const QString name = entry.fileName();
        // The main file and SQLite's journal, WAL and shared-memory side files pass; for example
        // "Common.sqlite-wal" passes, while "notes.txt" or a link named "x.sqlite" does not.
        const bool database = entry.isFile() && !entry.isSymLink()
                              && (name.endsWith(QLatin1String(".sqlite")) || name.endsWith(QLatin1String(".sqlite-journal"))
                                  || name.endsWith(QLatin1String(".sqlite-wal")) || name.endsWith(QLatin1String(".sqlite-shm")));
        // The first foreign entry stops the run before anything has been written or moved.
        if (!database)
            fail(QStringLiteral("%1 holds %2, which is not a database file; it is left as it is").arg(target.filePath(), name));
    }
}

// The rows a user wrote into the old servers (saved filters, the activity log) go into
// the new reporting database, so that making the servers again loses none of them. The
// log keeps only the rows the generation did not write again under the same key.
void keepUserRows(const QString& oldDirectory, const QString& newReporting)
{
    // Only the old reporting database holds user rows; an old directory without one carries
    // nothing over.
    const QString old = QDir(oldDirectory).filePath(QStringLiteral("Reporting.sqlite"));
    if (!QFileInfo::exists(old))
        return;
    sqlite3* db = nullptr;
    // Used on every exit path; sqlite3_open_v2 may hand back a handle even when it fails, and
    // sqlite3_close accepts a null one.
    const auto close = [&] { sqlite3_close(db); };
    // READWRITE without CREATE: the new reporting file must already exist, which holds because
    // generate finishes it before calling this.
    if (sqlite3_open_v2(newReporting.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        close();
        fail(QStringLiteral("cannot open %1 to keep the old saved filters and activity log").arg(newReporting));
    }
    try {
        // A throw from the connection setup is turned into a GeneratorError, after the handle is
        // closed.
        prepareConnection(db);
    } catch (const std::exception& e) {
        close();
        fail(QString::fromUtf8(e.what()));
    }
    // The NOT IN tests give the freshly generated rows priority: an old filter or log row whose
    // key the generation wrote again is dropped. BEGIN and COMMIT make the two inserts land
    // together.
    const QByteArray sql =
        "ATTACH DATABASE ?1 AS old;"
        "BEGIN;"
        "INSERT INTO tFilterName (FilterNameSN, Name, UserID, DataViewID, FilterClip) "
        "  SELECT FilterNameSN, Name, UserID, DataViewID, FilterClip FROM old.tFilterName "
        "  WHERE FilterNameSN NOT IN (SELECT FilterNameSN FROM main.tFilterName);"
        "INSERT INTO Logs (LogSN, UserID, UserName, HostName, ComputerName, DateTime, TableName, PrimaryKey, Status, "
        "  Field1Name, Field1Value, Field2Name, Field2Value, CompanyAppID, CompanyID, Identifier) "
        "  SELECT LogSN, UserID, UserName, HostName, ComputerName, DateTime, TableName, PrimaryKey, Status, Field1Name, "
        "  Field1Value, Field2Name, Field2Value, CompanyAppID, CompanyID, Identifier FROM old.Logs "
        "  WHERE LogSN NOT IN (SELECT LogSN FROM main.Logs);"
        "COMMIT;"
        "DETACH DATABASE old;";
    // ATTACH takes its file name as a bound value; the rest runs as one script.
    sqlite3_stmt* attach = nullptr;
    const char* rest = nullptr;
    // sqlite3_prepare_v2 compiles only the first statement, ATTACH, and points rest at the text
    // after it.
    int rc = sqlite3_prepare_v2(db, sql.constData(), -1, &attach, &rest);
    if (rc == SQLITE_OK) {
        const QByteArray path = old.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the path bytes, so the binding does not rely on path
        // outliving the step.
        sqlite3_bind_text(attach, 1, path.constData(), -1, SQLITE_TRANSIENT);
        // ATTACH returns no rows, so only SQLITE_DONE counts as success; any other result is
        // treated as an error, and its text is read from sqlite3_errmsg below.
        rc = sqlite3_step(attach) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
        sqlite3_finalize(attach);
    }
    char* error = nullptr;
    // sqlite3_exec runs the remaining statements in order and stops at the first one that fails,
    // allocating its message in error.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, rest, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        // The script's own message is preferred; if there is none (prepare or ATTACH failed), the
        // connection's last error is used.
        const QString message = error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_free(error);
        close();
        fail(QStringLiteral("cannot keep the saved filters and activity log of %1: %2; move it aside to start afresh")
                 .arg(oldDirectory, message));
    }
    close();
}

}  // namespace

// On false, scale is left as it was.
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

// Fixed names, the company databases, Alerts, the OLAP catalogues and Reporting, grouped in the
// same sequence in which generate reports finished databases.
QStringList databaseNames()
{
    QStringList names = {QStringLiteral("VeslanSecurity"), QStringLiteral("Common"), QStringLiteral("Base_Branches"),
                         QStringLiteral("Anbar"), QStringLiteral("ProductPlanning")};
    for (const auto& c : companyDatabases())
        names << c.database;
    names << QStringLiteral("Alerts") << olapDatabaseNames() << QStringLiteral("Reporting");
    return names;
}

QStringList generate(const GeneratorOptions& options)
{
    // trimmed() makes a path of spaces count as none.
    if (options.outputDirectory.trimmed().isEmpty())
        fail(QStringLiteral("no output directory given"));
    if (!options.today.isValid())
        fail(QStringLiteral("no valid \"today\" given"));

    // An absolute, cleaned path gives "out/" and "./out" the same file name, and makes
    // target.dir() the real parent.
    const QFileInfo target(QDir::cleanPath(QFileInfo(options.outputDirectory).absoluteFilePath()));
    // A dangling link reports false from exists() but true from isSymLink, so it still counts as
    // present and checkReplaceable refuses it.
    const bool replacing = target.exists() || target.isSymLink();
    if (replacing) {
        if (!options.force)
            fail(QStringLiteral("%1 already exists; give --force to replace it").arg(target.filePath()));
        checkReplaceable(target);
    }
    QDir parent = target.dir();
    // mkpath also creates every missing ancestor.
    if (!parent.exists() && !QDir().mkpath(parent.path()))
        fail(QStringLiteral("cannot create %1").arg(parent.path()));

    // Everything is written beside the target and moved into place at the end.
    QTemporaryDir work(parent.filePath(QLatin1Char('.') + target.fileName() + QStringLiteral(".partial-XXXXXX")));
    // The template's XXXXXX becomes unique characters, and the leading dot hides the directory.
    // Keeping it in the same parent lets the final step be a rename.
    if (!work.isValid())
        fail(QStringLiteral("cannot create a working directory in %1: %2").arg(parent.path(), work.errorString()));
    // It becomes the server directory: readable as an ordinary directory, not only
    // by its maker as a temporary one.
    QFile::setPermissions(work.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                           | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                           | QFileDevice::ExeOther);

    // Names in completion order; they are returned only once the move has succeeded.
    QStringList written;
    try {
        // The sizes and catalogue are set before buildBusiness, which receives the context. The
        // business lives only for this try block, and context.business points at it.
        BuildContext context;
        context.directory = QDir(work.path());
        context.seed = options.seed;
        context.scale = options.scale;
        context.today = options.today;
        context.sizes = sizesFor(options.scale);
        context.catalogue = buildCatalogue(options.scale);
        const std::unique_ptr<Business> business = buildBusiness(context);
        context.business = business.get();

        // Summed from every database for GenerationStatistics.
        long long rows = 0;
        const auto done = [&](const QString& name) {
            written << name;
            if (options.progress)
                options.progress(name);
        };
        // The row count is read before finish() and added to the total; the name is then reported.
        const auto finish = [&](SqliteFile& file, const QString& name) {
            rows += file.rows();
            file.finish();
            done(name);
        };
        // These three writers open, fill and close their own files and return their row counts;
        // none of them waits for the simulation.
        rows += writeSecurity(context);
        done(QStringLiteral("VeslanSecurity"));
        rows += writeCommon(context);
        done(QStringLiteral("Common"));
        rows += writeBaseBranches(context);
        done(QStringLiteral("Base_Branches"));

        // The databases the business's facts go into stay open while it is simulated.
        SqliteFile reporting(context.pathOf(QStringLiteral("Reporting")));
        // Master rows come first, then the empty fact tables that simulate fills.
        writeReporting(context, reporting);
        createReportingFacts(reporting);
        SqliteFile anbar(context.pathOf(QStringLiteral("Anbar")));
        writeAnbar(context, anbar);
        createAnbarFacts(anbar);
        SqliteFile planning(context.pathOf(QStringLiteral("ProductPlanning")));
        writeProductPlanning(context, planning);
        createPlanningFacts(planning);
        // unique_ptr keeps each SqliteFile at a fixed address as the vector grows, which the raw
        // pointers in files.companies rely on.
        std::vector<std::unique_ptr<SqliteFile>> companyFiles;
        FactFiles files;
        files.anbar = &anbar;
        files.planning = &planning;
        files.reporting = &reporting;
        // companyFiles[i] belongs to business->companies[i], a pairing the finishing loop below
        // relies on.
        for (const CompanyModel& company : business->companies) {
            companyFiles.push_back(std::make_unique<SqliteFile>(context.pathOf(company.database)));
            writeCompany(context, company, *companyFiles.back());
            createCompanyFacts(*companyFiles.back(), company.optionalTables);
            files.companies.push_back(companyFiles.back().get());
        }
        SqliteFile alerts(context.pathOf(QStringLiteral("Alerts")));
        createAlertsDatabase(alerts);
        files.alerts = &alerts;

        // Holds the last count the callback reported, or zero if it was never called.
        long long salesLines = 0;
        simulate(context, *business, files,
                 [&](const SimulationProgress& p) {
                     salesLines = p.salesLines;
                     if (options.monthProgress)
                         options.monthProgress(p.month, p.monthsDone, p.months, p.salesLines);
                 });

        // Reporting gets no index call here; it stays open until the production figures are added.
        indexAnbarFacts(anbar);
        indexPlanningFacts(planning);
        for (auto& file : companyFiles)
            indexCompanyFacts(*file);
        indexAlerts(alerts);
        finish(anbar, QStringLiteral("Anbar"));
        finish(planning, QStringLiteral("ProductPlanning"));
        for (std::size_t i = 0; i < companyFiles.size(); ++i)
            finish(*companyFiles[i], business->companies[i].database);
        finish(alerts, QStringLiteral("Alerts"));
        // The cubes' stars are summed from the files just completed.
        rows += writeOlapCatalogs(context, done);
        // The reporting database's figures are summed from the files just completed.
        writeProductionFigures(context, reporting);
        finish(reporting, QStringLiteral("Reporting"));
        // This runs on the finished file inside the working directory, before the old directory
        // moves, so a failure here leaves the old one in place.
        if (replacing)
            keepUserRows(target.filePath(), context.pathOf(QStringLiteral("Reporting")));
        // Filled only when every database has been written.
        if (options.statistics) {
            options.statistics->rows = rows;
            options.statistics->salesLines = salesLines;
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
        // QTemporaryDir reserves a unique name. Removing the empty directory frees that name for
        // the rename.
        QTemporaryDir aside(parent.filePath(QLatin1Char('.') + target.fileName() + QStringLiteral(".old-XXXXXX")));
        if (!aside.isValid() || !QDir().rmdir(aside.path()))
            fail(QStringLiteral("cannot move %1 aside").arg(target.filePath()));
        // Otherwise the destructor at the end of this block would delete the old data just moved
        // to this path.
        aside.setAutoRemove(false);
        if (!QDir().rename(target.filePath(), aside.path()))
            fail(QStringLiteral("cannot move %1 aside").arg(target.filePath()));
        oldPath = aside.path();
    }
    // If the new directory cannot take the target's name, the old one is renamed back so the
    // target keeps its previous content.
    if (!QDir().rename(work.path(), target.filePath())) {
        if (!oldPath.isEmpty())
            QDir().rename(oldPath, target.filePath());
        fail(QStringLiteral("cannot move the new databases to %1").arg(target.filePath()));
    }
    // The directory now lives at the target, so the destructor must not try to remove it.
    work.setAutoRemove(false);
    // The result is ignored: a leftover ".old-" directory does not fail a run whose new databases
    // are already in place.
    if (!oldPath.isEmpty())
        QDir(oldPath).removeRecursively();
    return written;
}

}  // namespace demo
