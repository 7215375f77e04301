#pragma once
// Writes one database file of the embedded server with the SQLite C API: tables
// declared with SQL Server's column types, and rows stored the way the engine reads
// those types back.

#include "platform/db/Value.h"

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace demo {

// How a declared column type is stored.
enum class StoredKind { Bit, Integer, Decimal, Real, Text, DateTime, Binary };

struct DeclaredType {
    StoredKind kind = StoredKind::Text;
    int size = 0;  // characters of a text (0 = no limit)
    bool padded = false;  // char(n): filled with blanks to n
    int precision = 0;
    int scale = 0;
};

// "decimal(18,4)", "nvarchar(100)", "bit", "datetime", ... Throws on a type the
// engine does not know.
DeclaredType parseDeclaredType(const QString& declared);

// Makes a SQLite connection able to read and write the engine's files: registers the
// engine's collation and functions.
void prepareConnection(sqlite3* db);

// Attaches another database file to the connection under `name` (outside a
// transaction, as SQLite requires). Throws a GeneratorError that names `what`, the
// file and SQLite's reason when it cannot be read.
void attachDatabase(sqlite3* db, const QString& path, const char* name, const QString& what);

class SqliteFile {
public:
    // Creates the file, which must not exist yet.
    explicit SqliteFile(const QString& path);
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    // Runs statements that take no values.
    void exec(const QString& sql);
    // Runs CREATE statements, giving every text column the engine's collation, as the
    // engine's own CREATE TABLE does, so that keys and indexes on text columns order
    // and compare as the engine's queries do.
    void schema(const QString& ddl);

    // Commits what was written and closes the file. Throws when the file cannot be
    // completed; the destructor alone leaves it incomplete.
    void finish();

    sqlite3* handle() const { return db_; }
    const QString& path() const { return path_; }
    // Rows written through the file's table writers.
    qint64 rows() const { return rows_; }
    void countRow() { ++rows_; }

private:
    sqlite3* db_ = nullptr;
    QString path_;
    qint64 rows_ = 0;
};

// One value of a row on the fast path: no conversion through db::Value, so that a
// simulation of millions of rows writes at SQLite's own speed. Text is UTF-8 and
// must outlive the call.
struct Cell {
    enum class Kind { Null, Integer, Decimal, Text };
    Kind kind = Kind::Null;
    qint64 number = 0;  // the integer, or a decimal's units
    int scale = 0;      // of a decimal
    std::string_view text;

    Cell() = default;
    Cell(int v) : kind(Kind::Integer), number(v) {}
    Cell(qint64 v) : kind(Kind::Integer), number(v) {}
    Cell(std::string_view v) : kind(Kind::Text), text(v) {}
    Cell(const QByteArray& v) : kind(Kind::Text), text(v.constData(), static_cast<std::size_t>(v.size())) {}
    Cell(const char* v) : kind(Kind::Text), text(v) {}
    static Cell decimal(qint64 units, int scale)
    {
        Cell c;
        c.kind = Kind::Decimal;
        c.number = units;
        c.scale = scale;
        return c;
    }
    static Cell nullable(qint64 v, bool isNull) { return isNull ? Cell() : Cell(v); }
};

// A prepared INSERT into one table. Values are converted to each column's declared
// type; a text longer than its column or a number that does not fit is an error, so
// a generator fault cannot pass silently.
class TableWriter {
public:
    TableWriter(SqliteFile& file, const QString& table, const QStringList& columns);
    ~TableWriter();
    TableWriter(const TableWriter&) = delete;
    TableWriter& operator=(const TableWriter&) = delete;

    void row(const std::vector<db::Value>& values);
    // The fast path, with the same checks: a number that does not fit its column, a
    // decimal with more places than its column, a text longer than its column fail.
    void put(std::initializer_list<Cell> cells);
    qint64 rowsWritten() const { return rows_; }
    const QString& table() const { return table_; }

private:
    SqliteFile& file_;
    QString table_;
    QStringList columns_;
    std::vector<DeclaredType> types_;
    sqlite3_stmt* statement_ = nullptr;
    qint64 rows_ = 0;
    std::string padded_;  // char(n) values filled with blanks
};

// Short spellings for rows.
inline Cell nil() { return Cell(); }
inline Cell dec(qint64 units, int scale) { return Cell::decimal(units, scale); }
inline db::Value null() { return db::Value(); }
inline db::Value integer(qint64 v) { return db::Value::integer(v); }
inline db::Value bit(bool v) { return db::Value::bit(v); }
inline db::Value text(const QString& v) { return db::Value::text(v); }
// "11.1010", "0" …; throws on anything that is not a decimal number.
db::Value decimal(const QString& v);
inline db::Value decimalUnits(qint64 units, int scale) { return db::Value::decimal(db::Decimal(units, scale)); }

}  // namespace demo
