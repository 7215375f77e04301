/*
 * Runs T-SQL batches for one connection of the embedded server on a SQLite handle. Each batch is
 * parsed, and each statement is handed to a Translator that writes SQLite SQL. That SQL is
 * prepared with the batch's values bound, stepped, and its rows converted back to the SQL Server
 * types the translator reported. EXEC and callProcedure resolve server-registered procedures, bind
 * their arguments and run the body with a Context whose SQL goes back through run on this same
 * session. current_ points at the RunContext of the batch in progress, so the TranslationEnv
 * callbacks see its values and default database. SQLite failures, including those encoded by
 * registered functions, come back as SQL Server error numbers and wording. open must succeed
 * before anything runs.
 */
#include "platform/db/embedded/EmbeddedSession.h"

#include "platform/db/embedded/Conversions.h"
#include "platform/db/embedded/EmbeddedServer.h"
#include "platform/db/embedded/Errors.h"
#include "platform/db/embedded/Parser.h"
#include "platform/db/embedded/ServerState.h"
#include "platform/os/Clock.h"

#include <QDir>
#include <QSet>
#include <QUrl>

#include <sqlite3.h>

#include <cmath>

namespace db::embedded {

// State of one batch while it runs. batch and parameters point at objects owned by the caller of
// run, translate or openCursor. defaultDatabase is non-empty only for SQL a procedure runs through
// Context::execute. results gathers the result sets in statement order.
struct EmbeddedSession::RunContext {
    const Batch* batch = nullptr;
    const std::vector<Value>* parameters = nullptr;
    QString defaultDatabase;
    Recordset::Cursor cursor = Recordset::Cursor::Static;
    std::vector<Recordset> results;
};

namespace {

// beginCall refuses a call once 32 are already active, so the 33rd nested level fails with error
// 217.
constexpr int kMaxNesting = 32;

// Powers of ten from 10^0 to 10^18, indexed by a decimal scale that fromSqlite clamps to 0..18.
constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};

// sqlite3_value_text is called before sqlite3_value_bytes, so the byte count is that of the UTF-8
// text just read.
QString valueText(sqlite3_value* v)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

// Scales d by 10^scale and rounds to the nearest unit. For example, d = 1.23456 at scale 4 gives x
// = 12345.6; its fraction .6 is not near a half, so llround gives 12346, which is 1.2346. Large
// magnitudes and near-halves instead go through conv::doubleToDecimal.
Value decimalFromDouble(double d, int scale)
{
    const double x = d * kPow10[scale];
    if (std::fabs(x) < 4.5e15) {
        const double frac = std::fabs(x - std::trunc(x));
        // Near a half, the double's binary noise decides: read its decimal digits instead.
        if (std::fabs(frac - 0.5) > 1e-6)
            return Value::decimal(Decimal(static_cast<std::int64_t>(std::llround(x)), scale));
    }
    // Tries the column's scale first, then one decimal place fewer each time down to 0, keeping
    // the first that conv::doubleToDecimal can represent.
    for (int s = scale; s >= 0; --s)
        if (const auto dec = conv::doubleToDecimal(d, s))
            return Value::decimal(*dec);
    // Not even a whole-number Decimal fits, so the value stays a real rather than failing the row.
    return Value::real(d);
}

// Turns the integer into a Decimal of scale 0 and rescales it to the column's scale; 5 at scale 2
// becomes 5.00. When rescaling has no room, fewer places are tried. If none fits, the plain
// integer is returned.
Value decimalFromInteger(qint64 i, int scale)
{
    for (int s = scale; s >= 0; --s)
        if (const auto dec = Decimal(i, 0).rescaled(s))
            return Value::decimal(*dec);
    return Value::integer(i);
}

// A SQLite value read as the SQL Server type of its column.
Value fromSqlite(sqlite3_value* v, const SqlType& type)
{
    // A NULL of any storage class is a null Value, whatever type the column declares.
    const int st = sqlite3_value_type(v);
    if (st == SQLITE_NULL)
        return Value();
    switch (type.kind) {
    case Kind::Bit:
        if (st == SQLITE_TEXT) {
            const QString t = valueText(v).trimmed();
            return Value::bit(t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t.toDouble() != 0);
        }
        // Integer and real storage are compared with zero as doubles.
        return Value::bit(sqlite3_value_double(v) != 0);
    case Kind::Int:
        if (st == SQLITE_INTEGER)
            return Value::integer(sqlite3_value_int64(v));
        // A real in an integer column is truncated toward zero: 3.9 gives 3 and -3.9 gives -3.
        // Magnitudes from 9.2e18 upward are kept as reals instead of being cast.
        if (st == SQLITE_FLOAT) {
            const double d = sqlite3_value_double(v);
            if (std::fabs(d) < 9.2e18)
                return Value::integer(static_cast<qint64>(d));
            return Value::real(d);
        }
        // Text that parses as an integer becomes one. Any other text is handed back unchanged as
        // text, not as an error.
        if (st == SQLITE_TEXT) {
            if (const auto i = conv::textToInteger(valueText(v)))
                return Value::integer(*i);
            return Value::text(valueText(v));
        }
        // Blob storage falls through to the storage-class mapping below.
        break;
    case Kind::Decimal: {
        // Clamped so that it can index kPow10 and name a valid decimal scale.
        const int scale = std::clamp(type.scale, 0, 18);
        if (st == SQLITE_INTEGER)
            return decimalFromInteger(sqlite3_value_int64(v), scale);
        if (st == SQLITE_FLOAT)
            return decimalFromDouble(sqlite3_value_double(v), scale);
        if (st == SQLITE_TEXT) {
            if (const auto d = conv::textToDecimal(valueText(v), scale))
                return Value::decimal(*d);
            return Value::text(valueText(v));
        }
        break;
    }
    // Numeric text becomes a real, and other text stays text. Integer and real storage are read as
    // double, while blobs go to the mapping below.
    case Kind::Float:
        if (st == SQLITE_TEXT) {
            if (const auto d = conv::textToFloat(valueText(v)))
                return Value::real(*d);
            return Value::text(valueText(v));
        }
        if (st == SQLITE_BLOB)
            break;
        return Value::real(sqlite3_value_double(v));
    case Kind::Text:
        if (st == SQLITE_BLOB)
            break;
        return Value::text(valueText(v));
    // Stored text in the format conv::parseStored accepts becomes a date-time. Other text is
    // returned as text, and numeric storage falls through to the mapping below.
    case Kind::DateTime:
        if (st == SQLITE_TEXT) {
            if (const auto d = conv::parseStored(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v)))
                return Value::dateTime(conv::toQDateTime(*d));
            return Value::text(valueText(v));
        }
        break;
    // Other kinds, among them Variant, keep the value in whatever type SQLite stored it.
    default: break;
    }
    // Storage-class mapping, used for Variant columns and for storage a declared kind does not
    // handle.
    switch (st) {
    case SQLITE_INTEGER: return Value::integer(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return Value::real(sqlite3_value_double(v));
    case SQLITE_TEXT: return Value::text(valueText(v));
    case SQLITE_BLOB:
        return Value::binary(QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)));
    default: return Value();
    }
}

void bindValue(sqlite3_stmt* stmt, int index, const Value& v)
{
    switch (v.type()) {
    case Type::Null: sqlite3_bind_null(stmt, index); break;
    case Type::Bit: sqlite3_bind_int(stmt, index, v.toBool() ? 1 : 0); break;
    case Type::Integer: sqlite3_bind_int64(stmt, index, v.toInt64()); break;
    case Type::Decimal: {
        const Decimal d = *v.toDecimal();
        if (const auto whole = d.rescaled(0); whole && *whole == d)
            sqlite3_bind_int64(stmt, index, whole->units());
        else
            sqlite3_bind_double(stmt, index, d.toDouble());
        break;
    }
    case Type::Double: sqlite3_bind_double(stmt, index, v.toDouble()); break;
    case Type::Text: {
        const QByteArray utf8 = v.toString().toUtf8();
        sqlite3_bind_text(stmt, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
        break;
    }
    case Type::DateTime: {
        const QByteArray text = conv::canonical(conv::fromQDateTime(v.toDateTime())).toUtf8();
        sqlite3_bind_text(stmt, index, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        break;
    }
    case Type::Binary: {
        const QByteArray bytes = v.toBinary();
        sqlite3_bind_blob(stmt, index, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

// The same mapping as bindValue, used for the result of a registered scalar function. Date-times
// become their conv::canonical text, so they read back through conv::parseStored.
void resultValue(sqlite3_context* ctx, const Value& v)
{
    switch (v.type()) {
    case Type::Null: sqlite3_result_null(ctx); break;
    case Type::Bit: sqlite3_result_int(ctx, v.toBool() ? 1 : 0); break;
    case Type::Integer: sqlite3_result_int64(ctx, v.toInt64()); break;
    case Type::Decimal: {
        const Decimal d = *v.toDecimal();
        if (const auto whole = d.rescaled(0); whole && *whole == d)
            sqlite3_result_int64(ctx, whole->units());
        else
            sqlite3_result_double(ctx, d.toDouble());
        break;
    }
    case Type::Double: sqlite3_result_double(ctx, v.toDouble()); break;
    case Type::Text: {
        const QByteArray utf8 = v.toString().toUtf8();
        sqlite3_result_text(ctx, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
        break;
    }
    case Type::DateTime: {
        const QByteArray text = conv::canonical(conv::fromQDateTime(v.toDateTime())).toUtf8();
        sqlite3_result_text(ctx, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        break;
    }
    case Type::Binary: {
        const QByteArray bytes = v.toBinary();
        sqlite3_result_blob(ctx, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

// The statement's slice of the batch text, trimmed. It is attached to errors as the failing
// statement.
QString statementText(const Batch& batch, const Statement& s)
{
    return batch.text.mid(s.pos, s.end - s.pos).trimmed();
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Drops one leading "@", so "@UserID" and "UserID" name the same parameter.
QString bare(const QString& parameterName)
{
    return parameterName.startsWith(QLatin1Char('@')) ? parameterName.mid(1) : parameterName;
}

// The value of a literal or placeholder given as an EXEC argument. A placeholder whose index is
// beyond the given values yields NULL.
Value literalValue(const Expr& e, const std::vector<Value>& parameters)
{
    if (e.kind == ExprKind::Placeholder)
        return e.index < static_cast<int>(parameters.size()) ? parameters[e.index] : Value();
    switch (e.literal) {
    case LiteralKind::Null: return Value();
    // An integer literal too large for qint64 becomes a Decimal, for example
    // "99999999999999999999". Only when that also fails does it become a real.
    case LiteralKind::Integer: {
        bool ok = false;
        const qint64 v = e.op.toLongLong(&ok);
        if (ok)
            return Value::integer(v);
        if (const auto d = Decimal::fromString(e.op))
            return Value::decimal(*d);
        return Value::real(e.op.toDouble());
    }
    case LiteralKind::Decimal:
        if (const auto d = Decimal::fromString(e.op))
            return Value::decimal(*d);
        return Value::real(e.op.toDouble());
    case LiteralKind::Float: return Value::real(e.op.toDouble());
    case LiteralKind::String: return Value::text(e.op);
    // Drops the literal's two-character prefix and reads the rest as hex digits.
    case LiteralKind::Binary: return Value::binary(QByteArray::fromHex(e.op.mid(2).toLatin1()));
    }
    return Value();
}

// What a procedure sees while it runs.
class Context final : public ProcedureContext {
public:
    // Holds references only: values is invoke's own vector, so setOutput writes straight into what
    // invoke returns. A Context must not outlive the call to the procedure's body.
    Context(EmbeddedSession& session, const ProcedureDefinition& procedure, std::vector<Value>& values)
        : session_(session), procedure_(procedure), values_(values)
    {
    }

    // Values were already converted to their declared types by invoke. An unknown name throws
    // NotAParameter from index.
    const Value& argument(const QString& name) const override { return values_[index(name)]; }

    // Output values are converted to the parameter's declared type, size and scale before being
    // stored. Setting a parameter not declared OUTPUT throws NotOutput.
    void setOutput(const QString& name, const Value& value) override
    {
        const int i = index(name);
        const ProcedureParameter& p = procedure_.parameters[i];
        if (!p.output)
            throw makeError(err::NotOutput, QStringLiteral("Parameter '%1' of procedure '%2' is not an OUTPUT parameter.")
                                                .arg(p.name, procedure_.name));
        values_[i] = conv::toDeclaredType(value, p.type, p.size, p.scale);
    }

    // Runs on the same session, with the procedure's database as the default. Its unqualified
    // table, function and procedure names are therefore looked up there first, and its result sets
    // are always read statically.
    std::vector<Recordset> execute(const QString& sql, const std::vector<Value>& parameters) override
    {
        return session_.run(sql, parameters, Recordset::Cursor::Static, procedure_.database);
    }

    // Result sets are returned to the caller in the order they are added, after any sets the
    // caller's own statements produced before the EXEC.
    void addResultSet(Recordset rows) override { results_.push_back(std::move(rows)); }
    QDateTime now() const override { return platform::clock().now(); }

    // Called once by invoke after the body returns, moving the gathered sets out.
    std::vector<Recordset> takeResults() { return std::move(results_); }

private:
    // Linear search by name, ignoring case and a leading "@" on either side. The first declared
    // match wins.
    int index(const QString& name) const
    {
        for (qsizetype i = 0; i < procedure_.parameters.size(); ++i)
            if (sameName(bare(procedure_.parameters[i].name), bare(name)))
                return static_cast<int>(i);
        throw makeError(err::NotAParameter,
                        QStringLiteral("'%1' is not a parameter for procedure '%2'.").arg(name, procedure_.name));
    }

    EmbeddedSession& session_;
    const ProcedureDefinition& procedure_;
    std::vector<Value>& values_;
    std::vector<Recordset> results_;
};

// Finalizes a prepared statement on every exit from its scope, including exceptions. It is not
// copyable, so a statement cannot be finalized twice by copies.
class Finalizer {
public:
    explicit Finalizer(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~Finalizer() { sqlite3_finalize(stmt_); }
    Finalizer(const Finalizer&) = delete;
    Finalizer& operator=(const Finalizer&) = delete;

private:
    sqlite3_stmt* stmt_;
};

}  // namespace

// The session starts without a connection; open must be called before anything runs.
EmbeddedSession::EmbeddedSession(std::shared_ptr<ServerState> server) : server_(std::move(server)) {}

EmbeddedSession::~EmbeddedSession()
{
    close();
}

// Any earlier connection is closed first, so reopening drops its catalog, function ids and
// transaction depth.
void EmbeddedSession::open(const ConnectionInfo& info)
{
    close();
    // Every failure to reach the database is reported as the same login error naming the requested
    // database.
    auto loginFailed = [&] {
        return makeError(err::LoginFailed,
                         QStringLiteral("Cannot open database \"%1\" requested by the login. The login failed.").arg(info.database));
    };
    QString path;
    // databaseFile resolves the requested name to its file and the database's own name; an unknown
    // database fails the login.
    const auto name = server_->databaseFile(info.database, &path);
    if (!name)
        throw loginFailed();
    // The cleaned path is percent-encoded except for "/" and opened as a URI with mode=rw. SQLite
    // then opens the file read-write and fails when the file does not exist, instead of creating
    // it.
    const QString uri = QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(QDir::cleanPath(path), "/"))
                        + QStringLiteral("?mode=rw");
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(uri.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even when it fails, so the handle is closed
        // before throwing.
        sqlite3_close_v2(db);
        throw loginFailed();
    }
    // A file that is not a database opens lazily: read it now.
    if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        throw loginFailed();
    }
    // Extended result codes let sqlServerError tell apart constraint kinds such as
    // SQLITE_CONSTRAINT_NOTNULL and SQLITE_CONSTRAINT_PRIMARYKEY.
    sqlite3_extended_result_codes(db, 1);
    // The built-in functions get the address of clock_, whose now field executeBody and openCursor
    // refresh before each statement.
    registerFunctions(db, &clock_);
    // Every registered scalar function is reached through this one variadic SQLite function, with
    // this session as its user data. udf reads the function id and the argument types from its
    // first two arguments.
    sqlite3_create_function_v2(db, "tsql_udf", -1, SQLITE_UTF8 | SQLITE_INNOCUOUS, this, udf, nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
    const QByteArray map = QStringLiteral("PRAGMA main.mmap_size = %1").arg(kMemoryMapBytes).toUtf8();
    sqlite3_exec(db, map.constData(), nullptr, nullptr, nullptr);
    // SQLite calls progress about every 10000 virtual-machine instructions, which is how a command
    // time-out interrupts a running statement.
    sqlite3_progress_handler(db, 10000, progress, this);
    commandTimeout_ = info.commandTimeout;
    // The command time-out is in seconds and the busy time-out in milliseconds, so 30 becomes
    // 30000. A time-out of zero or less waits up to an hour for a lock.
    sqlite3_busy_timeout(db, commandTimeout_ > 0 ? commandTimeout_ * 1000 : 3600 * 1000);
    db_ = db;
    // The catalog is built on this handle and the resolved database name, which becomes
    // mainDatabase.
    catalog_ = std::make_unique<Catalog>(db_, *server_, *name);
    transactionDepth_ = 0;
}

// The catalog is released before the handle it was built on is closed. sqlite3_close_v2 keeps the
// connection alive until statements still held, such as a StepCursor's, are finalized. Function
// ids are per connection, so functions_ is cleared as well.
void EmbeddedSession::close()
{
    catalog_.reset();
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    transactionDepth_ = 0;
    functions_.clear();
}

void EmbeddedSession::requireOpen() const
{
    if (!db_)
        throw makeError(err::Engine, QStringLiteral("The connection is not open."));
}

// Empty when no connection is open.
QStringList EmbeddedSession::attachedDatabases() const
{
    return catalog_ ? catalog_->attachedDatabases() : QStringList();
}

// Produces the SQLite SQL that the batch's statements would run, without running it. An IF gives
// its condition's SQL followed by the SQL of its branches. EXEC, INSERT ... EXEC, DDL and
// transaction statements add nothing. No default database is set, so names resolve as in a batch
// sent by a client.
QStringList EmbeddedSession::translate(const QString& sql, const std::vector<Value>& parameters)
{
    const CallScope call(*this);
    const Batch batch = parseBatch(sql);
    RunContext context;
    context.batch = &batch;
    context.parameters = &parameters;
    current_ = &context;
    Translator tr(*this, batch.text);
    QStringList out;
    // Held in a std::function so that IF and blocks can recurse into their inner statements.
    std::function<void(const Statement&)> one = [&](const Statement& s) {
        catalog_->beginStatement();
        switch (s.kind) {
        case StatementKind::Select: out << tr.select(*s.select).sql; break;
        case StatementKind::Insert:
            if (s.select)
                out << tr.insertSelect(s);
            else if (!s.exec)
                out << tr.insertValues(s);
            break;
        case StatementKind::Update: out << tr.update(s); break;
        case StatementKind::Delete: out << tr.remove(s); break;
        case StatementKind::If:
            out << tr.condition(*s.where);
            one(*s.thenBranch);
            if (s.elseBranch)
                one(*s.elseBranch);
            break;
        case StatementKind::Block:
            for (const auto& inner : s.body)
                one(*inner);
            break;
        default: break;
        }
    };
    for (const auto& statement : batch.statements)
        one(*statement);
    return out;
}

// ---- TranslationEnv -----------------------------------------------------------------------

QString EmbeddedSession::schemaOfDatabase(const QString& database, int position)
{
    return catalog_->schemaOf(database, position);
}

// Returns the schema to use for a table named without a database part.
QString EmbeddedSession::defaultSchema(int position)
{
    // A procedure's statements name its own database's tables without a database part;
    // a procedure registered for a database that has no file works in the caller's.
    if (!current_ || current_->defaultDatabase.isEmpty() || !server_->databaseFile(current_->defaultDatabase))
        return QStringLiteral("main");
    return catalog_->schemaOf(current_->defaultDatabase, position);
}

const TableInfo* EmbeddedSession::table(const QString& schema, const QString& name)
{
    return catalog_->table(schema, name);
}

bool EmbeddedSession::isLinkedServer(const QString& name) const
{
    return server_->isLinkedServer(name);
}

// Looks for a function in this order: the named database; the running procedure's database; the
// session's main database; and finally the single database that registers this name. For example,
// when two databases both register dbo.F and neither is in scope, the result is nullptr.
const FunctionDefinition* EmbeddedSession::function(const QString& database, const QString& name)
{
    if (!database.isEmpty())
        return server_->function(database, name);
    if (current_ && !current_->defaultDatabase.isEmpty())
        if (const auto* f = server_->function(current_->defaultDatabase, name))
            return f;
    if (const auto* f = server_->function(catalog_->mainDatabase(), name))
        return f;
    const QStringList databases = server_->functionDatabases(name);
    return databases.size() == 1 ? server_->function(databases.front(), name) : nullptr;
}

// Gives each function definition a stable id for this connection, appending new ones. The id is
// what the translated SQL passes to tsql_udf as its first argument, and udf looks it up in
// functions_.
int EmbeddedSession::functionId(const FunctionDefinition* f)
{
    for (size_t i = 0; i < functions_.size(); ++i)
        if (functions_[i] == f)
            return static_cast<int>(i);
    functions_.push_back(f);
    return static_cast<int>(functions_.size() - 1);
}

// The value of zero-based placeholder index, or nullptr when no batch is running or the index is
// outside the given values.
const Value* EmbeddedSession::parameter(int index) const
{
    if (!current_ || !current_->parameters || index < 0 || index >= static_cast<int>(current_->parameters->size()))
        return nullptr;
    return &(*current_->parameters)[index];
}

// ---- SQLite -------------------------------------------------------------------------------

int EmbeddedSession::progress(void* self)
{
    // A nonzero return makes SQLite interrupt the statement. timedOut_ then tells sqliteError to
    // report a time-out instead of SQLite's interrupt.
    auto* s = static_cast<EmbeddedSession*>(self);
    if (s->deadlineSet_ && std::chrono::steady_clock::now() > s->deadline_) {
        s->timedOut_ = true;
        return 1;
    }
    return 0;
}

// A command time-out of zero or less sets no deadline, so statements are never interrupted.
void EmbeddedSession::startDeadline()
{
    timedOut_ = false;
    deadlineSet_ = commandTimeout_ > 0;
    if (deadlineSet_)
        deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(commandTimeout_);
}

// The depth check comes before the increment, so a refused call leaves the depth unchanged. Only
// the outermost call resets the catalog for the call and starts the deadline; nested calls share
// both.
void EmbeddedSession::beginCall()
{
    requireOpen();
    if (callDepth_ >= kMaxNesting)
        throw makeError(217, QStringLiteral("Maximum stored procedure, function, trigger, or view nesting level exceeded (limit 32)."));
    if (callDepth_++ == 0) {
        catalog_->newCall();
        startDeadline();
    }
}

void EmbeddedSession::endCall()
{
    --callDepth_;
    if (callDepth_ == 0 && transactionDepth_ > 0 && sqlite3_get_autocommit(db_))
        transactionDepth_ = 0;  // SQLite rolled the transaction back after an error
}

// argv[0] is the function id. argv[1] is a comma-separated list with one "kind:scale" code per
// remaining argument, and argv[2] onward are the arguments themselves. An unknown id returns
// without setting a result, which SQLite reads as NULL. Arguments that have no code are converted
// by their storage class alone.
void EmbeddedSession::udf(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto* self = static_cast<EmbeddedSession*>(sqlite3_user_data(ctx));
    const int id = sqlite3_value_int(argv[0]);
    if (id < 0 || id >= static_cast<int>(self->functions_.size()))
        return;
    const FunctionDefinition* f = self->functions_[id];
    const QStringList codes = valueText(argv[1]).split(QLatin1Char(','), Qt::SkipEmptyParts);
    std::vector<Value> args;
    for (int i = 2; i < argc; ++i) {
        SqlType t = SqlType::variant();
        if (i - 2 < codes.size()) {
            const QStringList kindScale = codes[i - 2].split(QLatin1Char(':'));
            t.kind = static_cast<Kind>(kindScale.value(0).toInt());
            t.scale = kindScale.value(1).toInt();
            t.precision = 38;
            t.size = t.kind == Kind::Int ? 8 : -1;
        }
        args.push_back(fromSqlite(argv[i], t));
    }
    // Exceptions cannot cross SQLite's C frames. The error number and message are therefore packed
    // into SQLite's error text, which sqliteError later unpacks with decodeFunctionError. A
    // db::Error without a native code counts as err::Engine.
    try {
        resultValue(ctx, f->body(args));
    } catch (const db::Error& e) {
        const QByteArray m = encodeFunctionError(e.nativeCode() ? e.nativeCode() : err::Engine, e.message());
        sqlite3_result_error(ctx, m.constData(), static_cast<int>(m.size()));
    } catch (const std::exception& e) {
        const QByteArray m = encodeFunctionError(err::Engine, QString::fromUtf8(e.what()));
        sqlite3_result_error(ctx, m.constData(), static_cast<int>(m.size()));
    }
}

// Builds the error for SQLite's last failure on this handle, so it must run before any other call
// on the handle. A time-out takes precedence, with SQLSTATE HYT00 and native code 0. A code
// unpacked from a function's error text comes next, and only otherwise is SQLite's own code
// mapped.
db::Error EmbeddedSession::sqliteError(int position) const
{
    if (timedOut_)
        return db::Error(QStringLiteral("Query timeout expired"), 0, QStringLiteral("HYT00"), QString(), position);
    QString message;
    const int code = decodeFunctionError(QString::fromUtf8(sqlite3_errmsg(db_)), &message);
    if (code != err::Engine)
        return makeError(code, message, position);
    return makeError(sqlServerError(sqlite3_extended_errcode(db_), message, &message), message, position);
}

// SQLite's own errors, as SQL Server words the same fault. The translator leaves few of
// them possible (names, types and limits are checked before SQLite sees a statement);
// what remains is a database file made by another tool, the file system, or a limit of
// SQLite's that SQL Server does not have.
int EmbeddedSession::sqlServerError(int rc, const QString& sqliteMessage, QString* message) const
{
    // The part after the first ": ", which is where SQLite names the table, column, index or
    // function involved.
    const QString detail = sqliteMessage.section(QLatin1String(": "), 1);
    auto lastPart = [](const QString& name) { return name.section(QLatin1Char('.'), -1); };
    if (rc == SQLITE_CONSTRAINT_NOTNULL) {
        // "NOT NULL constraint failed: t.c"
        *message = QStringLiteral("Cannot insert the value NULL into column '%1', table '%2'; column does not allow nulls.")
                       .arg(detail.section(QLatin1Char('.'), -1), detail.section(QLatin1Char('.'), 0, -2));
        return 515;
    }
    // For example, "UNIQUE constraint failed: t.a, t.b" reports object 't', the text before the
    // first dot.
    if (rc == SQLITE_CONSTRAINT_PRIMARYKEY || rc == SQLITE_CONSTRAINT_UNIQUE) {
        *message = QStringLiteral("Violation of %1 constraint. Cannot insert duplicate key in object '%2'.")
                       .arg(rc == SQLITE_CONSTRAINT_PRIMARYKEY ? QStringLiteral("PRIMARY KEY") : QStringLiteral("UNIQUE KEY"),
                            detail.section(QLatin1Char('.'), 0, 0));
        return 2627;
    }
    // The low byte of an extended result code is its primary code, so every extended variant of
    // BUSY, IOERR and the others lands here.
    switch (rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: *message = QStringLiteral("Lock request time out period exceeded."); return 1222;
    case SQLITE_CONSTRAINT:
        // CHECK and FOREIGN KEY constraints of tables made by other tools
        *message = QStringLiteral("The statement conflicted with a constraint of the table%1.")
                       .arg(detail.isEmpty() ? QString() : QStringLiteral(" (\"%1\")").arg(detail));
        return 547;
    case SQLITE_NOMEM: *message = QStringLiteral("There is insufficient system memory to run this query."); return 701;
    case SQLITE_TOOBIG:
        *message = QStringLiteral("Attempting to grow LOB beyond maximum allowed size of 2147483647 bytes.");
        return 7119;
    case SQLITE_FULL:
        *message = QStringLiteral("Could not allocate space in database '%1' because the disk is full.").arg(catalog_->mainDatabase());
        return 1105;
    case SQLITE_READONLY:
        *message = QStringLiteral("Failed to update database \"%1\" because the database is read-only.").arg(catalog_->mainDatabase());
        return 3906;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        *message = QStringLiteral("A database file of the embedded server is damaged: a read of '%1' found pages that are not "
                                  "consistent.").arg(catalog_->mainDatabase());
        return 824;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        *message = QStringLiteral("The operating system returned an error during a read or write of a database file of the "
                                  "embedded server.");
        return 823;
    default: break;
    }
    if (sqliteMessage.startsWith(QLatin1String("no such table: "))) {
        *message = QStringLiteral("Invalid object name '%1'.").arg(lastPart(detail));
        return err::InvalidObject;
    }
    if (sqliteMessage.startsWith(QLatin1String("no such column: "))) {
        *message = QStringLiteral("Invalid column name '%1'.").arg(lastPart(detail));
        return err::InvalidColumn;
    }
    if (sqliteMessage.startsWith(QLatin1String("ambiguous column name: "))) {
        *message = QStringLiteral("Ambiguous column name '%1'.").arg(lastPart(detail));
        return err::AmbiguousColumn;
    }
    if (sqliteMessage.startsWith(QLatin1String("no such function: "))) {
        *message = QStringLiteral("'%1' is not a recognized built-in function name.").arg(detail);
        return err::NotBuiltIn;
    }
    // Indexes are kept as "table$index".
    if (sqliteMessage.startsWith(QLatin1String("no such index: "))) {
        *message = QStringLiteral("Cannot drop the index '%1', because it does not exist or you do not have permission.")
                       .arg(lastPart(detail).replace(QLatin1Char('$'), QLatin1Char('.')));
        return err::DropMissing;
    }
    if (sqliteMessage.startsWith(QLatin1String("index ")) && sqliteMessage.endsWith(QLatin1String(" already exists"))) {
        // Cuts the 6 characters of "index " and the 15 of " already exists". "index T$ix already
        // exists" thus gives "T$ix", which is reported as index 'ix' on table 'T'.
        const QString index = sqliteMessage.mid(6, sqliteMessage.size() - 6 - 15);
        *message = QStringLiteral("The operation failed because an index or statistics with name '%1' already exists on table '%2'.")
                       .arg(index.section(QLatin1Char('$'), 1), index.section(QLatin1Char('$'), 0, 0));
        return 1913;
    }
    // For example, "table T already exists" reports object 'T', the message's second word.
    if (sqliteMessage.contains(QLatin1String(" already exists"))) {
        *message = QStringLiteral("There is already an object named '%1' in the database.")
                       .arg(sqliteMessage.section(QLatin1Char(' '), 1, 1));
        return err::ObjectExists;
    }
    if (sqliteMessage == QLatin1String("integer overflow")) {
        *message = QStringLiteral("Arithmetic overflow error converting expression to data type bigint.");
        return err::Overflow;
    }
    if (sqliteMessage == QLatin1String("parser stack overflow") || sqliteMessage.startsWith(QLatin1String("Expression tree is too large"))) {
        *message = nestedTooDeeplyMessage();
        return err::NestedTooDeeply;
    }
    if (sqliteMessage.startsWith(QLatin1String("too many")) || sqliteMessage.startsWith(QLatin1String("at most "))
        || sqliteMessage.contains(QLatin1String("too complex"))) {
        *message = QStringLiteral("The query processor ran out of internal resources and could not produce a query plan. This is a "
                                  "rare event and only expected for extremely complex queries or queries that reference a very large "
                                  "number of tables or partitions. Please simplify the query.");
        return 8623;
    }
    // A statement the translator should not have written: SQL Server's internal error,
    // with SQLite's result code for whoever looks into it.
    *message = QStringLiteral("Internal Query Processor Error: The query processor could not produce a query plan (embedded server, "
                              "SQLite code %1).").arg(rc);
    return err::InternalError;
}

// trace_, when set, sees each piece of SQLite SQL before it is prepared. On failure the error is
// built before finalizing, since sqliteError reads the handle's message from the last call.
sqlite3_stmt* EmbeddedSession::prepare(const QString& sql, int position)
{
    if (trace_)
        trace_(sql);
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, utf8.constData(), static_cast<int>(utf8.size()), 0, &stmt, nullptr) != SQLITE_OK) {
        db::Error e = sqliteError(position);
        sqlite3_finalize(stmt);
        throw e;
    }
    bindParameters(stmt);
    return stmt;
}

// The translated SQL names its placeholders by number. The first character of the name is skipped
// and the rest read as a one-based index, so "?3" is bound to value 2. Unnamed placeholders, and
// numbers with no matching value, stay unbound and read as NULL.
void EmbeddedSession::bindParameters(sqlite3_stmt* stmt)
{
    const int count = sqlite3_bind_parameter_count(stmt);
    for (int i = 1; i <= count; ++i) {
        const char* name = sqlite3_bind_parameter_name(stmt, i);
        if (!name)
            continue;
        const int index = QByteArray(name + 1).toInt() - 1;
        if (const Value* v = parameter(index))
            bindValue(stmt, i, *v);
    }
}

// Reads the whole result into memory. Each column is converted to the SQL Server type the
// translator gave it, and its field reports that type, its size and its decimal precision and
// scale. The scale is capped at 18, as fromSqlite clamps it.
Recordset EmbeddedSession::query(const Translated& t, Recordset::Cursor cursor, int position)
{
    sqlite3_stmt* stmt = prepare(t.sql, position);
    Finalizer finalizer(stmt);
    const int n = static_cast<int>(t.columns.size());
    std::vector<SqlType> types;
    types.reserve(n);
    QList<Field> fields;
    for (const OutColumn& c : t.columns) {
        types.push_back(c.type);
        Field f;
        f.name = c.name;
        f.type = c.type.valueType();
        if (c.type.kind == Kind::Text || c.type.kind == Kind::Binary)
            f.size = std::max(c.type.size, 0);  // 0: no limit (max), as SQL Server's drivers report it
        if (c.type.kind == Kind::Decimal) {
            f.precision = c.type.precision;
            f.scale = std::min(c.type.scale, 18);
        }
        fields << f;
    }
    std::vector<Row> rows;
    int rc;
    // Each column value is converted as it is read, while the statement still holds it.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        Row row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row.push_back(fromSqlite(sqlite3_column_value(stmt, i), types[i]));
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE)
        throw sqliteError(position);
    // Columns of unknown type take the type of their first value.
    for (int i = 0; i < n; ++i) {
        // A column whose values are all NULL keeps the type that the Variant kind reports.
        if (types[i].kind != Kind::Variant)
            continue;
        for (const Row& row : rows) {
            if (!row[i].isNull()) {
                fields[i].type = row[i].type();
                break;
            }
        }
    }
    return Recordset(std::move(fields), std::move(rows), cursor);
}

// Runs a statement that returns no result set, stepping it to the end and discarding any rows it
// yields.
void EmbeddedSession::exec(const QString& sql, int position)
{
    sqlite3_stmt* stmt = prepare(sql, position);
    Finalizer finalizer(stmt);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        throw sqliteError(position);
}

void EmbeddedSession::countChanges()
{
    // Rows the statement itself wrote (no view here has triggers that would hide them).
    rowsAffected_ = std::max<qint64>(rowsAffected_, 0) + sqlite3_changes64(db_);
}

// A single statement runs as it is. Several run inside a savepoint, so a failure part-way undoes
// the ones already done; this also works inside an open BEGIN. The rollback's own result is
// ignored, so the original error is the one rethrown.
void EmbeddedSession::steps(const QStringList& sql, int position)
{
    if (sql.size() == 1) {
        exec(sql.front(), position);
        return;
    }
    exec(QStringLiteral("SAVEPOINT tsql_statement"), position);
    try {
        for (const QString& s : sql)
            exec(s, position);
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK TO tsql_statement; RELEASE tsql_statement", nullptr, nullptr, nullptr);
        throw;
    }
    exec(QStringLiteral("RELEASE tsql_statement"), position);
}

// The first column of the first row as an integer. A statement with no row gives 0, so an IF
// condition with no row counts as false.
qint64 EmbeddedSession::scalar(const QString& sql, int position)
{
    sqlite3_stmt* stmt = prepare(sql, position);
    Finalizer finalizer(stmt);
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        return sqlite3_column_int64(stmt, 0);
    if (rc != SQLITE_DONE)
        throw sqliteError(position);
    return 0;
}

// ---- batches ------------------------------------------------------------------------------

std::vector<Recordset> EmbeddedSession::executeBatch(const QString& sql, Recordset::Cursor cursor)
{
    // rowsAffected_ of -1 means no statement has counted changes yet. The empty static vector
    // outlives the run, which keeps only a pointer to it.
    requireOpen();
    static const std::vector<Value> none;
    rowsAffected_ = -1;
    return run(sql, none, cursor, QString());
}

std::vector<Recordset> EmbeddedSession::executeBound(const QString& sql, const std::vector<Value>& parameters)
{
    requireOpen();
    rowsAffected_ = -1;
    return run(sql, parameters, Recordset::Cursor::Static, QString());
}

// Fewer values than placeholders is an error, while extra values are ignored. For example, 2
// placeholders and 1 value fails with "has 2 placeholders but 1 values were given". Statements run
// in order, and the first error stops the batch.
std::vector<Recordset> EmbeddedSession::run(const QString& sql, const std::vector<Value>& parameters, Recordset::Cursor cursor,
                                            const QString& defaultDatabase)
{
    const CallScope call(*this);

    const Batch batch = parseBatch(sql);
    if (static_cast<int>(parameters.size()) < batch.placeholders)
        throw makeError(err::Syntax, QStringLiteral("The batch has %1 placeholders but %2 values were given.")
                                         .arg(batch.placeholders)
                                         .arg(parameters.size()));
    RunContext context;
    context.batch = &batch;
    context.parameters = &parameters;
    context.defaultDatabase = defaultDatabase;
    context.cursor = cursor;
    current_ = &context;
    for (const auto& statement : batch.statements)
        execute(*statement, context);
    return std::move(context.results);
}

// Attaches the statement's text and one-based position to an error that has no statement yet. An
// error already carrying one, raised deeper in an IF, a block or a procedure's SQL, passes through
// unchanged, so the innermost statement is reported.
void EmbeddedSession::execute(const Statement& s, RunContext& run)
{
    try {
        executeBody(s, run);
    } catch (const db::Error& e) {
        if (!e.statement().isEmpty())
            throw;
        throw db::Error(e.message(), e.nativeCode(), e.sqlState(), statementText(*run.batch, s),
                        e.position() > 0 ? e.position() : s.pos + 1);
    }
}

void EmbeddedSession::executeBody(const Statement& s, RunContext& run)
{
    // Each statement starts a fresh catalog statement and refreshes clock_.now, so every date
    // function in one statement sees the same time.
    catalog_->beginStatement();
    clock_.now = platform::clock().now();
    Translator tr(*this, run.batch->text);
    const int position = s.pos + 1;
    switch (s.kind) {
    case StatementKind::Select: run.results.push_back(query(tr.select(*s.select), run.cursor, position)); return;
    case StatementKind::Insert:
        // INSERT ... EXEC adds nothing to the row count. INSERT ... SELECT and INSERT ... VALUES
        // add the rows they wrote.
        if (s.exec)
            insertExec(s, run);
        else if (s.select)
            exec(tr.insertSelect(s), position), countChanges();
        else
            exec(tr.insertValues(s), position), countChanges();
        return;
    case StatementKind::Update: exec(tr.update(s), position), countChanges(); return;
    case StatementKind::Delete: exec(tr.remove(s), position), countChanges(); return;
    case StatementKind::Truncate: steps(tr.truncate(s), position); return;
    case StatementKind::CreateTable: {
        QString schema;
        const QStringList sql = tr.createTable(s, &schema);
        // The schema is forgotten before the statements run as well as after. A failure part-way
        // therefore leaves no cached view of it, and success makes the catalog read it afresh.
        catalog_->forget(schema);
        steps(sql, position);
        catalog_->forget(schema);
        return;
    }
    case StatementKind::CreateView: {
        QString schema;
        const QString sql = tr.createView(s, &schema);
        exec(sql, position);
        catalog_->forget(schema);
        return;
    }
    case StatementKind::CreateIndex: {
        QString schema;
        const QString sql = tr.createIndex(s, &schema);
        exec(sql, position);
        catalog_->forget(schema);
        return;
    }
    case StatementKind::DropTable:
    case StatementKind::DropView:
    case StatementKind::DropIndex: {
        QStringList schemas;
        const QStringList sql = tr.drop(s, &schemas);
        // An empty list runs nothing but still forgets the schemas the drop named.
        if (!sql.isEmpty())
            steps(sql, position);
        for (const QString& schema : schemas)
            catalog_->forget(schema);
        return;
    }
    case StatementKind::If: {
        // A nonzero result runs the THEN branch; zero or no row runs the ELSE branch, if there is
        // one. Branches go through execute, so their errors name the branch's own statement.
        const qint64 holds = scalar(tr.condition(*s.where), position);
        if (holds)
            execute(*s.thenBranch, run);
        else if (s.elseBranch)
            execute(*s.elseBranch, run);
        return;
    }
    case StatementKind::Block:
        for (const auto& inner : s.body)
            execute(*inner, run);
        return;
    case StatementKind::Exec: {
        Invocation inv = execCall(*s.exec, run);
        for (Recordset& r : inv.resultSets)
            run.results.push_back(std::move(r));
        return;
    }
    // SET options are accepted and have no effect.
    case StatementKind::SetOption: return;
    case StatementKind::BeginTransaction: begin(); return;
    case StatementKind::Commit: commit(); return;
    case StatementKind::Rollback: rollback(); return;
    }
}

// ---- procedures ---------------------------------------------------------------------------

const ProcedureDefinition* EmbeddedSession::resolveProcedure(const ObjectName& n, const QString& defaultDatabase, int position) const
{
    // A server part must be one of the linked-server names, which all mean this same server; any
    // other name fails before lookup.
    if (!n.server.isEmpty() && !server_->isLinkedServer(n.server))
        throw makeError(err::LinkedServerMissing,
                        QStringLiteral("Could not find server '%1' in sys.servers. Verify that the correct server name was specified.").arg(n.server),
                        position);
    const ProcedureDefinition* p = nullptr;
    // The lookup order matches that for functions: the named database; then the default database;
    // then the session's main database; then the single database that registers this name. A name
    // registered in several databases and in none of those scopes is reported as missing, written
    // as the caller gave it.
    if (!n.database.isEmpty()) {
        p = server_->procedure(n.database, n.object);
    } else {
        if (!defaultDatabase.isEmpty())
            p = server_->procedure(defaultDatabase, n.object);
        if (!p)
            p = server_->procedure(catalog_->mainDatabase(), n.object);
        if (!p) {
            const QStringList databases = server_->procedureDatabases(n.object);
            if (databases.size() == 1)
                p = server_->procedure(databases.front(), n.object);
        }
    }
    if (!p)
        throw makeError(err::ProcedureMissing, QStringLiteral("Could not find stored procedure '%1'.").arg(n.written), position);
    return p;
}

// Binds call arguments to declared parameters. Named arguments match case-insensitively, with or
// without "@", and positional ones take the next declared slot. After a named argument, a
// positional one is an error, as is any positional beyond the declared count. For example, with
// (@A, @B = 5), the call "1" gives A = 1 and B = 5, while "@B = 2" fails because @A was not
// supplied.
EmbeddedSession::Invocation EmbeddedSession::invoke(const ProcedureDefinition& procedure, const std::vector<CallArgument>& arguments)
{
    const auto& declared = procedure.parameters;
    const int count = static_cast<int>(declared.size());
    std::vector<Value> values(count);
    std::vector<bool> given(count, false);
    Invocation inv;
    int next = 0;
    int ordinal = 0;
    bool named = false;
    for (const CallArgument& a : arguments) {
        ++ordinal;
        int index = -1;
        if (!a.name.isEmpty()) {
            named = true;
            for (int i = 0; i < count; ++i)
                if (sameName(bare(declared[i].name), bare(a.name)))
                    index = i;
            if (index < 0)
                throw makeError(err::NotAParameter,
                                QStringLiteral("'%1' is not a parameter for procedure '%2'.").arg(a.name, procedure.name));
        } else {
            if (named)
                throw makeError(err::NamedThenPositional,
                                QStringLiteral("Must pass parameter number %1 and subsequent parameters as '@name = value'. After the "
                                               "form '@name = value' has been used, all subsequent parameters must be passed in the "
                                               "form '@name = value'.").arg(ordinal));
            if (next >= count)
                throw makeError(err::TooManyArguments,
                                QStringLiteral("Procedure or function %1 has too many arguments specified.").arg(procedure.name));
            index = next++;
        }
        const ProcedureParameter& p = declared[index];
        if (a.output && !p.output)
            throw makeError(err::NotOutput,
                            QStringLiteral("The formal parameter \"%1\" was not declared as an OUTPUT parameter, but the actual "
                                           "parameter passed in requested output.").arg(p.name));
        // parameterOf records, for each argument in order, the declared slot it filled.
        // callProcedure relies on this to copy outputs back.
        inv.parameterOf.push_back(index);
        // A DEFAULT argument fills its slot but leaves it ungiven, so the declared default is used
        // below.
        if (a.isDefault)
            continue;
        values[index] = conv::toDeclaredType(a.value, p.type, p.size, p.scale);
        given[index] = true;
    }
    for (int i = 0; i < count; ++i) {
        if (given[i])
            continue;
        const ProcedureParameter& p = declared[i];
        if (!p.defaultValue)
            throw makeError(err::ParameterMissing,
                            QStringLiteral("Procedure or function '%1' expects parameter '%2', which was not supplied.").arg(procedure.name, p.name));
        values[i] = conv::toDeclaredType(*p.defaultValue, p.type, p.size, p.scale);
    }
    // The body is checked only after binding, so argument errors are reported first.
    if (!procedure.body)
        throw makeError(err::ProcedureMissing, QStringLiteral("Could not find stored procedure '%1'.").arg(procedure.name));

    const CallScope call(*this);
    Context context(*this, procedure, values);
    // A db::Error reaches the caller unchanged, while other standard exceptions become engine
    // errors carrying their what() text.
    try {
        inv.status = procedure.body(context);
    } catch (const db::Error&) {
        throw;
    } catch (const std::exception& e) {
        throw makeError(err::Engine, QString::fromUtf8(e.what()));
    }
    inv.resultSets = context.takeResults();
    inv.values = std::move(values);
    return inv;
}

EmbeddedSession::Invocation EmbeddedSession::execCall(const ExecCall& call, RunContext& run)
{
    const ProcedureDefinition* p = resolveProcedure(call.procedure, run.defaultDatabase, call.pos + 1);
    std::vector<CallArgument> args;
    // An argument without a value is the DEFAULT keyword. Values come from literals or from the
    // batch's placeholders.
    for (const ExecArgument& a : call.arguments) {
        CallArgument c;
        c.name = a.name;
        c.output = a.output;
        if (a.value)
            c.value = literalValue(*a.value, *run.parameters);
        else
            c.isDefault = true;
        args.push_back(std::move(c));
    }
    return invoke(*p, args);
}

// Runs INSERT ... EXEC. Everything happens inside a savepoint, so on any failure both the
// procedure's own writes and the rows already inserted are undone.
void EmbeddedSession::insertExec(const Statement& s, RunContext& run)
{
    const int position = s.pos + 1;
    {
        Translator check(*this, run.batch->text);
        check.insertTarget(s);  // a missing table fails before the procedure runs
    }
    exec(QStringLiteral("SAVEPOINT tsql_insert_exec"), position);
    try {
        // The catalog statement is restarted and the target translated again after the procedure,
        // which may have changed the schema.
        Invocation inv = execCall(*s.exec, run);
        catalog_->beginStatement();
        Translator tr(*this, run.batch->text);
        const Translator::InsertTarget target = tr.insertTarget(s);
        // Each result set must have as many columns as the target. Its rows are inserted one at a
        // time through a single prepared statement, binding values by position from 1.
        for (const Recordset& rs : inv.resultSets) {
            if (rs.fieldCount() != static_cast<int>(target.columns.size()))
                throw makeError(err::InsertColumnCount,
                                QStringLiteral("Column name or number of supplied values does not match table definition."), position);
            sqlite3_stmt* stmt = prepare(tr.insertRows(target, rs.fields()), position);
            Finalizer finalizer(stmt);
            for (const Row& row : rs.rows()) {
                // Reset before each row so the statement can step again; every column's binding is
                // then overwritten.
                sqlite3_reset(stmt);
                for (size_t i = 0; i < row.size(); ++i)
                    bindValue(stmt, static_cast<int>(i) + 1, row[i]);
                if (sqlite3_step(stmt) != SQLITE_DONE)
                    throw sqliteError(position);
            }
        }
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK TO tsql_insert_exec; RELEASE tsql_insert_exec", nullptr, nullptr, nullptr);
        throw;
    }
    exec(QStringLiteral("RELEASE tsql_insert_exec"), position);
}

// Calls a procedure for a client. Any direction other than In requests output, and the arguments
// are built one per parameter in the same order, so parameterOf[i] belongs to parameters[i].
ProcedureResult EmbeddedSession::callProcedure(const QString& name, std::vector<Parameter>& parameters)
{
    const CallScope call(*this);
    ObjectName n = parseNameText(name);
    const ProcedureDefinition* p = resolveProcedure(n, QString(), 0);
    std::vector<CallArgument> args;
    for (const Parameter& param : parameters) {
        CallArgument a;
        a.name = param.name;
        a.value = param.value;
        a.output = param.direction != Direction::In;
        args.push_back(std::move(a));
    }
    Invocation inv = invoke(*p, args);
    for (size_t i = 0; i < parameters.size(); ++i) {
        Parameter& param = parameters[i];
        if (param.direction == Direction::In)
            continue;
        const int index = inv.parameterOf[i];
        // Parameters the procedure does not declare as OUTPUT keep the value the client passed.
        if (index < 0 || !p->parameters[index].output)
            continue;
        const Value& out = inv.values[index];
        try {
            // The output is converted to the client's declared type, size and scale. If that
            // conversion fails, the procedure's value is returned as it is, not as an error.
            param.value = conv::toDeclaredType(out, param.type, param.size, param.scale);
        } catch (const db::Error&) {
            param.value = out;
        }
    }
    ProcedureResult result;
    result.returnStatus = inv.status;
    result.resultSets = std::move(inv.resultSets);
    return result;
}

// Lists the procedure's declared parameters for a client. OUTPUT parameters are reported as InOut,
// since they also take an input value.
std::vector<Parameter> EmbeddedSession::describeProcedure(const QString& name)
{
    requireOpen();
    const ProcedureDefinition* p = resolveProcedure(parseNameText(name), QString(), 0);
    std::vector<Parameter> result;
    for (const ProcedureParameter& d : p->parameters) {
        Parameter param;
        param.name = d.name;
        param.type = d.type;
        param.direction = d.output ? Direction::InOut : Direction::In;
        param.size = d.size;
        param.precision = d.precision;
        param.scale = d.scale;
        result.push_back(param);
    }
    return result;
}

// ---- transactions -------------------------------------------------------------------------

void EmbeddedSession::begin()
{
    requireOpen();
    // If SQLite is back in autocommit although the depth says otherwise, the transaction was
    // rolled back, so counting starts over.
    if (transactionDepth_ > 0 && sqlite3_get_autocommit(db_))
        transactionDepth_ = 0;
    // Only the outermost BEGIN starts a SQLite transaction. For example, BEGIN, BEGIN, COMMIT,
    // COMMIT issues one SQLite BEGIN and one SQLite COMMIT, at the last COMMIT.
    if (transactionDepth_ == 0)
        exec(QStringLiteral("BEGIN"), 0);
    ++transactionDepth_;
}

void EmbeddedSession::commit()
{
    requireOpen();
    if (transactionDepth_ > 0 && sqlite3_get_autocommit(db_))
        transactionDepth_ = 0;
    if (transactionDepth_ == 0)
        throw makeError(3902, QStringLiteral("The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION."));
    // An inner COMMIT only lowers the depth. Only the one that reaches zero commits in SQLite.
    if (--transactionDepth_ == 0)
        exec(QStringLiteral("COMMIT"), 0);
}

void EmbeddedSession::rollback()
{
    requireOpen();
    if (transactionDepth_ > 0 && sqlite3_get_autocommit(db_))
        transactionDepth_ = 0;
    if (transactionDepth_ == 0)
        throw makeError(3903, QStringLiteral("The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION."));
    // Rolls back the whole transaction at any depth. The depth is cleared before the ROLLBACK
    // runs, so it is zero even if that statement throws.
    transactionDepth_ = 0;
    exec(QStringLiteral("ROLLBACK"), 0);
}

// ---- cursors ------------------------------------------------------------------------------

// One SELECT stepped as the caller reads: only a batch of rows is ever held here.
class EmbeddedSession::StepCursor : public RowCursor {
public:
    // Takes ownership of the prepared statement and finalizes it when destroyed. A cursor must
    // therefore be destroyed before its session's connection is fully released.
    StepCursor(EmbeddedSession& session, sqlite3_stmt* stmt, QList<Field> fields, std::vector<SqlType> types,
               QString statement, int position)
        : session_(session), stmt_(stmt), fields_(std::move(fields)), types_(std::move(types)),
          statement_(std::move(statement)), position_(position)
    {
    }
    ~StepCursor() override { sqlite3_finalize(stmt_); }
    const QList<Field>& fields() const override { return fields_; }

    void fetch(std::vector<Row>& rows, int maxRows) override
    {
        rows.clear();
        // After the end of the rows or an error, every further fetch returns no rows.
        if (done_)
            return;
        // Every batch has the command time-out of its own, as a round trip would.
        session_.startDeadline();
        const int n = int(types_.size());
        while (int(rows.size()) < maxRows) {
            const int rc = sqlite3_step(stmt_);
            if (rc == SQLITE_DONE) {
                done_ = true;
                break;
            }
            // The error names the cursor's statement and position, and ends the cursor.
            if (rc != SQLITE_ROW) {
                done_ = true;
                const db::Error e = session_.sqliteError(position_);
                throw db::Error(e.message(), e.nativeCode(), e.sqlState(), statement_, position_);
            }
            Row row;
            row.reserve(size_t(n));
            for (int i = 0; i < n; ++i)
                row.push_back(fromSqlite(sqlite3_column_value(stmt_, i), types_[size_t(i)]));
            rows.push_back(std::move(row));
        }
        // Columns of unknown type take the type of their first value met.
        for (int i = 0; i < n; ++i) {
            // typed_ fixes a column's type at the first non-NULL value in any batch, so later
            // batches cannot change it.
            if (types_[size_t(i)].kind != Kind::Variant || typed_.contains(i))
                continue;
            for (const Row& row : rows) {
                if (!row[size_t(i)].isNull()) {
                    fields_[i].type = row[size_t(i)].type();
                    typed_.insert(i);
                    break;
                }
            }
        }
    }

private:
    EmbeddedSession& session_;
    sqlite3_stmt* stmt_;
    QList<Field> fields_;
    std::vector<SqlType> types_;
    QString statement_;
    int position_;
    bool done_ = false;
    QSet<int> typed_;
};

// Opens a cursor that steps the statement as the caller reads. Only a batch of exactly one SELECT
// is stepped; any other batch goes to Session::openCursor. Errors are given the statement text and
// position, as execute gives them.
std::unique_ptr<RowCursor> EmbeddedSession::openCursor(const QString& sql, const std::vector<Value>& parameters)
{
    requireOpen();
    rowsAffected_ = -1;
    std::unique_ptr<RowCursor> cursor;
    {
        const CallScope call(*this);
        const Batch batch = parseBatch(sql);
        // A batch of more than one SELECT (temp tables made first, procedures) runs whole.
        if (batch.statements.size() != 1 || batch.statements.front()->kind != StatementKind::Select)
            return Session::openCursor(sql, parameters);
        if (static_cast<int>(parameters.size()) < batch.placeholders)
            throw makeError(err::Syntax, QStringLiteral("The batch has %1 placeholders but %2 values were given.")
                                             .arg(batch.placeholders)
                                             .arg(parameters.size()));
        const Statement& s = *batch.statements.front();
        RunContext context;
        context.batch = &batch;
        context.parameters = &parameters;
        current_ = &context;
        const int position = s.pos + 1;
        try {
            catalog_->beginStatement();
            clock_.now = platform::clock().now();
            Translator tr(*this, batch.text);
            const Translated t = tr.select(*s.select);
            sqlite3_stmt* stmt = prepare(t.sql, position);  // binds the values now
            // Fields are built as query builds them, with the same size and decimal scale rules.
            std::vector<SqlType> types;
            QList<Field> fields;
            for (const OutColumn& c : t.columns) {
                types.push_back(c.type);
                Field f;
                f.name = c.name;
                f.type = c.type.valueType();
                if (c.type.kind == Kind::Text || c.type.kind == Kind::Binary)
                    f.size = std::max(c.type.size, 0);
                if (c.type.kind == Kind::Decimal) {
                    f.precision = c.type.precision;
                    f.scale = std::min(c.type.scale, 18);
                }
                fields << f;
            }
            cursor = std::make_unique<StepCursor>(*this, stmt, std::move(fields), std::move(types),
                                                  statementText(batch, s), position);
        } catch (const db::Error& e) {
            if (!e.statement().isEmpty())
                throw;
            throw db::Error(e.message(), e.nativeCode(), e.sqlState(), statementText(batch, s),
                            e.position() > 0 ? e.position() : position);
        }
    }
    return cursor;
}

}  // namespace db::embedded
