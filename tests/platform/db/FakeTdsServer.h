/*
 * Helpers at the top write little-endian numbers, UTF-16 text, type descriptions and values, and
 * Reply chains them into the bytes of one answer. Reader and the parse functions turn the client's
 * login and procedure-call payloads back into Login and Request. Server accepts one connection at
 * a time on a background thread, answers the handshake itself, records every later message as a
 * Request, and sends whatever the Script returns for it. The test thread reads the recorded login,
 * requests and problems as copies taken under a mutex. The destructor stops and joins that thread.
 */
#pragma once
// A scripted SQL Server on a loopback port, speaking just enough of the TDS 7.4
// protocol for FreeTDS to log in, send batches and procedure calls and read the
// answers the test writes. It records what arrives: the login (with the password
// decoded), each batch's text, each procedure call with its parameters, and
// attention (cancel) signals.

#include "platform/db/Value.h"

#include <QDateTime>
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tds {

// ---------------------------------------------------------------------------
// Token streams the server writes

enum class ColumnType { Int, BigInt, NVarChar, NVarCharMax, Decimal, Money, Float, Bit, DateTime, VarBinary };

// One result column as the server describes it; precision and scale are read only for Decimal.
struct Column {
    QString name;
    ColumnType type = ColumnType::Int;
    int size = 0;  // characters of an nvarchar, bytes of a varbinary
    int precision = 0;
    int scale = 0;
};

// Writes the low byte first; le32 and le64 do the same for wider values, which is the byte order
// of every number written into the token streams here.
inline void le16(QByteArray& b, std::uint16_t v)
{
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}

inline void le32(QByteArray& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

inline void le64(QByteArray& b, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

// Copies the string's UTF-16 code units as they lie in memory, two bytes each, with no terminator.
inline QByteArray utf16(const QString& s)
{
    return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
}

// B_VARCHAR: a length in characters (one byte) and UTF-16 text.
inline void bVarChar(QByteArray& b, const QString& s)
{
    b.append(char(s.size()));
    b.append(utf16(s));
}

// The 16-bit count is of characters, not bytes.
inline void usVarChar(QByteArray& b, const QString& s)
{
    le16(b, std::uint16_t(s.size()));
    b.append(utf16(s));
}

inline const QByteArray& collation()
{
    static const QByteArray c("\x09\x04\xD0\x00\x34", 5);  // SQL_Latin1_General_CP1_CI_AS
    return c;
}

// Bytes a decimal value takes, sign byte included: precision 1 to 9 gives 5, 10 to 19 gives 9, 20
// to 28 gives 13, and anything higher 17.
inline int decimalLength(int precision)
{
    return precision <= 9 ? 5 : precision <= 19 ? 9 : precision <= 28 ? 13 : 17;
}

// Writes the type part of a column description. NVarChar declares its size in bytes, so a
// 50-character column is declared as 100. NVarCharMax declares 0xFFFF, which makes value() send
// its data in chunks.
inline void typeInfo(QByteArray& b, const Column& c)
{
    switch (c.type) {
    case ColumnType::Int: b.append("\x26\x04", 2); break;
    case ColumnType::BigInt: b.append("\x26\x08", 2); break;
    case ColumnType::NVarChar:
        b.append(char(0xE7));
        le16(b, std::uint16_t(c.size * 2));
        b.append(collation());
        break;
    case ColumnType::NVarCharMax:
        b.append(char(0xE7));
        le16(b, 0xFFFF);
        b.append(collation());
        break;
    case ColumnType::Decimal:
        b.append(char(0x6A));
        b.append(char(decimalLength(c.precision)));
        b.append(char(c.precision));
        b.append(char(c.scale));
        break;
    case ColumnType::Money: b.append("\x6E\x08", 2); break;
    case ColumnType::Float: b.append("\x6D\x08", 2); break;
    case ColumnType::Bit: b.append("\x68\x01", 2); break;
    case ColumnType::DateTime: b.append("\x6F\x08", 2); break;
    case ColumnType::VarBinary:
        b.append(char(0xA5));
        le16(b, std::uint16_t(c.size));
        break;
    }
}

// Writes one value in the form its column's type was declared with. A null is a zero length byte
// for the fixed-size types, 0xFFFF for NVarChar and VarBinary, and eight 0xFF bytes for
// NVarCharMax.
inline void value(QByteArray& b, const Column& c, const db::Value& v)
{
    const bool null = v.isNull();
    switch (c.type) {
    case ColumnType::Int:
    case ColumnType::BigInt: {
        if (null) {
            b.append('\0');
            break;
        }
        const bool big = c.type == ColumnType::BigInt;
        b.append(char(big ? 8 : 4));
        if (big)
            le64(b, std::uint64_t(v.toInt64()));
        else
            le32(b, std::uint32_t(std::int32_t(v.toInt64())));
        break;
    }
    case ColumnType::NVarChar:
    case ColumnType::VarBinary: {
        if (null) {
            le16(b, 0xFFFF);
            break;
        }
        const QByteArray data = c.type == ColumnType::NVarChar ? utf16(v.toString()) : v.toBinary();
        le16(b, std::uint16_t(data.size()));
        b.append(data);
        break;
    }
    case ColumnType::NVarCharMax: {
        if (null) {
            le64(b, ~std::uint64_t(0));
            break;
        }
        const QByteArray data = utf16(v.toString());
        le64(b, std::uint64_t(data.size()));
        // Sent in uneven chunks, as a server may.
        for (qsizetype at = 0; at < data.size();) {
            const qsizetype n = std::min<qsizetype>(3001, data.size() - at);
            le32(b, std::uint32_t(n));
            b.append(data.mid(at, n));
            at += n;
        }
        le32(b, 0);
        break;
    }
    case ColumnType::Decimal: {
        if (null) {
            b.append('\0');
            break;
        }
        // The value is rescaled to the column's scale, so 1.5 in a scale-2 column is sent as 150
        // units.
        const db::Decimal d = *v.toDecimal()->rescaled(c.scale);
        const int length = decimalLength(c.precision);
        b.append(char(length));
        // The sign byte is 1 for zero and positive values and 0 for negative ones; the magnitude
        // follows in little-endian order.
        b.append(char(d.units() < 0 ? 0 : 1));
        le64(b, std::uint64_t(d.units() < 0 ? -d.units() : d.units()));
        // Precisions above 19 are padded with zeros after the eight magnitude bytes. For precision
        // 9 or less the length is 5, so the top four of the eight bytes are chopped off, leaving
        // the sign plus four.
        b.append(QByteArray(length - 1 - 8 > 0 ? length - 1 - 8 : 0, '\0'));
        if (length == 5)
            b.chop(4);
        break;
    }
    case ColumnType::Money: {
        if (null) {
            b.append('\0');
            break;
        }
        const std::int64_t units = v.toDecimal()->rescaled(4)->units();
        b.append('\x08');
        // Money goes high 32 bits first, then the low 32, each little-endian; parseParameter swaps
        // the halves back.
        le32(b, std::uint32_t(std::uint64_t(units) >> 32));
        le32(b, std::uint32_t(std::uint64_t(units) & 0xFFFFFFFFu));
        break;
    }
    case ColumnType::Float: {
        if (null) {
            b.append('\0');
            break;
        }
        const double d = v.toDouble();
        std::uint64_t bits = 0;
        std::memcpy(&bits, &d, sizeof bits);
        b.append('\x08');
        le64(b, bits);
        break;
    }
    case ColumnType::Bit:
        if (null) {
            b.append('\0');
            break;
        }
        b.append('\x01');
        b.append(v.toBool() ? '\x01' : '\0');
        break;
    case ColumnType::DateTime: {
        if (null) {
            b.append('\0');
            break;
        }
        const QDateTime t = v.toDateTime();
        // Days count from 1900-01-01 and may be negative. The time is sent in rounded ticks of
        // 1/300 second, so 500 ms gives (500 * 300 + 500) / 1000 = 150 ticks.
        const qint64 days = QDate(1900, 1, 1).daysTo(t.date());
        const qint64 ticks = (qint64(t.time().msecsSinceStartOfDay()) * 300 + 500) / 1000;
        b.append('\x08');
        le32(b, std::uint32_t(std::int32_t(days)));
        le32(b, std::uint32_t(ticks));
        break;
    }
    }
}

// A reply: a sequence of tokens.
class Reply {
public:
    // The columns are kept so that later row() calls can encode each value by its column, so this
    // must come before row().
    Reply& columns(const std::vector<Column>& columns)
    {
        columns_ = columns;
        bytes_.append(char(0x81));
        le16(bytes_, std::uint16_t(columns.size()));
        for (const Column& c : columns) {
            le32(bytes_, 0);       // user type
            le16(bytes_, 0x0009);  // nullable, updatable unknown
            typeInfo(bytes_, c);
            bVarChar(bytes_, c.name);
        }
        return *this;
    }
    // Missing trailing values are sent as nulls, and extra ones are ignored.
    Reply& row(const std::vector<db::Value>& values)
    {
        bytes_.append(char(0xD1));
        for (size_t i = 0; i < columns_.size(); ++i)
            value(bytes_, columns_[i], i < values.size() ? values[i] : db::Value());
        return *this;
    }
    // DONE_MORE 0x1, DONE_ERROR 0x2, DONE_COUNT 0x10, DONE_ATTN 0x20
    Reply& done(std::uint16_t status = 0, std::uint64_t rows = 0, std::uint8_t token = 0xFD)
    {
        bytes_.append(char(token));
        le16(bytes_, status);
        le16(bytes_, 0xC1);  // current command: SELECT
        le64(bytes_, rows);
        return *this;
    }
    Reply& doneInProc(std::uint16_t status, std::uint64_t rows = 0) { return done(status, rows, 0xFF); }
    Reply& doneProc(std::uint16_t status = 0) { return done(status, 0, 0xFE); }
    Reply& error(int number, int severity, const QString& message, int state = 1)
    {
        // The body is built first because its 16-bit length must precede it. The server name is
        // FAKE, the procedure name is empty and the line number is 1.
        QByteArray body;
        le32(body, std::uint32_t(number));
        body.append(char(state));
        body.append(char(severity));
        usVarChar(body, message);
        bVarChar(body, QStringLiteral("FAKE"));
        bVarChar(body, QString());
        le32(body, 1);
        bytes_.append(char(0xAA));
        le16(bytes_, std::uint16_t(body.size()));
        bytes_.append(body);
        return *this;
    }
    Reply& returnStatus(std::int32_t status)
    {
        bytes_.append(char(0x79));
        le32(bytes_, std::uint32_t(status));
        return *this;
    }
    // Writes an output parameter: ordinal, name, a status marking it as output, then a type and a
    // value in the same form as a column.
    Reply& returnValue(int ordinal, const QString& name, const Column& type, const db::Value& v)
    {
        bytes_.append(char(0xAC));
        le16(bytes_, std::uint16_t(ordinal));
        bVarChar(bytes_, name);
        bytes_.append('\x01');  // an output parameter
        le32(bytes_, 0);
        le16(bytes_, 0x0009);
        typeInfo(bytes_, type);
        value(bytes_, type, v);
        return *this;
    }
    const QByteArray& bytes() const { return bytes_; }

private:
    std::vector<Column> columns_;
    QByteArray bytes_;
};

// ---------------------------------------------------------------------------
// What the client sent

struct Login {
    // Texts read from the client's login packet; the password is already decoded.
    QString host, user, password, application, server, library, language, database;
    std::uint32_t tdsVersion = 0;
};

struct RpcParameter {
    QString name;
    bool output = false;
    std::uint8_t type = 0;  // the TDS type byte
    int size = 0;           // declared length in bytes (characters * 2 for nvarchar); -1 for max
    int precision = 0;
    int scale = 0;
    db::Value value;
};

struct Request {
    enum class Kind { Batch, Rpc, Attention, Transaction, Other };
    Kind kind = Kind::Other;
    QString sql;        // a batch's text
    QString procedure;  // a procedure call's name, or "#<id>" for the well-known ones
    std::vector<RpcParameter> parameters;
};

// Reads forward through a payload it holds only by reference, so that QByteArray must outlive it.
// A read past the end clears ok() and jumps to the end, so later reads yield empty bytes or 0 and
// left() is 0. Callers can check ok() once after a run of reads.
class Reader {
public:
    explicit Reader(const QByteArray& data, qsizetype at = 0) : data_(data), at_(at) {}
    bool ok() const { return ok_; }
    qsizetype left() const { return data_.size() - at_; }
    void skip(qsizetype n) { take(n); }
    QByteArray take(qsizetype n)
    {
        if (n < 0 || at_ + n > data_.size()) {
            ok_ = false;
            at_ = data_.size();
            return QByteArray();
        }
        const QByteArray part = data_.mid(at_, n);
        at_ += n;
        return part;
    }
    // Assembles a little-endian number from the last byte down; a failed take yields 0.
    std::uint64_t le(int bytes)
    {
        const QByteArray b = take(bytes);
        std::uint64_t v = 0;
        for (int i = b.size() - 1; i >= 0; --i)
            v = (v << 8) | std::uint8_t(b[i]);
        return v;
    }
    // chars counts UTF-16 code units, so twice as many bytes are taken.
    QString text(qsizetype chars)
    {
        const QByteArray b = take(chars * 2);
        return QString(reinterpret_cast<const QChar*>(b.constData()), b.size() / 2);
    }

private:
    const QByteArray& data_;
    qsizetype at_;
    bool ok_ = true;
};

// field is the position in the fixed login header of two 16-bit values: an offset into the payload
// and a length in characters. For example, field 40 holds the user name's pair.
inline QString loginText(const QByteArray& payload, int field, bool password = false)
{
    Reader header(payload, field);
    const auto offset = qsizetype(header.le(2));
    const auto chars = qsizetype(header.le(2));
    QByteArray bytes = payload.mid(offset, chars * 2);
    // Undoes the password's scrambling byte by byte: XOR with 0xA5, then swap the two nibbles.
    if (password)
        for (char& c : bytes) {
            const auto x = std::uint8_t(std::uint8_t(c) ^ 0xA5);
            c = char(std::uint8_t((x << 4) | (x >> 4)));
        }
    return QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
}

inline Login parseLogin(const QByteArray& payload)
{
    Login l;
    l.tdsVersion = std::uint32_t(Reader(payload, 4).le(4));
    l.host = loginText(payload, 36);
    l.user = loginText(payload, 40);
    l.password = loginText(payload, 44, true);
    l.application = loginText(payload, 48);
    l.server = loginText(payload, 52);
    l.library = loginText(payload, 60);
    l.language = loginText(payload, 64);
    l.database = loginText(payload, 68);
    return l;
}

// Reads the first four bytes as the size of the header block that opens batch and procedure-call
// payloads, those four bytes included, and so returns the offset where the body starts.
inline qsizetype afterAllHeaders(const QByteArray& payload)
{
    return qsizetype(Reader(payload).le(4));
}

// Reads a name length in characters and the name, a status byte whose low bit marks output, and a
// type byte that decides how the rest is read. An unknown type, or running out of bytes, gives
// nullopt; a null length leaves value null.
inline std::optional<RpcParameter> parseParameter(Reader& r)
{
    RpcParameter p;
    p.name = r.text(qsizetype(r.le(1)));
    p.output = (r.le(1) & 0x01) != 0;
    p.type = std::uint8_t(r.le(1));
    switch (p.type) {
    case 0x26:  // INTN
    case 0x68:  // BITN
    case 0x6D:  // FLTN
    case 0x6E:  // MONEYN
    case 0x6F: {  // DATETIMN
        // For these types the first byte is the declared size and the second is the length
        // actually sent; length 0 is a null.
        p.size = int(r.le(1));
        const auto length = r.le(1);
        if (length == 0)
            break;
        const std::uint64_t raw = r.le(int(length));
        // Integers are sign-extended from their sent width, so a two-byte 0xFFFF is -1.
        if (p.type == 0x26)
            p.value = db::Value::integer(length == 8 ? std::int64_t(raw)
                                         : length == 4 ? std::int64_t(std::int32_t(raw))
                                         : length == 2 ? std::int64_t(std::int16_t(raw))
                                                       : std::int64_t(raw));
        else if (p.type == 0x68)
            p.value = db::Value::bit(raw != 0);
        else if (p.type == 0x6D) {
            double d = 0;
            if (length == 8)
                std::memcpy(&d, &raw, sizeof d);
            else {
                float f = 0;
                const auto r32 = std::uint32_t(raw);
                std::memcpy(&f, &r32, sizeof f);
                d = f;
            }
            p.value = db::Value::real(d);
        } else if (p.type == 0x6E) {
            // An eight-byte money value arrives high half first, so the halves are swapped back; a
            // four-byte one is taken as signed.
            const std::int64_t units = length == 8 ? std::int64_t((raw << 32) | (raw >> 32)) : std::int32_t(raw);
            p.value = db::Value::decimal(db::Decimal(units, 4));
        } else {
            // The low half holds days since 1900-01-01 and the high half holds 1/300-second ticks;
            // 150 ticks turn back into (150 * 1000 + 150) / 300 = 500 ms.
            const auto days = std::int32_t(raw & 0xFFFFFFFFu);
            const auto ticks = std::uint32_t(raw >> 32);
            p.value = db::Value::dateTime(QDateTime(QDate(1900, 1, 1).addDays(days),
                                                    QTime(0, 0).addMSecs(int((qint64(ticks) * 1000 + 150) / 300))));
        }
        break;
    }
    case 0x6A:  // DECIMALN
    case 0x6C: {  // NUMERICN
        p.size = int(r.le(1));
        p.precision = int(r.le(1));
        p.scale = int(r.le(1));
        const auto length = r.le(1);
        if (length == 0)
            break;
        // Only the first eight magnitude bytes, the low-order ones, are used.
        const bool positive = r.le(1) == 1;
        const QByteArray magnitude = r.take(qsizetype(length) - 1);
        std::uint64_t units = 0;
        for (int i = std::min<int>(8, int(magnitude.size())) - 1; i >= 0; --i)
            units = (units << 8) | std::uint8_t(magnitude[i]);
        p.value = db::Value::decimal(db::Decimal(positive ? std::int64_t(units) : -std::int64_t(units), p.scale));
        break;
    }
    case 0x2A: {  // DATETIME2N
        p.scale = int(r.le(1));
        const auto length = r.le(1);
        if (length == 0)
            break;
        // The last three bytes hold days since 0001-01-01, and the rest hold the time in units of
        // 10^-scale seconds, raised to 100 ns. At scale 3, 1500 becomes 15,000,000 and then 1500
        // ms.
        const int timeBytes = int(length) - 3;
        std::uint64_t units = r.le(timeBytes);
        for (int i = p.scale; i < 7; ++i)
            units *= 10;  // to 100 ns
        const auto days = qint64(r.le(3));
        p.value = db::Value::dateTime(QDateTime(QDate(1, 1, 1).addDays(days),
                                                QTime(0, 0).addMSecs(int(units / 10000))));
        break;
    }
    case 0x63:  // NTEXT
    case 0x23:  // TEXT
    case 0x22: {  // IMAGE
        // For the text types, the four-byte declared size is followed by five collation bytes,
        // which IMAGE lacks; length 0xFFFFFFFF is a null.
        p.size = int(r.le(4));
        if (p.type != 0x22)
            r.skip(5);  // collation
        const auto length = r.le(4);
        if (length == 0xFFFFFFFFu)
            break;
        const QByteArray data = r.take(qsizetype(length));
        if (p.type == 0x63)
            p.value = db::Value::text(QString(reinterpret_cast<const QChar*>(data.constData()), data.size() / 2));
        else if (p.type == 0x23)
            p.value = db::Value::text(QString::fromUtf8(data));
        else
            p.value = db::Value::binary(data);
        break;
    }
    case 0xE7:  // NVARCHAR
    case 0xA7:  // VARCHAR
    case 0xA5: {  // VARBINARY
        const auto maxLength = r.le(2);
        if (p.type != 0xA5)
            r.skip(5);  // collation
        QByteArray data;
        bool null = false;
        // A maximum length of 0xFFFF means a max type sent in chunks: an eight-byte total (all
        // ones for null), then chunks each led by a four-byte length, up to a zero-length chunk.
        // Its size is recorded as -1.
        if (maxLength == 0xFFFF) {
            p.size = -1;
            const std::uint64_t total = r.le(8);
            if (total == ~std::uint64_t(0)) {
                null = true;
            } else {
                for (;;) {
                    const auto chunk = r.le(4);
                    if (chunk == 0 || !r.ok())
                        break;
                    data += r.take(qsizetype(chunk));
                }
            }
        } else {
            p.size = int(maxLength);
            const auto length = r.le(2);
            if (length == 0xFFFF)
                null = true;
            else
                data = r.take(qsizetype(length));
        }
        if (null)
            break;
        if (p.type == 0xE7)
            p.value = db::Value::text(QString(reinterpret_cast<const QChar*>(data.constData()), data.size() / 2));
        else if (p.type == 0xA7)
            p.value = db::Value::text(QString::fromUtf8(data));
        else
            p.value = db::Value::binary(data);
        break;
    }
    default:
        return std::nullopt;
    }
    if (!r.ok())
        return std::nullopt;
    return p;
}

// A name length of 0xFFFF means a two-byte procedure number follows instead of a name, recorded as
// "#" and the number. After two option bytes, parameters are read until the payload runs out. One
// that cannot be read adds a marker to the procedure name and ends the list, which serve() turns
// into an entry in problems().
inline Request parseRpc(const QByteArray& payload)
{
    Request q;
    q.kind = Request::Kind::Rpc;
    Reader r(payload, afterAllHeaders(payload));
    const auto nameLength = r.le(2);
    if (nameLength == 0xFFFF)
        q.procedure = QStringLiteral("#%1").arg(r.le(2));
    else
        q.procedure = r.text(qsizetype(nameLength));
    r.skip(2);  // option flags
    while (r.ok() && r.left() > 0) {
        auto p = parseParameter(r);
        if (!p) {
            q.procedure += QStringLiteral(" <parameter not understood>");
            break;
        }
        q.parameters.push_back(std::move(*p));
    }
    return q;
}

// ---------------------------------------------------------------------------
// The server

class Server {
public:
    // The answer to a request; nullopt leaves the client waiting.
    using Script = std::function<std::optional<QByteArray>(const Request&)>;

    // The port is left at zero so the system picks a free loopback port, which getsockname reads
    // back. If the socket cannot be set up, the constructor returns with port() 0 and no thread
    // running.
    explicit Server(Script script) : script_(std::move(script))
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(listener_, 4) != 0)
            return;
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    // readable() sees stop_ within one 50 ms poll, which lets the thread return and be joined.
    ~Server()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (listener_ >= 0)
            ::close(listener_);
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    int port() const { return port_; }
    Login login() const
    {
        std::lock_guard lock(mutex_);
        return login_;
    }
    std::vector<Request> requests() const
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    // Filters a copy of the requests, so the lock is taken only inside requests().
    std::vector<QString> batches() const
    {
        std::vector<QString> texts;
        for (const Request& q : requests())
            if (q.kind == Request::Kind::Batch)
                texts.push_back(q.sql);
        return texts;
    }
    // Problems of the server itself (a request it could not read).
    QString problems() const
    {
        std::lock_guard lock(mutex_);
        return problems_;
    }

private:
    // Waits until the socket can be read; false when stopping or on an error.
    bool readable(int fd)
    {
        while (!stop_) {
            pollfd p{fd, POLLIN, 0};
            // Polling in 50 ms steps instead of blocking is what lets stop_ end a wait.
            const int n = ::poll(&p, 1, 50);
            if (n > 0)
                return true;
            if (n < 0)
                return false;
        }
        return false;
    }
    // Loops because recv may return fewer bytes than asked; a closed peer, an error or stop_ ends
    // it with false.
    bool readExactly(int fd, char* into, size_t n)
    {
        while (n > 0) {
            if (!readable(fd))
                return false;
            const ssize_t got = ::recv(fd, into, n, 0);
            if (got <= 0)
                return false;
            into += got;
            n -= size_t(got);
        }
        return true;
    }
    // One message: the packets up to the one marked last. Returns its type.
    std::optional<std::uint8_t> readMessage(int fd, QByteArray& payload)
    {
        payload.clear();
        for (;;) {
            char header[8];
            if (!readExactly(fd, header, 8))
                return std::nullopt;
            // Bytes 2 and 3 of the header hold the packet's whole length, header included, high
            // byte first; 0x00 0x20 means 24 bytes of payload.
            const int length = (std::uint8_t(header[2]) << 8) | std::uint8_t(header[3]);
            QByteArray part(length - 8, '\0');
            if (length < 8 || !readExactly(fd, part.data(), size_t(part.size())))
                return std::nullopt;
            payload += part;
            // Bit 0x01 of the status byte marks the last packet, and the type returned is the one
            // in that packet's header.
            if (std::uint8_t(header[1]) & 0x01)
                return std::uint8_t(header[0]);
        }
    }
    // Splits the payload into packets of at most 4096 bytes, the size loginReply announces, so
    // 5000 bytes go out as 4088 and 912. Each packet carries type 4, a big-endian length and an id
    // counting from 1; only the final one has the last-packet flag. The do-while sends one packet
    // even for an empty payload.
    void send(int fd, const QByteArray& payload)
    {
        constexpr qsizetype room = 4096 - 8;
        qsizetype at = 0;
        std::uint8_t id = 1;
        do {
            const qsizetype n = std::min(room, payload.size() - at);
            QByteArray packet;
            packet.append('\x04');
            packet.append(at + n == payload.size() ? '\x01' : '\0');
            packet.append(char((n + 8) >> 8));
            packet.append(char((n + 8) & 0xFF));
            packet.append("\x00\x35", 2);
            packet.append(char(id++));
            packet.append('\0');
            packet.append(payload.mid(at, n));
            ::send(fd, packet.constData(), size_t(packet.size()), MSG_NOSIGNAL);
            at += n;
        } while (at < payload.size());
    }
    void note(const QString& problem)
    {
        std::lock_guard lock(mutex_);
        problems_ += problem + QLatin1Char('\n');
    }

    static QByteArray preloginReply()
    {
        // VERSION, ENCRYPTION (not supported), INSTOPT, THREADID, MARS, terminator.
        QByteArray options;
        QByteArray data;
        // Five options of five bytes each plus the terminator byte make a 26-byte table, and each
        // offset points past it into data: the first value starts at 26 and the second at 26 + 6 =
        // 32.
        const int headerSize = 5 * 5 + 1;
        auto option = [&](char token, const QByteArray& value) {
            options.append(token);
            options.append(char((headerSize + data.size()) >> 8));
            options.append(char((headerSize + data.size()) & 0xFF));
            options.append(char(value.size() >> 8));
            options.append(char(value.size() & 0xFF));
            data.append(value);
        };
        option('\x00', QByteArray("\x0F\x00\x07\xD0\x00\x00", 6));
        option('\x01', QByteArray("\x02", 1));
        option('\x02', QByteArray("\x00", 1));
        option('\x03', QByteArray("\x00\x00\x00\x01", 4));
        option('\x04', QByteArray("\x00", 1));
        options.append(char(0xFF));
        return options + data;
    }
    // Answers the login with an environment change naming the requested database (or master when
    // none was given), a collation change, a change carrying 4096 (the packet size send() uses)
    // and an acknowledgement, closed by a done token.
    QByteArray loginReply(const Login& login) const
    {
        QByteArray b;
        auto envChange = [&b](std::uint8_t type, const QString& now, const QString& before) {
            QByteArray body;
            body.append(char(type));
            bVarChar(body, now);
            bVarChar(body, before);
            b.append(char(0xE3));
            le16(b, std::uint16_t(body.size()));
            b.append(body);
        };
        envChange(1, login.database.isEmpty() ? QStringLiteral("master") : login.database, QStringLiteral("master"));
        {
            QByteArray body;
            body.append('\x07');
            body.append('\x05');
            body.append(collation());
            body.append('\0');
            b.append(char(0xE3));
            le16(b, std::uint16_t(body.size()));
            b.append(body);
        }
        envChange(4, QStringLiteral("4096"), QStringLiteral("4096"));
        QByteArray ack;
        ack.append('\x01');
        ack.append("\x74\x00\x00\x04", 4);
        bVarChar(ack, QStringLiteral("Microsoft SQL Server"));
        ack.append("\x0F\x00\x07\xD0", 4);
        b.append(char(0xAD));
        le16(b, std::uint16_t(ack.size()));
        b.append(ack);
        return b + Reply().done().bytes();
    }

    // Handles one connection until it closes, fails or stop_ is set. The handshake messages are
    // answered here and never recorded. Every other message is stored in requests_ before the
    // script runs, so a test sees it even when the script returns nullopt and the client is left
    // waiting.
    void serve(int fd)
    {
        QByteArray payload;
        while (!stop_) {
            const auto type = readMessage(fd, payload);
            if (!type)
                return;
            Request q;
            switch (*type) {
            case 0x12:
                send(fd, preloginReply());
                continue;
            case 0x10: {
                const Login login = parseLogin(payload);
                {
                    std::lock_guard lock(mutex_);
                    login_ = login;
                }
                send(fd, loginReply(login));
                continue;
            }
            case 0x01:
                q.kind = Request::Kind::Batch;
                {
                    Reader r(payload, afterAllHeaders(payload));
                    // The rest of the payload after the headers is the batch text, two bytes per
                    // character.
                    q.sql = r.text(r.left() / 2);
                }
                break;
            case 0x03:
                q = parseRpc(payload);
                if (q.procedure.contains(QLatin1String("<parameter not understood>")))
                    note(QStringLiteral("an RPC parameter was not understood: ")
                         + QString::fromLatin1(payload.toHex()));
                break;
            case 0x06: q.kind = Request::Kind::Attention; break;
            case 0x0E: q.kind = Request::Kind::Transaction; break;
            default:
                note(QStringLiteral("unexpected message type %1").arg(*type));
                q.kind = Request::Kind::Other;
                break;
            }
            {
                std::lock_guard lock(mutex_);
                requests_.push_back(q);
            }
            std::optional<QByteArray> answer;
            // Transaction requests get a plain done without asking the script.
            if (q.kind == Request::Kind::Transaction)
                answer = Reply().done().bytes();
            else
                answer = script_(q);
            if (answer)
                send(fd, *answer);
        }
    }

    // serve() runs on this thread, so only one client is handled at a time and a second connection
    // waits until the first is closed.
    void run()
    {
        while (!stop_) {
            if (!readable(listener_))
                return;
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0)
                continue;
            serve(fd);
            ::close(fd);
        }
    }

    Script script_;
    int listener_ = -1;
    int port_ = 0;
    // Written by the destructor and read by the server thread, hence atomic.
    std::atomic<bool> stop_ = false;
    // Guards login_, requests_ and problems_, which the server thread writes and the test thread
    // reads; it is mutable so the const getters can lock it.
    mutable std::mutex mutex_;
    Login login_;
    std::vector<Request> requests_;
    QString problems_;
    std::thread thread_;
};

}  // namespace tds
