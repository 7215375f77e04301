#pragma once
// The deployment's own settings file, Deployment.ini beside the executable: what one
// installation of the program sets (logins, default passwords, servers, the embedded
// server's directory), read by key.

#include <QString>

namespace app {

// A value of "Deployment.ini" beside the executable: the logins, encoded default
// passwords, default server table, OLAP defaults and embedded-server settings of a
// deployment. Missing file or key → defaultValue.
QString DeploymentValue(const QString& section, const QString& key, const QString& defaultValue = QString());
QString DeploymentFile();

}  // namespace app
