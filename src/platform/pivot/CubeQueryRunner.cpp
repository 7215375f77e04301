/*
 * Runs each cube query on its own std::thread and posts the outcome back to the runner's thread as
 * a queued call. That call joins and forgets the worker, then emits finished or failed, but only
 * for the latest query id. Success also replaces last_.
 */
#include "platform/pivot/CubeQueryRunner.h"

#include "platform/pivot/Grain.h"

#include <QMetaObject>

namespace platform::pivot {

CubeQueryRunner::CubeQueryRunner(CubeServer& server, QObject* parent) : QObject(parent), server_(server) {}

// Waits for every worker still in the map.
CubeQueryRunner::~CubeQueryRunner()
{
    for (auto& [id, w] : workers_)
        w.join();
}

quint64 CubeQueryRunner::start(const CubeConnection& connection, const CubeDef& cube, const CubeQuery& query)
{
    // Ids start at 1, so they never clash with the zero that latest_ starts at.
    const quint64 id = ++latest_;
    // The lambda captures the connection, cube and query by value, so the caller's objects need
    // not outlive the thread.
    workers_[id] = std::thread([this, id, connection, cube, query] {
        std::shared_ptr<const CellSet> cells;
        QString error;
        try {
            cells = std::make_shared<const CellSet>(server_.run(connection, cube, query));
        } catch (const CubeError& e) {
            error = e.message();
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        // Posted to the runner's thread; dropped by Qt when the runner is gone.
        QMetaObject::invokeMethod(
            this,
            [this, id, cells, error] {
                // The worker has posted its answer and ends now.
                auto worker = workers_.find(id);
                // The join and erase happen before the latest-query check, so an answer that is
                // dropped still frees its worker.
                if (worker != workers_.end()) {
                    worker->second.join();
                    workers_.erase(worker);
                }
                if (id != latest_)
                    return;
                if (cells) {
                    last_ = cells;
                    emit finished(id);
                } else {
                    emit failed(id, error);
                }
            },
            Qt::QueuedConnection);
    });
    return id;
}

}  // namespace platform::pivot
