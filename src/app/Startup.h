#pragma once
// The start routine: the working files beside the executable, the embedded server,
// the security connections and the application check, then the main window and the
// event loop, or a command that runs instead of them.

#include <QString>
#include <QStringList>
#include <QWidget>

#include <exception>
#include <functional>
#include <map>
#include <memory>

namespace db::embedded {
class EmbeddedServer;
}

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

// What becomes of an error that escaped every window (the application object's last
// catch): a database error is the library's report with the connection-failure
// heading; anything else is written to the library's log and shown under "خطا".
void ShowEscapedError(const std::exception* error);

// The embedded server's directory: Deployment.ini's [EmbeddedServer] Directory, or
// "servers" in the user's data directory of the program.
QString EmbeddedServerDirectory();
// The server side of the embedded server: its procedures and functions, registered
// by whoever starts it (the program's main registers the demo servers' own).
using ServerProcedures = std::function<void(db::embedded::EmbeddedServer&)>;
// Makes the embedded server on that directory, with the procedures and the
// linked-server names, the server that "embedded" connections reach.
void StartEmbeddedServer(const ServerProcedures& procedures = {});

// While the returned watch lives, the program ends with the desktop session: SIGTERM,
// SIGHUP or SIGINT close the main window (whatever mainWindow gives then) as its Exit
// command does (its unload writes the Logout row and releases the session), and the
// event loops end, also those of messages that are up. It may come while the window
// is still being made (a command-line login's message): the maker then finds the
// exit requested.
std::unique_ptr<QObject> WatchTheDesktopSession(std::function<QWidget*()> mainWindow);

// Names a window whose first paint ends the program, after it prints on standard
// output how long after the process's start that came (the start-up as a user sees
// it; docs/building.md).
inline constexpr const char* kFirstPaintVariable = "REPORTS_FIRST_PAINT";

// What the caller of RunApplication supplies.
struct StartOptions {
    // The main window, made inside the application object.
    std::function<std::unique_ptr<QWidget>()> makeMainWindow;
    ServerProcedures serverProcedures;
    // Commands that run instead of the main window once the security connections are
    // open, by their first word ("--run"): they get the words after it and their
    // result is the exit code. They run on the offscreen platform (no display needed)
    // and every message goes to standard error.
    std::map<QString, std::function<int(const QStringList& words)>> commands;
};

// The whole start: PrepareStart, the embedded server, the security connections and
// the application check, then the main window (made by the caller's function, which
// runs inside the application object) and the event loop, or a command of options.
int RunApplication(int argc, char** argv, const StartOptions& options);
int RunApplication(int argc, char** argv, const std::function<std::unique_ptr<QWidget>()>& makeMainWindow);

}  // namespace app
