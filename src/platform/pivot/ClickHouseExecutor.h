#pragma once
// The executor for cubes whose facts live on a ClickHouse fact server
// ("clickhouse://host:port/db"): the grouping statement and the engine's roll-up as
// for the other servers, in ClickHouse's SQL as Debian's server (18.16) reads it.
// That server joins one table per SELECT, so each field set's table is joined onto a
// subquery of the facts in turn (USING a key of our own name); it has no GROUPING
// SETS, no GROUPING() and no query parameters, and its WITH ROLLUP writes 0 or ''
// for rolled-up keys, which a real key may be: DistinctCount totals are counted by one
// UNION ALL part per set, each with its set's number as a literal. Members reach the
// text through ClickHouse's literal writer only.

#include "platform/pivot/ClickHouseClient.h"
#include "platform/pivot/Grain.h"

#include <QString>

namespace platform::pivot {

struct ClickHouseStatement {
    QString sql;          // grouping at the finest grain
    QString distinctSql;  // DistinctCount totals per header; empty when none is asked for
};

ClickHouseStatement clickHouseStatement(const GrainRequest& request);

class ClickHouseExecutor : public GrainExecutor {
public:
    explicit ClickHouseExecutor(const ClickHouseClient& client) : client_(client) {}
    Grain aggregate(const GrainRequest& request) override;

private:
    const ClickHouseClient& client_;
};

}  // namespace platform::pivot
