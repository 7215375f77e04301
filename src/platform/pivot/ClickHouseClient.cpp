/*
 * Sends statements to a ClickHouse server as raw HTTP/1.0 POSTs over a blocking socket and reads
 * TabSeparatedWithNamesAndTypes answers into typed rows. post() builds the request, connects
 * through connectTo within the connect timeout, sends it all and reads until the server closes. It
 * then splits headers from the body and either undoes chunked encoding or cuts the body to
 * Content-Length; a status other than 200 becomes a CubeError carrying the server's message.
 * select() adds the format clause and hands the body to parseTabSeparatedWithNamesAndTypes, which
 * takes the header lines through fieldOf and each cell through unescape and valueOf.
 */
#include "platform/pivot/ClickHouseClient.h"

#include "platform/pivot/Grain.h"

#include <QRegularExpression>
#include <QUrl>

#include <cerrno>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::pivot {

namespace {

// Statements longer than the server's default limit of a query's text (256 KiB; long
// member lists) raise the limit for their own request.
constexpr qsizetype kDefaultQuerySize = 256 * 1024;

QString serverName(const ClickHouseServer& server)
{
    // Gives "host:port", for example "db:8123", for error messages.
    return QStringLiteral("%1:%2").arg(server.host).arg(server.port);
}

[[noreturn]] void unreachable(const ClickHouseServer& server, const QString& why)
{
    // Always throws, so callers can use it on paths that return nothing after it.
    throw CubeError(QStringLiteral("سرور ClickHouse %1 پاسخ نمي دهد: %2").arg(serverName(server), why));
}

// Owns a descriptor and closes it on destruction, so a throw after connecting does not leak the
// socket.
class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// A connected socket to the first of the host's addresses that answers in time.
int connectTo(const ClickHouseServer& server, int timeoutSeconds)
{
    addrinfo hints{};
    // AF_UNSPEC lets the lookup return both IPv4 and IPv6 addresses, tried in the order given.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const QByteArray host = server.host.toUtf8();
    const QByteArray port = QByteArray::number(server.port);
    if (const int rc = ::getaddrinfo(host.constData(), port.constData(), &hints, &found); rc != 0)
        unreachable(server, QString::fromLocal8Bit(::gai_strerror(rc)));
    QString why;
    int connected = -1;
    // Stops at the first address that connects; why keeps the reason of the last failure for the
    // error message.
    for (addrinfo* a = found; a && connected < 0; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            why = QString::fromLocal8Bit(std::strerror(errno));
            continue;
        }
        const int flags = ::fcntl(fd, F_GETFL);
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
        int rc = ::connect(fd, a->ai_addr, a->ai_addrlen);
        if (rc < 0 && errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            rc = ::poll(&p, 1, timeoutSeconds * 1000);
            // A poll result of 0 means the wait ran out; setting ETIMEDOUT lets strerror give the
            // reason like any other failure.
            if (rc == 0) {
                errno = ETIMEDOUT;
                rc = -1;
            } else if (rc > 0) {
                int error = 0;
                socklen_t length = sizeof error;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
                errno = error;
                rc = error == 0 ? 0 : -1;
            }
        }
        if (rc < 0) {
            why = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            continue;
        }
        ::fcntl(fd, F_SETFL, flags);
        connected = fd;
    }
    ::freeaddrinfo(found);
    // Every address failed, so this throws with the last reason.
    if (connected < 0)
        unreachable(server, why);
    return connected;
}

// The body of an HTTP/1.1 chunked answer.
std::optional<QByteArray> unchunk(const QByteArray& body)
{
    // For "5\r\nhello\r\n0\r\n\r\n": the size line ends at 1, size 5 adds "hello", at moves to
    // 1+2+5+2 = 10, and the size 0 there ends the body.
    QByteArray out;
    qsizetype at = 0;
    for (;;) {
        const qsizetype end = body.indexOf("\r\n", at);
        if (end < 0)
            return std::nullopt;
        bool ok = false;
        // Chunk extensions after ';' are dropped and the size is read as hexadecimal.
        const qsizetype size = body.mid(at, end - at).split(';').front().trimmed().toLongLong(&ok, 16);
        // A missing line end, a bad size or a chunk running past the data gives nullopt, which
        // post() treats as an answer cut short.
        if (!ok || size < 0 || end + 2 + size > body.size())
            return std::nullopt;
        if (size == 0)
            return out;
        out += body.mid(end + 2, size);
        // Skips the two bytes after the chunk's data without checking that they are a line end.
        at = end + 2 + size + 2;
    }
}

// The server's message without its code and stack decoration: "Code: 60,
// e.displayText() = DB::Exception: Table x doesn't exist., e.what() = …".
QString serverMessage(const QByteArray& body)
{
    QString text = QString::fromUtf8(body).trimmed();
    // Captures the text after "e.displayText() = ", without a leading "DB::Exception: " and
    // without a trailing ", e.what() = …"; when nothing matches, the whole body is kept.
    static const QRegularExpression shape(QStringLiteral("e\\.displayText\\(\\) = (?:DB::Exception: )?(.*?)(?:, e\\.what\\(\\) = .*)?$"),
                                          QRegularExpression::DotMatchesEverythingOption);
    const auto match = shape.match(text);
    if (match.hasMatch())
        text = match.captured(1).trimmed();
    // At most 2000 characters go into the error.
    return text.left(2000);
}

// Undoes the TabSeparated escapes; a backslash at the end of the cell sets *ok to false and
// returns what was read so far.
QByteArray unescape(const char* from, const char* to, bool* ok)
{
    QByteArray out;
    out.reserve(to - from);
    for (const char* p = from; p < to; ++p) {
        if (*p != '\\') {
            out += *p;
            continue;
        }
        if (++p == to) {
            *ok = false;
            return out;
        }
        switch (*p) {
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case '0': out += '\0'; break;
        case 'a': out += '\a'; break;
        case 'v': out += '\v'; break;
        default: out += *p;  // \\, \', and any other character as itself
        }
    }
    return out;
}

// A type as ClickHouse names it, without Nullable(…) and LowCardinality(…).
db::Field fieldOf(const QString& name, QString type)
{
    // Unwraps until nothing changes, so nested wrappers such as LowCardinality(Nullable(String))
    // come down to String.
    for (bool unwrapped = true; unwrapped;) {
        unwrapped = false;
        for (const auto& prefix : {QStringLiteral("Nullable("), QStringLiteral("LowCardinality(")}) {
            if (type.startsWith(prefix) && type.endsWith(u')')) {
                type = type.mid(prefix.size(), type.size() - prefix.size() - 1);
                unwrapped = true;
            }
        }
    }
    db::Field f;
    f.name = name;
    static const QRegularExpression decimal(QStringLiteral("^Decimal(?:\\((\\d+), *(\\d+)\\)|(32|64|128)\\((\\d+)\\))$"));
    if (const auto m = decimal.match(type); m.hasMatch()) {
        f.type = db::Type::Decimal;
        // "Decimal(10, 2)" gives precision 10 and scale 2; "Decimal64(4)" gives precision 18 and
        // scale 4.
        f.precision = m.captured(1).isEmpty() ? (m.captured(3) == u"32" ? 9 : m.captured(3) == u"64" ? 18 : 38)
                                              : m.captured(1).toInt();
        f.scale = m.captured(1).isEmpty() ? m.captured(4).toInt() : m.captured(2).toInt();
    } else if (type.startsWith(u"Int") || type.startsWith(u"UInt")) {
        f.type = db::Type::Integer;
    } else if (type.startsWith(u"Float")) {
        f.type = db::Type::Double;
    } else {
        f.type = db::Type::Text;
    }
    return f;
}

// Sets *ok to false when the text does not read as the field's type; the caller then rejects the
// whole answer.
db::Value valueOf(const db::Field& field, const QByteArray& text, bool* ok)
{
    switch (field.type) {
    case db::Type::Integer: {
        const qint64 v = text.toLongLong(ok);
        if (!*ok) {
            // UInt64 past the signed range: no count or key of ours gets there.
            return db::Value::null();
        }
        return db::Value::integer(v);
    }
    case db::Type::Decimal: {
        const auto d = db::Decimal::fromString(QString::fromLatin1(text));
        if (!d) {
            *ok = false;
            return db::Value::null();
        }
        return db::Value::decimal(*d);
    }
    case db::Type::Double: {
        // NaN becomes null, so no NaN reaches a row.
        if (text == "nan" || text == "-nan")
            return db::Value::null();
        const double v = text.toDouble(ok);
        if (!*ok && (text == "inf" || text == "-inf")) {
            *ok = true;
            return db::Value::real(text.startsWith('-') ? -HUGE_VAL : HUGE_VAL);
        }
        return db::Value::real(v);
    }
    default:
        return db::Value::text(QString::fromUtf8(text));
    }
}

}  // namespace

// The first line holds the names and the second the types, and every later line is a row. An empty
// text, a missing type line, or a row whose cell count differs from the names throws.
ClickHouseResult parseTabSeparatedWithNamesAndTypes(const QByteArray& text)
{
    auto bad = [](const QString& why) -> CubeError {
        return CubeError(QStringLiteral("پاسخ سرور ClickHouse خوانده نمي شود: %1").arg(why));
    };
    ClickHouseResult result;
    const char* p = text.constData();
    const char* const end = p + text.size();
    // Cuts cells at tabs up to a line break or the end and leaves p after the break; an empty line
    // gives one empty cell, and a final line break adds no row.
    auto splitLine = [&](std::vector<std::pair<const char*, const char*>>& cells) {
        cells.clear();
        const char* start = p;
        for (;; ++p) {
            if (p == end || *p == '\n' || *p == '\t') {
                cells.emplace_back(start, p);
                if (p == end || *p == '\n')
                    break;
                start = p + 1;
            }
        }
        if (p != end)
            ++p;  // the line break
    };
    std::vector<std::pair<const char*, const char*>> names, types, cells;
    if (p == end)
        throw bad(QStringLiteral("empty answer"));
    splitLine(names);
    if (p == end)
        throw bad(QStringLiteral("no types"));
    splitLine(types);
    if (types.size() != names.size())
        throw bad(QStringLiteral("%1 names, %2 types").arg(names.size()).arg(types.size()));
    for (size_t i = 0; i < names.size(); ++i) {
        bool ok = true;
        const QString name = QString::fromUtf8(unescape(names[i].first, names[i].second, &ok));
        const QString type = QString::fromUtf8(unescape(types[i].first, types[i].second, &ok));
        result.fields << fieldOf(name, type);
    }
    while (p != end) {
        splitLine(cells);
        if (cells.size() != names.size())
            throw bad(QStringLiteral("a row of %1 values, %2 columns").arg(cells.size()).arg(names.size()));
        db::Row row;
        row.reserve(cells.size());
        for (size_t i = 0; i < cells.size(); ++i) {
            const auto [from, to] = cells[i];
            // \N is tested before unescaping, which would turn it into the text "N".
            if (to - from == 2 && from[0] == '\\' && from[1] == 'N') {
                row.push_back(db::Value::null());
                continue;
            }
            bool ok = true;
            const QByteArray raw = unescape(from, to, &ok);
            // A cell that does not unescape skips valueOf and is rejected below.
            db::Value v = ok ? valueOf(result.fields[qsizetype(i)], raw, &ok) : db::Value();
            if (!ok)
                throw bad(QStringLiteral("value '%1' of column %2").arg(QString::fromUtf8(raw.left(100)),
                                                                        result.fields[qsizetype(i)].name));
            row.push_back(std::move(v));
        }
        result.rows.push_back(std::move(row));
    }
    return result;
}

ClickHouseClient::ClickHouseClient(ClickHouseServer server, QString user, QString password, int connectTimeoutSeconds)
    : server_(std::move(server)), user_(std::move(user)), password_(std::move(password)),
      connectTimeoutSeconds_(connectTimeoutSeconds)
{
}

void ClickHouseClient::execute(const QByteArray& body) const
{
    post(body, {});
}

ClickHouseResult ClickHouseClient::select(const QString& sql) const
{
    // The format clause goes after the caller's statement, so the statement must be able to take
    // it at its end.
    const QByteArray body = sql.toUtf8() + " FORMAT TabSeparatedWithNamesAndTypes";
    QByteArray parameters;
    // A body of 300000 bytes is over 262144, so the request carries max_query_size=301024.
    if (body.size() > kDefaultQuerySize)
        parameters = "&max_query_size=" + QByteArray::number(body.size() + 1024);
    return parseTabSeparatedWithNamesAndTypes(post(body, parameters));
}

QByteArray ClickHouseClient::post(const QByteArray& body, const QByteArray& extraParameters) const
{
    // A header cannot carry a line break: such a login would write headers of its own.
    for (const QString* field : {&user_, &password_})
        if (field->contains(u'\r') || field->contains(u'\n') || field->contains(QChar(0)))
            throw CubeError(QStringLiteral("نام كاربر يا كلمه رمز سرور ClickHouse نادرست است"));
    // extraParameters starts with '&' and is placed straight after the fixed parameters; only the
    // database name is percent-encoded.
    QByteArray request = "POST /?database=" + QUrl::toPercentEncoding(server_.database)
                         + "&wait_end_of_query=1" + extraParameters + " HTTP/1.0\r\n";
    request += "Host: " + server_.host.toUtf8() + ':' + QByteArray::number(server_.port) + "\r\n";
    // With no user name no login headers are sent, and the server picks its own default login.
    if (!user_.isEmpty()) {
        request += "X-ClickHouse-User: " + user_.toUtf8() + "\r\n";
        request += "X-ClickHouse-Key: " + password_.toUtf8() + "\r\n";
    }
    request += "Content-Type: text/plain; charset=UTF-8\r\n";
    request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    // HTTP/1.0 with Connection: close makes the server end the connection after its answer, and
    // the read loop below relies on that end.
    request += "Connection: close\r\n\r\n";
    request += body;

    const Socket socket(connectTo(server_, connectTimeoutSeconds_));
    for (qsizetype sent = 0; sent < request.size();) {
        // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE; a partial send
        // resumes from sent.
        const ssize_t n = ::send(socket.fd(), request.constData() + sent, size_t(request.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            unreachable(server_, QString::fromLocal8Bit(std::strerror(errno)));
        sent += n;
    }
    QByteArray answer;
    char buffer[65536];
    for (;;) {
        // The whole answer is kept in memory until the server closes the connection.
        const ssize_t n = ::recv(socket.fd(), buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            unreachable(server_, QString::fromLocal8Bit(std::strerror(errno)));
        if (n == 0)
            break;
        answer.append(buffer, n);
    }
    const qsizetype headerEnd = answer.indexOf("\r\n\r\n");
    if (!answer.startsWith("HTTP/") || headerEnd < 0)
        unreachable(server_, QStringLiteral("the connection closed before an answer"));
    const QList<QByteArray> headerLines = answer.left(headerEnd).split('\n');
    // "HTTP/1.1 200 OK" gives 200; a status line without a code gives 0, which counts as an error.
    const QList<QByteArray> status = headerLines.front().trimmed().split(' ');
    const int code = status.size() > 1 ? status[1].toInt() : 0;
    bool chunked = false;
    qsizetype length = -1;
    for (const QByteArray& line : headerLines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        // Header names are compared in lower case, since HTTP header names ignore case.
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "transfer-encoding" && value.toLower().contains("chunked"))
            chunked = true;
        else if (name == "content-length")
            length = value.toLongLong();
    }
    QByteArray content = answer.mid(headerEnd + 4);
    // Chunked encoding takes precedence over Content-Length; with neither, the body runs to the
    // end of the connection.
    if (chunked) {
        auto plain = unchunk(content);
        if (!plain)
            unreachable(server_, QStringLiteral("the connection closed in the middle of an answer"));
        content = std::move(*plain);
    } else if (length >= 0) {
        if (content.size() < length)
            unreachable(server_, QStringLiteral("the connection closed in the middle of an answer"));
        content.truncate(length);
    }
    // The body of an error status is the server's message.
    if (code != 200)
        throw CubeError(serverMessage(content));
    return content;
}

}  // namespace platform::pivot
