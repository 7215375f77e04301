/*
 * Starts the program as far as its login inside a private temporary directory and takes it down
 * again. The constructor and destructor work as a pair around one test: the constructor installs
 * copies, paths, the system object, the embedded server and connections in a fixed order, and the
 * destructor closes and clears those same shared settings so that the next test starts from
 * nothing.
 */
#include "support/StartedProgram.h"

#include "app/Connections.h"
#include "app/Startup.h"
#include "calendar/ServerDate.h"
#include "datalib/CSystem.h"
#include "grids/Context.h"
#include "platform/db/Connection.h"
#include "platform/db/embedded/EmbeddedServer.h"
#include "printing/CReportMan.h"
#include "security/login/Login.h"
#include "support/DemoServers.h"

namespace testing_support {

// The demo servers are copied into the private directory before the embedded server is installed
// on that copy. The Jalali date cache is cleared so that a date cached by an earlier test cannot
// carry over. started_ records only whether the security connections opened.
StartedProgram::StartedProgram()
{
    CopyDemoServers(servers());
    WriteStartFiles(dir_.path());
    app::SetAppPaths(dir_.filePath(QStringLiteral("reports")));
    datalib::CreateSystemObject();
    InstallDemoServer(servers());
    app::InstallServerDateQuery();
    calendar::ClearServerJalaliDateCacheForTests();
    started_ = app::OpenSecurityConnections();
}

// Session windows are released before the connections close. The session factory and the date
// query are set to null, and the session values are reset to their defaults.
StartedProgram::~StartedProgram()
{
    security::login::ReleaseSessionWindows();
    printing::ReportManager().reset();
    app::CloseConnection(app::ReportConnection());
    app::CloseConnection(app::CommonConnection());
    app::CloseConnection(app::SecurityConnection());
    app::ReportServerName().clear();
    db::setEmbeddedSessionFactory(nullptr);
    calendar::SetServerDateQuery(nullptr);
    datalib::ReleaseSystemObject();
    grids::context().session() = security::SessionValues();
}

// Uses its own connection to the embedded "Reporting" catalog. A null cell prints as "<null>", so
// it stays distinct from empty text: a row of 5, null and "x" gives "5|<null>|x".
QStringList StartedProgram::logRows() const
{
    db::Connection connection;
    connection.Open(QStringLiteral("embedded"), QStringLiteral("Reporting"), QString(), QString());
    db::Recordset rs = connection.Execute(QStringLiteral(
        "SELECT LogSN, UserID, UserName, HostName, TableName, PrimaryKey, Status, Field1Name, Field1Value, "
        "Field2Name, Field2Value, CompanyAppID, CompanyID, Identifier FROM Logs WHERE DateTime >= '2026-12-13' "
        "ORDER BY LogSN"));
    QStringList rows;
    for (const db::Row& row : rs.rows()) {
        QStringList cells;
        for (const db::Value& v : row)
            cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        rows << cells.join(u'|');
    }
    return rows;
}

}  // namespace testing_support
