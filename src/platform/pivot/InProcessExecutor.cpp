/*
 * Aggregates the column store's facts at a request's grain on this machine. aggregate first
 * numbers, per field set, each distinct combination of the shown levels' members among that set's
 * table rows, and makes each fact's cell a mixed-radix number built from those combinations; each
 * filter becomes a pass flag per table row. Facts are then scanned in blocks of kBlock, either
 * into dense per-thread arrays (small grains, possibly several threads, Sum and Count totals on a
 * fast path) or into one hash table on one thread. The threads' partials are merged into the
 * first, and each cell with facts is decoded back into member indices and written to the Grain.
 */
#include "platform/pivot/ColumnStore.h"

#include <algorithm>
#include <map>
#include <thread>
#include <unordered_map>

namespace platform::pivot {

namespace {

// Marks a fact that a filter drops; no real composite can equal it, because the product of
// combination counts is held at or below 2^62.
constexpr std::uint64_t kSkip = ~std::uint64_t(0);
// Facts handled per pass; a multiple of 64, so each block's presence bits start on a word
// boundary.
constexpr size_t kBlock = 4096;
// Grains of at most this many cells × totals are accumulated in dense arrays, one per
// thread; larger ones in a hash table on one thread.
constexpr size_t kDenseLimit = size_t(1) << 18;

// The grain's levels of one field set, numbered together: each distinct combination
// of their members among the table's rows is one number, so that a field set shown at
// two levels costs its combinations, not the product of the levels' sizes.
struct SetColumns {
    // The field set's fact-to-row column, giving each fact a row of the set's table; slots share
    // one SetColumns only when this pointer and the field set both match.
    const std::uint32_t* factRow = nullptr;
    std::vector<std::uint32_t> comboOfRow;            // table row + 1 → combination
    std::vector<std::vector<std::int32_t>> combos;    // combination → member per slot
    std::vector<size_t> slotIndex;                    // the request's slots of this field set
    // Weight of this set's combination in a fact's composite cell: the product of the combination
    // counts of the sets before it, so the first set's stride is 1.
    std::uint64_t stride = 1;
};

// One thread's accumulation over a range of facts.
struct Partial {
    std::vector<Accumulator> acc;                       // cell × totals
    // In dense mode this has one entry more than there are cells: the last one counts the facts
    // that filters drop, and it is removed after the scan.
    std::vector<std::uint64_t> hits;                    // facts per cell
    std::vector<std::vector<std::uint32_t>> distinct;   // cell × totals, DistinctCount only
    std::unordered_map<std::uint64_t, std::uint32_t> cellOf;  // hash mode: composite → cell
    std::vector<std::uint64_t> composites;                    // hash mode: cell → composite
};

}  // namespace

// A non-positive thread count means one per hardware thread, or one when the platform reports
// none.
InProcessExecutor::InProcessExecutor(std::shared_ptr<const ColumnStore> store, int threads)
    : store_(std::move(store)), threads_(threads > 0 ? threads : int(std::max(1u, std::thread::hardware_concurrency())))
{
}

Grain InProcessExecutor::aggregate(const GrainRequest& request)
{
    const ColumnStore& store = *store_;
    const CubeDef& cube = *request.cube;
    const size_t nSlots = request.slotList.size(), nTotals = request.totals.size();

    Grain grain;
    // Slots of one field set are gathered into one SetColumns, in order of first appearance; that
    // order fixes the strides and later the order in which composites are decoded.
    std::vector<SetColumns> sets;
    for (size_t i = 0; i < nSlots; ++i) {
        const GrainSlot& s = request.slotList[i];
        const LoadedFieldSet& set = store.fieldSets[size_t(s.fieldSet)];
        // Each slot's member list is copied from the store's level, so the grain's member indices
        // are the store's.
        grain.slotList.push_back(set.levels[size_t(s.level)].members);
        auto found = std::find_if(sets.begin(), sets.end(), [&](const SetColumns& c) {
            return c.factRow == set.factRow.data() && request.slotList[c.slotIndex.front()].fieldSet == s.fieldSet;
        });
        if (found == sets.end()) {
            sets.emplace_back();
            found = sets.end() - 1;
            found->factRow = set.factRow.data();
        }
        found->slotIndex.push_back(i);
    }
    // product counts the composite cells; it is 128 bits wide so the multiplication cannot wrap
    // before the 2^62 check.
    __int128 product = 1;
    for (SetColumns& c : sets) {
        const LoadedFieldSet& set = store.fieldSets[size_t(request.slotList[c.slotIndex.front()].fieldSet)];
        // Every level of a set has one ofRow entry per table row, so the top level's size is the
        // row count.
        const size_t rows = set.levels.front().ofRow.size();
        std::map<std::vector<std::int32_t>, std::uint32_t> numberOf;
        c.comboOfRow.resize(rows);
        // Example: rows whose (year, month) members are (0,0), (0,1), (0,0) get combinations 0, 1,
        // 0, and combos holds two entries.
        for (size_t row = 0; row < rows; ++row) {
            std::vector<std::int32_t> combo;
            for (size_t slot : c.slotIndex)
                combo.push_back(std::int32_t(set.levels[size_t(request.slotList[slot].level)].ofRow[row]));
            auto [it, fresh] = numberOf.emplace(combo, std::uint32_t(c.combos.size()));
            if (fresh)
                c.combos.push_back(std::move(combo));
            c.comboOfRow[row] = it->second;
        }
        // Mixed radix: with two sets of 3 and 4 combinations the strides are 1 and 3, so
        // combination 1 of the first set with combination 2 of the second is cell 1 + 2 × 3 = 7.
        c.stride = std::uint64_t(product);
        product *= __int128(c.combos.size());
        // The test is against 2^62 rather than kCellLimit, and it keeps composites clear of kSkip
        // and of 64-bit overflow; the user still sees the cell-limit message.
        if (product > (__int128(1) << 62))
            throw CubeError(tooManyCellsMessage());
    }
    for (int t : request.totals)
        grain.scales.push_back(store.totals[size_t(t)].scale);

    // Facts a filter lets through, by the row of the filter's field set.
    std::vector<std::pair<const std::uint32_t*, std::vector<char>>> passes;
    for (const GrainFilter& f : request.filters) {
        const LoadedFieldSet& set = store.fieldSets[size_t(f.fieldSet)];
        const LoadedLevel& level = set.levels[size_t(f.level)];
        std::vector<char> pass(level.ofRow.size());
        for (size_t row = 0; row < level.ofRow.size(); ++row) {
            const HeaderMember& m = level.members.members[level.ofRow[row]];
            // A member is listed only when it is not the unknown one and its key is in the filter,
            // so an include filter never passes the unknown member and an exclude filter always
            // does.
            const bool listed = !level.members.unknown[level.ofRow[row]] && f.members.contains(m.key);
            pass[row] = listed != f.exclude;
        }
        passes.emplace_back(set.factRow.data(), std::move(pass));
    }

    // Dense when cells × totals (counting at least one total) fit within kDenseLimit; for example,
    // 1,000 cells with 5 totals need 5,000 accumulators and go dense.
    const bool dense = size_t(product) * std::max<size_t>(1, nTotals) <= kDenseLimit;
    const size_t facts = store.facts;
    // One thread per 65,536 facts, capped by threads_, so 1,000,000 facts allow 15. Hash mode
    // always runs on one thread, so its single partial never needs merging.
    const int threads = dense ? int(std::clamp<size_t>(facts / 65536, 1, size_t(threads_))) : 1;
    std::vector<Partial> partials(static_cast<size_t>(threads));
    // Each thread's facts start at a block boundary, so that a block's presence bits
    // are whole words.
    std::vector<size_t> bounds(size_t(threads) + 1, facts);
    // Example: 200,000 facts on 3 threads give bounds 0, 65,536, 131,072 and 200,000; only the
    // last bound is off a block boundary.
    for (int part = 0; part < threads; ++part)
        bounds[size_t(part)] = facts * size_t(part) / size_t(threads) / kBlock * kBlock;
    // Sums and counts in dense grains take the fast path: 64-bit sums per cell that
    // spill into 128 bits only when they would overflow, no test per fact for a
    // missing value (its units are 0; the missing are counted apart, and only in
    // blocks that have any), and the facts a filter drops added into one spare cell.
    std::vector<char> fast(nTotals, 0);
    // Only Sum-like and Count totals are fast; Min, Max and DistinctCount need a test per fact and
    // take the general path below, even in dense mode.
    for (size_t t = 0; t < nTotals && dense; ++t) {
        const Aggregate aggregate = cube.totals[size_t(request.totals[t])].aggregate;
        fast[t] = aggregate != Aggregate::DistinctCount && aggregate != Aggregate::Min && aggregate != Aggregate::Max;
    }

    // Dense arrays hold each total's cells together (the loops below run a total at a
    // time); the hash table's grow a cell at a time.
    const size_t cellsDense = size_t(product);
    // Dense arrays are total-major (t × cells + cell) and hash arrays cell-major (cell × totals +
    // t); every Accumulator and distinct index goes through this, so both layouts agree.
    auto at = [&](size_t cell, size_t t) { return dense ? t * cellsDense + cell : cell * nTotals + t; };
    auto run = [&](int part) {
        Partial& p = partials[size_t(part)];
        const size_t spare = cellsDense;  // the dense cell of dropped facts
        struct FastSum {
            std::vector<std::int64_t> units;
            std::vector<double> reals;
            std::vector<std::int64_t> missing;
            std::vector<__int128> spilled;
        };
        // Fast totals accumulate here first and are copied into the Accumulators after the scan.
        std::vector<FastSum> sums(nTotals);
        if (dense) {
            p.acc.resize(size_t(product) * nTotals);
            p.hits.resize(size_t(product) + 1);
            for (size_t t = 0; t < nTotals; ++t) {
                if (!fast[t])
                    continue;
                const LoadedTotal& column = store.totals[size_t(request.totals[t])];
                if (column.units.empty() && column.reals.empty())
                    continue;  // a count of facts: the cell's facts, nothing to add
                if (column.scale < 0)
                    sums[t].reals.assign(cellsDense + 1, 0.0);
                else
                    sums[t].units.assign(cellsDense + 1, 0);
                // A non-empty missing array is what marks a fast total as having values to add; a
                // total without it only counts facts.
                sums[t].missing.assign(cellsDense + 1, 0);
            }
        }
        const size_t begin = bounds[size_t(part)];
        const size_t end = bounds[size_t(part) + 1];
        std::vector<std::uint64_t> cell(kBlock);
        std::vector<std::uint32_t> slot(kBlock);
        // begin is a multiple of kBlock, so every block's from is one too.
        for (size_t from = begin; from < end; from += kBlock) {
            const size_t n = std::min(kBlock, end - from);
            // The cell of each fact of the block, or kSkip when a filter drops it.
            std::fill(cell.begin(), cell.begin() + long(n), 0);
            for (const SetColumns& c : sets)
                for (size_t i = 0; i < n; ++i)
                    cell[i] += c.comboOfRow[c.factRow[from + i]] * c.stride;
            for (const auto& [factRow, pass] : passes)
                for (size_t i = 0; i < n; ++i)
                    if (!pass[factRow[from + i]])
                        cell[i] = kSkip;
            if (dense) {
                for (size_t i = 0; i < n; ++i)
                    slot[i] = cell[i] == kSkip ? std::uint32_t(spare) : std::uint32_t(cell[i]);
                for (size_t i = 0; i < n; ++i)
                    ++p.hits[slot[i]];
                for (size_t t = 0; t < nTotals; ++t) {
                    if (!fast[t])
                        continue;
                    const LoadedTotal& column = store.totals[size_t(request.totals[t])];
                    FastSum& sum = sums[t];
                    if (sum.missing.empty())
                        continue;  // a count of facts is the cell's facts
                    // from is a multiple of 64, so present points at the block's first presence
                    // word.
                    const std::uint64_t* present = column.present.data() + (from >> 6);
                    bool whole = true;
                    for (size_t w = 0; w < (n >> 6) && whole; ++w)
                        whole = present[w] == ~std::uint64_t(0);
                    // A partial last word: with n = 100, the 36 remaining bits are tested under
                    // the mask (1 << 36) - 1.
                    if (whole && (n & 63)) {
                        const std::uint64_t mask = (std::uint64_t(1) << (n & 63)) - 1;
                        whole = (present[n >> 6] & mask) == mask;
                    }
                    // Missing values are counted only in blocks that have a gap; values are added
                    // either way, because a missing value's units and reals are 0.
                    if (!whole)
                        for (size_t i = 0; i < n; ++i)
                            sum.missing[slot[i]] += !((present[i >> 6] >> (i & 63)) & 1);
                    if (column.scale < 0) {
                        const double* values = column.reals.data() + from;
                        double* into = sum.reals.data();
                        for (size_t i = 0; i < n; ++i)
                            into[slot[i]] += values[i];
                    } else {
                        const std::int64_t* values = column.units.data() + from;
                        std::int64_t* into = sum.units.data();
                        for (size_t i = 0; i < n; ++i) {
                            std::int64_t& cellSum = into[slot[i]];
                            std::int64_t added;
                            // On overflow, the old partial sum plus this value moves into 128 bits
                            // and the 64-bit sum restarts at 0; for example, a sum of INT64_MAX -
                            // 1 plus 5 spills INT64_MAX + 4 and leaves 0.
                            if (__builtin_add_overflow(cellSum, values[i], &added)) [[unlikely]] {
                                if (sum.spilled.empty())
                                    sum.spilled.assign(cellsDense + 1, 0);
                                sum.spilled[slot[i]] += __int128(cellSum) + values[i];
                                cellSum = 0;
                            } else {
                                cellSum = added;
                            }
                        }
                    }
                }
            }
            if (!dense) {
                // Number the block's cells in the hash table; afterwards `cell` holds cell numbers.
                for (size_t i = 0; i < n; ++i) {
                    if (cell[i] == kSkip)
                        continue;
                    // Cells are numbered in the order they are first met; composites keeps the
                    // reverse mapping for decoding, and each new cell grows acc by one row of
                    // totals.
                    auto [it, fresh] = p.cellOf.emplace(cell[i], std::uint32_t(p.composites.size()));
                    if (fresh) {
                        p.composites.push_back(cell[i]);
                        p.acc.resize(p.acc.size() + nTotals);
                        p.hits.push_back(0);
                    }
                    cell[i] = it->second;
                }
            }
            // In hash mode, hits has entries only for cells that have facts, so dropped facts are
            // simply skipped here.
            if (!dense)
                for (size_t i = 0; i < n; ++i)
                    if (cell[i] != kSkip)
                        ++p.hits[cell[i]];
            for (size_t t = 0; t < nTotals; ++t) {
                if (fast[t])
                    continue;
                const LoadedTotal& column = store.totals[size_t(request.totals[t])];
                const Aggregate aggregate = cube.totals[size_t(request.totals[t])].aggregate;
                // The base and the step place total t's Accumulator for cell c at acc[c × step],
                // which matches at() in either layout.
                Accumulator* acc = p.acc.data() + (dense ? t * cellsDense : t);
                const size_t step = dense ? 1 : nTotals;
                const std::uint64_t* present = column.present.data();
                auto has = [&](size_t f) { return (present[f >> 6] >> (f & 63)) & 1; };
                if (aggregate == Aggregate::DistinctCount) {
                    // distinct is sized to match acc in each block that has a DistinctCount total;
                    // ids are collected unsorted and with repeats, and are made unique only at
                    // output.
                    if (p.distinct.size() < p.acc.size())
                        p.distinct.resize(p.acc.size());
                    for (size_t i = 0; i < n; ++i) {
                        if (cell[i] == kSkip || !has(from + i))
                            continue;
                        acc[cell[i] * step].count++;
                        p.distinct[at(cell[i], t)].push_back(column.ids[from + i]);
                    }
                } else if (column.units.empty() && column.reals.empty()) {
                    // Count of facts.
                    for (size_t i = 0; i < n; ++i)
                        if (cell[i] != kSkip)
                            acc[cell[i] * step].count++;
                } else if (aggregate == Aggregate::Min || aggregate == Aggregate::Max) {
                    const bool least = aggregate == Aggregate::Min;
                    for (size_t i = 0; i < n; ++i) {
                        if (cell[i] == kSkip || !has(from + i))
                            continue;
                        Accumulator& a = acc[cell[i] * step];
                        if (column.scale < 0) {
                            const double v = column.reals[from + i];
                            // The first value a cell sees sets the extreme, since its count is
                            // still 0.
                            if (a.count == 0 || (least ? v < a.real : v > a.real))
                                a.real = v;
                        } else {
                            const __int128 v = column.units[from + i];
                            if (a.count == 0 || (least ? v < a.value : v > a.value))
                                a.value = v;
                        }
                        a.count++;
                    }
                } else if (column.scale < 0) {
                    const double* values = column.reals.data() + from;
                    for (size_t i = 0; i < n; ++i) {
                        if (cell[i] == kSkip || !has(from + i))
                            continue;
                        Accumulator& a = acc[cell[i] * step];
                        a.real += values[i];
                        a.count++;
                    }
                } else {
                    // Exact sums: 64-bit units added into 128 bits never drift or overflow.
                    const std::int64_t* values = column.units.data() + from;
                    for (size_t i = 0; i < n; ++i) {
                        if (cell[i] == kSkip || !has(from + i))
                            continue;
                        Accumulator& a = acc[cell[i] * step];
                        a.value += values[i];
                        a.count++;
                    }
                }
            }
        }
        // A fast total's count is its hits minus its missing values; its value adds the spilled
        // 128-bit part when any sum overflowed in this thread.
        if (dense) {
            p.hits.pop_back();  // the dropped facts' cell
            for (size_t t = 0; t < nTotals; ++t) {
                if (!fast[t])
                    continue;
                const FastSum& sum = sums[t];
                Accumulator* acc = p.acc.data() + t * cellsDense;
                for (size_t c = 0; c < cellsDense; ++c) {
                    if (!sum.units.empty())
                        acc[c].value = sum.spilled.empty() ? __int128(sum.units[c]) : sum.spilled[c] + sum.units[c];
                    if (!sum.reals.empty())
                        acc[c].real = sum.reals[c];
                    acc[c].count = std::int64_t(p.hits[c]) - (sum.missing.empty() ? 0 : sum.missing[c]);
                }
            }
        }
    };
    // The calling thread runs part 0 while workers run the others; each thread writes only its own
    // Partial.
    if (threads == 1) {
        run(0);
    } else {
        std::vector<std::thread> workers;
        for (int part = 1; part < threads; ++part)
            workers.emplace_back(run, part);
        run(0);
        for (std::thread& w : workers)
            w.join();
    }

    // Merge the threads' arrays into the first and list the cells that have facts.
    Partial& into = partials.front();
    // Reached only with several threads, which happens only in dense mode, so every partial has
    // the same layout and cell numbers.
    for (size_t part = 1; part < partials.size(); ++part) {
        Partial& p = partials[part];
        for (size_t c = 0; c < p.hits.size(); ++c) {
            into.hits[c] += p.hits[c];
            for (size_t t = 0; t < nTotals; ++t) {
                Accumulator& a = into.acc[at(c, t)];
                const Accumulator& b = p.acc[at(c, t)];
                // A partial cell with no values leaves the first partial's cell unchanged; for Min
                // and Max, the incoming value is taken as is when the first partial had none.
                if (b.count == 0)
                    continue;
                const Aggregate aggregate = cube.totals[size_t(request.totals[t])].aggregate;
                if (aggregate == Aggregate::Min || aggregate == Aggregate::Max) {
                    const bool least = aggregate == Aggregate::Min;
                    // Both value and real are compared; whichever one the total does not use stays
                    // 0 on both sides.
                    if (a.count == 0 || (least ? b.value < a.value : b.value > a.value))
                        a.value = b.value;
                    if (a.count == 0 || (least ? b.real < a.real : b.real > a.real))
                        a.real = b.real;
                } else {
                    a.value += b.value;
                    a.real += b.real;
                }
                a.count += b.count;
                if (aggregate == Aggregate::DistinctCount) {
                    auto& ids = into.distinct[at(c, t)];
                    const auto& more = p.distinct[at(c, t)];
                    ids.insert(ids.end(), more.begin(), more.end());
                }
            }
        }
    }
    // Cells without facts are not emitted; a cell with facts is emitted even when every total's
    // count is 0.
    for (size_t c = 0; c < into.hits.size(); ++c) {
        if (into.hits[c] == 0)
            continue;
        std::uint64_t composite = dense ? c : into.composites[c];
        const size_t first = grain.coords.size();
        grain.coords.resize(first + nSlots);
        for (const SetColumns& set : sets) {
            // Decoding undoes the strides in the same set order: composite 7 with 3 and 4
            // combinations gives 7 % 3 = 1, then 7 / 3 = 2.
            const std::vector<std::int32_t>& combo = set.combos[composite % set.combos.size()];
            composite /= set.combos.size();
            for (size_t k = 0; k < set.slotIndex.size(); ++k)
                grain.coords[first + set.slotIndex[k]] = combo[k];
        }
        for (size_t t = 0; t < nTotals; ++t) {
            grain.values.push_back(into.acc[at(c, t)]);
            if (at(c, t) < into.distinct.size() && !into.distinct[at(c, t)].empty()) {
                auto ids = std::move(into.distinct[at(c, t)]);
                std::sort(ids.begin(), ids.end());
                ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
                // Distinct ids are keyed by the output cell number rather than c, because empty
                // cells are skipped.
                grain.distinct.emplace(grain.cells * nTotals + t, std::move(ids));
            }
        }
        ++grain.cells;
    }
    return grain;
}

}  // namespace platform::pivot
