#pragma once
// Cube queries off the user-interface thread: each runs on a worker thread with a
// database session of its own, and its answer comes back to the runner's thread by
// signal. The last answer is kept, so that a window still shows it when a later query
// fails (the server gone, a refused layout).

#include "platform/pivot/CellSet.h"
#include "platform/pivot/CubeServer.h"

#include <QObject>

#include <memory>
#include <mutex>
#include <thread>
#include <map>

namespace platform::pivot {

class CubeQueryRunner : public QObject {
    Q_OBJECT

public:
    // The server must outlive the runner.
    explicit CubeQueryRunner(CubeServer& server, QObject* parent = nullptr);
    // Waits for the queries still running; their answers are dropped.
    ~CubeQueryRunner() override;

    // Starts a query and returns its number. The answer of a query started before the
    // latest one is dropped when it arrives.
    quint64 start(const CubeConnection& connection, const CubeDef& cube, const CubeQuery& query);
    // The cells of the last query that succeeded; null before the first.
    std::shared_ptr<const CellSet> lastResult() const { return last_; }

signals:
    void finished(quint64 query);
    void failed(quint64 query, const QString& message);

private:
    CubeServer& server_;
    quint64 latest_ = 0;
    std::shared_ptr<const CellSet> last_;
    std::map<quint64, std::thread> workers_;  // joined as their answers arrive
};

}  // namespace platform::pivot
