/*
 * Implements the data library's connection. An SPArg holds an input value taken when the argument
 * is built; a pointer argument also holds a closure that writes a result back through that
 * pointer. call() asks the session for the procedure's declared parameters, gives them the
 * arguments by position, runs the procedure, and writes every parameter that is not input-only
 * back into its argument. CallSP and SPRecordset wrap call() and turn a db::Error into a report
 * and an empty result. Bound DataCombo objects are tracked through QPointer, so Done unbinds only
 * those still alive before it closes the connection.
 */
#include "datalib/CConnection.h"

#include "datalib/CSystem.h"
#include "datalib/DataCombo.h"
#include "platform/os/TextLog.h"

namespace datalib {
namespace {

template <class T, class Convert>
std::function<void(const db::Value&)> writeTo(T* variable, Convert convert)
{
    // Only the pointer is captured. The variable must still exist when call() writes back, which
    // happens before CallSP or SPRecordset returns.
    return [variable, convert](const db::Value& value) { *variable = convert(value); };
}

}  // namespace

// Each pointer constructor reads the variable now as the input value, so an input-output parameter
// sends what the variable holds when the argument list is built.
SPArg::SPArg(QString* variable)
    : value_(db::Value::text(*variable)), assign_(writeTo(variable, [](const db::Value& v) { return v.toString(); }))
{
}
SPArg::SPArg(int* variable)
    : value_(db::Value::integer(*variable)),
      assign_(writeTo(variable, [](const db::Value& v) { return static_cast<int>(v.toInt64()); }))
{
}
SPArg::SPArg(qint16* variable)
    : value_(db::Value::integer(*variable)),
      assign_(writeTo(variable, [](const db::Value& v) { return static_cast<qint16>(v.toInt64()); }))
{
}
SPArg::SPArg(qint64* variable)
    : value_(db::Value::integer(*variable)), assign_(writeTo(variable, [](const db::Value& v) { return v.toInt64(); }))
{
}
SPArg::SPArg(double* variable)
    : value_(db::Value::real(*variable)), assign_(writeTo(variable, [](const db::Value& v) { return v.toDouble(); }))
{
}
SPArg::SPArg(bool* variable)
    : value_(db::Value::bit(*variable)), assign_(writeTo(variable, [](const db::Value& v) { return v.toBool(); }))
{
}
// A result with no decimal value leaves the variable at a default-constructed db::Decimal.
SPArg::SPArg(db::Decimal* variable)
    : value_(db::Value::decimal(*variable)),
      assign_(writeTo(variable, [](const db::Value& v) { return v.toDecimal().value_or(db::Decimal()); }))
{
}
// The whole value is copied in, and the whole returned value is written back.
SPArg::SPArg(db::Value* variable)
    : value_(*variable), assign_(writeTo(variable, [](const db::Value& v) { return v; }))
{
}

CConnection::CConnection(QString server, QString database, QString user, QString password)
    : server_(std::move(server)), database_(std::move(database)), user_(std::move(user)), password_(std::move(password))
{
}

CConnection::~CConnection()
{
    Done();
}

void CConnection::OpenConnection()
{
    try {
        connection_.Open(server_, database_, user_, password_);
    } catch (const db::Error& error) {
        // The error goes to the library's system object when one exists, otherwise to the text
        // log. It is then rethrown unchanged.
        if (CSystem* system = SystemObject())
            system->SetLastError(error.message());
        else
            platform::log().write(error.message());
        throw;
    }
}

db::ProcedureResult CConnection::call(const QString& procedure, std::span<const SPArg> arguments)
{
    db::Session* session = connection_.session();
    if (!session)
        throw db::Error(QStringLiteral("Operation is not allowed when the object is closed."));
    // Fewer arguments than declared parameters are allowed; in that case only the first declared
    // parameters are sent.
    const std::vector<db::Parameter> declared = session->describeProcedure(procedure);
    if (arguments.size() > declared.size())
        throw db::Error(QStringLiteral("Procedure or function %1 has too many arguments specified.").arg(procedure), 8144);

    std::vector<db::Parameter> parameters;
    parameters.reserve(arguments.size());
    auto next = declared.begin();
    for (const SPArg& argument : arguments) {
        // Each copy keeps the declared parameter's other members and takes only the argument's
        // value. The size check above keeps next inside declared.
        db::Parameter parameter = *next++;
        parameter.value = argument.value();
        parameters.push_back(std::move(parameter));
    }
    // The connection's command time-out is applied again before every call.
    session->setCommandTimeout(connection_.CommandTimeout);
    db::ProcedureResult result = session->callProcedure(procedure, parameters);

    auto parameter = parameters.begin();
    for (const SPArg& argument : arguments) {
        // parameters has one entry per argument, in the same order, so walking both lists together
        // pairs them. Example: for (@id input, @total OUTPUT) with arguments {5, &total}, only
        // total receives a value. assign does nothing for a plain value.
        if (parameter->direction != db::Direction::In)
            argument.assign(parameter->value);
        ++parameter;
    }
    return result;
}

int CConnection::CallSP(const QString& procedure, std::initializer_list<SPArg> arguments)
{
    return CallSP(procedure, std::span<const SPArg>(arguments.begin(), arguments.size()));
}

int CConnection::CallSP(const QString& procedure, std::span<const SPArg> arguments)
{
    try {
        return call(procedure, arguments).returnStatus;
    } catch (const db::Error& error) {
        // The -1 comes from this catch, so a procedure that itself returns -1 gives the caller the
        // same value.
        ReportError(error);
        return -1;
    }
}

db::Recordset CConnection::SPRecordset(const QString& procedure, std::initializer_list<SPArg> arguments)
{
    try {
        db::ProcedureResult result = call(procedure, std::span<const SPArg>(arguments.begin(), arguments.size()));
        // Only the first result set is returned; any further sets and the return status are
        // dropped.
        if (!result.resultSets.empty())
            return std::move(result.resultSets.front());
    } catch (const db::Error& error) {
        ReportError(error);
    }
    return db::Recordset();
}

void CConnection::DefineField(const QString& field, const QString& caption)
{
    // A duplicate name is appended, not replaced; the backward search in FieldCaption is what
    // makes the latest caption win.
    fields_.append({field, caption});
}

QString CConnection::FieldCaption(const QString& field) const
{
    // Names are compared without regard to letter case, and an unknown name gives an empty
    // caption.
    for (auto it = fields_.crbegin(); it != fields_.crend(); ++it)
        if (it->first.compare(field, Qt::CaseInsensitive) == 0)
            return it->second;
    return QString();
}

void CConnection::BindComponent(DataCombo* combo, const QString& sql, const QString& boundColumn,
                                const QString& listColumn)
{
    if (!combo)
        return;
    // A failing query throws out of this method, unlike a procedure call, whose error is caught
    // and reported.
    const db::Recordset rows = connection_.Execute(sql);
    const int bound = rows.fieldIndex(boundColumn);
    const int list = rows.fieldIndex(listColumn);
    // The bound column is checked first, so when both columns are missing the message names
    // boundColumn.
    if (bound < 0 || list < 0)
        throw db::Error(QStringLiteral("The list's query has no column %1.").arg(bound < 0 ? boundColumn : listColumn));
    QList<QPair<db::Value, QString>> items;
    for (const db::Row& row : rows.rows())
        items.append({row[static_cast<size_t>(bound)], row[static_cast<size_t>(list)].toString()});
    combo->fill(boundColumn, listColumn, items);
    // Each combo is kept only once, so binding it again refills it without adding a second entry.
    if (!bound_.contains(combo))
        bound_ << combo;
}

void CConnection::UnboundComponent(DataCombo* combo)
{
    if (!combo)
        return;
    combo->unbind();
    bound_.removeAll(combo);
}

void CConnection::Done()
{
    // A combo destroyed since it was bound reads as null through QPointer and is skipped.
    for (const QPointer<DataCombo>& combo : std::as_const(bound_))
        if (combo)
            combo->unbind();
    bound_.clear();
    // The destructor also calls Done, so an explicit Done is followed by a second pass over an
    // empty list.
    connection_.Close();
}

}  // namespace datalib
