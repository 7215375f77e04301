/*
 * Keeps the state that every session of one embedded server shares and hands sessions a shared
 * pointer to it. ServerState resolves database files in its directory, linked server names, and
 * procedure and function definitions keyed by database and name. Lookups and updates of the
 * definition maps and linked servers lock the state's mutex. A replaced definition is moved into a
 * retired list rather than destroyed, so pointers that sessions got earlier still point at a live
 * object.
 */
#include "platform/db/embedded/EmbeddedServer.h"

#include "platform/db/embedded/EmbeddedSession.h"
#include "platform/db/embedded/ServerState.h"

#include <QDir>
#include <QMutexLocker>

namespace db::embedded {

bool ServerState::isLinkedServer(const QString& name) const
{
    QMutexLocker lock(&mutex);
    for (const QString& s : linkedServers)
        if (s.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

std::optional<QString> ServerState::databaseFile(const QString& name, QString* path) const
{
    // An empty name never matches a file.
    if (name.isEmpty())
        return std::nullopt;
    const QDir dir(directory);
    const QString wanted = name + QStringLiteral(".sqlite");
    // The directory is listed on each call, and a readable file whose name equals the database
    // name plus ".sqlite", compared without case, is chosen.
    for (const QString& file : dir.entryList(QDir::Files | QDir::Readable)) {
        if (file.compare(wanted, Qt::CaseInsensitive) == 0) {
            if (path)
                *path = dir.filePath(file);
            // The database name is returned as it is spelled on disk, with the 7 characters of
            // ".sqlite" removed.
            return file.left(file.size() - 7);
        }
    }
    return std::nullopt;
}

const ProcedureDefinition* ServerState::procedure(const QString& database, const QString& name) const
{
    QMutexLocker lock(&mutex);
    const auto it = procedures.find(key(database, name));
    return it == procedures.end() ? nullptr : it->second.get();
}

const FunctionDefinition* ServerState::function(const QString& database, const QString& name) const
{
    QMutexLocker lock(&mutex);
    const auto it = functions.find(key(database, name));
    return it == functions.end() ? nullptr : it->second.get();
}

QStringList ServerState::procedureDatabases(const QString& name) const
{
    QMutexLocker lock(&mutex);
    QStringList result;
    // Collects every database that has a procedure with this name, compared without case; the
    // result is empty when there is none.
    for (const auto& [k, p] : procedures)
        if (p->name.compare(name, Qt::CaseInsensitive) == 0)
            result << p->database;
    return result;
}

QStringList ServerState::functionDatabases(const QString& name) const
{
    QMutexLocker lock(&mutex);
    QStringList result;
    for (const auto& [k, f] : functions)
        if (f->name.compare(name, Qt::CaseInsensitive) == 0)
            result << f->database;
    return result;
}

struct EmbeddedServer::Private {
    std::shared_ptr<ServerState> state = std::make_shared<ServerState>();
};

EmbeddedServer::EmbeddedServer(QString directory) : d(std::make_unique<Private>())
{
    d->state->directory = std::move(directory);
}

EmbeddedServer::~EmbeddedServer() = default;

const QString& EmbeddedServer::directory() const
{
    return d->state->directory;
}

void EmbeddedServer::setLinkedServers(const QStringList& names)
{
    QMutexLocker lock(&d->state->mutex);
    d->state->linkedServers = names;
}

const QStringList& EmbeddedServer::linkedServers() const
{
    return d->state->linkedServers;
}

void EmbeddedServer::setAttachLimit(int limit)
{
    d->state->attachLimit = limit;
}

void EmbeddedServer::addProcedure(ProcedureDefinition procedure)
{
    QMutexLocker lock(&d->state->mutex);
    const QString key = ServerState::key(procedure.database, procedure.name);
    auto& slot = d->state->procedures[key];
    // The previous definition stays alive in retiredProcedures because sessions may still hold the
    // raw pointer returned by procedure().
    if (slot)
        d->state->retiredProcedures.push_back(std::move(slot));
    slot = std::make_unique<ProcedureDefinition>(std::move(procedure));
}

void EmbeddedServer::addFunction(FunctionDefinition function)
{
    QMutexLocker lock(&d->state->mutex);
    const QString key = ServerState::key(function.database, function.name);
    auto& slot = d->state->functions[key];
    if (slot)
        d->state->retiredFunctions.push_back(std::move(slot));
    slot = std::make_unique<FunctionDefinition>(std::move(function));
}

const ProcedureDefinition* EmbeddedServer::procedure(const QString& database, const QString& name) const
{
    return d->state->procedure(database, name);
}

const FunctionDefinition* EmbeddedServer::function(const QString& database, const QString& name) const
{
    return d->state->function(database, name);
}

std::unique_ptr<Session> EmbeddedServer::createSession()
{
    // Every session shares the same ServerState, so definitions added later are seen by sessions
    // that already exist.
    return std::make_unique<EmbeddedSession>(d->state);
}

void EmbeddedServer::install(std::shared_ptr<EmbeddedServer> server)
{
    // The lambda holds a shared pointer to the server, which keeps it alive for as long as the
    // factory is installed.
    setEmbeddedSessionFactory([server] { return server->createSession(); });
}

}  // namespace db::embedded
