#pragma once
// The ADO-style connection of the windows and of the data library: a session of one
// driver (the embedded server or SQL Server over ODBC), its state, time-outs and errors.

#include "platform/db/Session.h"

#include <QList>

#include <memory>

namespace db {

// One error of the last operation, as the Errors collection lists it.
struct ErrorInfo {
    int Number = 0;
    QString Description;
    QString SQLState;
};

// A database connection as the windows use one: opened from a connection text or
// from its parts, with connect and command time-outs, Execute and the errors of the
// last operation. Everything it runs shares its one session.
class Connection {
public:
    enum State { adStateClosed = 0, adStateOpen = 1 };

    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    QString ConnectionString;
    int ConnectionTimeout = 15;  // seconds; 0 = no limit
    int CommandTimeout = 30;     // seconds; 0 = no limit

    // Opens from a connection text (or ConnectionString when empty); user and
    // password given apart win over those in the text. Throws db::Error.
    void Open(const QString& connectionString = QString(), const QString& user = QString(),
              const QString& password = QString());
    // Opens from parts; the time-outs of this object apply.
    void Open(const QString& server, const QString& database, const QString& user, const QString& password);
    void Close();
    int State() const;

    // Runs a batch; returns its first result set (an empty, closed one when it has
    // none). Throws db::Error and keeps it in Errors.
    Recordset Execute(const QString& sql, Recordset::Cursor cursor = Recordset::Cursor::Static);
    // The first result set as a forward-only cursor of row batches (Session::openCursor),
    // with the connection's command time-out; the session takes nothing else while it lives.
    std::unique_ptr<RowCursor> OpenCursor(const QString& sql, const std::vector<Value>& parameters = {});
    // Every result set of a batch.
    std::vector<Recordset> ExecuteAll(const QString& sql, Recordset::Cursor cursor = Recordset::Cursor::Static);

    const QList<ErrorInfo>& Errors() const { return errors_; }

    // The session under the connection, for procedure calls and bound statements;
    // nullptr while closed.
    Session* session() const { return session_.get(); }
    const ConnectionInfo& info() const { return info_; }

private:
    void openSession();
    template <class F>
    auto guarded(F&& operation) -> decltype(operation());

    std::unique_ptr<Session> session_;
    ConnectionInfo info_;
    QList<ErrorInfo> errors_;
};

}  // namespace db
