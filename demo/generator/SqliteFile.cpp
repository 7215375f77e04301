/*
 * Creates new SQLite files, fills each inside one exclusive transaction, and inserts rows through
 * prepared statements that check every value against its column's declared SQL Server type. A
 * SqliteFile is opened on a path that must not exist yet, gets its tables through schema, which
 * adds the TSQL collation to sized and text columns, and is closed by finish, which commits and
 * then runs ANALYZE. A TableWriter reads each column's declared type once from SQLite's metadata,
 * prepares one INSERT, and then takes rows either as db::Value vectors (row) or as typed Cells
 * (put). Each value is range-, length- or scale-checked before it is bound, and any failure
 * throws.
 */
#include "SqliteFile.h"

#include "Generator.h"

#include "platform/db/embedded/SqliteExtensions.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <stdexcept>

namespace demo {
namespace {

// Throws std::runtime_error and never returns, so callers may treat a call as the end of their
// path.
[[noreturn]] void fail(const QString& message) { throw std::runtime_error(message.toStdString()); }

QString sqliteMessage(sqlite3* db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

}  // namespace

// The path is bound as a parameter, so quotes in it need no escaping, but name goes into the SQL
// text as it is. A failed prepare or step throws GeneratorError naming what and path.
void attachDatabase(sqlite3* db, const QString& path, const char* name, const QString& what)
{
    const QByteArray sql = QStringLiteral("ATTACH DATABASE ?1 AS %1").arg(QLatin1String(name)).toUtf8();
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr);
    const QByteArray file = path.toUtf8();
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(statement, 1, file.constData(), -1, SQLITE_TRANSIENT);
        rc = sqlite3_step(statement) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
    }
    // Read before sqlite3_finalize, so the text is the one left by the failed prepare or step.
    const QString message = sqliteMessage(db);
    sqlite3_finalize(statement);
    if (rc != SQLITE_OK)
        throw GeneratorError(QStringLiteral("%1: cannot read %2: %3").arg(what, path, message));
}

void prepareConnection(sqlite3* db)
{
    // Runs on every new connection before any statement, since the tables made by schema declare
    // COLLATE TSQL.
    if (db::embedded::registerSqliteExtensions(db) != SQLITE_OK)
        fail(QStringLiteral("cannot register the engine's collation: %1").arg(sqliteMessage(db)));
}

// Maps a declared type such as "decimal(18,3)" to its kind and limits. The pattern takes one word
// and an optional "(n)", "(max)" or "(n,m)". For integers, precision is a digit count: tinyint 3,
// smallint 5, int 10, and 19 for the rest, which row and put leave unchecked.
DeclaredType parseDeclaredType(const QString& declared)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*([a-z]+)\s*(?:\(\s*(max|\d+)\s*(?:,\s*(\d+)\s*)?\))?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = pattern.match(declared);
    if (!m.hasMatch())
        fail(QStringLiteral("unknown column type %1").arg(declared));
    const QString name = m.captured(1).toLower();
    const QString first = m.captured(2).toLower();
    DeclaredType t;
    if (name == QLatin1String("bit")) {
        t.kind = StoredKind::Bit;
    } else if (name == QLatin1String("tinyint") || name == QLatin1String("smallint") || name == QLatin1String("int")
               || name == QLatin1String("bigint") || name == QLatin1String("integer")) {
        // "INTEGER PRIMARY KEY" makes a key SQLite's row id, which the engine reads as bigint.
        t.kind = StoredKind::Integer;
        t.precision = name == QLatin1String("tinyint") ? 3 : name == QLatin1String("smallint") ? 5 : name == QLatin1String("int") ? 10 : 19;
    } else if (name == QLatin1String("decimal") || name == QLatin1String("numeric") || name == QLatin1String("money")) {
        t.kind = StoredKind::Decimal;
        // money is read as decimal(19,4); a bare "decimal" is decimal(18,0), because an absent
        // third capture converts to 0, and "decimal(10)" is decimal(10,0).
        t.precision = name == QLatin1String("money") ? 19 : first.isEmpty() ? 18 : first.toInt();
        t.scale = name == QLatin1String("money") ? 4 : m.captured(3).toInt();
    } else if (name == QLatin1String("float") || name == QLatin1String("real")) {
        t.kind = StoredKind::Real;
    } else if (name == QLatin1String("char") || name == QLatin1String("varchar") || name == QLatin1String("nchar")
               || name == QLatin1String("nvarchar")) {
        t.kind = StoredKind::Text;
        t.padded = name == QLatin1String("char") || name == QLatin1String("nchar");
        // A size of 0 means no limit, as for "varchar(max)" or "text"; "nchar(10)" gives a padded
        // size of 10.
        t.size = (first.isEmpty() || first == QLatin1String("max")) ? 0 : first.toInt();
        if (first.isEmpty())
            t.size = 1;  // as SQL Server reads a length-less char in a declaration
    } else if (name == QLatin1String("text") || name == QLatin1String("ntext")) {
        t.kind = StoredKind::Text;
    } else if (name == QLatin1String("datetime") || name == QLatin1String("smalldatetime") || name == QLatin1String("date")) {
        t.kind = StoredKind::DateTime;
    } else if (name == QLatin1String("varbinary") || name == QLatin1String("image")) {
        t.kind = StoredKind::Binary;
    } else {
        // A declaration that matches the pattern but names no listed type fails. An empty
        // declaration already fails the pattern, since it needs at least one letter.
        fail(QStringLiteral("unknown column type %1").arg(declared));
    }
    return t;
}

// Turns decimal text into a db::Value and throws on text that does not parse.
db::Value decimal(const QString& v)
{
    const auto d = db::Decimal::fromString(v);
    if (!d)
        fail(QStringLiteral("not a decimal number: %1").arg(v));
    return db::Value::decimal(*d);
}

SqliteFile::SqliteFile(const QString& path) : path_(path)
{
    // Refuses an existing file, so nothing is ever written over or appended to.
    if (QFileInfo::exists(path))
        fail(QStringLiteral("%1 already exists").arg(path));
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 can leave a handle even when it fails, and that handle is closed here; a
        // null handle means SQLite could not allocate one.
        const QString message = db_ ? sqliteMessage(db_) : QStringLiteral("out of memory");
        sqlite3_close(db_);
        db_ = nullptr;
        fail(QStringLiteral("cannot create %1: %2").arg(path, message));
    }
    // The destructor does not run when a constructor throws, so the handle is closed here before
    // the error is rethrown.
    try {
        prepareConnection(db_);
        // The whole file is written in one transaction into a directory that only
        // becomes the server's when everything is done, so no journal is needed.
        exec(QStringLiteral("PRAGMA page_size = 4096; PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; "
                            "PRAGMA encoding = 'UTF-8'; PRAGMA cache_size = -65536; PRAGMA temp_store = MEMORY; "
                            "PRAGMA locking_mode = EXCLUSIVE; BEGIN"));
    } catch (...) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw;
    }
}

SqliteFile::~SqliteFile()
{
    // A file whose finish was never called is closed here with its transaction still open. finish
    // sets db_ to null, so a finished file is not closed twice.
    if (db_)
        sqlite3_close_v2(db_);
}

// Runs one or more statements. The error names the file and the first 200 characters of the SQL,
// and SQLite's message buffer is freed before the throw.
void SqliteFile::exec(const QString& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : "unknown error");
        sqlite3_free(error);
        fail(QStringLiteral("%1: %2 in: %3").arg(QFileInfo(path_).fileName(), message, sql.left(200)));
    }
}

void SqliteFile::schema(const QString& ddl)
{
    // Matches char(n), varchar(n), nchar(n), nvarchar(n), text and ntext when followed by a space,
    // comma or ')'. For example, "name nvarchar(40) NOT NULL" becomes "name nvarchar(40) COLLATE
    // TSQL NOT NULL". A length of max and a bare char do not match.
    static const QRegularExpression textType(QStringLiteral(R"(\b((?:n?var|n)?char\s*\(\s*\d+\s*\)|n?text)(?=[\s,)]))"),
                                             QRegularExpression::CaseInsensitiveOption);
    QString sql = ddl;
    sql.replace(textType, QStringLiteral("\\1 COLLATE TSQL"));
    exec(sql);
}

void SqliteFile::finish()
{
    // Ends the transaction opened in the constructor; ANALYZE then runs on its own after the
    // commit.
    exec(QStringLiteral("COMMIT"));
    // Statistics of every index, so that the server's planner starts a join from the
    // selective side (a warehouse kind, a month) instead of scanning every document.
    exec(QStringLiteral("ANALYZE"));
    // sqlite3_close fails while any prepared statement remains, so every TableWriter of this file
    // must be destroyed before finish. On failure db_ stays set, and the destructor closes it.
    const int rc = sqlite3_close(db_);
    if (rc != SQLITE_OK)
        fail(QStringLiteral("cannot close %1: %2").arg(path_, sqliteMessage(db_)));
    db_ = nullptr;
}

TableWriter::TableWriter(SqliteFile& file, const QString& table, const QStringList& columns)
    : file_(file), table_(table), columns_(columns)
{
    sqlite3* db = file_.handle();
    for (const auto& column : columns_) {
        const char* declared = nullptr;
        // Looks the column up in the "main" schema, so an unknown table or column fails here
        // rather than at the first row. The order of columns is the order in which row and put
        // take their values.
        if (sqlite3_table_column_metadata(db, "main", table.toUtf8().constData(), column.toUtf8().constData(), &declared,
                                          nullptr, nullptr, nullptr, nullptr)
            != SQLITE_OK)
            fail(QStringLiteral("%1.%2: %3").arg(table, column, sqliteMessage(db)));
        types_.push_back(parseDeclaredType(QString::fromUtf8(declared ? declared : "")));
    }
    QStringList placeholders;
    for (qsizetype i = 0; i < columns_.size(); ++i)
        placeholders << QStringLiteral("?");
    // For table T with columns a and b this gives INSERT INTO "T" ("a","b") VALUES (?,?).
    const QString sql = QStringLiteral("INSERT INTO \"%1\" (\"%2\") VALUES (%3)")
                            .arg(table, columns_.join(QStringLiteral("\",\"")), placeholders.join(QLatin1Char(',')));
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement_, nullptr) != SQLITE_OK)
        fail(QStringLiteral("%1: %2").arg(table, sqliteMessage(db)));
}

TableWriter::~TableWriter() { sqlite3_finalize(statement_); }

void TableWriter::row(const std::vector<db::Value>& values)
{
    if (values.size() != types_.size())
        fail(QStringLiteral("%1: %2 values for %3 columns").arg(table_).arg(values.size()).arg(types_.size()));
    sqlite3_reset(statement_);
    // Clearing the bindings keeps no value from the previous row.
    sqlite3_clear_bindings(statement_);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int at = static_cast<int>(i) + 1;
        const db::Value& v = values[i];
        const DeclaredType& t = types_[i];
        const QString where = table_ + QLatin1Char('.') + columns_[static_cast<qsizetype>(i)];
        // NULL is bound for any column kind, without a check.
        if (v.isNull()) {
            sqlite3_bind_null(statement_, at);
            continue;
        }
        bool ok = true;
        switch (t.kind) {
        case StoredKind::Bit:
            sqlite3_bind_int(statement_, at, v.toBool(&ok) ? 1 : 0);
            break;
        case StoredKind::Integer: {
            const qint64 n = v.toInt64(&ok);
            if (ok && t.precision < 19) {
                // tinyint takes 0..255, smallint -32768..32767 and int -2147483648..2147483647;
                // bigint takes any qint64.
                const qint64 limit = t.precision == 3 ? 255 : t.precision == 5 ? 32767 : 2147483647;
                const qint64 low = t.precision == 3 ? 0 : -limit - 1;
                if (n < low || n > limit)
                    fail(QStringLiteral("%1: %2 does not fit").arg(where).arg(n));
            }
            sqlite3_bind_int64(statement_, at, n);
            break;
        }
        case StoredKind::Decimal: {
            const auto d = v.toDecimal();
            const auto scaled = d ? d->rescaled(t.scale) : std::nullopt;
            // Precision is checked by counting the digits of the rescaled text without sign and
            // point. For example, 12.5 into decimal(18,3) becomes "12.500", which has 5 digits.
            if (!scaled || (scaled->toString().remove(QLatin1Char('-')).remove(QLatin1Char('.')).size() > t.precision))
                fail(QStringLiteral("%1: %2 does not fit decimal(%3,%4)").arg(where, v.toString()).arg(t.precision).arg(t.scale));
            // As the engine stores decimals: an INTEGER when whole, else the nearest REAL.
            qint64 unit = 1;
            for (int i = 0; i < t.scale; ++i)
                unit *= 10;
            // At scale 3, 7.000 has 7000 units and is bound as the integer 7, while 12.500 has
            // 12500 units and is bound as 12.5.
            if (scaled->units() % unit == 0)
                sqlite3_bind_int64(statement_, at, scaled->units() / unit);
            else
                sqlite3_bind_double(statement_, at, static_cast<double>(scaled->units()) / static_cast<double>(unit));
            break;
        }
        case StoredKind::Real:
            sqlite3_bind_double(statement_, at, v.toDouble(&ok));
            break;
        case StoredKind::Text: {
            QString s = v.toString();
            // The length is counted in QString units, and char and nchar values are padded with
            // spaces to the declared size.
            if (t.size > 0 && s.size() > t.size)
                fail(QStringLiteral("%1: \"%2\" is longer than %3").arg(where, s).arg(t.size));
            if (t.padded)
                s = s.leftJustified(t.size, QLatin1Char(' '));
            const QByteArray bytes = s.toUtf8();
            sqlite3_bind_text(statement_, at, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        case StoredKind::DateTime: {
            const QDateTime dt = v.toDateTime();
            if (!dt.isValid())
                fail(QStringLiteral("%1: not a date and time").arg(where));
            // Date-times are stored as text to the millisecond.
            const QByteArray bytes = dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
            sqlite3_bind_text(statement_, at, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        case StoredKind::Binary: {
            const QByteArray bytes = v.toBinary();
            sqlite3_bind_blob(statement_, at, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        }
        // ok is set false by a failed conversion in the Bit, Integer or Real cases.
        if (!ok)
            fail(QStringLiteral("%1: cannot store %2").arg(where, v.toString()));
    }
    if (sqlite3_step(statement_) != SQLITE_DONE)
        fail(QStringLiteral("%1: %2").arg(table_, sqliteMessage(file_.handle())));
    ++rows_;
    file_.countRow();
}

namespace {

// Powers of ten from 10^0 to 10^18, the whole range a qint64 decimal can use.
constexpr qint64 kPowers[] = {1LL, 10LL, 100LL, 1000LL, 10000LL, 100000LL, 1000000LL, 10000000LL, 100000000LL,
                              1000000000LL, 10000000000LL, 100000000000LL, 1000000000000LL, 10000000000000LL,
                              100000000000000LL, 1000000000000000LL, 10000000000000000LL, 100000000000000000LL,
                              1000000000000000000LL};

// Characters of a UTF-8 text, as a QString would count them (the texts are in the
// Basic Multilingual Plane).
int characters(std::string_view text)
{
    // Counts every byte that is not a continuation byte (10xxxxxx), so a two-byte letter counts
    // once.
    int n = 0;
    for (const char c : text)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

}  // namespace

// Unlike row, bindings are not cleared, because the count check makes every column bound anew on
// each call. Any combination of cell kind and column kind without a case below ends at the failure
// after the switch.
void TableWriter::put(std::initializer_list<Cell> cells)
{
    if (cells.size() != types_.size())
        fail(QStringLiteral("%1: %2 values for %3 columns").arg(table_).arg(cells.size()).arg(types_.size()));
    sqlite3_reset(statement_);
    int at = 0;
    for (const Cell& c : cells) {
        const DeclaredType& t = types_[static_cast<std::size_t>(at)];
        ++at;
        const auto where = [&] { return table_ + QLatin1Char('.') + columns_[at - 1]; };
        switch (c.kind) {
        case Cell::Kind::Null:
            sqlite3_bind_null(statement_, at);
            // continue skips the failure at the end of the loop; break leads to it.
            continue;
        case Cell::Kind::Integer:
            if (t.kind == StoredKind::Integer) {
                if (t.precision < 19) {
                    const qint64 limit = t.precision == 3 ? 255 : t.precision == 5 ? 32767 : 2147483647;
                    const qint64 low = t.precision == 3 ? 0 : -limit - 1;
                    if (c.number < low || c.number > limit)
                        fail(QStringLiteral("%1: %2 does not fit").arg(where()).arg(c.number));
                }
                sqlite3_bind_int64(statement_, at, c.number);
                continue;
            }
            // A Bit column takes only 0 or 1 from an integer cell.
            if (t.kind == StoredKind::Bit && (c.number == 0 || c.number == 1)) {
                sqlite3_bind_int(statement_, at, static_cast<int>(c.number));
                continue;
            }
            if (t.kind == StoredKind::Decimal) {
                // An integer cell goes into a decimal column as a whole number. For decimal(18,3),
                // whole is 15, so the value must lie strictly between -10^15 and 10^15.
                const int whole = std::min(t.precision, 18) - t.scale;
                if (whole < 0 || c.number >= kPowers[whole] || c.number <= -kPowers[whole])
                    fail(QStringLiteral("%1: %2 does not fit decimal(%3,%4)").arg(where()).arg(c.number).arg(t.precision).arg(t.scale));
                sqlite3_bind_int64(statement_, at, c.number);
                continue;
            }
            break;
        case Cell::Kind::Decimal: {
            // A decimal cell holds units at c.scale. A scale outside 0..18, or a column that is
            // not decimal, ends in the wrong-kind failure.
            if (t.kind != StoredKind::Decimal || c.scale < 0 || c.scale > 18)
                break;
            qint64 units = c.number;
            // For example, 12340 at scale 3 into decimal(18,2) becomes 1234, while 12345 fails. A
            // cell of 5 at scale 0 into a scale-3 column becomes 5000.
            if (c.scale > t.scale) {
                // Only exact values: the generator's figures are made at their column's scale.
                const qint64 drop = kPowers[c.scale - t.scale];
                if (units % drop != 0)
                    fail(QStringLiteral("%1: %2 at scale %3 has more places than decimal(%4,%5)")
                             .arg(where()).arg(c.number).arg(c.scale).arg(t.precision).arg(t.scale));
                units /= drop;
            } else if (c.scale < t.scale) {
                units *= kPowers[t.scale - c.scale];
            }
            if (units >= kPowers[std::min(t.precision, 18)] || units <= -kPowers[std::min(t.precision, 18)])
                fail(QStringLiteral("%1: %2 does not fit decimal(%3,%4)").arg(where()).arg(units).arg(t.precision).arg(t.scale));
            // As the engine stores decimals: an INTEGER when whole, else the nearest REAL.
            const qint64 unit = kPowers[t.scale];
            // At scale 2, 1200 units are bound as the integer 12 and 1234 units as 12.34.
            if (units % unit == 0)
                sqlite3_bind_int64(statement_, at, units / unit);
            else
                sqlite3_bind_double(statement_, at, static_cast<double>(units) / static_cast<double>(unit));
            continue;
        }
        case Cell::Kind::Text: {
            if (t.kind != StoredKind::Text)
                break;
            std::string_view text = c.text;
            if (t.size > 0) {
                // The length is measured in characters rather than bytes, so that it matches the
                // QString count used by row.
                const int length = characters(text);
                if (length > t.size)
                    fail(QStringLiteral("%1: \"%2\" is longer than %3").arg(where(), QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))).arg(t.size));
                if (t.padded && length < t.size) {
                    // The reused padded_ buffer is overwritten by the next padded column, so this
                    // binding copies its bytes.
                    padded_.assign(text);
                    padded_.append(static_cast<std::size_t>(t.size - length), ' ');
                    text = padded_;
                    sqlite3_bind_text(statement_, at, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
                    continue;
                }
            }
            // The bytes are bound without a copy, so the text behind c.text must stay valid at
            // least until the step below. The next put rebinds every column before it steps again.
            sqlite3_bind_text(statement_, at, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
            continue;
        }
        }
        // Reached for a Real, DateTime or Binary column given anything but Null, and for every
        // other mismatched pair.
        fail(QStringLiteral("%1: a value of the wrong kind for its column").arg(where()));
    }
    // Every row is stepped at once inside the file's open transaction, and both the writer's count
    // and the file's count grow by one.
    if (sqlite3_step(statement_) != SQLITE_DONE)
        fail(QStringLiteral("%1: %2").arg(table_, sqliteMessage(file_.handle())));
    ++rows_;
    file_.countRow();
}

}  // namespace demo
