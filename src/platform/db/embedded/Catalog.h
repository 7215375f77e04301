#pragma once
// The session's view of its databases: which SQLite schema holds a database (attaching
// it on first reference and detaching the least recently used one near SQLite's limit),
// and the columns and types of tables and views.

#include "platform/db/embedded/Types.h"

#include <QHash>
#include <QString>

#include <map>
#include <memory>
#include <vector>

struct sqlite3;

namespace db::embedded {

// Bytes of each database file read through a memory map (the OS's page cache shared
// by every session, instead of copies into each connection's own cache).
inline constexpr qint64 kMemoryMapBytes = qint64(1) << 30;

struct ServerState;

struct ColumnInfo {
    QString name;
    SqlType type;
    bool identity = false;
    bool notNull = false;
    bool hasDefault = false;
};

struct TableInfo {
    QString schema;  // "main", "temp" or an attached database
    QString name;    // as SQLite spells it
    bool isView = false;
    std::vector<ColumnInfo> columns;
    int identityColumn = -1;
    bool rowidIdentity = false;  // INTEGER PRIMARY KEY AUTOINCREMENT
    bool unbound = false;        // a view whose definition no longer resolves (a table it reads is gone)
};

// Where a view made by the engine keeps its column types.
inline constexpr char kViewTypesMarker[] = "/*tsql-types:";

class Catalog {
public:
    Catalog(sqlite3* db, const ServerState& server, QString mainDatabase);

    const QString& mainDatabase() const { return mainDatabase_; }
    // A new call from the client: cached schemas are checked again before use.
    void newCall() { ++generation_; }
    // A new statement: databases it needs are pinned against detaching.
    void beginStatement() { pinned_.clear(); }
    // The SQLite schema of a database of this server: "main" for the session's own one.
    // Attaches it when needed. Throws 911 when there is no such database.
    QString schemaOf(const QString& database, int position);
    // nullptr when the schema has no such table or view.
    const TableInfo* table(const QString& schema, const QString& name);
    void forget(const QString& schema);
    void setAttachLimit(int limit) { attachLimit_ = limit; }
    QStringList attachedDatabases() const;

private:
    struct Cached {
        std::map<QString, std::shared_ptr<TableInfo>> tables;  // lower-case name; null: known missing
        qint64 generation = -1;
        int schemaVersion = -1;
    };
    struct Attached {
        QString alias;
        quint64 lastUse = 0;
    };
    void validate(const QString& schema);
    std::shared_ptr<TableInfo> load(const QString& schema, const QString& name);
    int limit() const;
    void makeRoom(int position);

    sqlite3* db_;
    const ServerState& server_;
    QString mainDatabase_;
    std::map<QString, Cached> cache_;        // by schema
    std::map<QString, Attached> attached_;   // by lower-case database name
    QStringList pinned_;
    quint64 useCounter_ = 0;
    qint64 generation_ = 0;
    int attachLimit_ = 0;
};

}  // namespace db::embedded
