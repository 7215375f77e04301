#pragma once
// The executor that leaves the facts on their server (SQL Server or the embedded
// server): one T-SQL statement groups the facts at the query's finest grain, joined
// to the field sets' tables, and the engine rolls the subtotals up from its rows;
// DistinctCount totals, which do not roll up, are counted per header by a second
// statement with GROUPING SETS. Member filters are bound values; more than
// kMembersInline of them go through a temporary table of the statement's session.

#include "platform/db/Recordset.h"
#include "platform/db/Session.h"
#include "platform/pivot/Grain.h"

#include <QHash>
#include <QString>

#include <map>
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

// The sets a DistinctCount statement groups by, each the slots it keeps: one per pair
// of a row header's and a column header's levels (each depth of an axis, with and
// without the level under opened members).
std::vector<std::vector<size_t>> distinctGroupingSets(const GrainRequest& request);

// A push-down's answer folded into a grain, from the rows of its grouping statement
// (per slot the key, the caption and the order key when the level has one; per total
// its value unless it counts, and its count) and of its distinct statement (the axes'
// keys, the distinct counts, the grouping number: a bit per axis slot, first slot
// highest, set where the slot is rolled up). Shared by every server's executor.
class GrainRows {
public:
    GrainRows(const GrainRequest& request, const QList<db::Field>& fields);
    void add(const db::Row& row);
    void addDistinct(const db::Row& row);
    Grain take() { return std::move(grain_); }

private:
    const GrainRequest& request_;
    Grain grain_;
    std::vector<QHash<QString, int>> memberOf_;
    std::map<std::vector<int>, size_t> cellOf_;
    std::vector<int> firstColumn_, valueColumn_, countColumn_, distinctColumn_;
    size_t groupingColumn_ = 0;
};

class PushDownExecutor : public GrainExecutor {
public:
    explicit PushDownExecutor(db::Session& session) : session_(session) {}
    Grain aggregate(const GrainRequest& request) override;

private:
    db::Session& session_;
};

}  // namespace platform::pivot
