/*
 * Runs SQL Server work through ODBC. open builds a connection text with the builder, connects
 * without prompting and runs the afterConnect batches. Each later call allocates its own Statement
 * on the one connection handle. A Statement owns its handle and sets the query time-out, or starts
 * a Watchdog that cancels the statement. It reads results with SQLGetData or, for cursors, through
 * bound row arrays. Parameters become Binding buffers through makeBinding, and outputValue reads
 * outputs back from them. Every failing call becomes a db::Error built from its diagnostic
 * records.
 */
#include "platform/db/OdbcSession.h"

#include <QRegularExpression>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <QDate>
#include <QTime>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace db {
namespace {

// wide and fromWide reinterpret QString's UTF-16 storage as SQLWCHAR without converting it. That
// only holds when both are 2-byte units, so a build with another SQLWCHAR size stops here.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver manager must use UTF-16 wide characters");

// SQL Server's own column types, as FreeTDS describes them.
constexpr SQLSMALLINT kSsVariant = -150;
constexpr SQLSMALLINT kSsXml = -152;
constexpr SQLSMALLINT kSsTime2 = -154;
constexpr SQLSMALLINT kSsTimestampOffset = -155;

constexpr int kDefaultTextSize = 4000;     // nvarchar(4000), the longest non-max text
constexpr int kDefaultBinarySize = 8000;   // varbinary(8000)
constexpr int kDefaultPrecision = 18;      // decimal(18, 4): money's scale
constexpr int kDefaultScale = 4;
constexpr int kMaxPrecision = 38;
constexpr SQLLEN kPieceChars = 4096;       // wide characters read per SQLGetData call

// The pointer is valid only while text stays unchanged and alive; callers pass it straight into a
// driver call.
SQLWCHAR* wide(const QString& text)
{
    // The driver manager's prototypes are not const-correct; nothing writes here.
    return reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(reinterpret_cast<const char16_t*>(text.utf16())));
}

// Copied unit by unit: QString::fromUtf16 would take a leading U+FEFF or U+FFFE as a
// byte order mark, and a long text arrives in pieces that may start with either.
QString fromWide(const SQLWCHAR* text, qsizetype length)
{
    // length counts UTF-16 units, not bytes.
    return QString(reinterpret_cast<const QChar*>(text), length);
}

bool succeeded(SQLRETURN rc)
{
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

// Diagnostic texts start with the components that passed them on
// ("[unixODBC][FreeTDS][SQL Server]"); the peer's own text follows.
QString peerText(const QString& message)
{
    // "[A][B]Login failed" gives "Login failed". A '[' without a closing ']' stops the stripping
    // there, and a '[' later in the text is kept.
    qsizetype at = 0;
    while (at < message.size() && message.at(at) == QLatin1Char('[')) {
        const qsizetype close = message.indexOf(QLatin1Char(']'), at);
        if (close < 0)
            break;
        at = close + 1;
    }
    return message.mid(at).trimmed();
}

// Every diagnostic record of a handle, as one error: the messages joined, the
// SQLSTATE and native code of the first record.
Error diagnostics(SQLSMALLINT handleType, SQLHANDLE handle, const char* call)
{
    QStringList messages;
    QString state;
    int native = 0;
    // Records are numbered from 1. The loop ends at the first record the driver does not return,
    // with 64 as a cap.
    for (SQLSMALLINT record = 1; record <= 64; ++record) {
        SQLWCHAR sqlState[6] = {};
        SQLINTEGER nativeCode = 0;
        SQLSMALLINT length = 0;
        std::vector<SQLWCHAR> text(512);
        SQLRETURN rc = SQLGetDiagRecW(handleType, handle, record, sqlState, &nativeCode, text.data(),
                                      static_cast<SQLSMALLINT>(text.size()), &length);
        // length is the full message length in characters. When the message does not fit, the
        // buffer grows to length + 1 (room for the terminator) and the same record is read again.
        if (succeeded(rc) && length >= static_cast<SQLSMALLINT>(text.size())) {
            text.resize(static_cast<size_t>(length) + 1);
            rc = SQLGetDiagRecW(handleType, handle, record, sqlState, &nativeCode, text.data(),
                                static_cast<SQLSMALLINT>(text.size()), &length);
        }
        if (!succeeded(rc))
            break;
        if (record == 1) {
            // Only the first record's state and code go into the Error, so isTimeout and callers
            // that test a SQL state see the leading cause.
            state = fromWide(sqlState, 5);
            native = static_cast<int>(nativeCode);
        }
        const QString message =
            peerText(fromWide(text.data(), std::clamp<qsizetype>(length, 0, qsizetype(text.size()) - 1)));
        if (!message.isEmpty() && !messages.contains(message))
            messages << message;
    }
    // Ensures the Error still names the failing call, e.g. "SQLExecDirect failed and the driver
    // gave no reason."
    if (messages.isEmpty())
        messages << QStringLiteral("%1 failed and the driver gave no reason.").arg(QLatin1String(call));
    return Error(messages.join(QLatin1Char('\n')), native, state);
}

void check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char* call)
{
    // SQL_NO_DATA is not an error: fetches and SQLMoreResults use it to signal the end, and
    // callers test rc for it after check.
    if (!succeeded(rc) && rc != SQL_NO_DATA)
        throw diagnostics(handleType, handle, call);
}

Error timeoutError()
{
    // Uses the standard ODBC time-out state, so Error::isTimeout holds for a watchdog cancel just
    // as for a driver time-out.
    return Error(QStringLiteral("Timeout expired"), 0, QStringLiteral("HYT00"));
}

// A name part as SQL Server writes it: [any text with ]] for ]] or a plain
// identifier. Returns the parts without brackets; nullopt for anything else.
std::optional<QStringList> procedureNameParts(const QString& name)
{
    // "[Sales]].Old].dbo.Report" gives {Sales].Old, dbo, Report}. "dbo.Rep ort" gives nullopt
    // because of the blank, and "dbo." and "[x" give nullopt as well.
    QStringList parts;
    QString part;
    qsizetype i = 0;
    const qsizetype n = name.size();
    if (n == 0)
        return std::nullopt;
    for (;;) {
        part.clear();
        if (i < n && name.at(i) == QLatin1Char('[')) {
            ++i;
            bool closed = false;
            while (i < n) {
                if (name.at(i) == QLatin1Char(']')) {
                    if (i + 1 < n && name.at(i + 1) == QLatin1Char(']')) {
                        part += QLatin1Char(']');
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                part += name.at(i++);
            }
            // An empty bracketed part "[]" is refused, while an empty plain part (two dots in a
            // row) passes here.
            if (!closed || part.isEmpty())
                return std::nullopt;
        } else {
            while (i < n && name.at(i) != QLatin1Char('.')) {
                const QChar c = name.at(i);
                if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('@')
                      || c == QLatin1Char('#') || c == QLatin1Char('$')))
                    return std::nullopt;
                part += c;
                ++i;
            }
        }
        parts << part;
        if (i == n)
            break;
        // Only a dot may follow a bracketed part, so "[a]b" is refused.
        if (name.at(i) != QLatin1Char('.'))
            return std::nullopt;
        ++i;
        if (i == n)
            return std::nullopt;
    }
    // Middle parts may be empty ("Sales..Report"); the procedure's own may not.
    if (parts.size() > 4 || parts.last().isEmpty())
        return std::nullopt;
    return parts;
}

// ---------------------------------------------------------------------------
// Reading result sets

enum class Kind { Integer, Bit, Decimal, Double, Text, DateTime, Time, Binary };

// Maps a column's or parameter's SQL type to how its value is read. Unknown types, including the
// variant, XML and offset types, fall to Text and are read as text.
Kind kindOf(SQLSMALLINT sqlType)
{
    switch (sqlType) {
    case SQL_BIT: return Kind::Bit;
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT: return Kind::Integer;
    case SQL_DECIMAL:
    case SQL_NUMERIC: return Kind::Decimal;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: return Kind::Double;
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIMESTAMP:
    case SQL_DATETIME:
    case SQL_TIMESTAMP: return Kind::DateTime;
    case SQL_TYPE_TIME:
    case SQL_TIME:
    case kSsTime2: return Kind::Time;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: return Kind::Binary;
    case kSsVariant:
    case kSsXml:
    case kSsTimestampOffset:
    default: return Kind::Text;
    }
}

// Time shares the DateTime type: a time value becomes a datetime on 1900-01-01 (timeOfDay).
Type typeOf(Kind kind)
{
    switch (kind) {
    case Kind::Integer: return Type::Integer;
    case Kind::Bit: return Type::Bit;
    case Kind::Decimal: return Type::Decimal;
    case Kind::Double: return Type::Double;
    case Kind::Text: return Type::Text;
    case Kind::DateTime:
    case Kind::Time: return Type::DateTime;
    case Kind::Binary: return Type::Binary;
    }
    return Type::Text;
}

// Sizes above INT_MAX are capped there rather than wrapped.
int clampToInt(SQLULEN value)
{
    return value > SQLULEN(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(value);
}

// Decimals arrive as text so that no digit is lost on the way; one too large for
// the exact type is kept as a double rather than dropped.
Value decimalFromText(const QString& text)
{
    if (const auto d = Decimal::fromString(text))
        return Value::decimal(*d);
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    // A text that is not a number at all comes back as text.
    return ok ? Value::real(d) : Value::text(text);
}

QDateTime dateTimeFrom(const SQL_TIMESTAMP_STRUCT& ts)
{
    // fraction is in nanoseconds; dividing by 1,000,000 keeps milliseconds, so 123456789 ns
    // becomes 123 ms.
    return QDateTime(QDate(ts.year, ts.month, ts.day),
                     QTime(ts.hour, ts.minute, ts.second, static_cast<int>(ts.fraction / 1000000)));
}

SQL_TIMESTAMP_STRUCT timestampFrom(const QDateTime& dateTime)
{
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    SQL_TIMESTAMP_STRUCT ts{};
    ts.year = static_cast<SQLSMALLINT>(date.year());
    ts.month = static_cast<SQLUSMALLINT>(date.month());
    ts.day = static_cast<SQLUSMALLINT>(date.day());
    ts.hour = static_cast<SQLUSMALLINT>(time.hour());
    ts.minute = static_cast<SQLUSMALLINT>(time.minute());
    ts.second = static_cast<SQLUSMALLINT>(time.second());
    // Milliseconds back to nanoseconds, so 250 ms is sent as 250000000.
    ts.fraction = static_cast<SQLUINTEGER>(time.msec()) * 1000000u;
    return ts;
}

// A time of day as SQL Server turns a time into a datetime: on 1900-01-01.
QDateTime timeOfDay(const QString& text)
{
    QString t = text.trimmed();
    const qsizetype point = t.indexOf(QLatin1Char('.'));
    // "13:45:10.1234567" is cut to "13:45:10.123", the three fraction digits that Qt's ISO format
    // with milliseconds reads.
    if (point >= 0)
        t = t.left(point + 4);  // milliseconds
    return QDateTime(QDate(1900, 1, 1), QTime::fromString(t, Qt::ISODateWithMs));
}

// ---------------------------------------------------------------------------
// Binding parameters

struct Binding {
    // Everything SQLBindParameter needs for one parameter. The driver keeps the addresses of
    // buffer's data and of indicator from binding until execution ends, and writes outputs into
    // them. A Binding must therefore neither move nor change after Statement::bind.
    SQLSMALLINT io = SQL_PARAM_INPUT;
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLSMALLINT sqlType = SQL_VARCHAR;
    SQLULEN columnSize = 1;
    SQLSMALLINT digits = 0;
    QByteArray buffer;
    // Defaults to NULL. makeBinding sets it to the value's byte length, or to SQL_NULL_DATA for a
    // null or Out parameter.
    SQLLEN indicator = SQL_NULL_DATA;
    QString label;  // for messages: "@Name" or "parameter 2"
};

template <class T>
void store(Binding& b, const T& value)
{
    // Copies value's raw bytes, so T must be a plain number or struct that the driver reads as the
    // binding's C type.
    b.buffer = QByteArray(reinterpret_cast<const char*>(&value), sizeof(T));
}

template <class T>
T load(const Binding& b)
{
    T value{};
    // Copies at most the buffer's size; if the buffer is shorter, the rest of T stays zeroed.
    std::memcpy(&value, b.buffer.constData(), std::min<size_t>(sizeof(T), size_t(b.buffer.size())));
    return value;
}

int digitCount(std::int64_t units)
{
    // The negation is done in unsigned arithmetic so that INT64_MIN has a magnitude too. 0 counts
    // as one digit and -12345 as five.
    std::uint64_t magnitude = units < 0 ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
    int digits = 1;
    while (magnitude >= 10) {
        magnitude /= 10;
        ++digits;
    }
    return digits;
}

// The value itself stays out of the message: it may be a secret.
Error conversionError(const Binding& b, Type type)
{
    // 22018 is the SQL state for a value that cannot be converted.
    return Error(QStringLiteral("The value of %1 cannot be sent as %2.").arg(b.label, typeName(type)), 0,
                 QStringLiteral("22018"));
}

// How one value travels: its C and SQL types, its buffer and, for outputs, room
// for what comes back.
Binding makeBinding(const Value& value, Type type, Direction direction, int size, int precision, int scale,
                    QString label)
{
    Binding b;
    b.label = std::move(label);
    b.io = direction == Direction::In ? SQL_PARAM_INPUT
           : direction == Direction::Out ? SQL_PARAM_OUTPUT
                                         : SQL_PARAM_INPUT_OUTPUT;
    // output decides below whether text and binary buffers get room for a value coming back.
    const bool output = direction != Direction::In;
    // An Out parameter's value is not sent.
    const bool null = value.isNull() || direction == Direction::Out;
    bool ok = true;

    switch (type) {
    case Type::Null:
        // The indicator keeps its default SQL_NULL_DATA, so NULL is sent in a one-character
        // varchar slot.
        b.cType = SQL_C_CHAR;
        b.sqlType = SQL_VARCHAR;
        b.columnSize = 1;
        b.buffer = QByteArray(2, '\0');
        break;
    case Type::Bit: {
        const bool v = null ? false : value.toBool(&ok);
        store(b, static_cast<unsigned char>(v ? 1 : 0));
        b.cType = SQL_C_BIT;
        b.sqlType = SQL_BIT;
        b.columnSize = 1;
        b.indicator = sizeof(unsigned char);
        break;
    }
    case Type::Integer: {
        const std::int64_t v = null ? 0 : value.toInt64(&ok);
        store(b, static_cast<SQLBIGINT>(v));
        b.cType = SQL_C_SBIGINT;
        // A precision over 10, or a value outside the 32-bit range, is declared BIGINT(19);
        // otherwise the value is declared INTEGER(10). For example, 5 with no precision goes as
        // INTEGER and 3000000000 as BIGINT. The C side is always a 64-bit integer.
        const bool wide = precision > 10 || v < std::numeric_limits<std::int32_t>::min()
                          || v > std::numeric_limits<std::int32_t>::max();
        b.sqlType = wide ? SQL_BIGINT : SQL_INTEGER;
        b.columnSize = wide ? 19 : 10;
        b.indicator = sizeof(SQLBIGINT);
        break;
    }
    case Type::Decimal: {
        std::optional<Decimal> d;
        if (!null) {
            d = value.toDecimal();
            ok = d.has_value();
        }
        int p = precision;
        int s = scale;
        // With no declared precision, an input value sets its own: the scale comes from the value,
        // and the precision is the digit count of its units but at least scale + 1. Scale 2 with a
        // one-digit count gives precision 3. Outputs and nulls fall back to decimal(18, 4).
        if (p <= 0) {
            if (d && !output) {
                s = d->scale();
                p = std::max(digitCount(d->units()), s + 1);
            } else {
                p = kDefaultPrecision;
                s = kDefaultScale;
            }
        }
        // Kept to 1..38 digits, with the scale within 0..p; a scale of 6 with precision 4 becomes
        // 4.
        p = std::clamp(p, 1, kMaxPrecision);
        s = std::clamp(s, 0, p);
        QByteArray text;
        if (d) {
            // The server would round to the declared scale anyway; doing it here keeps
            // the text within the declared digits.
            const auto rounded = d->rescaled(s);
            // When rescaled gives nothing, the value's own text is sent as it is.
            text = (rounded ? *rounded : *d).toString().toLatin1();
        }
        b.buffer = text;
        // The buffer has at least 64 bytes and one zero past the text, leaving room for returned
        // digits and a terminator. The indicator carries the text's length, not the buffer's.
        b.buffer.append(QByteArray(std::max<qsizetype>(64 - text.size(), 1), '\0'));
        b.cType = SQL_C_CHAR;
        b.sqlType = SQL_DECIMAL;
        b.columnSize = SQLULEN(p);
        b.digits = static_cast<SQLSMALLINT>(s);
        b.indicator = text.size();
        break;
    }
    case Type::Double: {
        const double v = null ? 0.0 : value.toDouble(&ok);
        store(b, v);
        b.cType = SQL_C_DOUBLE;
        b.sqlType = SQL_DOUBLE;
        b.columnSize = 15;
        b.indicator = sizeof(double);
        break;
    }
    case Type::Text: {
        const QString text = null ? QString() : value.toString();
        const qsizetype declared = size > 0 ? size : kDefaultTextSize;
        // An input gets room only for its own text. An output gets room for the declared size
        // (4000 characters by default), so a longer result can come back. One more UTF-16 unit is
        // added for the terminator.
        const qsizetype capacity = std::max<qsizetype>(text.size(), output ? declared : 0);
        b.buffer = QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        b.buffer.append(QByteArray((capacity - text.size() + 1) * 2, '\0'));
        b.cType = SQL_C_WCHAR;
        b.columnSize = SQLULEN(std::max<qsizetype>(text.size(), declared));
        // A declared size above 4000 characters switches to the long type, so a size of 10000
        // binds as SQL_WLONGVARCHAR.
        b.sqlType = b.columnSize > SQLULEN(kDefaultTextSize) ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
        // The indicator is in bytes, 2 per UTF-16 unit, so "abc" gives 6.
        b.indicator = text.size() * 2;
        break;
    }
    case Type::DateTime: {
        QDateTime v;
        if (!null) {
            v = value.toDateTime();
            // An invalid date from a non-null value is a conversion error. A null value sends a
            // zeroed struct under SQL_NULL_DATA.
            ok = v.isValid();
        }
        store(b, v.isValid() ? timestampFrom(v) : SQL_TIMESTAMP_STRUCT{});
        b.cType = SQL_C_TYPE_TIMESTAMP;
        b.sqlType = SQL_TYPE_TIMESTAMP;
        // 23 characters with 3 fractional digits is the width of "yyyy-mm-dd hh:mm:ss.fff".
        b.columnSize = 23;
        b.digits = 3;
        b.indicator = sizeof(SQL_TIMESTAMP_STRUCT);
        break;
    }
    case Type::Binary: {
        const QByteArray bytes = null ? QByteArray() : value.toBinary();
        const qsizetype declared = size > 0 ? size : kDefaultBinarySize;
        const qsizetype capacity = std::max<qsizetype>(bytes.size(), output ? declared : 0);
        b.buffer = bytes;
        // Works as for text, with bytes and a default of 8000; above 8000 the parameter binds as
        // SQL_LONGVARBINARY.
        b.buffer.append(QByteArray(capacity - bytes.size() + 1, '\0'));
        b.cType = SQL_C_BINARY;
        b.columnSize = SQLULEN(std::max<qsizetype>(bytes.size(), declared));
        b.sqlType = b.columnSize > SQLULEN(kDefaultBinarySize) ? SQL_LONGVARBINARY : SQL_VARBINARY;
        b.indicator = bytes.size();
        break;
    }
    }
    // Raised only once b.label is set, so the message names the parameter.
    if (!ok)
        throw conversionError(b, type);
    // Overrides the length set above, so a null or Out parameter sends NULL while its buffer keeps
    // its room.
    if (null)
        b.indicator = SQL_NULL_DATA;
    return b;
}

// What an output parameter brought back.
Value outputValue(const Binding& b)
{
    // Reads a parameter back after execution, by the C type that makeBinding chose. A NULL
    // indicator gives an empty Value whatever the type.
    if (b.indicator == SQL_NULL_DATA)
        return Value();
    const qsizetype room = b.buffer.size();
    switch (b.cType) {
    case SQL_C_BIT: return Value::bit(load<unsigned char>(b) != 0);
    case SQL_C_SBIGINT: return Value::integer(load<SQLBIGINT>(b));
    case SQL_C_DOUBLE: return Value::real(load<double>(b));
    case SQL_C_TYPE_TIMESTAMP: return Value::dateTime(dateTimeFrom(load<SQL_TIMESTAMP_STRUCT>(b)));
    case SQL_C_CHAR: {
        // A decimal comes back as text. Its length is the indicator capped to the buffer less its
        // terminator or, when the driver gave no length, the text up to its first zero byte.
        const qsizetype length = b.indicator >= 0 ? std::min<qsizetype>(b.indicator, room - 1)
                                                  : qstrnlen(b.buffer.constData(), size_t(room));
        return decimalFromText(QString::fromLatin1(b.buffer.constData(), length));
    }
    case SQL_C_WCHAR: {
        // This is the room in UTF-16 units, less the terminator. With a capacity of 4000 the
        // buffer holds 8002 bytes and roomChars is 4000. An indicator of 9000 bytes (4500 units)
        // is then refused with 01004, the state for data cut short.
        const qsizetype roomChars = room / 2 - 1;
        qsizetype chars = b.indicator >= 0 ? b.indicator / 2 : roomChars;
        if (chars > roomChars)
            throw Error(QStringLiteral("The value of %1 is longer than its size of %2 characters.")
                            .arg(b.label)
                            .arg(roomChars),
                        0, QStringLiteral("01004"));
        const auto* text = reinterpret_cast<const SQLWCHAR*>(b.buffer.constData());
        if (b.indicator < 0)
            chars = std::char_traits<char16_t>::length(reinterpret_cast<const char16_t*>(text));
        return Value::text(fromWide(text, chars));
    }
    case SQL_C_BINARY: {
        const qsizetype roomBytes = room - 1;
        // The same test is made for bytes; the room is the buffer less its one spare byte.
        if (b.indicator > roomBytes)
            throw Error(QStringLiteral("The value of %1 is longer than its size of %2 bytes.")
                            .arg(b.label)
                            .arg(roomBytes),
                        0, QStringLiteral("01004"));
        return Value::binary(b.buffer.left(b.indicator >= 0 ? b.indicator : roomBytes));
    }
    default: return Value();
    }
}

// Cancels a statement that runs past its time-out, for drivers that do not keep the
// ODBC query time-out themselves.
class Watchdog {
public:
    // The thread waits up to seconds for the destructor to set finished_. If the wait times out,
    // it sets fired_ and calls SQLCancel from this thread. The call running in the owner's thread
    // then returns, and Statement::check turns its result into a time-out.
    Watchdog(SQLHSTMT statement, int seconds)
        : thread_([this, statement, seconds] {
              std::unique_lock lock(mutex_);
              // The predicate covers spurious wake-ups and a finish that was set before the wait
              // began.
              if (!wake_.wait_for(lock, std::chrono::seconds(seconds), [this] { return finished_; })) {
                  fired_ = true;
                  SQLCancel(statement);
              }
          })
    {
    }
    // Joins before the members are destroyed, so the thread never runs on a destroyed object. Once
    // finished_ is set, the wait ends at once.
    ~Watchdog()
    {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    bool fired() const { return fired_; }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool finished_ = false;
    // Atomic because the owner's thread reads it while the watchdog thread may set it.
    std::atomic<bool> fired_ = false;
    std::thread thread_;  // last: starts once the members above exist
};

}  // namespace

// ---------------------------------------------------------------------------
// Texts

QString odbcConnectionValue(const QString& value)
{
    // Braces a value that holds ';', '{' or '}' or has a blank at either end, doubling each '}'.
    // "a;b}" becomes "{a;b}}}", while "sa" stays as it is.
    const bool braced = value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('{'))
                        || value.contains(QLatin1Char('}'))
                        || (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace()));
    if (!braced)
        return value;
    QString escaped = value;
    escaped.replace(QLatin1Char('}'), QLatin1String("}}"));
    return QLatin1Char('{') + escaped + QLatin1Char('}');
}

QString sqlServerConnectionString(const ConnectionInfo& info)
{
    // Reads the server as host[\instance][,port] or host:port. "db1,1500" gives host db1 and port
    // 1500, "db1\SALES" gives instance SALES and no port, and "(local)" gives localhost on 1433.
    const QString server = info.server.trimmed();
    QString host = server;
    QString port;
    bool portGiven = false;
    // The last comma splits off the port. A colon counts only when it is the only one, so an
    // address with several colons stays whole.
    const qsizetype comma = server.lastIndexOf(QLatin1Char(','));
    if (comma >= 0) {
        host = server.left(comma).trimmed();
        port = server.mid(comma + 1).trimmed();
        portGiven = true;
    } else if (server.count(QLatin1Char(':')) == 1) {
        const qsizetype colon = server.indexOf(QLatin1Char(':'));
        host = server.left(colon).trimmed();
        port = server.mid(colon + 1).trimmed();
        portGiven = true;
    }
    QString instance;
    const qsizetype slash = host.indexOf(QLatin1Char('\\'));
    if (slash >= 0) {
        instance = host.mid(slash + 1).trimmed();
        host = host.left(slash).trimmed();
    }
    // Windows' names for this machine.
    if (host == QLatin1String(".") || host.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0)
        host = QStringLiteral("localhost");
    if (host.isEmpty())
        throw Error(QStringLiteral("No server is named in the connection."));
    if (portGiven) {
        bool ok = false;
        const int number = port.toInt(&ok);
        // Refuses a non-number, a number outside 1–65535 and a leading '+', which toInt would
        // accept. "0800" passes and is written as 800.
        if (!ok || number < 1 || number > 65535 || port.front() == QLatin1Char('+'))
            throw Error(QStringLiteral("'%1' is not a port number of server '%2'.").arg(port, host));
        port = QString::number(number);
    }
    // Without a port or an instance, the default port 1433 applies. With an instance and no port,
    // no port is written and the instance name is passed instead.
    if (port.isEmpty() && instance.isEmpty())
        port = QStringLiteral("1433");
    // The driver manager reads "}}" in braces as "}", but FreeTDS 1.3 ends a braced
    // value at the first "};" and keeps "}}" as it is: a value holding "};" would let
    // FreeTDS read what follows as attributes of its own.
    const std::pair<const QString*, const char*> values[] = {
        {&host, "server name"},
        {&info.database, "database name"},
        {&info.user, "login name"},
        {&info.password, "password"}};
    for (const auto& [value, what] : values)
        if (value->contains(QLatin1String("};")))
            throw Error(QStringLiteral("The %1 holds \"};\", which cannot be passed to the SQL Server driver.")
                            .arg(QLatin1String(what)));

    // The password enters this text; OdbcSession::open blanks its copy after connecting.
    QString text = QStringLiteral("DRIVER={FreeTDS};SERVER=")
                   + odbcConnectionValue(instance.isEmpty() ? host : host + QLatin1Char('\\') + instance)
                   + QLatin1Char(';');
    if (!port.isEmpty())
        text += QStringLiteral("PORT=") + port + QLatin1Char(';');
    text += QStringLiteral("DATABASE=") + odbcConnectionValue(info.database) + QLatin1Char(';');
    text += QStringLiteral("UID=") + odbcConnectionValue(info.user) + QLatin1Char(';');
    text += QStringLiteral("PWD=") + odbcConnectionValue(info.password) + QLatin1Char(';');
    text += QStringLiteral("TDS_Version=7.4;ClientCharset=UTF-8;");
    return text;
}

// Builds the ODBC call escape with a return-status marker. "dbo.Report" with 2 parameters gives
// "{? = call dbo.Report(?,?)}", and with 0 gives "{? = call dbo.Report}". The name is checked
// first because it is pasted into the text.
QString procedureCallText(const QString& name, int parameterCount)
{
    if (!procedureNameParts(name.trimmed()))
        throw Error(QStringLiteral("'%1' is not a procedure name.").arg(name));
    QString text = QStringLiteral("{? = call ") + name.trimmed();
    if (parameterCount > 0) {
        text += QLatin1Char('(');
        for (int i = 0; i < parameterCount; ++i)
            text += i == 0 ? QLatin1String("?") : QLatin1String(",?");
        text += QLatin1Char(')');
    }
    return text + QLatin1Char('}');
}

// ---------------------------------------------------------------------------
// One statement handle, its time-out and the reading of its results.

class OdbcSession::Statement {
public:
    // Allocates the statement on the connection and sets a positive time-out as the ODBC query
    // time-out. If the driver refuses it, answers only with info, or reads back another value, a
    // Watchdog takes over. A time-out of 0 means no limit and starts neither.
    Statement(SQLHDBC dbc, int timeoutSeconds)
    {
        db::check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &handle_), SQL_HANDLE_DBC, dbc, "SQLAllocHandle");
        if (timeoutSeconds > 0) {
            const auto seconds = static_cast<SQLULEN>(timeoutSeconds);
            const SQLRETURN rc = SQLSetStmtAttr(handle_, SQL_ATTR_QUERY_TIMEOUT,
                                                reinterpret_cast<SQLPOINTER>(seconds), 0);
            SQLULEN kept = 0;
            const bool keeps = rc == SQL_SUCCESS
                               && succeeded(SQLGetStmtAttr(handle_, SQL_ATTR_QUERY_TIMEOUT, &kept, 0, nullptr))
                               && kept == seconds;
            if (!keeps)
                watchdog_ = std::make_unique<Watchdog>(handle_, timeoutSeconds);
        }
    }
    ~Statement()
    {
        // The watchdog goes first: its thread may call SQLCancel on the handle, which must not be
        // freed until that thread has ended.
        watchdog_.reset();
        SQLFreeHandle(SQL_HANDLE_STMT, handle_);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    SQLHSTMT handle() const { return handle_; }

    void check(SQLRETURN rc, const char* call) const
    {
        // A fired watchdog turns whatever the cancelled call returned into an HYT00 time-out error
        // instead of the driver's own diagnostics.
        if (watchdog_ && watchdog_->fired())
            throw timeoutError();
        db::check(rc, SQL_HANDLE_STMT, handle_, call);
    }

    void bind(std::vector<Binding>& bindings, SQLUSMALLINT first)
    {
        // Parameters are numbered from first; callProcedure passes 2 because its parameter 1 is
        // the return status.
        for (size_t i = 0; i < bindings.size(); ++i) {
            Binding& b = bindings[i];
            check(SQLBindParameter(handle_, static_cast<SQLUSMALLINT>(first + i), b.io, b.cType, b.sqlType,
                                   b.columnSize, b.digits, b.buffer.data(), b.buffer.size(), &b.indicator),
                  "SQLBindParameter");
        }
    }

    // Rows changed by the statements without a result set; -1 while none told.
    qint64 rowsAffected() const { return rowsAffected_; }

    struct Column {
        Field field;
        Kind kind;
    };

    // Every result set of what ran, in order; row counts are passed over.
    std::vector<Recordset> results(Recordset::Cursor cursor)
    {
        // Walks every result of the batch with SQLMoreResults. A result with columns is read whole
        // into a Recordset; one without adds its row count. For "UPDATE …; SELECT …" that gives
        // one set, and rowsAffected holds the UPDATE's count.
        std::vector<Recordset> sets;
        for (;;) {
            SQLSMALLINT columns = 0;
            check(SQLNumResultCols(handle_, &columns), "SQLNumResultCols");
            if (columns > 0) {
                const std::vector<Column> described = describe(columns);
                QList<Field> fields;
                for (const Column& c : described)
                    fields << c.field;
                std::vector<Row> rows;
                // No limit: all rows are read before the next result is reached.
                fetchRows(described, rows, std::numeric_limits<int>::max());
                sets.emplace_back(std::move(fields), std::move(rows), cursor);
            } else {
                countRows();
            }
            if (!nextResult())
                break;
        }
        return sets;
    }

    // Moves to the first result with columns and describes them; false when none.
    bool firstSet(std::vector<Column>& columns)
    {
        // Counts and passes results without columns, so a batch that begins with an INSERT still
        // opens on its SELECT.
        for (;;) {
            SQLSMALLINT count = 0;
            check(SQLNumResultCols(handle_, &count), "SQLNumResultCols");
            if (count > 0) {
                columns = describe(count);
                return true;
            }
            countRows();
            if (!nextResult())
                return false;
        }
    }

    // Reads and drops what follows the current result, so that its errors are seen.
    void skipTheRest()
    {
        // Errors of later statements in a batch arrive only as their results are reached, so each
        // result is read to its end. Rows are fetched 1024 at a time and dropped.
        while (nextResult()) {
            SQLSMALLINT count = 0;
            check(SQLNumResultCols(handle_, &count), "SQLNumResultCols");
            if (count > 0) {
                std::vector<Row> rows;
                const std::vector<Column> columns = describe(count);
                while (fetchRows(columns, rows, 1024)) {
                }
            } else {
                countRows();
            }
        }
    }

    // Up to maxRows rows of the current result into rows (cleared first); false once
    // the result has no more.
    bool fetchRows(const std::vector<Column>& columns, std::vector<Row>& rows, int maxRows)
    {
        // Columns are read in order, 1 to n, through readValue, as SQLGetData expects by default.
        rows.clear();
        while (int(rows.size()) < maxRows) {
            const SQLRETURN rc = SQLFetch(handle_);
            check(rc, "SQLFetch");
            if (rc == SQL_NO_DATA)
                return false;
            Row row;
            row.reserve(columns.size());
            for (size_t c = 0; c < columns.size(); ++c)
                row.push_back(readValue(SQLUSMALLINT(c + 1), columns[c].kind));
            rows.push_back(std::move(row));
        }
        // Returns true when maxRows rows were read, even if none are left. The next call then
        // returns false with no rows.
        return true;
    }

    // Row arrays: every column bound to a buffer of `rows` values, so that one SQLFetch
    // brings a whole batch. Only for columns of a known, bounded width (long texts and
    // binaries come in pieces); false when a column or the driver does not allow it,
    // and the caller reads row by row.
    bool bindRows(const std::vector<Column>& columns, int rows)
    {
        // Each column gets a width. Numbers, bits and datetimes take their fixed C sizes, and
        // decimals and times take 64 wide characters, read as text. Texts take their declared size
        // plus a terminator up to 4000 characters, and binaries their bytes up to 8000. A text or
        // binary with no size, or above these limits, sends the whole result back to row-by-row
        // reading.
        bound_.clear();
        for (const Column& c : columns) {
            BoundColumn b;
            b.kind = c.kind;
            switch (c.kind) {
            case Kind::Integer: b.cType = SQL_C_SBIGINT; b.width = sizeof(SQLBIGINT); break;
            case Kind::Bit: b.cType = SQL_C_BIT; b.width = 1; break;
            case Kind::Double: b.cType = SQL_C_DOUBLE; b.width = sizeof(double); break;
            case Kind::DateTime: b.cType = SQL_C_TYPE_TIMESTAMP; b.width = sizeof(SQL_TIMESTAMP_STRUCT); break;
            case Kind::Decimal:
            case Kind::Time: b.cType = SQL_C_WCHAR; b.width = 64 * SQLLEN(sizeof(SQLWCHAR)); break;
            case Kind::Text:
                if (c.field.size <= 0 || c.field.size > 4000)
                    return unbound();
                b.cType = SQL_C_WCHAR;
                b.width = (SQLLEN(c.field.size) + 1) * SQLLEN(sizeof(SQLWCHAR));
                break;
            case Kind::Binary:
                if (c.field.size <= 0 || c.field.size > 8000)
                    return unbound();
                b.cType = SQL_C_BINARY;
                b.width = SQLLEN(c.field.size);
                break;
            }
            // Whole values of every type, aligned for the widest.
            b.width = (b.width + 7) / 8 * 8;
            // A text of size 10 takes 22 bytes, rounded up to 24, and the buffer holds that width
            // for every row.
            b.buffer.assign(size_t(b.width) * size_t(rows), 0);
            b.indicators.assign(size_t(rows), 0);
            bound_.push_back(std::move(b));
        }
        // Sets column-wise binding, the array size, and where the driver writes the count of rows
        // fetched. Any refusal undoes the binding.
        if (!succeeded(SQLSetStmtAttr(handle_, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0))
            || !succeeded(SQLSetStmtAttr(handle_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(rows)), 0))
            || !succeeded(SQLSetStmtAttr(handle_, SQL_ATTR_ROWS_FETCHED_PTR, &fetched_, 0)))
            return unbound();
        SQLULEN kept = 0;
        // A driver may accept the attribute with info yet keep another size; the arrays fit only
        // if it kept exactly rows.
        if (!succeeded(SQLGetStmtAttr(handle_, SQL_ATTR_ROW_ARRAY_SIZE, &kept, 0, nullptr)) || kept != SQLULEN(rows))
            return unbound();
        for (size_t i = 0; i < bound_.size(); ++i) {
            BoundColumn& b = bound_[i];
            if (!succeeded(SQLBindCol(handle_, SQLUSMALLINT(i + 1), b.cType, b.buffer.data(), b.width, b.indicators.data())))
                return unbound();
        }
        // From here on SQLFetch fills the arrays, and rowsBound tells the cursor which path to
        // take.
        boundRows_ = rows;
        return true;
    }
    bool rowsBound() const { return boundRows_ > 0; }

    // The next batch through the bound arrays (bindRows first); false at the end.
    bool fetchBound(std::vector<Row>& rows)
    {
        // The driver fills fetched_ through the pointer set in bindRows. On the last batch it may
        // be below the array size, and only that many rows become values.
        rows.clear();
        fetched_ = 0;
        const SQLRETURN rc = SQLFetch(handle_);
        check(rc, "SQLFetch");
        if (rc == SQL_NO_DATA)
            return false;
        for (SQLULEN r = 0; r < fetched_; ++r) {
            Row row;
            row.reserve(bound_.size());
            for (const BoundColumn& b : bound_)
                row.push_back(boundValue(b, size_t(r)));
            rows.push_back(std::move(row));
        }
        return true;
    }

    // The statement has answered: a watchdog no longer limits how long its rows are read.
    void answered() { watchdog_.reset(); }

private:
    bool nextResult()
    {
        const SQLRETURN rc = SQLMoreResults(handle_);
        check(rc, "SQLMoreResults");
        return rc != SQL_NO_DATA;
    }

    void countRows()
    {
        SQLLEN count = -1;
        // Counts add up over the batch, starting from -1 (none told), so counts of 3 and 2 give 5.
        // A driver's -1 is not added.
        if (SQL_SUCCEEDED(SQLRowCount(handle_, &count)) && count >= 0)
            rowsAffected_ = std::max<qint64>(rowsAffected_, 0) + count;
    }

    // One column's arrays: width bytes of value per row, and one indicator per row holding the
    // byte length or SQL_NULL_DATA.
    struct BoundColumn {
        Kind kind = Kind::Text;
        SQLSMALLINT cType = SQL_C_WCHAR;
        SQLLEN width = 0;
        std::vector<char> buffer;
        std::vector<SQLLEN> indicators;
    };

    // Undoes bindRows: drops the column bindings and goes back to single-row fetches without a
    // fetched-row pointer, so fetchRows with SQLGetData works on the same statement. Returns false
    // so that callers can return its result directly.
    bool unbound()
    {
        bound_.clear();
        SQLFreeStmt(handle_, SQL_UNBIND);
        SQLSetStmtAttr(handle_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(1)), 0);
        SQLSetStmtAttr(handle_, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
        boundRows_ = 0;
        return false;
    }

    static Value boundValue(const BoundColumn& b, size_t row)
    {
        const SQLLEN indicator = b.indicators[row];
        if (indicator == SQL_NULL_DATA)
            return Value();
        // Row r's value starts r × width bytes into the column's buffer.
        const char* at = b.buffer.data() + size_t(b.width) * row;
        auto wideText = [&] {
            // The byte length is capped to the width less one terminator, so a text longer than
            // its slot yields what fits.
            const SQLLEN bytes = std::clamp<SQLLEN>(indicator, 0, b.width - SQLLEN(sizeof(SQLWCHAR)));
            return fromWide(reinterpret_cast<const SQLWCHAR*>(at), bytes / SQLLEN(sizeof(SQLWCHAR)));
        };
        switch (b.kind) {
        case Kind::Integer: {
            SQLBIGINT v = 0;
            std::memcpy(&v, at, sizeof v);
            return Value::integer(v);
        }
        case Kind::Bit: return Value::bit(*at != 0);
        case Kind::Double: {
            double v = 0;
            std::memcpy(&v, at, sizeof v);
            return Value::real(v);
        }
        case Kind::DateTime: {
            SQL_TIMESTAMP_STRUCT v = {};
            std::memcpy(&v, at, sizeof v);
            return Value::dateTime(dateTimeFrom(v));
        }
        case Kind::Decimal: return decimalFromText(wideText());
        case Kind::Time: return Value::dateTime(timeOfDay(wideText()));
        case Kind::Text: return Value::text(wideText());
        // Binary has no terminator, so its length is capped at the full width.
        case Kind::Binary: return Value::binary(QByteArray(at, int(std::clamp<SQLLEN>(indicator, 0, b.width))));
        }
        return Value();
    }

    std::vector<Column> describe(SQLSMALLINT columnCount)
    {
        std::vector<Column> columns;
        for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(columnCount); ++c) {
            // Names start with room for 256 wide characters. A longer name, whose full length
            // nameLength reports, is read again into a buffer of that length plus one.
            std::vector<SQLWCHAR> name(256);
            SQLSMALLINT nameLength = 0;
            SQLSMALLINT sqlType = 0;
            SQLULEN columnSize = 0;
            SQLSMALLINT decimalDigits = 0;
            SQLSMALLINT nullable = 0;
            check(SQLDescribeColW(handle_, c, name.data(), SQLSMALLINT(name.size()), &nameLength, &sqlType,
                                  &columnSize, &decimalDigits, &nullable),
                  "SQLDescribeCol");
            if (nameLength >= SQLSMALLINT(name.size())) {
                name.resize(size_t(nameLength) + 1);
                check(SQLDescribeColW(handle_, c, name.data(), SQLSMALLINT(name.size()), &nameLength, &sqlType,
                                      &columnSize, &decimalDigits, &nullable),
                      "SQLDescribeCol");
            }
            Column column;
            column.kind = kindOf(sqlType);
            column.field.name = fromWide(name.data(), std::clamp<qsizetype>(nameLength, 0, qsizetype(name.size()) - 1));
            column.field.type = typeOf(column.kind);
            // Size is kept only for texts and binaries, and precision and scale only for decimals;
            // other kinds leave the Field's defaults.
            if (column.kind == Kind::Text || column.kind == Kind::Binary)
                column.field.size = clampToInt(columnSize);
            if (column.kind == Kind::Decimal) {
                column.field.precision = clampToInt(columnSize);
                column.field.scale = decimalDigits;
            }
            columns.push_back(std::move(column));
        }
        return columns;
    }

    template <class T>
    std::optional<T> fixed(SQLUSMALLINT column, SQLSMALLINT cType)
    {
        // A fixed-size value arrives in one SQLGetData call into a T; SQL_NULL_DATA in the
        // indicator gives nullopt.
        T value{};
        SQLLEN indicator = 0;
        check(SQLGetData(handle_, column, cType, &value, sizeof(T), &indicator), "SQLGetData");
        if (indicator == SQL_NULL_DATA)
            return std::nullopt;
        return value;
    }

    // A text of any length, in pieces.
    std::optional<QString> text(SQLUSMALLINT column)
    {
        // Each call fills up to 4096 units plus a terminator. A last piece whose byte length fits
        // in the buffer ends the loop. A full piece, whose length is larger or SQL_NO_TOTAL, adds
        // 4096 units and asks for more. A 10000-unit text therefore arrives as 4096, 4096 and 1808
        // units.
        std::vector<SQLWCHAR> piece(size_t(kPieceChars) + 1);
        const SQLLEN room = SQLLEN(piece.size() * sizeof(SQLWCHAR));
        QString result;
        for (;;) {
            SQLLEN indicator = 0;
            const SQLRETURN rc = SQLGetData(handle_, column, SQL_C_WCHAR, piece.data(), room, &indicator);
            check(rc, "SQLGetData");
            if (rc == SQL_NO_DATA)
                break;
            if (indicator == SQL_NULL_DATA)
                return std::nullopt;
            if (indicator != SQL_NO_TOTAL && indicator < room) {
                result += fromWide(piece.data(), indicator / SQLLEN(sizeof(SQLWCHAR)));
                break;
            }
            result += fromWide(piece.data(), kPieceChars);  // a full piece; more follows
        }
        return result;
    }

    std::optional<QByteArray> bytes(SQLUSMALLINT column)
    {
        // Reads pieces as text does, 8192 bytes at a time. Binary has no terminator, so a last
        // piece may fill the buffer exactly, with the indicator equal to its size.
        QByteArray piece(8192, Qt::Uninitialized);
        QByteArray result;
        for (;;) {
            SQLLEN indicator = 0;
            const SQLRETURN rc = SQLGetData(handle_, column, SQL_C_BINARY, piece.data(), piece.size(), &indicator);
            check(rc, "SQLGetData");
            if (rc == SQL_NO_DATA)
                break;
            if (indicator == SQL_NULL_DATA)
                return std::nullopt;
            if (indicator != SQL_NO_TOTAL && indicator <= piece.size()) {
                result += piece.left(indicator);
                break;
            }
            result += piece;
        }
        return result;
    }

    Value readValue(SQLUSMALLINT column, Kind kind)
    {
        // Picks the read for each kind: fixed C types for numbers, bits and datetimes, text pieces
        // for decimals, times and texts, and byte pieces for binaries.
        switch (kind) {
        case Kind::Integer: {
            const auto v = fixed<SQLBIGINT>(column, SQL_C_SBIGINT);
            return v ? Value::integer(*v) : Value();
        }
        case Kind::Bit: {
            const auto v = fixed<unsigned char>(column, SQL_C_BIT);
            return v ? Value::bit(*v != 0) : Value();
        }
        case Kind::Double: {
            const auto v = fixed<double>(column, SQL_C_DOUBLE);
            return v ? Value::real(*v) : Value();
        }
        case Kind::DateTime: {
            const auto v = fixed<SQL_TIMESTAMP_STRUCT>(column, SQL_C_TYPE_TIMESTAMP);
            return v ? Value::dateTime(dateTimeFrom(*v)) : Value();
        }
        case Kind::Decimal: {
            const auto v = text(column);
            return v ? decimalFromText(*v) : Value();
        }
        case Kind::Time: {
            const auto v = text(column);
            return v ? Value::dateTime(timeOfDay(*v)) : Value();
        }
        case Kind::Text: {
            auto v = text(column);
            return v ? Value::text(std::move(*v)) : Value();
        }
        case Kind::Binary: {
            auto v = bytes(column);
            return v ? Value::binary(std::move(*v)) : Value();
        }
        }
        return Value();
    }

    SQLHSTMT handle_ = SQL_NULL_HSTMT;
    std::unique_ptr<Watchdog> watchdog_;
    // Stays -1 until a result without columns reports a count.
    qint64 rowsAffected_ = -1;
    std::vector<BoundColumn> bound_;
    // The driver writes it during fetchBound's SQLFetch, through the address set in bindRows, so
    // the Statement must not move while rows are bound.
    SQLULEN fetched_ = 0;
    // The array size in rows; 0 while rows are read one by one.
    int boundRows_ = 0;
};

// ---------------------------------------------------------------------------
// The session

OdbcSession::OdbcSession()
    : OdbcSession(&sqlServerConnectionString, {QStringLiteral("SET NOCOUNT ON")})
{
}

// builder turns a ConnectionInfo into the driver's connection text. afterConnect holds batches run
// right after connecting, and executeBound checks it for SET NOCOUNT ON.
OdbcSession::OdbcSession(ConnectionStringBuilder builder, QStringList afterConnect)
    : builder_(std::move(builder)), afterConnect_(std::move(afterConnect))
{
}

OdbcSession::~OdbcSession()
{
    close();
}

void OdbcSession::open(const ConnectionInfo& info)
{
    // env_ is the first handle set, so it marks a session that is open or partly opened; a second
    // open is refused until close.
    if (env_)
        throw Error(QStringLiteral("Operation is not allowed when the object is open."));
    QString connectionString = builder_(info);
    try {
        SQLHENV env = SQL_NULL_HENV;
        if (!succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
            throw Error(QStringLiteral("The ODBC driver manager could not be started."));
        // Each handle is stored as soon as it exists, so that close in the catch frees it
        // whichever later step fails.
        env_ = env;
        check(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
              SQL_HANDLE_ENV, env, "SQLSetEnvAttr");
        SQLHDBC dbc = SQL_NULL_HDBC;
        check(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc), SQL_HANDLE_ENV, env, "SQLAllocHandle");
        dbc_ = dbc;
        // A driver without these attributes still connects; it just waits its own way.
        const auto timeout = reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(std::max(0, info.connectTimeout)));
        // Both take the connect time-out; 0, which a negative value also becomes, means no limit.
        SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, timeout, 0);
        SQLSetConnectAttr(dbc, SQL_ATTR_CONNECTION_TIMEOUT, timeout, 0);

        const SQLRETURN rc = SQLDriverConnectW(dbc, nullptr, wide(connectionString),
                                               static_cast<SQLSMALLINT>(connectionString.size()), nullptr, 0,
                                               nullptr, SQL_DRIVER_NOPROMPT);
        connectionString.fill(QLatin1Char(' '));  // it holds the password
        check(rc, SQL_HANDLE_DBC, dbc, "SQLDriverConnect");
        // Marked connected before the afterConnect batches, because executeBatch requires an open
        // session. A failing batch still closes everything through the catch.
        connected_ = true;
        // Set before the batches too, so that they run under the command time-out.
        commandTimeout_ = std::max(0, info.commandTimeout);
        for (const QString& sql : std::as_const(afterConnect_))
            executeBatch(sql);
    } catch (...) {
        // The text is blanked on every failure, including one that comes before SQLDriverConnect.
        connectionString.fill(QLatin1Char(' '));
        close();
        throw;
    }
}

void OdbcSession::close()
{
    // Works in any state: never opened, half opened or connected. Handles are freed in reverse
    // order of allocation and the flags are reset, so open can run again.
    if (dbc_) {
        if (connected_) {
            // Work not committed is not kept.
            if (inTransaction_)
                SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
            SQLDisconnect(dbc_);
        }
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    }
    if (env_)
        SQLFreeHandle(SQL_HANDLE_ENV, env_);
    dbc_ = nullptr;
    env_ = nullptr;
    connected_ = false;
    inTransaction_ = false;
}

bool OdbcSession::isOpen() const
{
    return connected_;
}

void OdbcSession::setCommandTimeout(int seconds)
{
    // Negative seconds become 0, no limit. The value applies to statements allocated after this
    // call.
    commandTimeout_ = std::max(0, seconds);
}

void OdbcSession::requireOpen() const
{
    if (!connected_)
        throw Error(QStringLiteral("Operation is not allowed when the object is closed."));
}

std::vector<Recordset> OdbcSession::executeBatch(const QString& sql, Recordset::Cursor cursor)
{
    requireOpen();
    // A new statement for each batch, freed on return, allocated with the current command
    // time-out.
    Statement statement(dbc_, commandTimeout_);
    // Reset before running, so a failed batch leaves no count from an earlier one.
    rowsAffected_ = -1;
    statement.check(SQLExecDirectW(statement.handle(), wide(sql), SQLINTEGER(sql.size())), "SQLExecDirect");
    auto sets = statement.results(cursor);
    // Set only when every result was read without error.
    rowsAffected_ = statement.rowsAffected();
    return sets;
}

namespace {

// A statement that writes rows. A session that turned NOCOUNT on (SQL Server's) hears
// no row counts: such a statement is sent with counting on around it, so that a
// caller can see that an UPDATE found no row.
bool writesRows(const QString& sql)
{
    // Only the first word counts: "  update t …" matches, while "WITH x AS (…) UPDATE …" or a
    // leading comment does not.
    static const QRegularExpression first(QStringLiteral("^\\s*(insert|update|delete|merge)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    return first.match(sql).hasMatch();
}

}  // namespace

std::vector<Recordset> OdbcSession::executeBound(const QString& original, const std::vector<Value>& parameters)
{
    requireOpen();
    const bool countsOff = afterConnect_.contains(QStringLiteral("SET NOCOUNT ON"), Qt::CaseInsensitive);
    // Counting is taken to be off when afterConnect holds "SET NOCOUNT ON" in any letter case.
    // Then "UPDATE t SET a = ?" is sent as "SET NOCOUNT OFF; UPDATE t SET a = ?; SET NOCOUNT ON".
    const QString sql = countsOff && writesRows(original)
                            ? QStringLiteral("SET NOCOUNT OFF; ") + original + QStringLiteral("; SET NOCOUNT ON")
                            : original;
    Statement statement(dbc_, commandTimeout_);
    statement.check(SQLPrepareW(statement.handle(), wide(sql), SQLINTEGER(sql.size())), "SQLPrepare");
    // bindings lives to the end of the function, past SQLExecute and the reading of results,
    // because the driver uses the bound addresses until then.
    std::vector<Binding> bindings;
    bindings.reserve(parameters.size());
    // Each parameter is sent as its own type with no declared size, so a text declares 4000 or its
    // length, and a decimal its own digits.
    for (size_t i = 0; i < parameters.size(); ++i)
        bindings.push_back(makeBinding(parameters[i], parameters[i].type(), Direction::In, 0, 0, 0,
                                       QStringLiteral("parameter %1").arg(i + 1)));
    statement.bind(bindings, 1);
    rowsAffected_ = -1;
    statement.check(SQLExecute(statement.handle()), "SQLExecute");
    auto sets = statement.results(Recordset::Cursor::Static);
    rowsAffected_ = statement.rowsAffected();
    return sets;
}

// The first result set read from the driver batch by batch (SQLFetch on the open
// statement), the rest of the batch read and dropped at its end.
class OdbcSession::Cursor : public RowCursor {
public:
    // The constructor skips leading results without columns; if none has columns, the cursor is
    // done from the start with no fields. keep_ holds the bindings while the statement can still
    // use them. answered() drops the watchdog, so it no longer limits the reading of rows.
    Cursor(std::unique_ptr<Statement> statement, std::vector<Binding> keep)
        : statement_(std::move(statement)), keep_(std::move(keep))
    {
        statement_->answered();
        if (!statement_->firstSet(columns_)) {
            done_ = true;
            return;
        }
        for (const Statement::Column& c : columns_)
            fields_ << c.field;
    }
    const QList<Field>& fields() const override { return fields_; }
    void fetch(std::vector<Row>& rows, int maxRows) override
    {
        rows.clear();
        if (done_)
            return;
        // The first batch's size fixes the arrays; later batches are that size.
        if (!tried_) {
            tried_ = true;
            // Asks for arrays of maxRows rows, kept within 1..4096. If bindRows fails, every batch
            // is read with SQLGetData instead, and binding is not tried again.
            statement_->bindRows(columns_, std::clamp(maxRows, 1, 4096));
        }
        const bool more = statement_->rowsBound() ? statement_->fetchBound(rows)
                                                  : statement_->fetchRows(columns_, rows, maxRows);
        // At the end of the set, or on an empty batch, the rest of the batch is read, so its
        // errors are raised on this last fetch. On the row-by-row path a maxRows of 0 gives an
        // empty batch and ends the cursor.
        if (!more || rows.empty()) {
            done_ = true;
            statement_->skipTheRest();
        }
    }

private:
    std::unique_ptr<Statement> statement_;
    // Kept so that the parameter addresses the driver holds stay valid while the statement lives.
    std::vector<Binding> keep_;
    std::vector<Statement::Column> columns_;
    QList<Field> fields_;
    bool done_ = false;
    bool tried_ = false;
};

std::unique_ptr<RowCursor> OdbcSession::openCursor(const QString& sql, const std::vector<Value>& parameters)
{
    requireOpen();
    // Left at -1: rows read through a cursor report no count here.
    rowsAffected_ = -1;
    auto statement = std::make_unique<Statement>(dbc_, commandTimeout_);
    std::vector<Binding> bindings;
    // Without parameters the text runs directly; with them it is prepared and bound first.
    if (parameters.empty()) {
        statement->check(SQLExecDirectW(statement->handle(), wide(sql), SQLINTEGER(sql.size())), "SQLExecDirect");
    } else {
        statement->check(SQLPrepareW(statement->handle(), wide(sql), SQLINTEGER(sql.size())), "SQLPrepare");
        bindings.reserve(parameters.size());
        for (size_t i = 0; i < parameters.size(); ++i)
            bindings.push_back(makeBinding(parameters[i], parameters[i].type(), Direction::In, 0, 0, 0,
                                           QStringLiteral("parameter %1").arg(i + 1)));
        statement->bind(bindings, 1);
        statement->check(SQLExecute(statement->handle()), "SQLExecute");
    }
    // The cursor takes ownership of the statement and the bindings, and frees the handle when it
    // is destroyed.
    return std::make_unique<Cursor>(std::move(statement), std::move(bindings));
}

ProcedureResult OdbcSession::callProcedure(const QString& name, std::vector<Parameter>& parameters)
{
    requireOpen();
    // The name is checked and the call text built before any handle is allocated.
    const QString call = procedureCallText(name, int(parameters.size()));
    Statement statement(dbc_, commandTimeout_);

    SQLINTEGER status = 0;
    SQLLEN statusIndicator = 0;
    // Marker 1 is the return status, bound to a local int; the procedure's parameters follow from
    // 2 in their given order.
    statement.check(SQLBindParameter(statement.handle(), 1, SQL_PARAM_OUTPUT, SQL_C_SLONG, SQL_INTEGER, 10, 0,
                                     &status, sizeof status, &statusIndicator),
                    "SQLBindParameter");
    std::vector<Binding> bindings;
    bindings.reserve(parameters.size());
    for (size_t i = 0; i < parameters.size(); ++i) {
        // Messages name a parameter by its name or, when it has none, by its place, as in
        // "parameter 3".
        const Parameter& p = parameters[i];
        bindings.push_back(makeBinding(p.value, p.type, p.direction, p.size, p.precision, p.scale,
                                       p.name.isEmpty() ? QStringLiteral("parameter %1").arg(i + 1) : p.name));
    }
    statement.bind(bindings, 2);

    statement.check(SQLExecDirectW(statement.handle(), wide(call), SQLINTEGER(call.size())), "SQLExecDirect");
    ProcedureResult result;
    // Outputs and the return status arrive after the last result set.
    result.resultSets = statement.results(Recordset::Cursor::Static);
    // bindings[i] matches parameters[i]. Only Out and InOut values are replaced, and a text or
    // binary longer than its buffer throws with state 01004.
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].direction != Direction::In)
            parameters[i].value = outputValue(bindings[i]);
    // A NULL status reads as 0.
    result.returnStatus = statusIndicator == SQL_NULL_DATA ? 0 : int(status);
    return result;
}

std::vector<Parameter> OdbcSession::describeProcedure(const QString& name)
{
    requireOpen();
    const auto parts = procedureNameParts(name.trimmed());
    if (!parts)
        throw Error(QStringLiteral("'%1' is not a procedure name.").arg(name));
    // A four-part name names another server, which SQLProcedureColumns cannot take.
    if (parts->size() == 4)
        throw Error(QStringLiteral("The parameters of procedure %1 of another server cannot be read.").arg(name));
    // Parts are taken from the end: "Sales.dbo.Report" gives catalog Sales, schema dbo and
    // procedure Report, while "Report" alone leaves both catalog and schema empty.
    const QString procedure = parts->at(parts->size() - 1);
    const QString schema = parts->size() >= 2 ? parts->at(parts->size() - 2) : QString();
    const QString catalog = parts->size() == 3 ? parts->at(0) : QString();

    // Schema and procedure are search patterns: "_" and "%" must be taken literally.
    SQLWCHAR escapeText[8] = {};
    SQLSMALLINT escapeLength = 0;
    check(SQLGetInfoW(dbc_, SQL_SEARCH_PATTERN_ESCAPE, escapeText, sizeof escapeText, &escapeLength),
          SQL_HANDLE_DBC, dbc_, "SQLGetInfo");
    // escapeLength is in bytes, so it is divided down to wide characters.
    const QString escape = fromWide(escapeText, escapeLength / SQLSMALLINT(sizeof(SQLWCHAR)));
    // With the escape \, "Get_Top%" becomes "Get\_Top\%". The escape itself is doubled first, so
    // the escapes added afterwards are not doubled again.
    auto literal = [&escape](QString pattern) {
        if (escape.isEmpty())
            return pattern;
        pattern.replace(escape, escape + escape);
        pattern.replace(QLatin1Char('_'), escape + QLatin1Char('_'));
        pattern.replace(QLatin1Char('%'), escape + QLatin1Char('%'));
        return pattern;
    };
    const QString schemaPattern = literal(schema);
    const QString procedurePattern = literal(procedure);

    Statement statement(dbc_, commandTimeout_);
    // An empty catalog or schema is passed as a null pointer, leaving that part unrestricted. The
    // catalog is not a pattern and goes unescaped.
    statement.check(SQLProcedureColumnsW(statement.handle(), catalog.isEmpty() ? nullptr : wide(catalog),
                                         SQLSMALLINT(catalog.size()), schema.isEmpty() ? nullptr : wide(schemaPattern),
                                         SQLSMALLINT(schemaPattern.size()), wide(procedurePattern),
                                         SQLSMALLINT(procedurePattern.size()), nullptr, 0),
                    "SQLProcedureColumns");
    const std::vector<Recordset> sets = statement.results(Recordset::Cursor::Static);
    std::vector<Parameter> result;
    if (sets.empty())
        return result;
    // PROCEDURE_SCHEM, PROCEDURE_NAME ("name;1"), COLUMN_NAME, COLUMN_TYPE, DATA_TYPE,
    // COLUMN_SIZE, DECIMAL_DIGITS. Without a schema in the name, the first schema
    // listed is the one taken.
    QString rowsSchema = schema;
    for (const Row& row : sets.front().rows()) {
        // A row with fewer than 10 columns ends the loop. Columns are read by 0-based index: 1
        // schema, 2 procedure, 3 name, 4 column type, 5 data type, 7 size and 9 decimal digits.
        if (row.size() < 10)
            break;
        QString rowProcedure = row[2].toString();
        const qsizetype number = rowProcedure.lastIndexOf(QLatin1Char(';'));
        // "Report;1" is cut at its last ';' to "Report" before it is compared without regard to
        // case.
        if (number >= 0)
            rowProcedure.truncate(number);
        if (rowProcedure.compare(procedure, Qt::CaseInsensitive) != 0)
            continue;
        // The first matching row's schema is kept from then on, so parameters of a procedure with
        // the same name in another schema are passed over.
        if (rowsSchema.isEmpty())
            rowsSchema = row[1].toString();
        if (row[1].toString().compare(rowsSchema, Qt::CaseInsensitive) != 0)
            continue;
        const auto columnType = row[4].toInt64();
        if (columnType != SQL_PARAM_INPUT && columnType != SQL_PARAM_INPUT_OUTPUT && columnType != SQL_PARAM_OUTPUT)
            continue;  // the return value and result columns
        Parameter p;
        p.name = row[3].toString();
        p.direction = columnType == SQL_PARAM_INPUT ? Direction::In
                      : columnType == SQL_PARAM_OUTPUT ? Direction::Out
                                                       : Direction::InOut;
        const Kind kind = kindOf(static_cast<SQLSMALLINT>(row[5].toInt64()));
        p.type = typeOf(kind);
        // The size, kept within 0..INT_MAX, goes to precision for decimals and integers and to
        // size for texts and binaries; other kinds keep the Parameter's defaults.
        const int size = int(std::clamp<std::int64_t>(row[7].toInt64(), 0, std::numeric_limits<int>::max()));
        if (kind == Kind::Decimal) {
            p.precision = size;
            p.scale = int(row[9].toInt64());
        } else if (kind == Kind::Integer) {
            p.precision = size;
        } else if (kind == Kind::Text || kind == Kind::Binary) {
            p.size = size;
        }
        result.push_back(std::move(p));
    }
    return result;
}

void OdbcSession::begin()
{
    requireOpen();
    if (inTransaction_)
        throw Error(QStringLiteral("A transaction is already open on this connection."));
    // A transaction means autocommit turned off; inTransaction_ is set only after the driver
    // accepts that.
    check(SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
          SQL_HANDLE_DBC, dbc_, "SQLSetConnectAttr");
    inTransaction_ = true;
}

void OdbcSession::commit()
{
    endTransaction(true);
}

void OdbcSession::rollback()
{
    endTransaction(false);
}

void OdbcSession::endTransaction(bool commit)
{
    requireOpen();
    if (!inTransaction_)
        throw Error(QStringLiteral("No transaction is active."));
    // A failed commit leaves the transaction open, to be rolled back.
    check(SQLEndTran(SQL_HANDLE_DBC, dbc_, commit ? SQL_COMMIT : SQL_ROLLBACK), SQL_HANDLE_DBC, dbc_, "SQLEndTran");
    // Cleared before autocommit is turned back on. If that call fails, the transaction has already
    // ended, and close will not roll it back again.
    inTransaction_ = false;
    check(SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0),
          SQL_HANDLE_DBC, dbc_, "SQLSetConnectAttr");
}

}  // namespace db
