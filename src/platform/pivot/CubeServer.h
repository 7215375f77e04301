#pragma once
// The cube server of the program: opens cubes from their catalogs and answers
// queries on them, keeping loaded columns in a cache shared by every window within
// the memory budget ([Cubes] MemoryBudgetMB, handed over by the program). Each query
// opens a database session of its own, so queries of several windows may run on
// worker threads at once.

#include "platform/pivot/CellSet.h"
#include "platform/pivot/ColumnStore.h"
#include "platform/pivot/CubeCatalog.h"
#include "platform/pivot/CubeConnection.h"
#include "platform/pivot/CubeQuery.h"

namespace platform::pivot {

class CubeServer {
public:
    explicit CubeServer(size_t memoryBudgetBytes, int threads = 0);

    // The cube's definition from its catalog (CubeLoad::error when it is refused).
    CubeLoad open(const CubeConnection& connection, const QString& cubeName) const;
    // Throws CubeError with the user's message: a refused query, a server error.
    CellSet run(const CubeConnection& connection, const CubeDef& cube, const CubeQuery& query);

    CubeCache& cache() { return cache_; }

private:
    CubeCache cache_;
    int threads_;
};

}  // namespace platform::pivot
