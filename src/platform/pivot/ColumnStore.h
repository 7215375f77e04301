#pragma once
// A cube's facts held in memory as columns, for the in-process engine: per field set
// a 32-bit key of each fact (its row in the field set's table, 0 for a null or
// orphan key) and per level an array from that row to the level's member; per total
// a flat array of 64-bit units (or doubles) with a bitmap of the facts that have a
// value. Loaded once per (catalog, cube, data version) through the database layer's
// forward-only cursor, batch by batch, and shared read-only between queries.

#include "platform/db/Session.h"
#include "platform/pivot/CubeCatalog.h"
#include "platform/pivot/Grain.h"

#include <QString>

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::pivot {

struct LoadedLevel {
    GrainMembers members;             // member 0 is the unknown member
    std::vector<std::uint32_t> ofRow;  // table row + 1 → member; [0] → the unknown member
};

struct LoadedFieldSet {
    std::vector<LoadedLevel> levels;
    std::vector<std::uint32_t> factRow;  // per fact: its table row + 1, 0 when unknown
};

struct LoadedTotal {
    bool loaded = false;  // calculated totals have no column
    int scale = 0;        // -1: a double column
    std::vector<std::int64_t> units;
    std::vector<double> reals;
    std::vector<std::uint64_t> present;  // bit per fact: it has a value
    std::vector<std::uint32_t> ids;      // DistinctCount: the value's number among the column's values
};

struct ColumnStore {
    size_t facts = 0;
    std::vector<LoadedFieldSet> fieldSets;  // as the cube's
    std::vector<LoadedTotal> totals;        // as the cube's
    size_t bytes = 0;

    bool hasValue(const LoadedTotal& t, size_t fact) const { return (t.present[fact >> 6] >> (fact & 63)) & 1; }
};

// The statements that load a cube's columns: one per field set's table, then the
// facts.
QString fieldSetLoadQuery(const CubeDef& cube, const CubeFieldSet& set);
QString factLoadQuery(const CubeDef& cube);

// About what the columns of that many facts take in memory.
size_t estimatedColumnBytes(const CubeDef& cube, qint64 facts);

// Reads the cube's columns on the session. Throws db::Error from the server and
// CubeError for a total whose values are not numbers.
std::shared_ptr<const ColumnStore> loadColumns(db::Session& session, const CubeDef& cube);

// Loaded cubes shared by the queries of the program, within a memory budget; the
// least recently used go first. Safe to use from several threads.
class CubeCache {
public:
    explicit CubeCache(size_t budgetBytes) : budget_(budgetBytes) {}
    size_t budget() const { return budget_; }

    // The columns of (key, data version), loaded by `load` when not held.
    std::shared_ptr<const ColumnStore> get(const QString& key, qint64 dataVersion,
                                           const std::function<std::shared_ptr<const ColumnStore>()>& load);
    size_t bytesHeld() const;
    bool holds(const QString& key, qint64 dataVersion) const;

private:
    struct Entry {
        QString key;
        qint64 version = 0;
        std::shared_ptr<const ColumnStore> store;
    };
    size_t budget_;
    mutable std::mutex mutex_;
    std::list<Entry> entries_;  // most recently used first
};

// The in-process executor on loaded columns: one pass over the facts at the grain's
// level, split over the cores.
class InProcessExecutor : public GrainExecutor {
public:
    explicit InProcessExecutor(std::shared_ptr<const ColumnStore> store, int threads = 0);
    Grain aggregate(const GrainRequest& request) override;

private:
    std::shared_ptr<const ColumnStore> store_;
    int threads_;
};

}  // namespace platform::pivot
