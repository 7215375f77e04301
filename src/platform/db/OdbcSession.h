#pragma once
// The SQL Server driver: a session over ODBC (unixODBC and FreeTDS on Linux).

#include "platform/db/Session.h"

#include <QStringList>

#include <functional>

namespace db {

// The DSN-less FreeTDS connection text for a SQL Server: "host", "host,port",
// "host:port", "host\instance" (the port then comes from the server's browser
// service unless one is given too). Values that could be read as more than one
// attribute are braced, so a password can never add or change an attribute.
// Throws db::Error for an empty server, a port that is not a number, or a value
// holding "};" (FreeTDS 1.3 would end the value there).
QString sqlServerConnectionString(const ConnectionInfo& info);

// One value of an ODBC connection text: as it is, or in braces with "}" doubled
// when it holds ";", "{", "}" or blanks at either end.
QString odbcConnectionValue(const QString& value);

// The ODBC call text of a procedure whose return status is the first marker:
// "{? = call dbo.Name(?,?)}". Throws db::Error when the name is not a (one- to
// four-part) procedure name, so that nothing but a name reaches the call.
QString procedureCallText(const QString& name, int parameterCount);

class OdbcSession : public Session {
public:
    using ConnectionStringBuilder = std::function<QString(const ConnectionInfo&)>;

    // SQL Server through FreeTDS; runs SET NOCOUNT ON after connecting.
    OdbcSession();
    // Any ODBC driver: the builder makes the connection text from the connection's
    // parts, and the statements run once connected.
    explicit OdbcSession(ConnectionStringBuilder builder, QStringList afterConnect = {});
    ~OdbcSession() override;
    OdbcSession(const OdbcSession&) = delete;
    OdbcSession& operator=(const OdbcSession&) = delete;

    void open(const ConnectionInfo& info) override;
    // Rolls back an open transaction, disconnects and frees the handles.
    void close() override;
    bool isOpen() const override;
    // Seconds a statement may take (0 = no limit). A driver that does not keep the
    // ODBC query time-out has its statements cancelled by the session instead.
    void setCommandTimeout(int seconds) override;

    std::vector<Recordset> executeBatch(const QString& sql,
                                        Recordset::Cursor cursor = Recordset::Cursor::Static) override;
    std::vector<Recordset> executeBound(const QString& sql, const std::vector<Value>& parameters) override;
    qint64 rowsAffected() const override { return rowsAffected_; }
    // Rows come from the driver as they are fetched, one batch at a time.
    std::unique_ptr<RowCursor> openCursor(const QString& sql, const std::vector<Value>& parameters = {}) override;
    // Parameters go by position, in the order given, as ADO sends them by default;
    // their names are not sent (FreeTDS 1.3 would drop them).
    ProcedureResult callProcedure(const QString& name, std::vector<Parameter>& parameters) override;
    std::vector<Parameter> describeProcedure(const QString& name) override;

    void begin() override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const { return inTransaction_; }

private:
    class Statement;
    class Cursor;
    void requireOpen() const;
    void endTransaction(bool commit);

    ConnectionStringBuilder builder_;
    QStringList afterConnect_;
    void* env_ = nullptr;  // SQLHENV
    void* dbc_ = nullptr;  // SQLHDBC
    bool connected_ = false;
    bool inTransaction_ = false;
    int commandTimeout_ = 30;
    qint64 rowsAffected_ = -1;
};

}  // namespace db
