#pragma once
// A small random generator whose sequence is fixed by its seed on every platform and
// compiler (the standard distributions are not), so that one seed always gives the
// same demo files.

#include <QString>

#include <cstdint>
#include <vector>

namespace demo {

class Random {
public:
    // Each database draws from its own stream, so adding rows to one database does
    // not change another.
    Random(std::uint64_t seed, const QString& stream);

    std::uint64_t next();
    // Uniform in [low, high]; low <= high.
    std::int64_t between(std::int64_t low, std::int64_t high);
    // True with the given chance in percent.
    bool chance(int percent);
    template <typename T>
    const T& pick(const std::vector<T>& items)
    {
        return items[static_cast<std::size_t>(between(0, static_cast<std::int64_t>(items.size()) - 1))];
    }

private:
    std::uint64_t state_[4];
};

}  // namespace demo
