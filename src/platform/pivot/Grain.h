#pragma once
// What an executor hands to the roll-up: the cube's values at the finest grain the
// query shows (one cell per combination of members of the shown levels, and of the
// time field set's last level where a FirstChild or LastChild total needs it), from
// which every subtotal is rolled up without reading the facts again.

#include "platform/db/Value.h"
#include "platform/pivot/CellSet.h"
#include "platform/pivot/CubeCatalog.h"
#include "platform/pivot/CubeQuery.h"

#include <QSet>

#include <cstdint>
#include <map>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace platform::pivot {

// A failure the user reads: a refused query, an unusable cube, the server's error.
class CubeError : public std::runtime_error {
public:
    explicit CubeError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// One level the grain is split by: a field set (index in the cube) and its level
// (0 = the top).
struct GrainSlot {
    int fieldSet = 0;
    int level = 0;
};

// A member filter with its field set and level resolved.
struct GrainFilter {
    int fieldSet = 0;
    int level = 0;
    QSet<QString> members;
    bool exclude = false;
};

struct GrainRequest {
    const CubeDef* cube = nullptr;
    std::vector<GrainSlot> slotList;     // row levels, then column levels, then the time level
    std::vector<int> totals;          // indices of the cube's totals to aggregate (never Calculated)
    std::vector<GrainFilter> filters;
    size_t rowSlots = 0;         // the first rowSlots slots are the rows', the next columnSlots the columns'
    size_t columnSlots = 0;
    std::vector<bool> expansion;  // per slot: the level under opened members
};

// One total's running value in a cell. `value` is a sum, least or greatest value in
// 10^-scale units for exact totals, `real` the same for double ones; `count` the
// values seen (empty when 0); `rank` the time member the value belongs to, for
// FirstChild and LastChild.
struct Accumulator {
    __int128 value = 0;
    double real = 0;
    std::int64_t count = 0;
    std::int32_t rank = -1;
};

struct GrainMembers {
    std::vector<HeaderMember> members;
    std::vector<db::Value> orderKeys;  // one per member; the caption's text when the field has no order key
    std::vector<bool> unknown;         // the "(نامشخص)" member
};

struct Grain {
    std::vector<GrainMembers> slotList;   // one per request slot
    std::vector<int> scales;           // per request total: its scale, or -1 for a double total
    size_t cells = 0;
    std::vector<std::int32_t> coords;  // cells × slotList member indices
    std::vector<Accumulator> values;   // cells × totals
    // Distinct values of DistinctCount totals: (cell × totals + total) → value ids.
    std::unordered_map<size_t, std::vector<std::uint32_t>> distinct;
    // DistinctCount totals counted by the server per header: (row and column slots'
    // members, -1 for all) → count per total.
    std::map<std::vector<int>, std::vector<std::int64_t>> distinctAt;
};

// Aggregates facts at a grain; the in-process engine and the push-down to a server
// are two of these.
class GrainExecutor {
public:
    virtual ~GrainExecutor() = default;
    virtual Grain aggregate(const GrainRequest& request) = 0;
};

// The cell limit of one answer, past which a query is refused with a message.
constexpr size_t kCellLimit = 2'000'000;
QString tooManyCellsMessage();

}  // namespace platform::pivot
