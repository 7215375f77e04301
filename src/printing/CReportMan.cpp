/*
 * Implements the report manager over the data library's shared system object and the app's report
 * and security connections. SetTemplate seeds the system object once. DefineConnection keeps a
 * single report connection that matches the caller's server, database, user and password.
 * GetReportInfo reads one report's printing parameters through the security connection and closes
 * it afterwards. The reporting user's name lives in a function-local static shared by every
 * manager, and ReportManager holds the program-wide instance.
 */
#include "printing/CReportMan.h"

#include "app/Connections.h"
#include "datalib/CConnection.h"
#include "datalib/CSystem.h"
#include "platform/db/Error.h"

namespace printing {

namespace {

// Being function-local, the name exists from first use, whatever order static objects are
// initialised in.
QString& userName()
{
    static QString name;
    return name;
}

}  // namespace

CReportMan::~CReportMan()
{
    // This only marks the manager done; it closes no connection.
    Done();
}

datalib::CSystem* CReportMan::Template() const
{
    return datalib::SystemObject();
}

void CReportMan::SetTemplate(const datalib::CSystem* aTemplate)
{
    // An existing system object wins: a second template, or a null one, changes nothing.
    if (datalib::SystemObject() || !aTemplate)
        return;
    datalib::CSystem* system = datalib::CreateSystemObject();
    system->SetLogFileName(aTemplate->LogFileName());
    system->SetSetFileName(aTemplate->SetFileName());
    system->SetDateFormat(aTemplate->DateFormat());
}

void CReportMan::DefineConnection(datalib::CConnection* aConnection)
{
    if (!aConnection)
        return;
    std::unique_ptr<datalib::CConnection>& report = app::ReportConnection();
    // When the report connection itself is handed in, it must not be closed and reopened.
    if (report.get() == aConnection)
        return;
    // If any one of the four settings differs, the old connection is dropped. Done runs before
    // reset so the connection is shut down before it is destroyed.
    if (report && (report->SQLServerName() != aConnection->SQLServerName() ||
                   report->SQLDatabaseName() != aConnection->SQLDatabaseName() ||
                   report->SQLUserId() != aConnection->SQLUserId() ||
                   report->SQLPassword() != aConnection->SQLPassword())) {
        report->Done();
        report.reset();
    }
    if (report)
        return;
    // Without a system object no connection can be made, and ReportConnection stays empty.
    datalib::CSystem* system = datalib::SystemObject();
    if (!system)
        return;
    auto made = system->NewConnection(aConnection->SQLServerName(), aConnection->SQLDatabaseName(),
                                      aConnection->SQLUserId(), aConnection->SQLPassword());
    made->SetIniFileName(aConnection->IniFileName());
    // Reports may run long: both time-outs are 500 seconds, whatever the given ones.
    made->Connection().ConnectionTimeout = 500;
    made->Connection().CommandTimeout = 500;
    made->OpenConnection();
    // The connection is stored only after OpenConnection returns, so an open that throws leaves
    // ReportConnection empty.
    report = std::move(made);
}

QString CReportMan::rpUserName()
{
    return userName();
}

void CReportMan::SetrpUserName(const QString& name)
{
    userName() = name;
}

void CReportMan::GetReportInfo(const QString& aReportName, QString& aTitle, QString& aSign, QString& aCopies,
                               QString& aISONo)
{
    try {
        // The security connection is reopened for each lookup and closed again at the end, whether
        // or not the query succeeded.
        app::ReopenSecurityConnection();
        std::unique_ptr<datalib::CConnection>& security = app::SecurityConnection();
        if (!security)
            return;
        db::Recordset rs = security->Connection().Execute(
            QStringLiteral(" SELECT TOP 1 RepPar.Title, RepPar.Sign, RepPar.Copies, RepPar.ISONo ") +
            QStringLiteral(" FROM AppRep INNER JOIN RepPar ON AppRep.AppRepID = RepPar.AppRepID ") +
            QStringLiteral(" WHERE (AppRep.ApplicationID = ") + QStringLiteral("62") + QStringLiteral(" ) ") +
            QStringLiteral(" AND (AppRep.ReportName = ") + db::SqlLiteral(aReportName) + QStringLiteral(") ") +
            QStringLiteral(" AND (RepPar.ExecDate <= dbo.JToday(GETDATE(), '')) ") +
            QStringLiteral(" AND (RepPar.CompanyID = ") + QStringLiteral("23") + QStringLiteral(" ) ") +
            QStringLiteral(" ORDER BY RepPar.ExecDate DESC "));
        // TOP 1 with ORDER BY ExecDate DESC yields the newest parameters already in force; when no
        // row comes back, the outputs keep their values.
        if (rs.rows().size() == 1) {
            const db::Row& row = rs.rows().front();
            aTitle = row[0].toString();
            aSign = row[1].toString();
            aCopies = row[2].toString();
            aISONo = row[3].toString();
        }
        rs.Close();
    } catch (const db::Error&) {
    } catch (const std::exception&) {
    }
    // This is a separate try, so a failed query never skips the close.
    try {
        app::CloseConnection(app::SecurityConnection());
    } catch (const db::Error&) {
    }
}

void CReportMan::ShowReport(const QString&, const QString&, const QString&) {}
void CReportMan::GetReport(double) {}
void CReportMan::ShowReportForm(void*) {}
void CReportMan::InitBaseData(int, double) {}

std::unique_ptr<CReportMan>& ReportManager()
{
    static std::unique_ptr<CReportMan> manager;
    return manager;
}

}  // namespace printing
