// The common database: locations, identifier, company, connections and rights.

#include "ProcedureSupport.h"

namespace demo::procedures {
namespace {

// Counts the view's rows for one user in one system, returns that count in @Count, and always
// returns 0.
int countSystemLocation(ProcedureContext& c)
{
    const auto rows = rowsOf(c,
                             QStringLiteral("SELECT COUNT(*) FROM Common.dbo.V_UserSystemLocation "
                                            "WHERE UserID = ? AND SystemNO = ?"),
                             {c.argument(QStringLiteral("@UserID")), c.argument(QStringLiteral("@SystemNO"))});
    // COUNT(*) yields one row; the empty check covers a statement that returned no result set,
    // which is reported as a count of 0.
    c.setOutput(QStringLiteral("@Count"), Value::integer(rows.empty() ? 0 : rows.front()[0].toInt64()));
    return 0;
}

// The user's location when he has one; returns 1 when he has none.
int getSystemLocationInfo(ProcedureContext& c)
{
    // When a user has several locations, TOP 1 with ORDER BY SystemLocationSN picks the lowest
    // serial, so repeated calls return the same location.
    const auto rows = rowsOf(c,
                             QStringLiteral("SELECT TOP 1 SystemLocationSN, Sharh FROM Common.dbo.V_UserSystemLocation "
                                            "WHERE UserID = ? AND SystemNO = ? ORDER BY SystemLocationSN"),
                             {c.argument(QStringLiteral("@UserID")), c.argument(QStringLiteral("@SystemNO"))});
    // Returns 1 without setting either output.
    if (rows.empty())
        return 1;
    c.setOutput(QStringLiteral("@SystemLocationSN"), rows.front()[0]);
    c.setOutput(QStringLiteral("@Sharh"), rows.front()[1]);
    return 0;
}

// An unknown location gets the identifier 0, which only lets its user view.
int getIdentifier(ProcedureContext& c)
{
    const auto rows = rowsOf(c, QStringLiteral("SELECT Identifier FROM Common.dbo.SystemLocation WHERE SystemLocationSN = ?"),
                             {c.argument(QStringLiteral("@SystemLocationSN"))});
    // A null Identifier is treated like a missing location. Both cases set serialValue(0), which
    // is 0.0000 in decimal(18,4), and return 1.
    if (rows.empty() || rows.front()[0].isNull()) {
        c.setOutput(QStringLiteral("@Identifier"), serialValue(0));
        return 1;
    }
    c.setOutput(QStringLiteral("@Identifier"), rows.front()[0]);
    return 0;
}

// Reaches the company through the location's CompanyNO; when there is no matching location or
// company row, it returns 1 and sets neither output.
int getCompanyId(ProcedureContext& c)
{
    const auto rows = rowsOf(c,
                             QStringLiteral("SELECT c.Sharh, c.CompanyNO FROM Common.dbo.SystemLocation sl "
                                            "INNER JOIN Common.dbo.Company c ON c.CompanyNO = sl.CompanyNO "
                                            "WHERE sl.SystemLocationSN = ?"),
                             {c.argument(QStringLiteral("@SystemLocationSN"))});
    if (rows.empty())
        return 1;
    c.setOutput(QStringLiteral("@CompanyName"), rows.front()[0]);
    c.setOutput(QStringLiteral("@CompanyNO"), rows.front()[1]);
    return 0;
}

// Where a location's named connection leads. Nothing defined: every output stays
// null (the caller reports "Connections not defined") and the result is 1.
int getConnectionInfo(ProcedureContext& c)
{
    const auto rows = rowsOf(c,
                             QStringLiteral("SELECT ServerName, ServerIP, DatabaseName, LoginName, Password, ConnectTimeout, "
                                            "CommandTimeout, IsTrusted, IniFileName FROM Common.dbo.ConnectionInfo "
                                            "WHERE SystemLocationID = ? AND ConnectionName = ?"),
                             {c.argument(QStringLiteral("@SystemLocationSN")), c.argument(QStringLiteral("@ConnectionName"))});
    if (rows.empty())
        return 1;
    const db::Row& r = rows.front();
    // The names are in the same order as the SELECT columns, and r[i] relies on that; a column
    // added to one list must go at the same place in the other.
    static const char* const outputs[] = {"@ServerName", "@ServerIP",       "@DatabaseName", "@LoginName",  "@Password",
                                          "@ConnectTimeout", "@CommandTimeout", "@IsTrusted", "@IniFileName"};
    for (std::size_t i = 0; i < std::size(outputs); ++i)
        c.setOutput(QString::fromLatin1(outputs[i]), r[i]);
    return 0;
}

// The user's rights per program name. They belong to the user in the system, the
// same at every location he may work at.
int systemUserAccess(ProcedureContext& c)
{
    // Calls execute directly rather than rowsOf, so every result set, not only the first, is
    // handed back to the caller. The LEFT JOIN keeps a right whose program has no SystemProgram
    // row and gives it a null Sharh.
    std::vector<db::Recordset> results = c.execute(
        QStringLiteral("SELECT a.Name, p.Sharh, a.Enabled, a.Ins, a.Upd, a.Del "
                       "FROM Common.dbo.SystemUserAccess a "
                       "LEFT JOIN Common.dbo.SystemProgram p ON p.SystemNO = a.SystemNO AND p.Name = a.Name "
                       "WHERE a.SystemNO = ? AND a.UserID = ? "
                       "ORDER BY a.SystemUserAccessSN"),
        {c.argument(QStringLiteral("@SystemNO")), c.argument(QStringLiteral("@UserID"))});
    for (auto& result : results)
        c.addResultSet(std::move(result));
    return 0;
}

}  // namespace

// Each entry pairs a procedure name in the Common database with its parameter list and body. The
// true argument marks an output, serial declares decimal(18,4), and text carries the declared
// size.
void registerCommon(db::embedded::EmbeddedServer& server)
{
    // Common: locations, identifier, company, connections and rights.
    server.addProcedure(procedure("Common", "_sp_Count_SystemLocation",
                                  {integer("@SystemNO"), integer("@UserID"), integer("@Count", true)}, countSystemLocation));
    server.addProcedure(procedure("Common", "_sp_GetSystemLocationInfo",
                                  {integer("@SystemNO"), integer("@UserID"), serial("@SystemLocationSN", true),
                                   text("@Sharh", 100, true)},
                                  getSystemLocationInfo));
    server.addProcedure(procedure("Common", "_sp_GetIdentifier", {serial("@SystemLocationSN"), serial("@Identifier", true)},
                                  getIdentifier));
    server.addProcedure(procedure("Common", "_sp_GetCompanyID_A2",
                                  {serial("@SystemLocationSN"), text("@CompanyName", 100, true), integer("@CompanyNO", true)},
                                  getCompanyId));
    // After the two inputs, the outputs follow the column order of getConnectionInfo's SELECT;
    // setOutput matches by name, so this order matters only to callers binding by position.
    server.addProcedure(procedure("Common", "_sp_GetConnectionInfo",
                                  {serial("@SystemLocationSN"), text("@ConnectionName", 50), text("@ServerName", 100, true),
                                   text("@ServerIP", 100, true), text("@DatabaseName", 100, true),
                                   text("@LoginName", 100, true), text("@Password", 200, true),
                                   integer("@ConnectTimeout", true), integer("@CommandTimeout", true),
                                   bit("@IsTrusted", true), text("@IniFileName", 100, true)},
                                  getConnectionInfo));
    server.addProcedure(procedure("Common", "_spv_SystemUserAccess",
                                  {integer("@SystemNO"), integer("@UserID"), serial("@SystemLocationSN")}, systemUserAccess));
}

}  // namespace demo::procedures
