#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace portal {

// A small deterministic generator (splitmix64): the same seed always gives the
// same world, on every machine.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : m_state(seed) {}

    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Uniform in [0, n); 0 when n is 0.
    std::uint64_t below(std::uint64_t n) { return n == 0 ? 0 : next() % n; }

    // Uniform in [lo, hi].
    int between(int lo, int hi) { return lo + static_cast<int>(below(static_cast<std::uint64_t>(hi - lo + 1))); }

    bool chance(int percent) { return below(100) < static_cast<std::uint64_t>(percent); }

    template <class T>
    const T& pick(const std::vector<T>& items)
    {
        return items[below(items.size())];
    }

    // n decimal digits, the first one may be 0.
    std::string digits(int n)
    {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += static_cast<char>('0' + below(10));
        return out;
    }

private:
    std::uint64_t m_state;
};

}  // namespace portal
