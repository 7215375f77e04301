/*
 * Starts programs detached through QProcess without waiting for them. An empty program name fails
 * before any start is tried. A shared launcher is the service default.
 */
#include "platform/os/ProcessLauncher.h"

#include <QProcess>

namespace platform {

bool DetachedProcessLauncher::start(const QString& program, const QStringList& arguments)
{
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, arguments);
}

ProcessLauncher& ServiceDefault<ProcessLauncher>::instance()
{
    static DetachedProcessLauncher launcher;
    return launcher;
}

}  // namespace platform
