// The reporting database: the activity log, the saved filters and the build times of
// its summaries.

#include "ProcedureSupport.h"

#include <QSysInfo>

namespace demo::procedures {
namespace {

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

// When a summary of the reporting database was last built, as text ("2026-12-13
// 06:30:00", style 120, which keeps the seconds); NULL for a summary never built.
int getLastExec(ProcedureContext& c)
{
    const auto rows = rowsOf(c, QStringLiteral("SELECT LastExec FROM Reporting.dbo.LastExec WHERE Name = ?"),
                             {c.argument(QStringLiteral("@Name"))});
    Value text;
    if (!rows.empty() && !rows.front()[0].isNull())
        text = Value::text(rows.front()[0].toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    c.setOutput(QStringLiteral("@LastExec"), text);
    return 0;
}

}  // namespace

void registerReporting(db::embedded::EmbeddedServer& server)
{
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
    // Reporting: the build time of a summary (the comparison tree's caption).
    server.addProcedure(procedure("Reporting", "_sp_GetLastExec", {text("@Name", 50), text("@LastExec", 30, true)},
                                  getLastExec));
}

}  // namespace demo::procedures
