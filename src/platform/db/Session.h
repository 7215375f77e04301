#pragma once
// One database session: what the connection objects of the data library and the
// windows' own connections run on. Everything run on one session shares it, so a
// temporary table made by one statement is seen by the next.

#include "platform/db/Error.h"
#include "platform/db/Recordset.h"

#include <functional>
#include <memory>
#include <vector>

namespace db {

struct ConnectionInfo {
    QString server;    // "embedded" (any case) selects the embedded server
    QString database;
    QString user;
    QString password;  // never logged
    int connectTimeout = 15;  // seconds; 0 = no limit
    int commandTimeout = 30;  // seconds; 0 = no limit
};

bool isEmbeddedServer(const QString& server);

enum class Direction { In, Out, InOut };

struct Parameter {
    QString name;  // "@Name" or empty for positional calls
    Type type = Type::Text;
    Direction direction = Direction::In;
    Value value;
    int size = 0;  // characters of a text output; 0 = the driver's default
    int precision = 0;
    int scale = 0;
};

struct ProcedureResult {
    int returnStatus = 0;
    std::vector<Recordset> resultSets;
};

// The rows of a result set handed out in batches, forward only, so that a large
// result is never held whole: the grid, the cube engine's column loads and the file
// writers take them batch by batch.
class RowCursor {
public:
    virtual ~RowCursor() = default;
    virtual const QList<Field>& fields() const = 0;
    // Replaces rows with the next rows, at most maxRows of them; no row is the end.
    // Throws db::Error when the server fails while the rows are read.
    virtual void fetch(std::vector<Row>& rows, int maxRows) = 0;
};

class Session {
public:
    virtual ~Session() = default;

    // Throws db::Error when the peer cannot be reached or refuses the login; never
    // waits longer than the connect time-out.
    virtual void open(const ConnectionInfo& info) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual void setCommandTimeout(int seconds) = 0;

    // Sends a batch of one or more statements as written (not prepared, so temporary
    // tables stay in the session) and returns its result sets in order.
    virtual std::vector<Recordset> executeBatch(const QString& sql,
                                                Recordset::Cursor cursor = Recordset::Cursor::Static) = 0;
    // One statement with "?" placeholders bound to the values, in order.
    virtual std::vector<Recordset> executeBound(const QString& sql, const std::vector<Value>& parameters) = 0;
    // The first result set of a batch (values bound to its "?" placeholders) as a
    // forward-only cursor; other result sets are read and dropped. While the cursor
    // lives, the session must not be given other statements. This one runs the batch
    // whole and hands out its rows; drivers that can, stream them.
    virtual std::unique_ptr<RowCursor> openCursor(const QString& sql, const std::vector<Value>& parameters = {});
    // Rows the last executeBatch or executeBound inserted, changed or deleted, summed
    // over its statements; -1 when the driver cannot tell.
    virtual qint64 rowsAffected() const { return -1; }
    // A stored procedure with typed parameters; the values of Out and InOut parameters
    // are written back into `parameters`.
    virtual ProcedureResult callProcedure(const QString& name, std::vector<Parameter>& parameters) = 0;
    // The parameters of a procedure in order, with names, types and directions (no
    // values), so that a caller can pass values by position.
    virtual std::vector<Parameter> describeProcedure(const QString& name);

    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
};

// A new, unopened session of the driver that serves the server: the embedded
// server for "embedded", else SQL Server over ODBC. What it sends is traced
// (StatementTrace.h) whenever the trace is on.
std::unique_ptr<Session> createSession(const QString& server);

// How the embedded server makes its sessions; installed by the embedded engine.
using SessionFactory = std::function<std::unique_ptr<Session>()>;
void setEmbeddedSessionFactory(SessionFactory factory);

}  // namespace db
