// The in-process executor over many facts: split over threads, in dense arrays or a
// hash table, it gives the same cells as one plain pass.

#include "platform/pivot/ColumnStore.h"
#include "platform/pivot/CubeEngine.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace platform::pivot;

namespace {

// Two field sets of `members` members each (one level), facts keyed by i % members and
// (i / 7) % members, an exact total of i % 1000 and a DistinctCount of i % 37.
std::shared_ptr<ColumnStore> store(size_t facts, std::uint32_t members)
{
    auto s = std::make_shared<ColumnStore>();
    s->facts = facts;
    for (int set = 0; set < 2; ++set) {
        LoadedFieldSet fs;
        LoadedLevel level;
        level.members.members.push_back({QString(), unknownMemberCaption()});
        level.members.orderKeys.emplace_back();
        level.members.unknown.push_back(true);
        level.ofRow.push_back(0);
        for (std::uint32_t m = 1; m <= members; ++m) {
            level.members.members.push_back({QString::number(m), QString::number(m)});
            level.members.orderKeys.push_back(db::Value::integer(m));
            level.members.unknown.push_back(false);
            level.ofRow.push_back(m);
        }
        fs.levels.push_back(std::move(level));
        for (size_t i = 0; i < facts; ++i)
            fs.factRow.push_back(std::uint32_t((set == 0 ? i : i / 7) % members) + 1);
        s->fieldSets.push_back(std::move(fs));
    }
    LoadedTotal sum;
    sum.loaded = true;
    LoadedTotal distinct;
    distinct.loaded = true;
    sum.present.assign((facts + 63) / 64, ~std::uint64_t(0));
    distinct.present = sum.present;
    for (size_t i = 0; i < facts; ++i) {
        sum.units.push_back(std::int64_t(i % 1000));
        distinct.ids.push_back(std::uint32_t(i % 37));
    }
    s->totals = {sum, distinct};
    return s;
}

CubeDef cube()
{
    CubeDef c;
    c.name = QStringLiteral("Many");
    const auto k = *CubeExpression::parse(QStringLiteral("k"));
    for (const char* name : {"A", "B"})
        c.fieldSets.push_back({QString::fromLatin1(name), QString::fromLatin1(name), QStringLiteral("T"),
                               QStringLiteral("k"), QStringLiteral("k"), {{QString::fromLatin1(name), k, k, std::nullopt}}});
    c.totals = {{QStringLiteral("s"), Aggregate::Sum, k, QString()}, {QStringLiteral("d"), Aggregate::DistinctCount, k, QString()}};
    return c;
}

// (A member, B member) → (sum, distinct count) of the grain, read back from its cells.
std::map<std::pair<int, int>, std::pair<long long, size_t>> cellsOf(const Grain& g)
{
    std::map<std::pair<int, int>, std::pair<long long, size_t>> out;
    for (size_t c = 0; c < g.cells; ++c) {
        const auto d = g.distinct.find(c * 2 + 1);
        out[{g.coords[c * 2], g.coords[c * 2 + 1]}] = {(long long)g.values[c * 2].value,
                                                       d == g.distinct.end() ? 0 : d->second.size()};
    }
    return out;
}

TEST(ExecutorTest, ThreadsAndHashTablesGiveTheCellsOfOnePlainPass)
{
    struct Case {
        size_t facts;
        std::uint32_t members;  // 20 members: dense arrays; 900: the hash table
    };
    for (const Case c : {Case{300000, 20}, Case{300000, 900}}) {
        const auto s = store(c.facts, c.members);
        const CubeDef def = cube();
        CubeQuery q;
        q.rows = {{QStringLiteral("A"), 1, {}}};
        q.columns = {{QStringLiteral("B"), 1, {}}};
        q.totals = {QStringLiteral("s"), QStringLiteral("d")};
        const GrainRequest plan = planQuery(def, q);

        std::map<std::pair<int, int>, std::pair<long long, std::set<int>>> plain;
        for (size_t i = 0; i < c.facts; ++i) {
            auto& cell = plain[{int(i % c.members) + 1, int((i / 7) % c.members) + 1}];
            cell.first += (long long)(i % 1000);
            cell.second.insert(int(i % 37));
        }
        std::map<std::pair<int, int>, std::pair<long long, size_t>> expected;
        for (const auto& [key, cell] : plain)
            expected[key] = {cell.first, cell.second.size()};

        for (int threads : {1, 4}) {
            InProcessExecutor executor(s, threads);
            EXPECT_EQ(cellsOf(executor.aggregate(plan)), expected) << c.members << " members, " << threads << " threads";
        }
    }
}

// Sums past 64 bits, facts without a value and facts a filter drops, split over
// threads: each cell's exact sum and its count of values, against one plain pass.
TEST(ExecutorTest, DenseSumsOverflowNothingAndCountOnlyTheValuesThere)
{
    const size_t facts = 200003;  // threads end inside a block, and a block inside a word
    const std::uint32_t members = 6;
    auto s = store(facts, members);
    LoadedTotal& sum = s->totals[0];
    for (size_t i = 0; i < facts; ++i) {
        const bool missing = i % 5 == 0 && i < 150000;  // the last blocks have no gaps
        sum.units[i] = missing ? 0 : 3'000'000'000'000'000'001 - std::int64_t(i % 3);
        if (missing)
            sum.present[i >> 6] &= ~(std::uint64_t(1) << (i & 63));
    }
    const CubeDef def = cube();
    CubeQuery q;
    q.rows = {{QStringLiteral("A"), 1, {}}};
    q.columns = {{QStringLiteral("B"), 1, {}}};
    q.totals = {QStringLiteral("s")};
    q.filters = {{QStringLiteral("A"), 1, {QStringLiteral("3")}, true}};
    const GrainRequest plan = planQuery(def, q);

    std::map<std::pair<int, int>, std::pair<__int128, std::int64_t>> expected;
    for (size_t i = 0; i < facts; ++i) {
        const int a = int(i % members) + 1, b = int((i / 7) % members) + 1;
        if (a == 3)
            continue;
        auto& cell = expected[{a, b}];
        if (sum.present[i >> 6] >> (i & 63) & 1) {
            cell.first += sum.units[i];
            ++cell.second;
        }
    }
    for (int threads : {1, 3}) {
        const Grain g = InProcessExecutor(s, threads).aggregate(plan);
        std::map<std::pair<int, int>, std::pair<__int128, std::int64_t>> got;
        for (size_t c = 0; c < g.cells; ++c)
            got[{g.coords[c * 2], g.coords[c * 2 + 1]}] = {g.values[c].value, g.values[c].count};
        EXPECT_EQ(got.size(), expected.size()) << threads << " threads";
        for (const auto& [key, cell] : expected) {
            EXPECT_EQ(int128ToString(got[key].first), int128ToString(cell.first)) << threads << " threads";
            EXPECT_EQ(got[key].second, cell.second) << threads << " threads";
        }
    }
    // One cell's sum written out: far past 2^63.
    EXPECT_GT(expected.at({1, 1}).first, __int128(1) << 70);
}

}  // namespace
