#pragma once
// The headless cube engine: a CubeQuery on a loaded cube definition gives a CellSet.
// The query is planned once (the levels each axis shows, the totals and filters it
// needs), an executor aggregates the facts at the finest grain shown, and every
// subtotal is rolled up from that grain; calculated totals are worked out per cell
// after aggregation.

#include "platform/pivot/CellSet.h"
#include "platform/pivot/CubeCatalog.h"
#include "platform/pivot/CubeConnection.h"
#include "platform/pivot/CubeQuery.h"
#include "platform/pivot/Grain.h"

#include <functional>
#include <memory>

namespace platform::pivot {

// The query against the cube: the grain request it needs. Throws CubeError for a
// field set or total the cube does not have.
GrainRequest planQuery(const CubeDef& cube, const CubeQuery& query);

// The CellSet of a query from the grain its plan asked for. Throws CubeError past
// the cell limit.
CellSet buildCellSet(const CubeDef& cube, const CubeQuery& query, const GrainRequest& plan, const Grain& grain);

// Plans, aggregates and builds in one call.
CellSet runQuery(const CubeDef& cube, const CubeQuery& query, GrainExecutor& executor);

}  // namespace platform::pivot
