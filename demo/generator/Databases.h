#pragma once
// One writer per database of the demo server.

#include "Catalogue.h"
#include "DemoModel.h"
#include "Generator.h"

#include <QDir>

namespace demo {

struct BuildContext {
    QDir directory;  // where the files go (the temporary directory of the run)
    std::uint64_t seed = 1;
    Scale scale = Scale::Default;
    QDate today;
    Sizes sizes{};
    Catalogue catalogue;

    QString pathOf(const QString& database) const { return directory.filePath(database + QStringLiteral(".sqlite")); }
};

void writeSecurity(const BuildContext& context);
void writeCommon(const BuildContext& context);
void writeReporting(const BuildContext& context);
void writeAnbar(const BuildContext& context);
void writeProductPlanning(const BuildContext& context);
void writeBaseBranches(const BuildContext& context);
void writeCompany(const BuildContext& context, const CompanyDatabase& company);

// The stored form of a demo user's password: Argon2id of the credential text with the
// password component's parameters. The salt comes from the seed and the user code, so
// that one seed always writes the same file.
QString demoCredentialHash(const QString& credential, std::uint64_t seed, int userCode);

}  // namespace demo
