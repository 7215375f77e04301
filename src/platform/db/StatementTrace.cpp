/*
 * Records each statement a session sends. TracedSession wraps another session, times each call and
 * builds a TracedStatement; publish() hands it to every registered StatementTraceSink and appends
 * a tab-separated TraceLine to the trace file. One process-wide Trace holds the sinks, the file
 * and a lock. sinkCount lets StatementTraceOn be tested without the lock, so an untraced statement
 * costs only an atomic read. When the first session is wrapped, the file is taken from the
 * environment variable, unless a trace file has already been set.
 */
#include "platform/db/StatementTrace.h"

#include "platform/os/Clock.h"
#include "platform/os/TextLog.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>

namespace db {
namespace {

// Binary values beyond this many bytes are shown cut, with their length.
constexpr qsizetype kShownBinaryBytes = 64;

struct Trace {
    // Guards every member except the two atomics.
    std::mutex mutex;
    std::vector<StatementTraceSink*> sinks;
    std::unique_ptr<QFile> file;
    QString fileName;
    bool started = false;  // the administrator's file has been looked for
    bool writeFailed = false;
    std::atomic<int> sinkCount{0};  // sinks and the file: read without the lock on every statement
    std::atomic<int> sessions{0};
};

Trace& trace()
{
    static Trace* t = new Trace;  // never destroyed: sessions may outlive static destruction
    return *t;
}

void updateCount(Trace& t)
{
    // Called under the lock after each change to sinks or file, so that the open file counts as
    // one more sink. Two sinks and an open file give 3.
    t.sinkCount = int(t.sinks.size()) + (t.file ? 1 : 0);
}

// The file named by the environment when nothing named one yet, so that a support
// engineer can trace any program of the system without touching its settings.
void startFromEnvironment()
{
    Trace& t = trace();
    {
        // The lock is held only to read started. It is released before StartStatementTrace,
        // because SetStatementTraceFile takes the same non-recursive mutex.
        std::lock_guard lock(t.mutex);
        if (t.started)
            return;
    }
    // With no configured path, only the environment variable can name a file. Either way started
    // becomes true, so later sessions do not look again.
    StartStatementTrace(QString());
}

void publish(const TracedStatement& statement)
{
    Trace& t = trace();
    std::lock_guard lock(t.mutex);
    // Sinks run under the lock, so statements from different threads reach each sink one at a
    // time.
    for (StatementTraceSink* sink : t.sinks) {
        try {
            sink->write(statement);
        } catch (...) {
            // A sink's trouble is never the statement's.
        }
    }
    if (t.file) {
        const QByteArray line = (TraceLine(statement) + QLatin1Char('\n')).toUtf8();
        // A short write or a failed flush counts as a failure. writeFailed logs only the first of
        // a run of failures, and a later good write clears it so that a new failure is logged
        // again.
        if (t.file->write(line) != line.size() || !t.file->flush()) {
            if (!t.writeFailed)
                platform::log().write(QStringLiteral("The statement trace cannot be written to %1: %2")
                                          .arg(t.fileName, t.file->errorString()));
            t.writeFailed = true;
        } else {
            t.writeFailed = false;
        }
    }
}

QString escaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        // The backslash is doubled, so an escaped newline "\n" can be told from a real backslash
        // followed by n. Escaping tab and newline keeps each statement on one tab-separated line.
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        default: out += c;
        }
    }
    return out;
}

QString valueText(const TracedValue& value, const Value& shown)
{
    // A masked value prints as "****" whatever it holds.
    return value.masked ? QStringLiteral("****") : SqlValueText(shown);
}

// The statement with its values: EXEC name @p = v, … for a call, the text followed
// by its bound values for a bound statement.
QString statementText(const TracedStatement& s)
{
    // For a call, s.text is the procedure name.
    QString text = s.kind == TracedStatement::Kind::Call ? QStringLiteral("EXEC ") + s.text : s.text;
    if (s.kind == TracedStatement::Kind::Call) {
        QStringList parameters;
        QStringList returned;
        for (const TracedValue& v : s.values) {
            // This gives, for example, "@Id = 5", or just "5" for a positional parameter.
            QString p = v.name.isEmpty() ? QString() : v.name + QStringLiteral(" = ");
            p += valueText(v, v.value);
            // Out and InOut parameters get OUTPUT after the value sent, plus a returned entry.
            // Name "@Total", sent NULL and returned 12, gives "@Total = NULL OUTPUT" and " --
            // returned @Total = 12".
            if (v.direction != Direction::In) {
                p += QStringLiteral(" OUTPUT");
                returned << (v.name.isEmpty() ? QStringLiteral("?") : v.name) + QStringLiteral(" = ") +
                        valueText(v, v.returned);
            }
            parameters << p;
        }
        if (!parameters.isEmpty())
            text += QLatin1Char(' ') + parameters.join(QStringLiteral(", "));
        // Returned values are shown only without an error, because callProcedure fills them only
        // after the inner call succeeds.
        if (!returned.isEmpty() && s.error.isEmpty())
            text += QStringLiteral(" -- returned ") + returned.join(QStringLiteral(", "));
    } else if (s.kind == TracedStatement::Kind::Bound && !s.values.empty()) {
        QStringList values;
        for (const TracedValue& v : s.values)
            values << valueText(v, v.value);
        text += QStringLiteral(" -- values ") + values.join(QStringLiteral(", "));
    }
    return text;
}

const char* kindName(TracedStatement::Kind kind)
{
    switch (kind) {
    case TracedStatement::Kind::Open: return "open";
    case TracedStatement::Kind::Batch: return "batch";
    case TracedStatement::Kind::Bound: return "bound";
    case TracedStatement::Kind::Call: return "call";
    }
    return "?";
}

qsizetype rowsOf(const Recordset& set)
{
    // rows() holds every row whatever the position, so forward-only sets are counted too, unlike
    // with RecordCount.
    return qsizetype(set.rows().size());
}

// A session that hands every statement to the one it wraps and traces it: the time
// it was sent, how long it took, the rows it gave or the error it met. The wrapped
// session's errors pass through unchanged.
class TracedSession : public Session {
public:
    // The atomic increment gives each wrapped session its own number, starting at 1, shown as
    // "s1", "s2" in trace lines.
    explicit TracedSession(std::unique_ptr<Session> inner) : inner_(std::move(inner)), number_(++trace().sessions) { }

    void open(const ConnectionInfo& info) override
    {
        // Kept before opening, so that the open itself, failed or not, and every later statement
        // carry the server and database.
        info_ = info;
        run(TracedStatement::Kind::Open, connectionText(info), {}, [&](TracedStatement&) { inner_->open(info); });
    }
    // Closing, time-outs, row counts and transactions pass straight through, untraced.
    void close() override { inner_->close(); }
    bool isOpen() const override { return inner_->isOpen(); }
    void setCommandTimeout(int seconds) override { inner_->setCommandTimeout(seconds); }
    qint64 rowsAffected() const override { return inner_->rowsAffected(); }

    std::vector<Recordset> executeBatch(const QString& sql, Recordset::Cursor cursor) override
    {
        std::vector<Recordset> sets;
        run(TracedStatement::Kind::Batch, sql, {}, [&](TracedStatement& s) {
            sets = inner_->executeBatch(sql, cursor);
            for (const Recordset& set : sets)
                s.rows.push_back(rowsOf(set));
        });
        return sets;
    }

    std::vector<Recordset> executeBound(const QString& sql, const std::vector<Value>& parameters) override
    {
        std::vector<Recordset> sets;
        std::vector<TracedValue> values;
        // Values are copied only while the trace is on, so untraced calls do not copy their
        // parameters.
        if (StatementTraceOn()) {
            for (const Value& v : parameters)
                values.push_back(TracedValue{QString(), Direction::In, v, Value(), false});
        }
        run(TracedStatement::Kind::Bound, sql, std::move(values), [&](TracedStatement& s) {
            sets = inner_->executeBound(sql, parameters);
            for (const Recordset& set : sets)
                s.rows.push_back(rowsOf(set));
        });
        return sets;
    }

    ProcedureResult callProcedure(const QString& name, std::vector<Parameter>& parameters) override
    {
        ProcedureResult result;
        std::vector<TracedValue> values;
        if (StatementTraceOn()) {
            for (const Parameter& p : parameters) {
                const bool masked = IsPasswordName(p.name);
                // A masked parameter's value is never copied into the trace, and its returned
                // value is never filled in below.
                values.push_back(TracedValue{p.name, p.direction, masked ? Value() : p.value, Value(), masked});
            }
        }
        run(TracedStatement::Kind::Call, name, std::move(values), [&](TracedStatement& s) {
            result = inner_->callProcedure(name, parameters);
            s.returnStatus = result.returnStatus;
            for (const Recordset& set : result.resultSets)
                s.rows.push_back(rowsOf(set));
            // s.values was built from the same vector in the same order, so index i pairs each
            // traced value with its parameter. The loop is bounded by both sizes.
            for (std::size_t i = 0; i < s.values.size() && i < parameters.size(); ++i)
                if (s.values[i].direction != Direction::In && !s.values[i].masked)
                    s.values[i].returned = parameters[i].value;
        });
        return result;
    }

    // Traced once its rows are read (or it fails, or is dropped): the time from the
    // opening to the last row, and the rows handed out.
    std::unique_ptr<RowCursor> openCursor(const QString& sql, const std::vector<Value>& parameters) override
    {
        // The flag is read only at opening. A cursor opened while the trace was off stays
        // unwrapped even if the trace starts later.
        if (!StatementTraceOn())
            return inner_->openCursor(sql, parameters);
        std::vector<TracedValue> values;
        for (const Value& v : parameters)
            values.push_back(TracedValue{QString(), Direction::In, v, Value(), false});
        auto cursor = std::make_unique<TracedCursor>(
            statement(parameters.empty() ? TracedStatement::Kind::Batch : TracedStatement::Kind::Bound, sql,
                      std::move(values)));
        try {
            // If opening fails, fail() publishes the statement with its error and no rows entry,
            // because inner_ is still null.
            cursor->open(inner_->openCursor(sql, parameters));
        } catch (const Error& error) {
            cursor->fail(error.message());
            throw;
        } catch (const std::exception& error) {
            cursor->fail(QString::fromLocal8Bit(error.what()));
            throw;
        }
        return cursor;
    }

    std::vector<Parameter> describeProcedure(const QString& name) override { return inner_->describeProcedure(name); }

    void begin() override { inner_->begin(); }
    void commit() override { inner_->commit(); }
    void rollback() override { inner_->rollback(); }

private:
    // Server, database and login; a password is only said to be there.
    static QString connectionText(const ConnectionInfo& info)
    {
        // For example "Server=db1;Database=Sales;User=app;Password=****".
        QString text = QStringLiteral("Server=%1;Database=%2").arg(info.server, info.database);
        if (!info.user.isEmpty())
            text += QStringLiteral(";User=") + info.user;
        if (!info.password.isEmpty())
            text += QStringLiteral(";Password=****");
        return text;
    }

    TracedStatement statement(TracedStatement::Kind kind, const QString& text, std::vector<TracedValue> values) const
    {
        TracedStatement s;
        // Any throw while the fields are filled is swallowed, so tracing never stops the
        // statement; the partly filled statement is still returned.
        try {
            s.kind = kind;
            s.at = platform::clock().now();
            s.session = number_;
            s.server = info_.server;
            s.database = info_.database;
            // Open text comes from connectionText and is already masked. Every other text goes
            // through MaskConnectionPasswords for keys inside string literals.
            s.text = kind == TracedStatement::Kind::Open ? text : MaskConnectionPasswords(text);
            s.values = std::move(values);
        } catch (...) {
        }
        return s;
    }

    // The wrapped cursor, counting what it hands out; the statement is written once.
    class TracedCursor : public RowCursor {
    public:
        // The clock starts before the inner cursor is opened, so the time covers the opening and
        // every fetch up to the last row, the failure or the destruction.
        explicit TracedCursor(TracedStatement s) : s_(std::move(s)), started_(std::chrono::steady_clock::now()) {}
        // Dropping an unfinished cursor still publishes it once, with the rows handed out so far.
        ~TracedCursor() override { finish(); }
        void open(std::unique_ptr<RowCursor> inner) { inner_ = std::move(inner); }
        void fail(const QString& error)
        {
            s_.error = error;
            finish();
        }
        const QList<Field>& fields() const override { return inner_->fields(); }
        void fetch(std::vector<Row>& rows, int maxRows) override
        {
            try {
                inner_->fetch(rows, maxRows);
            } catch (const Error& error) {
                fail(error.message());
                throw;
            }
            // Fetches of 100, 100, 37 and 0 rows publish "rows 237" at the empty fetch.
            count_ += qsizetype(rows.size());
            if (rows.empty())
                finish();
        }

    private:
        void finish()
        {
            // written_ makes the statement go out once, whichever of the last row, a failure or
            // destruction comes first.
            if (written_)
                return;
            written_ = true;
            // With no inner cursor, after a failed open, rows stays empty and the line shows "rows
            // -".
            if (inner_)
                s_.rows = {count_};
            s_.microseconds =
                std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started_).count();
            try {
                publish(s_);
            } catch (...) {
            }
        }

        TracedStatement s_;
        std::chrono::steady_clock::time_point started_;
        std::unique_ptr<RowCursor> inner_;
        qsizetype count_ = 0;
        bool written_ = false;
    };

    template <class F>
    void run(TracedStatement::Kind kind, const QString& text, std::vector<TracedValue> values, F&& send)
    {
        // When the trace is off, send still gets a statement to fill, so the lambdas need no
        // checks.
        if (!StatementTraceOn()) {
            TracedStatement unused;
            send(unused);
            return;
        }
        TracedStatement s = statement(kind, text, std::move(values));
        const auto started = std::chrono::steady_clock::now();
        auto finish = [&] {
            s.microseconds =
                std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started)
                    .count();
            try {
                publish(s);
            } catch (...) {
            }
        };
        // Error and std::exception are recorded and rethrown unchanged.
        try {
            send(s);
        } catch (const Error& error) {
            s.error = error.message();
            finish();
            throw;
        } catch (const std::exception& error) {
            s.error = QString::fromLocal8Bit(error.what());
            finish();
            throw;
        }
        finish();
    }

    std::unique_ptr<Session> inner_;
    ConnectionInfo info_;
    int number_;
};

}  // namespace

QString SqlValueText(const Value& value)
{
    // Each value is written as a T-SQL literal.
    switch (value.type()) {
    case Type::Null: return QStringLiteral("NULL");
    case Type::Bit: return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case Type::Integer: return QString::number(value.toInt64());
    // An absent decimal prints as a default-constructed Decimal.
    case Type::Decimal: return value.toDecimal().value_or(Decimal()).toString();
    case Type::Double: {
        const double d = value.toDouble();
        // Infinity and NaN have no numeric literal, so they are quoted. Finite values take the
        // shortest text that reads back as the same double.
        if (!std::isfinite(d))
            return QStringLiteral("'%1'").arg(QString::number(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case Type::Text: return QStringLiteral("N") + SqlLiteral(value.toString());
    case Type::DateTime:
        // ISO form with a "T" and milliseconds, quoted.
        return QLatin1Char('\'') + value.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
            QLatin1Char('\'');
    case Type::Binary: {
        const QByteArray bytes = value.toBinary();
        // For 100 bytes, the first 64 are shown as 128 upper-case hex digits, followed by "… (100
        // bytes)".
        QString text = QStringLiteral("0x") + QString::fromLatin1(bytes.left(kShownBinaryBytes).toHex().toUpper());
        if (bytes.size() > kShownBinaryBytes)
            text += QStringLiteral("… (%1 bytes)").arg(bytes.size());
        return text;
    }
    }
    return QString();
}

bool IsPasswordName(const QString& name)
{
    // A substring test, so "@NewPassword" and "@pwdHash" are both masked.
    return name.contains(QLatin1String("password"), Qt::CaseInsensitive) ||
        name.contains(QLatin1String("pwd"), Qt::CaseInsensitive);
}

QString MaskConnectionPasswords(const QString& sql)
{
    // The quick test skips the scan for statements with neither word.
    if (!sql.contains(QLatin1String("pwd"), Qt::CaseInsensitive) &&
        !sql.contains(QLatin1String("password"), Qt::CaseInsensitive))
        return sql;
    // Inside one quoted string: the key, "=", and the value up to ";" or the string's end.
    static const QRegularExpression key(QStringLiteral("\\b(password|pwd)(\\s*=\\s*)([^;]*)"),
                                        QRegularExpression::CaseInsensitiveOption);
    QString out;
    out.reserve(sql.size());
    qsizetype i = 0;
    while (i < sql.size()) {
        // Text outside quotes is copied unchanged; only keys inside string literals are masked.
        if (sql[i] != u'\'') {
            out += sql[i++];
            continue;
        }
        // A string literal: up to the closing quote mark (a doubled one stays inside).
        qsizetype end = i + 1;
        while (end < sql.size()) {
            if (sql[end] == u'\'') {
                // A doubled quote mark is part of the literal, so the scan steps over both marks.
                if (end + 1 < sql.size() && sql[end + 1] == u'\'') {
                    end += 2;
                    continue;
                }
                break;
            }
            ++end;
        }
        QString literal = sql.mid(i + 1, end - i - 1);
        // 'Server=x;PWD=secret;Db=y' becomes 'Server=x;PWD=****;Db=y'. The \b keeps "mypwd=" from
        // matching, because y and p are both word characters.
        literal.replace(key, QStringLiteral("\\1\\2****"));
        out += QLatin1Char('\'') + literal;
        // An unterminated literal gets no closing quote. i then passes the end, which ends the
        // loop.
        if (end < sql.size())
            out += QLatin1Char('\'');
        i = end + 1;
    }
    return out;
}

QString TraceLine(const TracedStatement& s)
{
    QStringList rows;
    for (const qsizetype n : s.rows)
        rows << QString::number(n);
    QString outcome;
    // An error outranks the return status, and a statement with neither shows "ok".
    if (!s.error.isEmpty())
        outcome = QStringLiteral("error ") + s.error;
    else if (s.returnStatus)
        outcome = QStringLiteral("return %1").arg(*s.returnStatus);
    else
        outcome = QStringLiteral("ok");
    // The fields are: time, session, server/database, kind, milliseconds to three places (1234 µs
    // gives "1.234 ms"), per-set row counts joined by commas, outcome and statement. Only the last
    // two are escaped.
    const QStringList fields = {
        s.at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")),
        QStringLiteral("s%1").arg(s.session),
        s.server + QLatin1Char('/') + s.database,
        QLatin1String(kindName(s.kind)),
        QStringLiteral("%1 ms").arg(double(s.microseconds) / 1000.0, 0, 'f', 3),
        QStringLiteral("rows ") + (rows.isEmpty() ? QStringLiteral("-") : rows.join(u',')),
        escaped(outcome),
        escaped(statementText(s)),
    };
    return fields.join(u'\t');
}

StatementTraceSink::StatementTraceSink()
{
    Trace& t = trace();
    std::lock_guard lock(t.mutex);
    // Registering raises sinkCount, which turns the trace on for every session.
    t.sinks.push_back(this);
    updateCount(t);
}

StatementTraceSink::~StatementTraceSink()
{
    Trace& t = trace();
    std::lock_guard lock(t.mutex);
    t.sinks.erase(std::remove(t.sinks.begin(), t.sinks.end(), this), t.sinks.end());
    updateCount(t);
}

void SetStatementTraceFile(const QString& path)
{
    Trace& t = trace();
    std::lock_guard lock(t.mutex);
    // started is set even for an empty path, so the environment does not later override an
    // explicit choice.
    t.started = true;
    // The previous file is closed first. If the new one cannot be opened, the trace has no file
    // and StatementTraceFile returns an empty string.
    t.file.reset();
    t.fileName = path;
    t.writeFailed = false;
    if (!path.isEmpty()) {
        auto file = std::make_unique<QFile>(path);
        // Opened for appending, so each run adds to an existing file.
        if (file->open(QIODevice::WriteOnly | QIODevice::Append))
            t.file = std::move(file);
        else
            platform::log().write(
                QStringLiteral("The statement trace cannot be written to %1: %2").arg(path, file->errorString()));
    }
    updateCount(t);
}

QString StatementTraceFile()
{
    Trace& t = trace();
    std::lock_guard lock(t.mutex);
    return t.file ? t.fileName : QString();
}

void StartStatementTrace(const QString& configuredPath, const QString& settingsDirectory)
{
    // The environment variable wins over any configured path.
    const QString named = qEnvironmentVariable(kStatementTraceVariable).trimmed();
    if (!named.isEmpty()) {
        SetStatementTraceFile(named);
        return;
    }
    const QString configured = configuredPath.trimmed();
    // A relative configured path is resolved against the settings directory; an absolute one comes
    // back unchanged from absoluteFilePath.
    SetStatementTraceFile(configured.isEmpty() || settingsDirectory.isEmpty()
                              ? configured
                              : QDir(settingsDirectory).absoluteFilePath(configured));
}

bool StatementTraceOn()
{
    // A relaxed read: a statement may briefly see the old count. publish still reads the sinks and
    // the file under the lock.
    return trace().sinkCount.load(std::memory_order_relaxed) > 0;
}

std::unique_ptr<Session> traced(std::unique_ptr<Session> session)
{
    // Each wrapped session triggers the one-time look at the environment. Later calls return at
    // the started check.
    startFromEnvironment();
    return std::make_unique<TracedSession>(std::move(session));
}

}  // namespace db
