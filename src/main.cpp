/*
 * Starts the application with options for the main window's maker, the embedded server's demo
 * procedures and a "--run" command whose words go to the report runner.
 */
#include "app/Startup.h"
#include "demo/procedures/Procedures.h"
#include "shell/ReportRunner.h"
#include "shell/mdiMain.h"

int main(int argc, char** argv)
{
    app::StartOptions options;
    options.makeMainWindow = [] { return std::make_unique<shell::mdiMain>(); };
    // The embedded server answers with the demo servers' procedures.
    options.serverProcedures = demo::registerProcedures;
    options.commands[QStringLiteral("--run")] = [](const QStringList& words) { return shell::RunReportCommand(words); };
    return app::RunApplication(argc, argv, options);
}
