#pragma once
// A session of the embedded server: one SQLite connection, its temp tables, and the
// executor of T-SQL batches and procedure calls.

#include "platform/db/Session.h"
#include "platform/db/embedded/Catalog.h"
#include "platform/db/embedded/Functions.h"
#include "platform/db/embedded/Translator.h"

#include <chrono>
#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_context;
struct sqlite3_value;

namespace db::embedded {

struct ServerState;
struct ProcedureDefinition;
struct Batch;

class EmbeddedSession final : public db::Session, private TranslationEnv {
public:
    explicit EmbeddedSession(std::shared_ptr<ServerState> server);
    ~EmbeddedSession() override;

    void open(const ConnectionInfo& info) override;
    void close() override;
    bool isOpen() const override { return db_ != nullptr; }
    void setCommandTimeout(int seconds) override { commandTimeout_ = seconds; }

    std::vector<Recordset> executeBatch(const QString& sql, Recordset::Cursor cursor = Recordset::Cursor::Static) override;
    std::vector<Recordset> executeBound(const QString& sql, const std::vector<Value>& parameters) override;
    qint64 rowsAffected() const override { return rowsAffected_; }
    // A single SELECT is stepped as its rows are fetched; any other batch runs whole.
    std::unique_ptr<RowCursor> openCursor(const QString& sql, const std::vector<Value>& parameters = {}) override;
    ProcedureResult callProcedure(const QString& name, std::vector<Parameter>& parameters) override;
    std::vector<Parameter> describeProcedure(const QString& name) override;

    void begin() override;
    void commit() override;
    void rollback() override;

    // Every SQLite statement the session prepares, as it prepares it (for tests and
    // diagnostics).
    void setTrace(std::function<void(const QString&)> trace) { trace_ = std::move(trace); }
    QStringList attachedDatabases() const;
    // The SQLite text of each query and data statement of a batch, without running it
    // (for diagnostics and the benchmark). Names must resolve as they would at run time.
    QStringList translate(const QString& sql, const std::vector<Value>& parameters = {});

    // Runs a batch with its "?" values; unqualified names resolve in defaultDatabase
    // (a procedure's own database) when given.
    std::vector<Recordset> run(const QString& sql, const std::vector<Value>& parameters, Recordset::Cursor cursor,
                               const QString& defaultDatabase);

    struct CallArgument {
        QString name;  // "@p" or empty
        Value value;
        bool isDefault = false;
        bool output = false;
    };
    struct Invocation {
        int status = 0;
        std::vector<Recordset> resultSets;
        std::vector<Value> values;     // of the declared parameters, after the call
        std::vector<int> parameterOf;  // for each argument, the declared parameter it bound to
    };
    Invocation invoke(const ProcedureDefinition& procedure, const std::vector<CallArgument>& arguments);

private:
    struct RunContext;
    class StepCursor;

    // TranslationEnv
    QString schemaOfDatabase(const QString& database, int position) override;
    QString defaultSchema(int position) override;
    const TableInfo* table(const QString& schema, const QString& name) override;
    bool isLinkedServer(const QString& name) const override;
    const FunctionDefinition* function(const QString& database, const QString& name) override;
    int functionId(const FunctionDefinition* function) override;
    const Value* parameter(int index) const override;

    void requireOpen() const;
    void countChanges();
    void execute(const Statement& statement, RunContext& run);
    void executeBody(const Statement& statement, RunContext& run);
    Recordset query(const Translated& translated, Recordset::Cursor cursor, int position);
    void exec(const QString& sql, int position);
    void steps(const QStringList& sql, int position);
    qint64 scalar(const QString& sql, int position);
    void insertExec(const Statement& statement, RunContext& run);
    Invocation execCall(const ExecCall& call, RunContext& run);
    const ProcedureDefinition* resolveProcedure(const ObjectName& name, const QString& defaultDatabase, int position) const;
    sqlite3_stmt* prepare(const QString& sql, int position);
    void bindParameters(sqlite3_stmt* stmt);
    db::Error sqliteError(int position) const;
    int sqlServerError(int sqliteCode, const QString& sqliteMessage, QString* message) const;
    void startDeadline();
    void beginCall();
    void endCall();

    // One call into the session: begun on entry; on every way out it ends and the
    // batch that was running is current again.
    class CallScope {
    public:
        explicit CallScope(EmbeddedSession& session) : session_(session), saved_(session.current_)
        {
            session.beginCall();
        }
        ~CallScope()
        {
            session_.current_ = saved_;
            session_.endCall();
        }
        CallScope(const CallScope&) = delete;
        CallScope& operator=(const CallScope&) = delete;

    private:
        EmbeddedSession& session_;
        RunContext* saved_;
    };

    static int progress(void* self);
    static void udf(sqlite3_context* ctx, int argc, sqlite3_value** argv);

    std::shared_ptr<ServerState> server_;
    sqlite3* db_ = nullptr;
    std::unique_ptr<Catalog> catalog_;
    StatementClock clock_;
    int commandTimeout_ = 30;
    std::chrono::steady_clock::time_point deadline_;
    bool deadlineSet_ = false;
    bool timedOut_ = false;
    int transactionDepth_ = 0;
    int callDepth_ = 0;
    std::vector<const FunctionDefinition*> functions_;
    std::function<void(const QString&)> trace_;
    RunContext* current_ = nullptr;
    qint64 rowsAffected_ = -1;
};

}  // namespace db::embedded
