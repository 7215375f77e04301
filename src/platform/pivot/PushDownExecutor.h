#pragma once
// The executor that leaves the facts on their server (SQL Server or the embedded
// server): one T-SQL statement groups the facts at the query's finest grain, joined
// to the field sets' tables, and the engine rolls the subtotals up from its rows;
// DistinctCount totals, which do not roll up, are counted per header by a second
// statement with GROUPING SETS. Member filters are bound values; more than
// kMembersInline of them go through a temporary table of the statement's session.

#include "platform/db/Session.h"
#include "platform/pivot/Grain.h"

#include <QString>

#include <vector>

namespace platform::pivot {

// Members of one filter written as bound values in the statement; more go through a
// temporary table (SQL Server takes at most 2,100 parameters).
constexpr int kMembersInline = 1000;

struct PushDownStatement {
    QStringList prepare;            // statements run first (temporary tables of long member lists)
    std::vector<std::vector<db::Value>> prepareValues;
    QString sql;                    // the grouping statement
    std::vector<db::Value> values;  // its bound values
    // DistinctCount totals, counted per header: GROUPING SETS of the axes' levels with
    // GROUPING_ID; empty when the query has none.
    QString distinctSql;
};

// The statements for a grain request.
PushDownStatement pushDownStatement(const GrainRequest& request);

class PushDownExecutor : public GrainExecutor {
public:
    explicit PushDownExecutor(db::Session& session) : session_(session) {}
    Grain aggregate(const GrainRequest& request) override;

private:
    db::Session& session_;
};

}  // namespace platform::pivot
