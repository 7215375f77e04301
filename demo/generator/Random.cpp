/*
 * Seeds a four-word state by mixing an FNV-1a hash of the stream name into the seed and expanding
 * the result through four splitMix steps, then draws 64-bit words with next. between maps those
 * words onto an inclusive range by rejection, and chance uses between.
 */
#include "Random.h"

#include <QByteArray>

namespace demo {
namespace {

std::uint64_t splitMix(std::uint64_t& x)
{
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

Random::Random(std::uint64_t seed, const QString& stream)
{
    // FNV-1a of the stream name, mixed into the seed.
    std::uint64_t h = 0xCBF29CE484222325ULL;
    for (const char c : stream.toUtf8()) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001B3ULL;
    }
    std::uint64_t x = seed ^ h;
    for (auto& word : state_)
        word = splitMix(x);
}

std::uint64_t Random::next()
{
    // xoshiro256**
    const std::uint64_t result = rotl(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = rotl(state_[3], 45);
    return result;
}

std::int64_t Random::between(std::int64_t low, std::int64_t high)
{
    const std::uint64_t span = static_cast<std::uint64_t>(high - low) + 1;
    if (span == 0)
        return static_cast<std::int64_t>(next());
    // Rejection keeps the draw unbiased.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t r;
    do {
        r = next();
    } while (r >= limit);
    return low + static_cast<std::int64_t>(r % span);
}

// between(0, 99) gives 100 equally likely values, so percent 30 is true for 0..29. Any percent of
// 0 or less is never true, and 100 or more is always true.
bool Random::chance(int percent) { return between(0, 99) < percent; }

}  // namespace demo
