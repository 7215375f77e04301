#include "platform/db/Session.h"

#include "platform/db/OdbcSession.h"
#include "platform/db/StatementTrace.h"

namespace db {
namespace {

SessionFactory& embeddedFactory()
{
    static SessionFactory factory;
    return factory;
}

}  // namespace

std::vector<Parameter> Session::describeProcedure(const QString& name)
{
    throw Error(QStringLiteral("The parameters of procedure %1 cannot be read on this connection.").arg(name));
}

bool isEmbeddedServer(const QString& server)
{
    return server.trimmed().compare(QLatin1String("embedded"), Qt::CaseInsensitive) == 0;
}

std::unique_ptr<Session> createSession(const QString& server)
{
    if (isEmbeddedServer(server)) {
        if (!embeddedFactory())
            throw Error(QStringLiteral("The embedded server is not available in this program."));
        return traced(embeddedFactory()());
    }
    return traced(std::make_unique<OdbcSession>());
}

void setEmbeddedSessionFactory(SessionFactory factory)
{
    embeddedFactory() = std::move(factory);
}

}  // namespace db
