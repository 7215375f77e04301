#pragma once
// One writer per database of the demo server.

#include "Business.h"
#include "Catalogue.h"
#include "DemoModel.h"
#include "Generator.h"

#include <QDir>

#include <functional>

namespace demo {

class SqliteFile;

struct BuildContext {
    QDir directory;  // where the files go (the temporary directory of the run)
    std::uint64_t seed = 1;
    Scale scale = Scale::Default;
    QDate today;
    Sizes sizes{};
    Catalogue catalogue;
    const Business* business = nullptr;

    QString pathOf(const QString& database) const { return directory.filePath(database + QStringLiteral(".sqlite")); }
};

// Each returns the rows it wrote.
qint64 writeSecurity(const BuildContext& context);
qint64 writeCommon(const BuildContext& context);
void writeReporting(const BuildContext& context, SqliteFile& file);
// The yearly figures behind vw_Production, the view and the build times, read from the
// complete and closed Anbar, ProductPlanning and Alerts files (ProductionFigures.cpp).
void writeProductionFigures(const BuildContext& context, SqliteFile& reporting);
// The OLAP metadata databases and the cube catalogs with their star tables, summed from
// the complete and closed company, Base_Branches, Anbar and ProductPlanning files
// (OlapCatalogs.cpp). `done` is called as each file is complete; returns the rows written.
qint64 writeOlapCatalogs(const BuildContext& context, const std::function<void(const QString&)>& done);
// Their database names, in the order they are written.
QStringList olapDatabaseNames();
// The master data of the databases the simulation then fills: they are written into
// files that stay open for its facts.
void writeAnbar(const BuildContext& context, SqliteFile& file);
void writeProductPlanning(const BuildContext& context, SqliteFile& file);
qint64 writeBaseBranches(const BuildContext& context);
void writeCompany(const BuildContext& context, const CompanyModel& company, SqliteFile& file);

// The stored form of a demo user's password: Argon2id of the credential text with the
// password component's parameters. The salt comes from the seed and the user code, so
// that one seed always writes the same file.
QString demoCredentialHash(const QString& credential, std::uint64_t seed, int userCode);

}  // namespace demo
