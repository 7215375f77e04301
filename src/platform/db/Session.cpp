/*
 * Creates sessions. "embedded" goes to a factory installed at run time, and any other server gets
 * an OdbcSession; each is wrapped by traced(). Also gives Session's default openCursor and
 * describeProcedure: the first runs the whole batch and hands its first result set out in batches
 * through ReadCursor.
 */
#include "platform/db/Session.h"

#include "platform/db/OdbcSession.h"
#include "platform/db/StatementTrace.h"

namespace db {
namespace {

SessionFactory& embeddedFactory()
{
    // A function-local static, so the factory exists on first use whatever the order of static
    // initialisation. It stays empty until setEmbeddedSessionFactory is called.
    static SessionFactory factory;
    return factory;
}

}  // namespace

namespace {

// A result already read whole, handed out in batches.
class ReadCursor : public RowCursor {
public:
    explicit ReadCursor(Recordset set) : set_(std::move(set)) {}
    const QList<Field>& fields() const override { return set_.fields(); }
    void fetch(std::vector<Row>& rows, int maxRows) override
    {
        // Each call empties rows and copies at most maxRows from next_. With 5 rows and maxRows 2,
        // the calls give 2, 2, 1, then 0, which is the end.
        rows.clear();
        const std::vector<Row>& all = set_.rows();
        while (next_ < all.size() && int(rows.size()) < maxRows)
            rows.push_back(all[next_++]);
    }

private:
    Recordset set_;
    size_t next_ = 0;
};

}  // namespace

std::unique_ptr<RowCursor> Session::openCursor(const QString& sql, const std::vector<Value>& parameters)
{
    // Without parameters the batch runs with a forward-only cursor; with them the bound path is
    // taken. Result sets after the first are dropped here.
    std::vector<Recordset> sets = parameters.empty() ? executeBatch(sql, Recordset::Cursor::ForwardOnly)
                                                     : executeBound(sql, parameters);
    // When nothing is returned, a default Recordset with no fields and no rows stands in, so the
    // first fetch yields no rows.
    return std::make_unique<ReadCursor>(sets.empty() ? Recordset() : std::move(sets.front()));
}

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
        // The std::function tests false while no factory has been installed.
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
