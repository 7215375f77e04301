#pragma once
// The data library's connection object: an open database connection with stored-
// procedure calls by name and position (CallSP, SPRecordset), bound combo boxes,
// field captions, access rights and the settings the program gives it.

#include "platform/db/Connection.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <initializer_list>
#include <span>

namespace datalib {

class DataCombo;

// One argument of CallSP and SPRecordset: a value, or a variable of the caller that
// also receives the parameter's value back when the procedure declares it OUTPUT.
class SPArg {
public:
    SPArg(db::Value value) : value_(std::move(value)) {}
    SPArg(int value) : value_(db::Value::integer(value)) {}
    SPArg(qint64 value) : value_(db::Value::integer(value)) {}
    SPArg(double value) : value_(db::Value::real(value)) {}
    SPArg(bool value) : value_(db::Value::bit(value)) {}
    SPArg(const QString& value) : value_(db::Value::text(value)) {}
    SPArg(const char* value) : value_(db::Value::text(QString::fromUtf8(value))) {}
    SPArg(db::Decimal value) : value_(db::Value::decimal(value)) {}
    SPArg(std::nullptr_t) {}

    SPArg(QString* variable);
    SPArg(int* variable);
    SPArg(qint16* variable);
    SPArg(qint64* variable);
    SPArg(double* variable);
    SPArg(bool* variable);
    SPArg(db::Decimal* variable);
    SPArg(db::Value* variable);

    const db::Value& value() const { return value_; }
    bool isVariable() const { return static_cast<bool>(assign_); }
    void assign(const db::Value& result) const
    {
        if (assign_)
            assign_(result);
    }

private:
    db::Value value_;
    std::function<void(const db::Value&)> assign_;
};

// A connection object of the data library: made from server, database, login and
// password, opened with OpenConnection, and giving procedure calls by position, field
// captions and data-bound lists. Errors of procedure calls are the library's to
// report: it keeps them as its last error, logs and shows them.
class CConnection {
public:
    CConnection(QString server, QString database, QString user, QString password);
    ~CConnection();
    CConnection(const CConnection&) = delete;
    CConnection& operator=(const CConnection&) = delete;

    QString IniFileName() const { return iniFileName_; }
    void SetIniFileName(const QString& path) { iniFileName_ = path; }

    // Opens the database connection with its time-outs. Throws db::Error, after
    // keeping it as the library's last error.
    void OpenConnection();
    db::Connection& Connection() { return connection_; }

    const QString& SQLServerName() const { return server_; }
    const QString& SQLDatabaseName() const { return database_; }
    const QString& SQLUserId() const { return user_; }
    const QString& SQLPassword() const { return password_; }

    // Runs a procedure with the values as its parameters in order; variables among
    // them receive the values of OUTPUT parameters. The procedure's return status
    // (0 on success); -1 when the call failed.
    int CallSP(const QString& procedure, std::initializer_list<SPArg> arguments = {});
    int CallSP(const QString& procedure, std::span<const SPArg> arguments);
    // The same, returning the procedure's first result set (an empty one on failure).
    db::Recordset SPRecordset(const QString& procedure, std::initializer_list<SPArg> arguments = {});

    // Column captions for the grids built on this connection. The latest caption of a
    // name wins; names keep their spaces.
    void DefineField(const QString& field, const QString& caption);
    QString FieldCaption(const QString& field) const;
    int DefinedFieldCount() const { return static_cast<int>(fields_.size()); }

    int DateFormat() const { return dateFormat_; }
    void SetDateFormat(int format) { dateFormat_ = format; }
    // 0 = full rights; 8 = view only.
    int AccessRight() const { return accessRight_; }
    void SetAccessRight(int right) { accessRight_ = right; }

    // Fills a data-bound list from a query: boundColumn gives each item's bound value,
    // listColumn its text. Throws db::Error when the query fails.
    void BindComponent(DataCombo* combo, const QString& sql, const QString& boundColumn, const QString& listColumn);
    void UnboundComponent(DataCombo* combo);

    // Closes the database connection and drops the bound lists.
    void Done();

private:
    db::ProcedureResult call(const QString& procedure, std::span<const SPArg> arguments);

    QString server_;
    QString database_;
    QString user_;
    QString password_;
    QString iniFileName_;
    db::Connection connection_;
    QList<QPair<QString, QString>> fields_;
    int dateFormat_ = 0;
    int accessRight_ = 0;
    QList<QPointer<DataCombo>> bound_;
};

}  // namespace datalib
