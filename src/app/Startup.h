#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace app {

// The executable's name without extension; a name that ends in the letters "exe" in
// any case loses them ("Reports.exe" and "Reportsexe" both give "Reports").
QString ExeNameOf(const QString& executableFileName);

// The directory with exactly one trailing separator.
QString WithTrailingSeparator(const QString& directory);

// Process-wide values of the start-up, fixed for the run.
struct AppPaths {
    QString exeName;       // names the StartInfo.ini section and the working files
    QString appDirectory;  // the executable's directory, with a trailing separator
    QString workDirectory; // where the log and settings files go, trailing separator
    QString startInfoFile() const { return appDirectory + QStringLiteral("StartInfo.ini"); }
    QString connectionIniFile() const { return appDirectory + QStringLiteral("TarvenixCom.dbi"); }
    QString logFile() const { return workDirectory + exeName + QStringLiteral(".log"); }
    QString setFile() const { return workDirectory + exeName + QStringLiteral(".set"); }
};

const AppPaths& appPaths();
// Fixes the paths for an executable. The log and settings files stay beside it when
// its directory is writable, else they go to fallbackWorkDirectory (the user's data
// directory when empty).
void SetAppPaths(const QString& executablePath, const QString& fallbackWorkDirectory = QString());

// There is no component registry here: the library is part of the program, and a
// registration command cannot be started. With a file, whether that file exists.
bool RegisterDataLibrary(const QString& file);

// Steps of the start routine up to the main window: the system object, the date
// tables, the working files and the library check. False when start-up must end.
bool PrepareStart(const QString& executablePath);

// The embedded server's directory: Deployment.ini's [EmbeddedServer] Directory, or
// "servers" in the user's data directory of the program.
QString EmbeddedServerDirectory();
// Makes the embedded server on that directory, with its procedures and linked-server
// names, the server that "embedded" connections reach.
void StartEmbeddedServer();

// The whole start: PrepareStart, the embedded server, the security connections and
// the application check, then the main window (made by the caller's function, which
// runs inside the application object) and the event loop.
int RunApplication(int argc, char** argv, const std::function<std::unique_ptr<QWidget>()>& makeMainWindow);

}  // namespace app
