#pragma once
// The statement trace: every batch, bound statement and procedure call a session
// sends, with its values, database, time taken and rows, so that a support engineer
// can see what a report sent. Off by default; an administrator names a file, tests
// record it in memory. Password values never reach it, and writing it never fails
// the statement.

#include "platform/db/Session.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace db {

// One value a statement was sent with: a value bound to "?" (no name), or a parameter
// of a procedure with its direction and, for an output, the value that came back.
struct TracedValue {
    QString name;
    Direction direction = Direction::In;
    Value value;          // as sent
    Value returned;       // an output's value after the call
    bool masked = false;  // a password: neither value is kept
};

// One thing a session did, as the trace keeps it.
struct TracedStatement {
    enum class Kind { Open, Batch, Bound, Call };
    Kind kind = Kind::Batch;
    QDateTime at;     // when it was sent (the clock service's time)
    int session = 0;  // numbers the sessions of the run: one session shares its temp tables
    QString server;
    QString database;
    // The batch or statement as sent (passwords in connection texts inside it masked),
    // the procedure's name as called, or for Open the connection without its password.
    QString text;
    std::vector<TracedValue> values;
    std::vector<qsizetype> rows;      // rows of each result set, in order
    std::optional<int> returnStatus;  // a call's
    qint64 microseconds = 0;
    QString error;  // the peer's message when it failed
};

// A value as T-SQL writes it: NULL, 1/0 for a bit, numbers, N'text' with its quote
// marks doubled, '2026-12-13T10:30:00.000' for a date and time, 0x… for binary.
QString SqlValueText(const Value& value);
// Whether a parameter of that name carries a password ("@Password", "@OlapPWD" …).
bool IsPasswordName(const QString& name);
// The text with the values of Password= and PWD= inside its quoted strings (the
// connection texts a statement may hold) replaced by ****.
QString MaskConnectionPasswords(const QString& sql);
// The one line the trace file holds for a statement: tab-separated time, session,
// server/database, kind, milliseconds, rows, outcome and the statement with its
// values; line breaks, tabs and backslashes of the statement written as \n \r \t \\.
QString TraceLine(const TracedStatement& statement);

// Where the trace goes while this lives: tests and tools install one to see what was
// sent. Several may live at once. write is called under the trace's lock: it must not
// send statements itself.
class StatementTraceSink {
public:
    StatementTraceSink();
    virtual ~StatementTraceSink();
    StatementTraceSink(const StatementTraceSink&) = delete;
    StatementTraceSink& operator=(const StatementTraceSink&) = delete;
    virtual void write(const TracedStatement& statement) = 0;
};

// Keeps every traced statement in memory while it lives.
class StatementRecorder : public StatementTraceSink {
public:
    void write(const TracedStatement& statement) override { statements_.push_back(statement); }
    const std::vector<TracedStatement>& statements() const { return statements_; }
    void clear() { statements_.clear(); }

private:
    std::vector<TracedStatement> statements_;
};

// The trace file: appended to, one line per statement, flushed at once. Empty turns the
// file off. A file that cannot be opened is noted once in the library's text log and
// the program goes on without it.
void SetStatementTraceFile(const QString& path);
QString StatementTraceFile();
// The file the administrator named: the environment variable REPORTS_SQL_TRACE when
// set, else the settings' value (empty: no file), a relative one taken from
// settingsDirectory (the program's directory).
void StartStatementTrace(const QString& configuredPath, const QString& settingsDirectory = QString());
inline constexpr const char* kStatementTraceVariable = "REPORTS_SQL_TRACE";
// Whether anything receives the trace now.
bool StatementTraceOn();

// The session with every statement it sends traced; what createSession hands out.
std::unique_ptr<Session> traced(std::unique_ptr<Session> session);

}  // namespace db
