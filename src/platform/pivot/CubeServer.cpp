/*
 * Answers cube queries. Each query is planned first, then aggregated by one of three executors,
 * and the resulting grain is built into a CellSet. When the cube names a fact server, its
 * ClickHouse executor always answers. Otherwise the cube is pushed down to its SQL server or
 * served from columns held in the shared cache. The Auto choice between those two depends on
 * whether the fact columns fit the cache budget.
 */
#include "platform/pivot/CubeServer.h"

#include "platform/db/Error.h"
#include "platform/pivot/ClickHouseExecutor.h"
#include "platform/pivot/CubeEngine.h"
#include "platform/pivot/CubeSql.h"
#include "platform/pivot/PushDownExecutor.h"

namespace platform::pivot {

CubeServer::CubeServer(size_t memoryBudgetBytes, int threads) : cache_(memoryBudgetBytes), threads_(threads) {}

CubeLoad CubeServer::open(const CubeConnection& connection, const QString& cubeName) const
{
    // Database errors while reading the catalog come back as CubeLoad::error instead of being
    // thrown.
    try {
        auto session = connection.openSession();
        return loadCube(*session, cubeName);
    } catch (const db::Error& e) {
        CubeLoad load;
        load.error = unusableCubeMessage(cubeName, e.message());
        return load;
    }
}

CellSet CubeServer::run(const CubeConnection& connection, const CubeDef& cube, const CubeQuery& query)
{
    // Planning comes first, so a query the cube cannot answer throws before any session is opened.
    const GrainRequest plan = planQuery(cube, query);
    if (!cube.factServer.isEmpty()) {
        // The facts live on the fact server, whatever the executor: it answers every query.
        // A text that is no fact server's address is not repeated: it may carry a login.
        const auto factServer = ClickHouseServer::parse(cube.factServer);
        if (!factServer)
            throw CubeError(unusableCubeMessage(cube.name, QStringLiteral("نشاني سرور حقايق نادرست است يا پشتيباني نمي شود")));
        const ClickHouseClient client(*factServer, connection.credentials().clickHouseUser,
                                      connection.credentials().clickHousePassword);
        ClickHouseExecutor executor(client);
        const Grain grain = executor.aggregate(plan);
        return buildCellSet(cube, query, plan, grain);
    }
    try {
        // Server and database are lowercased, so spellings that differ only in case share one
        // cache entry. Paired with dataVersion, a new version of the data misses the old columns.
        const QString key = connection.catalog().server.toLower() + u'/' + connection.catalog().database.toLower()
                            + u'/' + cube.name;
        bool pushDown = cube.executor == Executor::PushDown;
        // The facts are counted only when the cache lacks this key and version. A cube already
        // loaded stays in process without a count.
        if (cube.executor == Executor::Auto && !cache_.holds(key, cube.dataVersion)) {
            // Facts whose columns would not fit the budget stay on their server.
            auto session = connection.openSession();
            const auto count = session->executeBatch(
                QStringLiteral("SELECT COUNT(*) FROM %1").arg(*quotedTableName(cube.factTable, Dialect::TSql)));
            const qint64 facts = count.at(0).rows().at(0).at(0).toInt64();
            pushDown = estimatedColumnBytes(cube, facts) > cache_.budget();
        }
        if (pushDown) {
            auto session = connection.openSession();
            PushDownExecutor executor(*session);
            const Grain grain = executor.aggregate(plan);
            return buildCellSet(cube, query, plan, grain);
        }
        // The loader lambda opens a session of its own to read the columns whenever the cache runs
        // it.
        auto store = cache_.get(key, cube.dataVersion, [&] {
            auto session = connection.openSession();
            return loadColumns(*session, cube);
        });
        InProcessExecutor executor(store, threads_);
        const Grain grain = executor.aggregate(plan);
        return buildCellSet(cube, query, plan, grain);
    } catch (const db::Error& e) {
        throw CubeError(e.message());
    }
}

}  // namespace platform::pivot
