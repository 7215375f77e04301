#include "Procedures.h"

#include "platform/db/embedded/EmbeddedServer.h"
#include "platform/jalali/JalaliCore.h"

#include <QSysInfo>

namespace demo {
namespace {

using db::Type;
using db::Value;
using db::embedded::FunctionDefinition;
using db::embedded::ProcedureContext;
using db::embedded::ProcedureDefinition;
using db::embedded::ProcedureParameter;

ProcedureParameter integer(const char* name, bool output = false)
{
    ProcedureParameter p;
    p.name = QString::fromLatin1(name);
    p.type = Type::Integer;
    p.output = output;
    return p;
}

ProcedureParameter text(const char* name, int size, bool output = false)
{
    ProcedureParameter p;
    p.name = QString::fromLatin1(name);
    p.type = Type::Text;
    p.size = size;
    p.output = output;
    return p;
}

// decimal(18,4): the system's serials and identifiers.
ProcedureParameter serial(const char* name, bool output = false)
{
    ProcedureParameter p;
    p.name = QString::fromLatin1(name);
    p.type = Type::Decimal;
    p.precision = 18;
    p.scale = 4;
    p.output = output;
    return p;
}

ProcedureParameter bit(const char* name, bool output = false)
{
    ProcedureParameter p;
    p.name = QString::fromLatin1(name);
    p.type = Type::Bit;
    p.output = output;
    return p;
}

// The rows of the first result of a statement.
std::vector<db::Row> rowsOf(ProcedureContext& context, const QString& sql, const std::vector<Value>& parameters)
{
    std::vector<db::Recordset> results = context.execute(sql, parameters);
    if (results.empty())
        return {};
    return results.front().rows();
}

Value serialValue(qint64 units) { return Value::decimal(db::Decimal(units, 4)); }

// A serial at the scale of decimal(18,4), in units of 0.0001; 0 for null.
qint64 serialUnits(const Value& value)
{
    const auto d = value.toDecimal();
    if (!d)
        return 0;
    const auto scaled = d->rescaled(4);
    return scaled ? scaled->units() : 0;
}

// --- VeslanSecurity -------------------------------------------------------------

// The user's display name and his status in a system; returns 1 for an unknown user.
int getAppUserInfo(ProcedureContext& c)
{
    const auto rows = rowsOf(c,
                             QStringLiteral("SELECT u.PersonnelNo, u.UserName, u.Semat, s.Status "
                                            "FROM VeslanSecurity.dbo.AppUser u "
                                            "LEFT JOIN VeslanSecurity.dbo.AppUserSystem s "
                                            "ON s.UserID = u.UserID AND s.SystemNO = ? "
                                            "WHERE u.UserID = ?"),
                             {c.argument(QStringLiteral("@SystemNO")), c.argument(QStringLiteral("@UserID"))});
    if (rows.empty()) {
        c.setOutput(QStringLiteral("@Status"), Value::integer(0));
        return 1;
    }
    const db::Row& r = rows.front();
    c.setOutput(QStringLiteral("@PersonnelNo"), r[0]);
    c.setOutput(QStringLiteral("@UserName"), r[1]);
    c.setOutput(QStringLiteral("@Semat"), r[2]);
    // No row for the system: the user may not use it.
    c.setOutput(QStringLiteral("@Status"), Value::integer(r[3].isNull() ? 0 : r[3].toInt64()));
    return 0;
}

// Jalali date of a day as eight digits yyyymmdd. Eight, not six, so that dates of
// 1399 and 1400 compare in the right order as texts (RepPar.ExecDate is kept alike);
// the style is accepted and does not change the form.
Value jToday(const std::vector<Value>& arguments)
{
    if (arguments.empty() || arguments[0].isNull())
        return Value();
    const QDate day = arguments[0].toDateTime().date();
    if (!day.isValid())
        return Value();
    const jalali::Date j = jalali::fromGregorian(day.year(), day.month(), day.day());
    return Value::text(QStringLiteral("%1%2%3")
                           .arg(j.year, 4, 10, QLatin1Char('0'))
                           .arg(j.month, 2, 10, QLatin1Char('0'))
                           .arg(j.day, 2, 10, QLatin1Char('0')));
}

// --- Common ---------------------------------------------------------------------

int countSystemLocation(ProcedureContext& c)
{
    const auto rows = rowsOf(c,
                             QStringLiteral("SELECT COUNT(*) FROM Common.dbo.V_UserSystemLocation "
                                            "WHERE UserID = ? AND SystemNO = ?"),
                             {c.argument(QStringLiteral("@UserID")), c.argument(QStringLiteral("@SystemNO"))});
    c.setOutput(QStringLiteral("@Count"), Value::integer(rows.empty() ? 0 : rows.front()[0].toInt64()));
    return 0;
}

// The user's location when he has one; returns 1 when he has none.
int getSystemLocationInfo(ProcedureContext& c)
{
    const auto rows = rowsOf(c,
                             QStringLiteral("SELECT TOP 1 SystemLocationSN, Sharh FROM Common.dbo.V_UserSystemLocation "
                                            "WHERE UserID = ? AND SystemNO = ? ORDER BY SystemLocationSN"),
                             {c.argument(QStringLiteral("@UserID")), c.argument(QStringLiteral("@SystemNO"))});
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
    if (rows.empty() || rows.front()[0].isNull()) {
        c.setOutput(QStringLiteral("@Identifier"), serialValue(0));
        return 1;
    }
    c.setOutput(QStringLiteral("@Identifier"), rows.front()[0]);
    return 0;
}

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

// --- Reporting ------------------------------------------------------------------

// One row of the activity log. The key the caller gives is his location's
// identifier; the row's own key is the next serial above every key already taken
// from it (identifier + 1, + 2, …), so the site stays in its fraction and two rows
// never share a key. The time is the server's, the computer name the server's view
// of the caller.
// Inserts a row whose key is formed here from the identifier the client gives as its
// default: the identifier plus a whole number, so keys of one location never collide.
// Another session may take the same key between the look-up and the insert; the
// key's uniqueness refuses the second, which then takes the next one.
qint64 insertWithSerial(ProcedureContext& c, const QString& table, const QString& key, qint64 base,
                        const QString& insert, std::vector<Value> rest)
{
    for (int attempt = 1;; ++attempt) {
        const auto last = rowsOf(c, QStringLiteral("SELECT MAX(%1) FROM %2 WHERE %1 >= ?").arg(key, table),
                                 {serialValue(base)});
        qint64 next = base + 10000;
        if (!last.empty() && !last.front()[0].isNull()) {
            const qint64 taken = serialUnits(last.front()[0]);
            next = base + ((taken - base) / 10000 + 1) * 10000;
        }
        std::vector<Value> values{serialValue(next)};
        values.insert(values.end(), rest.begin(), rest.end());
        try {
            c.execute(insert, values);
            return next;
        } catch (const db::Error&) {
            if (attempt == 3)
                throw;
        }
    }
}

int logsInsert(ProcedureContext& c)
{
    const qint64 base = serialUnits(c.argument(QStringLiteral("@LogSN")));
    Value computer = c.argument(QStringLiteral("@ComputerName"));
    if (computer.isNull() || computer.toString().trimmed().isEmpty())
        computer = Value::text(QSysInfo::machineHostName());
    insertWithSerial(
        c, QStringLiteral("Reporting.dbo.Logs"), QStringLiteral("LogSN"), base,
        QStringLiteral("INSERT INTO Reporting.dbo.Logs (LogSN, UserID, UserName, HostName, ComputerName, DateTime, "
                       "TableName, PrimaryKey, Status, Field1Name, Field1Value, Field2Name, Field2Value, CompanyAppID, "
                       "CompanyID, Identifier) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {c.argument(QStringLiteral("@UserID")), c.argument(QStringLiteral("@UserName")),
         c.argument(QStringLiteral("@HostName")), computer, Value::dateTime(c.now()),
         c.argument(QStringLiteral("@TableName")), c.argument(QStringLiteral("@PrimaryKey")),
         c.argument(QStringLiteral("@Status")), c.argument(QStringLiteral("@Field1Name")),
         c.argument(QStringLiteral("@Field1Value")), c.argument(QStringLiteral("@Field2Name")),
         c.argument(QStringLiteral("@Field2Value")), c.argument(QStringLiteral("@CompanyAppID")),
         c.argument(QStringLiteral("@CompanyID")), c.argument(QStringLiteral("@Identifier"))});
    return 0;
}

// A saved filter; the key formed here goes back in @FilterNameSN.
int filterNameInsert(ProcedureContext& c)
{
    const qint64 base = serialUnits(c.argument(QStringLiteral("@FilterNameSN")));
    const qint64 key = insertWithSerial(
        c, QStringLiteral("Reporting.dbo.tFilterName"), QStringLiteral("FilterNameSN"), base,
        QStringLiteral("INSERT INTO Reporting.dbo.tFilterName (FilterNameSN, Name, UserID, DataViewID, FilterClip) "
                       "VALUES (?, ?, ?, ?, ?)"),
        {c.argument(QStringLiteral("@Name")), c.argument(QStringLiteral("@UserID")),
         c.argument(QStringLiteral("@DataViewID")), c.argument(QStringLiteral("@FilterClip"))});
    c.setOutput(QStringLiteral("@FilterNameSN"), serialValue(key));
    return 0;
}

ProcedureDefinition procedure(const char* database, const char* name, QList<ProcedureParameter> parameters,
                              db::embedded::ProcedureBody body)
{
    return ProcedureDefinition{QString::fromLatin1(database), QString::fromLatin1(name), std::move(parameters), std::move(body)};
}

}  // namespace

void registerProcedures(db::embedded::EmbeddedServer& server)
{
    // Security: the user look-up of the login, and the Jalali date of the report
    // parameters.
    server.addProcedure(procedure("VeslanSecurity", "_sp_GetAppUserInfo",
                                  {integer("@SystemNO"), integer("@UserID"), integer("@PersonnelNo", true),
                                   text("@UserName", 100, true), text("@Semat", 100, true), integer("@Status", true)},
                                  getAppUserInfo));
    server.addFunction(FunctionDefinition{QStringLiteral("VeslanSecurity"), QStringLiteral("JToday"), Type::Text, 2, jToday});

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
    server.addProcedure(procedure("Common", "_sp_GetConnectionInfo",
                                  {serial("@SystemLocationSN"), text("@ConnectionName", 50), text("@ServerName", 100, true),
                                   text("@ServerIP", 100, true), text("@DatabaseName", 100, true),
                                   text("@LoginName", 100, true), text("@Password", 200, true),
                                   integer("@ConnectTimeout", true), integer("@CommandTimeout", true),
                                   bit("@IsTrusted", true), text("@IniFileName", 100, true)},
                                  getConnectionInfo));
    server.addProcedure(procedure("Common", "_spv_SystemUserAccess",
                                  {integer("@SystemNO"), integer("@UserID"), serial("@SystemLocationSN")}, systemUserAccess));

    // Reporting: the activity log.
    server.addProcedure(procedure("Reporting", "_Logs_Insert",
                                  {serial("@LogSN"), integer("@UserID"), text("@UserName", 100), text("@HostName", 100),
                                   text("@ComputerName", 100), text("@TableName", 100), text("@PrimaryKey", 50),
                                   integer("@Status"), text("@Field1Name", 255), text("@Field1Value", 1000),
                                   text("@Field2Name", 255), text("@Field2Value", 1000), integer("@CompanyAppID"),
                                   integer("@CompanyID"), serial("@Identifier")},
                                  logsInsert));
    // Reporting: the saved filters of the data views.
    server.addProcedure(procedure("Reporting", "_tFilterName_Insert",
                                  {serial("@FilterNameSN", true), text("@Name", 100), integer("@UserID"),
                                   text("@DataViewID", 100), text("@FilterClip", 1073741823)},
                                  filterNameInsert));
}

}  // namespace demo
