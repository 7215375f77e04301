/*
 * A scripted db::Session for tests: every FakeSession writes what it was asked into one shared
 * FakeSessionScript and takes its answers from the script's callbacks, falling back to empty
 * results or to db::Session's own behaviour when a callback is unset. InstallFakeSessions points
 * the embedded session factory at FakeSessions on a script for its own lifetime. The script must
 * outlive every session made meanwhile, since each session holds a reference to it.
 */
#pragma once
// A database session that answers from functions a test sets, and records what it
// was asked. Install it as the embedded server's with InstallFakeSessions.

#include "platform/db/Session.h"

#include <QStringList>

#include <functional>

namespace testing_support {

// All sessions append to the record fields in call order; opened holds only the last successful
// open.
struct FakeSessionScript {
    // What every session made while installed was asked.
    db::ConnectionInfo opened;
    QStringList batches;
    QList<int> commandTimeouts;
    QStringList procedures;
    int closes = 0;

    std::function<void(const db::ConnectionInfo&)> onOpen;  // may throw db::Error
    std::function<std::vector<db::Recordset>(const QString&)> onBatch;
    // The cursors opened; unset: the batch's first set, read whole.
    std::function<std::unique_ptr<db::RowCursor>(const QString&)> onCursor;
    std::function<std::vector<db::Parameter>(const QString&)> onDescribe;
    std::function<db::ProcedureResult(const QString&, std::vector<db::Parameter>&)> onCall;
};

class FakeSession : public db::Session {
public:
    explicit FakeSession(FakeSessionScript& script) : script_(script) {}
    void open(const db::ConnectionInfo& info) override
    {
        // onOpen runs first, so when it throws neither opened nor the session's open state
        // changes.
        if (script_.onOpen)
            script_.onOpen(info);
        script_.opened = info;
        open_ = true;
    }
    void close() override
    {
        // Only the close of an open session is counted; closing twice adds one.
        if (open_)
            ++script_.closes;
        open_ = false;
    }
    bool isOpen() const override { return open_; }
    void setCommandTimeout(int seconds) override { script_.commandTimeouts << seconds; }
    std::vector<db::Recordset> executeBatch(const QString& sql, db::Recordset::Cursor) override
    {
        script_.batches << sql;
        // Without onBatch every batch answers with no recordsets.
        return script_.onBatch ? script_.onBatch(sql) : std::vector<db::Recordset>{};
    }
    std::vector<db::Recordset> executeBound(const QString& sql, const std::vector<db::Value>&) override
    {
        // The bound values are dropped and the call goes through executeBatch, so it is recorded
        // in batches and answered by onBatch.
        return executeBatch(sql, db::Recordset::Cursor::Static);
    }
    std::unique_ptr<db::RowCursor> openCursor(const QString& sql, const std::vector<db::Value>& parameters) override
    {
        // Without onCursor the base class opens the cursor and this override records nothing
        // itself.
        if (!script_.onCursor)
            return db::Session::openCursor(sql, parameters);
        script_.batches << sql;
        return script_.onCursor(sql);
    }
    db::ProcedureResult callProcedure(const QString& name, std::vector<db::Parameter>& parameters) override
    {
        script_.procedures << name;
        return script_.onCall ? script_.onCall(name, parameters) : db::ProcedureResult{};
    }
    std::vector<db::Parameter> describeProcedure(const QString& name) override
    {
        if (!script_.onDescribe)
            return db::Session::describeProcedure(name);
        return script_.onDescribe(name);
    }
    // Transactions are accepted and do nothing, so commits and rollbacks leave no trace in the
    // script.
    void begin() override {}
    void commit() override {}
    void rollback() override {}

private:
    FakeSessionScript& script_;
    bool open_ = false;
};

// While alive, sessions for the server "embedded" are FakeSessions on the script.
class InstallFakeSessions {
public:
    explicit InstallFakeSessions(FakeSessionScript& script)
    {
        // The lambda captures the script by reference, so every session made while installed
        // shares it.
        db::setEmbeddedSessionFactory([&script] { return std::make_unique<FakeSession>(script); });
    }
    // Resets the factory to nullptr, not to whatever factory was set before.
    ~InstallFakeSessions() { db::setEmbeddedSessionFactory(nullptr); }
    InstallFakeSessions(const InstallFakeSessions&) = delete;
    InstallFakeSessions& operator=(const InstallFakeSessions&) = delete;
};

}  // namespace testing_support
