#pragma once
// What the sessions of one embedded server share: its directory, linked-server names,
// procedures and functions. Sessions keep it alive, so a session outlives its server
// object safely.

#include "platform/db/embedded/EmbeddedServer.h"

#include <QMutex>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace db::embedded {

struct ServerState {
    QString directory;
    QStringList linkedServers;
    int attachLimit = 0;  // 0: SQLite's own limit
    std::map<QString, std::unique_ptr<ProcedureDefinition>> procedures;  // key: lower(db) '.' lower(name)
    std::map<QString, std::unique_ptr<FunctionDefinition>> functions;
    // Definitions replaced by a later registration: sessions may still hold them.
    std::vector<std::unique_ptr<ProcedureDefinition>> retiredProcedures;
    std::vector<std::unique_ptr<FunctionDefinition>> retiredFunctions;
    mutable QMutex mutex;

    static QString key(const QString& database, const QString& name) { return database.toLower() + QLatin1Char('\x1f') + name.toLower(); }
    bool isLinkedServer(const QString& name) const;
    // The database's name as its file spells it, nullopt when there is no such file.
    std::optional<QString> databaseFile(const QString& name, QString* path = nullptr) const;
    const ProcedureDefinition* procedure(const QString& database, const QString& name) const;
    const FunctionDefinition* function(const QString& database, const QString& name) const;
    // Databases that have a procedure (function) of that name.
    QStringList procedureDatabases(const QString& name) const;
    QStringList functionDatabases(const QString& name) const;
};

}  // namespace db::embedded
