/*
 * Builds a cube's in-memory columns and keeps them in a shared cache. loadColumns first reads each
 * field set's table through fieldSetLoadQuery. It numbers that table's rows from 1, gives each
 * level's distinct keys member numbers after the unknown member 0, and records in a KeyIndex which
 * row each key sits on. It then reads the facts through factLoadQuery, maps every fact's keys to
 * those rows, and writes each total's values into flat per-fact arrays with a presence bitmap.
 * CubeCache hands out such stores by key and data version, loading outside its mutex and evicting
 * the least recently used entries past its byte budget.
 */
#include "platform/pivot/ColumnStore.h"

#include "platform/db/Error.h"
#include "platform/pivot/CubeSql.h"

#include <QHash>

#include <algorithm>
#include <thread>
#include <unordered_map>

namespace platform::pivot {

namespace {

// Rows fetched per cursor round trip, both for the field set tables and for the facts.
constexpr int kBatchRows = 8192;

// Always three columns per level, with a literal NULL when the field has no order. This lets
// loadColumns find level l's key, caption and order at 1 + 3l, 2 + 3l and 3 + 3l, after the table
// key in column 0.
QString levelColumns(const CubeField& field)
{
    return field.key.render(Dialect::TSql) + QStringLiteral(", ") + field.caption.render(Dialect::TSql)
           + QStringLiteral(", ") + (field.order ? field.order->render(Dialect::TSql) : QStringLiteral("NULL"));
}

// Keys of a field set's table, looked up by number when they are whole numbers and by
// text otherwise.
struct KeyIndex {
    std::unordered_map<std::int64_t, std::uint32_t> numbers;
    QHash<QString, std::uint32_t> texts;

    // A key is whole when it is an integer or bit, or a decimal that comes back unchanged after
    // dropping its fraction and restoring its scale. So 12.00 gives 12 and meets an integer 12 on
    // the other side, while 12.50 is matched as text, as are doubles and everything else.
    static std::optional<std::int64_t> whole(const db::Value& v)
    {
        switch (v.type()) {
        case db::Type::Integer:
        case db::Type::Bit:
            return v.toInt64();
        case db::Type::Decimal: {
            const auto d = v.toDecimal();
            if (d && d->rescaled(0) && d->rescaled(0)->rescaled(d->scale()) == *d)
                return d->toInteger();
            return std::nullopt;
        }
        default:
            return std::nullopt;
        }
    }
    void insert(const db::Value& v, std::uint32_t row)
    {
        // Null table keys are not indexed, so no fact reaches that row through a null key.
        if (v.isNull())
            return;
        if (auto n = whole(v))
            numbers.emplace(*n, row);
        else
            texts.insert(v.toString(), row);
    }
    // Returns the table row number, or 0 (the unknown member's slot) for a null key or one that no
    // table row carries.
    std::uint32_t find(const db::Value& v) const
    {
        if (v.isNull())
            return 0;
        if (auto n = whole(v)) {
            auto it = numbers.find(*n);
            return it == numbers.end() ? 0 : it->second;
        }
        return texts.value(v.toString(), 0);
    }
};

}  // namespace

// Column 0 is the table key, then three columns per level. Levels kept on the fact table have no
// table of their own, so the distinct key-and-level combinations of the facts serve as that
// table's rows.
QString fieldSetLoadQuery(const CubeDef& cube, const CubeFieldSet& set)
{
    QStringList columns{quoteName(set.tableKey, Dialect::TSql)};
    for (const CubeField& f : set.fields)
        columns << levelColumns(f);
    if (set.table.isEmpty())
        return QStringLiteral("SELECT DISTINCT %1 FROM %2")
            .arg(columns.join(QStringLiteral(", ")), *quotedTableName(cube.factTable, Dialect::TSql));
    return QStringLiteral("SELECT %1 FROM %2")
        .arg(columns.join(QStringLiteral(", ")), *quotedTableName(set.table, Dialect::TSql));
}

// Four bytes per fact for each field set's row number, and nine per loaded total: eight of value
// plus the presence bit, rounded up. Three field sets and two totals give 4·3 + 9·2 = 30 bytes a
// fact, or 30,000,000 for a million facts; a negative count gives 0.
size_t estimatedColumnBytes(const CubeDef& cube, qint64 facts)
{
    size_t perFact = 4 * cube.fieldSets.size();
    for (const CubeTotal& t : cube.totals)
        if (t.aggregate != Aggregate::Calculated)
            perFact += 9;
    return size_t(std::max<qint64>(0, facts)) * perFact;
}

// loadColumns reads these columns by position: one key per field set in the cube's order, then one
// expression per loaded total that has one. Count totals without an expression add no column, and
// a constant 1 keeps the statement valid when nothing else is selected.
QString factLoadQuery(const CubeDef& cube)
{
    QStringList columns;
    for (const CubeFieldSet& set : cube.fieldSets)
        columns << quoteName(set.factKey, Dialect::TSql);
    for (const CubeTotal& t : cube.totals)
        if (t.aggregate != Aggregate::Calculated && t.expression)
            columns << t.expression->render(Dialect::TSql);
    if (columns.isEmpty())
        columns << QStringLiteral("1");
    return QStringLiteral("SELECT %1 FROM %2")
        .arg(columns.join(QStringLiteral(", ")), *quotedTableName(cube.factTable, Dialect::TSql));
}

std::shared_ptr<const ColumnStore> loadColumns(db::Session& session, const CubeDef& cube)
{
    auto store = std::make_shared<ColumnStore>();
    // One index per field set, filled while its table is read and consulted while the facts are
    // read, so every field set must be read before the facts.
    std::vector<KeyIndex> keys(cube.fieldSets.size());
    std::vector<db::Row> rows;

    for (size_t s = 0; s < cube.fieldSets.size(); ++s) {
        const CubeFieldSet& set = cube.fieldSets[s];
        LoadedFieldSet loaded;
        loaded.levels.resize(set.fields.size());
        std::vector<QHash<QString, std::uint32_t>> memberOf(set.fields.size());
        // Slot 0 of every level is the unknown member and ofRow[0] points at it, so a fact row
        // number of 0 lands there and real table rows can start at 1.
        for (LoadedLevel& level : loaded.levels) {
            level.members.members.push_back({QString(), unknownMemberCaption()});
            level.members.orderKeys.emplace_back();
            level.members.unknown.push_back(true);
            level.ofRow.push_back(0);
        }
        auto cursor = session.openCursor(fieldSetLoadQuery(cube, set));
        std::uint32_t row = 0;
        for (;;) {
            cursor->fetch(rows, kBatchRows);
            if (rows.empty())
                break;
            for (const db::Row& r : rows) {
                // Pre-incremented, so the first table row is 1, matching ofRow's index after its
                // slot 0.
                ++row;
                keys[s].insert(r[0], row);
                for (size_t l = 0; l < set.fields.size(); ++l) {
                    LoadedLevel& level = loaded.levels[l];
                    const db::Value& key = r[1 + 3 * l];
                    // A null level key puts the row on the unknown member; the row still gets its
                    // ofRow entry so indexes stay aligned with row numbers.
                    if (key.isNull()) {
                        level.ofRow.push_back(0);
                        continue;
                    }
                    const QString keyText = key.toString();
                    auto found = memberOf[l].find(keyText);
                    // Members are deduplicated by key text within a level, and the first row seen
                    // for a key fixes its caption and order value. A null caption falls back to
                    // the key text, and without an order expression the caption text is the sort
                    // key.
                    if (found == memberOf[l].end()) {
                        const QString caption = r[2 + 3 * l].isNull() ? keyText : r[2 + 3 * l].toString();
                        const db::Value& order = r[3 + 3 * l];
                        found = memberOf[l].insert(keyText, std::uint32_t(level.members.members.size()));
                        level.members.members.push_back({keyText, caption});
                        level.members.orderKeys.push_back(set.fields[l].order ? order : db::Value::text(caption));
                        level.members.unknown.push_back(false);
                    }
                    level.ofRow.push_back(*found);
                }
            }
        }
        // Size estimate: four bytes per row mapping plus a flat 64 bytes per member.
        for (const LoadedLevel& level : loaded.levels)
            store->bytes += level.ofRow.size() * 4 + level.members.members.size() * 64;
        store->fieldSets.push_back(std::move(loaded));
    }

    // The facts: the field sets' keys, then one column per total with an expression.
    auto cursor = session.openCursor(factLoadQuery(cube));
    const QList<db::Field> fields = cursor->fields();
    store->totals.resize(cube.totals.size());
    // -1 marks totals with no fact column: calculated ones and Count of facts.
    std::vector<int> columnOf(cube.totals.size(), -1);
    // Total columns start right after the field set keys, as factLoadQuery lays them out.
    int column = int(cube.fieldSets.size());
    std::vector<std::unordered_map<QString, std::uint32_t>> distinctIds(cube.totals.size());
    for (size_t t = 0; t < cube.totals.size(); ++t) {
        const CubeTotal& total = cube.totals[t];
        LoadedTotal& loaded = store->totals[t];
        if (total.aggregate == Aggregate::Calculated)
            continue;
        loaded.loaded = true;
        if (!total.expression)
            continue;  // Count of facts
        columnOf[t] = column++;
        const db::Field& field = fields[columnOf[t]];
        // The column type fixes how values are stored. A decimal keeps its server scale so values
        // become integer units, integers and bits use scale 0, and doubles (scale -1) go to reals.
        // Other types are accepted only for Count and DistinctCount.
        switch (field.type) {
        case db::Type::Decimal: loaded.scale = field.scale; break;
        case db::Type::Integer:
        case db::Type::Bit: loaded.scale = 0; break;
        case db::Type::Double: loaded.scale = -1; break;
        default:
            if (total.aggregate != Aggregate::DistinctCount && total.aggregate != Aggregate::Count)
                throw CubeError(unusableCubeMessage(cube.name, QStringLiteral("جمع %1 عدد نيست").arg(total.name)));
        }
    }
    size_t fact = 0;
    for (;;) {
        cursor->fetch(rows, kBatchRows);
        if (rows.empty())
            break;
        // first up to fact are this batch's overall fact numbers, used for the bitmap positions.
        const size_t first = fact;
        fact += rows.size();
        for (size_t s = 0; s < cube.fieldSets.size(); ++s) {
            auto& out = store->fieldSets[s].factRow;
            for (const db::Row& r : rows)
                out.push_back(keys[s].find(r[s]));
        }
        for (size_t t = 0; t < cube.totals.size(); ++t) {
            LoadedTotal& loaded = store->totals[t];
            if (!loaded.loaded)
                continue;
            // One 64-bit word per 64 facts read so far, rounded up: after 8192 + 100 facts it
            // holds 130 words.
            loaded.present.resize((fact + 63) / 64);
            // Count of facts: every fact is marked as having a value.
            if (columnOf[t] < 0) {
                for (size_t i = first; i < fact; ++i)
                    loaded.present[i >> 6] |= std::uint64_t(1) << (i & 63);
                continue;
            }
            const size_t c = size_t(columnOf[t]);
            const bool distinct = cube.totals[t].aggregate == Aggregate::DistinctCount;
            for (size_t i = 0; i < rows.size(); ++i) {
                const db::Value& v = rows[i][c];
                const size_t f = first + i;
                if (!v.isNull())
                    loaded.present[f >> 6] |= std::uint64_t(1) << (f & 63);
                // Each fact appends exactly one entry to ids, reals or units, null or not, so
                // those arrays index by fact number; a null shows only as a clear bit in the
                // bitmap.
                if (distinct) {
                    const QString text = v.toString();
                    // Values are numbered by their text in the order first seen, so equal texts
                    // share an id: values x, y, x get 0, 1, 0.
                    auto [it, fresh] = distinctIds[t].emplace(text, std::uint32_t(distinctIds[t].size()));
                    loaded.ids.push_back(it->second);
                } else if (loaded.scale < 0) {
                    loaded.reals.push_back(v.toDouble());
                } else if (v.isNull()) {
                    loaded.units.push_back(0);
                } else if (v.type() == db::Type::Decimal) {
                    // Rescaled to the column's scale so every unit counts the same amount: at
                    // scale 2, 3.5 becomes 350 units. A value that cannot be rescaled ends the
                    // load.
                    const auto d = v.toDecimal()->rescaled(loaded.scale);
                    if (!d)
                        throw CubeError(QStringLiteral("مقدار %1 در جمع %2 نمي گنجد").arg(v.toString(), cube.totals[t].name));
                    loaded.units.push_back(d->units());
                } else {
                    loaded.units.push_back(v.toInt64());
                }
            }
        }
    }
    store->facts = fact;
    // Fact-side bytes are added only now that the arrays have their final sizes.
    for (const LoadedFieldSet& s : store->fieldSets)
        store->bytes += s.factRow.size() * 4;
    for (const LoadedTotal& t : store->totals)
        store->bytes += t.units.size() * 8 + t.reals.size() * 8 + t.ids.size() * 4 + t.present.size() * 8;
    return store;
}

std::shared_ptr<const ColumnStore> CubeCache::get(const QString& key, qint64 dataVersion,
                                                  const std::function<std::shared_ptr<const ColumnStore>()>& load)
{
    {
        std::lock_guard lock(mutex_);
        // A hit is spliced to the list's front, marking it most recently used.
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->key == key && it->version == dataVersion) {
                entries_.splice(entries_.begin(), entries_, it);
                return it->store;
            }
        }
    }
    // Loaded outside the lock: other cubes stay usable meanwhile. Two threads that load
    // the same cube at once both load it, and the later replaces the earlier.
    auto store = load();
    std::lock_guard lock(mutex_);
    // A new data version replaces the old one's columns.
    entries_.remove_if([&](const Entry& e) { return e.key == key; });
    entries_.push_front({key, dataVersion, store});
    // Walks from most to least recently used, keeping entries while the running total fits the
    // budget; the newest entry is always kept, even if it alone exceeds the budget. With a budget
    // of 100 and stores of 60, 50 and 30 bytes, 60 and 30 stay and 50 goes, since a smaller entry
    // after an eviction may still fit.
    size_t held = 0;
    for (auto it = entries_.begin(); it != entries_.end();) {
        held += it->store->bytes;
        if (held > budget_ && it != entries_.begin()) {
            held -= it->store->bytes;
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    // Callers keep the store alive through the shared pointer even after it is evicted.
    return store;
}

bool CubeCache::holds(const QString& key, qint64 dataVersion) const
{
    std::lock_guard lock(mutex_);
    // Only the exact version counts, and unlike get this lookup leaves recency unchanged.
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.key == key && e.version == dataVersion; });
}

size_t CubeCache::bytesHeld() const
{
    std::lock_guard lock(mutex_);
    size_t held = 0;
    // The sum can exceed the budget when the newest entry alone is larger than it.
    for (const Entry& e : entries_)
        held += e.store->bytes;
    return held;
}

}  // namespace platform::pivot
