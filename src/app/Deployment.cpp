/*
 * Builds the path of Deployment.ini from the directory in appPaths and reads single keys from it
 * through the platform's INI reader.
 */
#include "app/Deployment.h"

#include "app/Startup.h"
#include "platform/os/IniFile.h"

namespace app {

QString DeploymentFile()
{
    return appPaths().appDirectory + QStringLiteral("Deployment.ini");
}

QString DeploymentValue(const QString& section, const QString& key, const QString& defaultValue)
{
    return platform::ReadIniValue(DeploymentFile(), section, key, defaultValue);
}

}  // namespace app
