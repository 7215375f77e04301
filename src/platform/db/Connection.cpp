/*
 * Wraps one Session as an ADO-style connection. Both Open overloads fill info_ and end in
 * openSession, which creates the session from the server name and opens it. Execute, ExecuteAll
 * and OpenCursor run through guarded, which clears errors_ first and records any db::Error before
 * passing it on, so Errors describes the last guarded operation. Close, which the destructor also
 * runs, closes the session and drops it.
 */
#include "platform/db/Connection.h"

#include "platform/db/ConnectionString.h"

namespace db {

Connection::Connection() = default;

Connection::~Connection()
{
    Close();
}

template <class F>
auto Connection::guarded(F&& operation) -> decltype(operation())
{
    // Cleared even when the operation then succeeds, so an earlier failure does not linger in
    // Errors.
    errors_.clear();
    try {
        return operation();
    } catch (const Error& error) {
        errors_ << ErrorInfo{error.nativeCode(), error.message(), error.sqlState()};
        throw;
    }
}

void Connection::Open(const QString& connectionString, const QString& user, const QString& password)
{
    if (!connectionString.isEmpty())
        ConnectionString = connectionString;
    const db::ConnectionString parts = db::ConnectionString::parse(ConnectionString);
    // A time-out missing from the text (-1) keeps the ConnectionTimeout already set on this
    // object.
    if (parts.connectTimeout >= 0)
        ConnectionTimeout = parts.connectTimeout;
    info_ = ConnectionInfo{parts.server, parts.database, user.isEmpty() ? parts.user : user,
                           password.isEmpty() ? parts.password : password, ConnectionTimeout, CommandTimeout};
    openSession();
}

void Connection::Open(const QString& server, const QString& database, const QString& user, const QString& password)
{
    info_ = ConnectionInfo{server, database, user, password, ConnectionTimeout, CommandTimeout};
    openSession();
}

void Connection::openSession()
{
    guarded([this] {
        if (session_)
            throw Error(QStringLiteral("Operation is not allowed when the object is open."));
        if (info_.server.trimmed().isEmpty())
            throw Error(QStringLiteral("No server is named in the connection."));
        auto session = createSession(info_.server);
        session->open(info_);
        // Stored only after open succeeds, so a failed open leaves session_ empty and State
        // reports closed.
        session_ = std::move(session);
    });
}

void Connection::Close()
{
    if (session_) {
        session_->close();
        session_.reset();
    }
}

int Connection::State() const
{
    return session_ && session_->isOpen() ? adStateOpen : adStateClosed;
}

std::vector<Recordset> Connection::ExecuteAll(const QString& sql, Recordset::Cursor cursor)
{
    return guarded([&] {
        if (!session_)
            throw Error(QStringLiteral("Operation is not allowed when the object is closed."));
        // The time-out is pushed before every run, so a change to CommandTimeout on an open
        // connection takes effect on the next call.
        session_->setCommandTimeout(CommandTimeout);
        return session_->executeBatch(sql, cursor);
    });
}

std::unique_ptr<RowCursor> Connection::OpenCursor(const QString& sql, const std::vector<Value>& parameters)
{
    return guarded([&] {
        if (!session_)
            throw Error(QStringLiteral("Operation is not allowed when the object is closed."));
        session_->setCommandTimeout(CommandTimeout);
        return session_->openCursor(sql, parameters);
    });
}

Recordset Connection::Execute(const QString& sql, Recordset::Cursor cursor)
{
    std::vector<Recordset> sets = ExecuteAll(sql, cursor);
    if (sets.empty()) {
        Recordset none;
        // A batch of only row-count statements, such as a single UPDATE, gives no set and lands
        // here.
        none.Close();
        return none;
    }
    return std::move(sets.front());
}

}  // namespace db
