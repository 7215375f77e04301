#pragma once
// The embedded server: a directory of SQLite database files, one per database name,
// spoken to in T-SQL through our own front end. Procedures and scalar functions
// belong to the server side: whoever sets the server up registers them here, and
// clients call them by name exactly as they would call SQL Server's.

#include "platform/db/Session.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace db::embedded {

struct ProcedureParameter {
    QString name;  // with its "@"
    Type type = Type::Text;
    bool output = false;
    int size = 0;       // characters of a text
    int precision = 0;  // digits of a decimal
    int scale = 0;
    std::optional<Value> defaultValue;  // a parameter without one must be given
};

// What a procedure sees while it runs: its arguments, its outputs, and the caller's
// session, so that it reads and fills the caller's temporary tables.
class ProcedureContext {
public:
    virtual ~ProcedureContext() = default;
    // The value of a parameter ("@UserID", any case), converted to its declared type.
    virtual const Value& argument(const QString& name) const = 0;
    virtual void setOutput(const QString& name, const Value& value) = 0;
    // Runs T-SQL on the caller's session with "?" placeholders bound to the values.
    virtual std::vector<Recordset> execute(const QString& sql, const std::vector<Value>& parameters = {}) = 0;
    // Adds a result set that the caller receives, in order.
    virtual void addResultSet(Recordset rows) = 0;
    // The server's clock (the injectable clock of the program).
    virtual QDateTime now() const = 0;
};

// Returns the procedure's return status (0 = success). A thrown db::Error reaches the
// caller as the procedure's error.
using ProcedureBody = std::function<int(ProcedureContext&)>;

struct ProcedureDefinition {
    QString database;  // "Common"; the procedure is also found as database.dbo.name
    QString name;      // "_sp_GetConnectionInfo"
    QList<ProcedureParameter> parameters;
    ProcedureBody body;
};

// A scalar function of a database, called as dbo.Name(...) in SQL.
struct FunctionDefinition {
    QString database;
    QString name;
    Type resultType = Type::Text;
    int argumentCount = 0;
    std::function<Value(const std::vector<Value>&)> body;
    int resultScale = 4;  // decimal places of a Decimal result
};

class EmbeddedServer : public std::enable_shared_from_this<EmbeddedServer> {
public:
    // The directory holds <Database>.sqlite files. Nothing is created in it.
    explicit EmbeddedServer(QString directory);
    ~EmbeddedServer();

    const QString& directory() const;
    // Names that, as the first part of a four-part name, mean this same server
    // ("HEADOFFICE.Alerts.dbo.Sp_SaleCompare"). Matched without regard to case.
    void setLinkedServers(const QStringList& names);
    const QStringList& linkedServers() const;
    // At most this many other databases attached to one session at a time (0: SQLite's
    // limit, 10); the least recently used one is detached to make room.
    void setAttachLimit(int limit);

    void addProcedure(ProcedureDefinition procedure);
    void addFunction(FunctionDefinition function);
    // nullptr when the database has no such procedure or function (names ignore case).
    const ProcedureDefinition* procedure(const QString& database, const QString& name) const;
    const FunctionDefinition* function(const QString& database, const QString& name) const;

    // A new unopened session on this server.
    std::unique_ptr<Session> createSession();
    // Makes db::createSession("embedded") use this server.
    static void install(std::shared_ptr<EmbeddedServer> server);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace db::embedded
