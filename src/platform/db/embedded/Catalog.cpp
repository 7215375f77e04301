/*
 * Maps the T-SQL database names a statement uses onto SQLite schemas of one connection, and reads
 * the column descriptions of their tables and views. The main database and tempdb map onto
 * SQLite's own main and temp schemas. Any other database is resolved through ServerState and
 * attached under its canonical name on first use. Once the attachment limit is reached, the least
 * recently used attachment not in pinned_ is detached first. Table descriptions are cached per
 * schema, including names that were not found. The cache is checked against the schema's
 * schema_version at most once per value of generation_.
 */
#include "platform/db/embedded/Catalog.h"

#include "platform/db/embedded/Errors.h"
#include "platform/db/embedded/ServerState.h"

#include <QDir>
#include <QUrl>

#include <sqlite3.h>

namespace db::embedded {
namespace {

// Quotes an identifier for SQLite, doubling any embedded double quote, so a database or table name
// with odd characters cannot end the identifier early.
QString quoted(const QString& name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString columnText(sqlite3_stmt* stmt, int i)
{
    // Reads by byte length rather than up to a terminator; a NULL column gives the empty text.
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)), sqlite3_column_bytes(stmt, i));
}

// Owns one prepared statement and finalizes it on destruction, also when the prepare failed and
// the pointer is null.
class Statement {
public:
    Statement(sqlite3* db, const QString& sql)
    {
        const QByteArray utf8 = sql.toUtf8();
        rc_ = sqlite3_prepare_v2(db, utf8.constData(), static_cast<int>(utf8.size()), &stmt_, nullptr);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool ok() const { return rc_ == SQLITE_OK && stmt_; }
    sqlite3_stmt* get() const { return stmt_; }
    // false both when no row came and when the prepare or the step failed; callers cannot tell
    // these apart.
    bool step() { return ok() && sqlite3_step(stmt_) == SQLITE_ROW; }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_ERROR;
};

}  // namespace

Catalog::Catalog(sqlite3* db, const ServerState& server, QString mainDatabase)
    : db_(db), server_(server), mainDatabase_(std::move(mainDatabase))
{
}

int Catalog::limit() const
{
    // A negative new value makes sqlite3_limit only report the current limit, not change it.
    const int sqliteLimit = sqlite3_limit(db_, SQLITE_LIMIT_ATTACHED, -1);
    const int configured = attachLimit_ > 0 ? attachLimit_ : server_.attachLimit;
    // The catalog's own limit overrides the server's, and either is capped by SQLite's: with
    // attachLimit_ 0, a server limit of 4 and SQLite's 10, the limit is 4.
    return configured > 0 ? std::min(configured, sqliteLimit) : sqliteLimit;
}

QStringList Catalog::attachedDatabases() const
{
    QStringList names;
    for (const auto& [key, a] : attached_)
        names << a.alias;
    return names;
}

void Catalog::makeRoom(int position)
{
    while (static_cast<int>(attached_.size()) >= limit()) {
        auto victim = attached_.end();
        for (auto it = attached_.begin(); it != attached_.end(); ++it) {
            if (pinned_.contains(it->first))
                continue;
            if (victim == attached_.end() || it->second.lastUse < victim->second.lastUse)
                victim = it;
        }
        // Every attachment is pinned, so none can be given up for the new one.
        if (victim == attached_.end())
            throw makeError(err::Engine,
                            QStringLiteral("One statement refers to more databases than the embedded server can open "
                                           "at once (%1).").arg(limit()),
                            position);
        const QByteArray sql = (QStringLiteral("DETACH DATABASE ") + quoted(victim->second.alias)).toUtf8();
        if (sqlite3_exec(db_, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            throw makeError(err::Engine,
                            QStringLiteral("Database '%1' cannot be closed to make room for another one inside this "
                                           "transaction.").arg(victim->second.alias),
                            position);
        // The schema's cached tables go with the attachment, so a later attach under the same
        // alias reads them again.
        cache_.erase(victim->second.alias);
        attached_.erase(victim);
    }
}

QString Catalog::schemaOf(const QString& database, int position)
{
    if (database.compare(mainDatabase_, Qt::CaseInsensitive) == 0)
        return QStringLiteral("main");
    if (database.compare(QLatin1String("tempdb"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("temp");
    // Attachments are keyed by the lower-cased name as requested, so names match without regard to
    // case.
    const QString key = database.toLower();
    if (auto it = attached_.find(key); it != attached_.end()) {
        it->second.lastUse = ++useCounter_;
        if (!pinned_.contains(key))
            pinned_ << key;
        return it->second.alias;
    }
    QString path;
    const auto name = server_.databaseFile(database, &path);
    if (!name)
        throw makeError(err::DatabaseMissing,
                        QStringLiteral("Database '%1' does not exist. Make sure that the name is entered correctly.").arg(database),
                        position);
    // The requested name may resolve to the main database itself, which needs no attachment.
    if (name->compare(mainDatabase_, Qt::CaseInsensitive) == 0)
        return QStringLiteral("main");
    makeRoom(position);

    // mode=rw: an attach never creates a file.
    const QString uri = QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(QDir::cleanPath(path), "/"))
                        + QStringLiteral("?mode=rw");
    sqlite3_stmt* stmt = nullptr;
    const QByteArray sql = (QStringLiteral("ATTACH DATABASE ?1 AS ") + quoted(*name)).toUtf8();
    int rc = sqlite3_prepare_v2(db_, sql.constData(), static_cast<int>(sql.size()), &stmt, nullptr);
    if (rc == SQLITE_OK) {
        const QByteArray u = uri.toUtf8();
        // The URI is bound as a parameter, not spliced into the ATTACH text.
        sqlite3_bind_text(stmt, 1, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(stmt);
    }
    sqlite3_finalize(stmt);
    // SQL Server's words for a database whose file cannot be read.
    const QString unreadable = QStringLiteral("Database '%1' cannot be opened due to inaccessible files or insufficient memory or "
                                              "disk space.").arg(*name);
    if (rc != SQLITE_DONE && rc != SQLITE_OK)
        throw makeError(err::Unreadable, unreadable, position);

    // Read through a memory map, as the main database is: a report that reads every
    // warehouse document would otherwise copy each page from the OS again and again.
    const QByteArray map = (QStringLiteral("PRAGMA %1.mmap_size = %2").arg(quoted(*name)).arg(kMemoryMapBytes)).toUtf8();
    sqlite3_exec(db_, map.constData(), nullptr, nullptr, nullptr);
    // A file that attaches but is not a readable SQLite database fails on this read; it is then
    // detached again so it does not take up a slot.
    Statement check(db_, QStringLiteral("SELECT count(*) FROM %1.sqlite_master").arg(quoted(*name)));
    if (!check.step()) {
        const QByteArray detach = (QStringLiteral("DETACH DATABASE ") + quoted(*name)).toUtf8();
        sqlite3_exec(db_, detach.constData(), nullptr, nullptr, nullptr);
        throw makeError(err::Unreadable, unreadable, position);
    }
    // lastUse records how recently an attachment was used, and makeRoom detaches the smallest one
    // first.
    attached_[key] = Attached{*name, ++useCounter_};
    pinned_ << key;
    return *name;
}

void Catalog::validate(const QString& schema)
{
    Cached& c = cache_[schema];
    if (c.generation == generation_)
        return;
    c.generation = generation_;
    Statement version(db_, QStringLiteral("PRAGMA %1.schema_version").arg(quoted(schema)));
    // -2 when the version cannot be read, so the cache is cleared unless it already holds -2.
    const int v = version.step() ? sqlite3_column_int(version.get(), 0) : -2;
    if (v != c.schemaVersion) {
        c.tables.clear();
        c.schemaVersion = v;
    }
}

void Catalog::forget(const QString& schema)
{
    cache_.erase(schema);
}

const TableInfo* Catalog::table(const QString& schema, const QString& name)
{
    validate(schema);
    Cached& c = cache_[schema];
    const QString key = name.toLower();
    auto it = c.tables.find(key);
    if (it == c.tables.end())
        it = c.tables.emplace(key, load(schema, name)).first;
    return it->second.get();
}

std::shared_ptr<TableInfo> Catalog::load(const QString& schema, const QString& name)
{
    // Matches the name without regard to case; info->name then takes the case as stored.
    Statement find(db_, QStringLiteral("SELECT name, type, sql FROM %1.sqlite_master WHERE type IN ('table', 'view') "
                                       "AND name = ?1 COLLATE NOCASE")
                            .arg(quoted(schema)));
    if (!find.ok())
        return nullptr;
    const QByteArray n = name.toUtf8();
    sqlite3_bind_text(find.get(), 1, n.constData(), static_cast<int>(n.size()), SQLITE_TRANSIENT);
    if (!find.step())
        return nullptr;
    auto info = std::make_shared<TableInfo>();
    info->schema = schema;
    info->name = columnText(find.get(), 0);
    info->isView = columnText(find.get(), 1) == QLatin1String("view");
    const QString sql = columnText(find.get(), 2);

    QStringList viewTypes;
    if (info->isView) {
        const qsizetype at = sql.indexOf(QLatin1String(kViewTypesMarker));
        if (at >= 0) {
            const qsizetype start = at + qsizetype(sizeof(kViewTypesMarker)) - 1;
            const qsizetype end = sql.indexOf(QLatin1String("*/"), start);
            viewTypes = sql.mid(start, end - start).split(QLatin1Char('|'));
        }
    }
    // A plain text search of the table's CREATE statement.
    const bool autoincrement = !info->isView && sql.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);

    Statement columns(db_, QStringLiteral("PRAGMA %1.table_info(%2)").arg(quoted(schema), quoted(info->name)));
    int index = 0;
    while (columns.step()) {
        ColumnInfo col;
        // table_info columns are 1 name, 2 declared type, 3 not-null flag, 4 default value and 5
        // position in the primary key.
        col.name = columnText(columns.get(), 1);
        const QString declared = columnText(columns.get(), 2);
        col.notNull = sqlite3_column_int(columns.get(), 3) != 0;
        col.hasDefault = sqlite3_column_type(columns.get(), 4) != SQLITE_NULL;
        const int pk = sqlite3_column_int(columns.get(), 5);
        bool identity = false;
        if (info->isView && index < viewTypes.size())
            col.type = parseDeclaredType(viewTypes[index]);
        else
            col.type = parseDeclaredType(declared, &identity);
        // INTEGER PRIMARY KEY AUTOINCREMENT is SQLite's rowid alias, so it also counts as an
        // identity, and rowidIdentity records that.
        if (autoincrement && pk == 1 && declared.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0) {
            identity = true;
            info->rowidIdentity = true;
        }
        col.identity = identity;
        // Only the first identity column is kept as identityColumn.
        if (identity && info->identityColumn < 0)
            info->identityColumn = index;
        info->columns.push_back(col);
        ++index;
    }
    // A view for which table_info gives no columns is marked unbound.
    info->unbound = info->isView && info->columns.empty();
    return info;
}

}  // namespace db::embedded
