/*
 * Supplies repeatable pseudo-random numbers. hashUnit depends only on seed and position, while
 * each SimRandom advances its own state, so there the order of calls decides the values.
 */
#pragma once
// Small deterministic random sources of the simulation (no global state).

#include <cmath>
#include <cstdint>

namespace kovracam {

inline uint64_t splitMix64(uint64_t x)
{
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// Hash of a position, uniform in [0, 1).
inline double hashUnit(uint64_t seed, int64_t x, int64_t y)
{
    const uint64_t h = splitMix64(seed ^ splitMix64(static_cast<uint64_t>(x) * 0x632be59bd9b4e019ULL
                                                    + static_cast<uint64_t>(y)));
    // The top 53 bits fit a double exactly; divided by 2^53 they stay below 1.
    return static_cast<double>(h >> 11) * (1.0 / 9007199254740992.0);
}

class SimRandom
{
public:
    // The | 1 keeps the state nonzero, as the xorshift in next() would never leave zero.
    explicit SimRandom(uint64_t seed) : m_state(splitMix64(seed) | 1) {}
    uint64_t next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return m_state;
    }
    double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    double range(double lo, double hi) { return lo + (hi - lo) * unit(); }
    // Box-Muller transform; the floor of 1e-12 avoids log(0) and bounds the result to about 7.4
    // either way.
    double gauss()
    {
        const double u = std::max(unit(), 1e-12), v = unit();
        return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
    }

private:
    uint64_t m_state;
};

} // namespace kovracam
