#pragma once
// Deterministic noise and random numbers for the art: the same picture on every run and
// every machine of one build, with no dependence on the standard library's distributions.
#include <cmath>
#include <cstdint>

namespace carrom::art {

inline std::uint32_t Hash2(int x, int y, std::uint32_t seed) {
    std::uint32_t h =
        seed ^ (static_cast<std::uint32_t>(x) * 0x27d4eb2du) ^ (static_cast<std::uint32_t>(y) * 0x165667b1u);
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return h;
}

// Floor without a libm call (the baseline x86-64 target has no rounding instruction).
inline int FloorInt(float x) {
    const int i = static_cast<int>(x);
    return i - (x < static_cast<float>(i));
}
// The fractional part, 0..1.
inline float Fract(float x) {
    return x - static_cast<float>(FloorInt(x));
}

// The lattice behind ValueNoise: 256 x 256 random values, the seed picking an offset into it.
const float* NoiseLattice();

// Smooth value noise in 0..1 (repeats every 256 cells, far beyond any sprite's scale).
inline float ValueNoise(float x, float y, std::uint32_t seed) {
    const int fx = FloorInt(x), fy = FloorInt(y);
    const int ix = fx + static_cast<int>(seed * 73u), iy = fy + static_cast<int>(seed * 151u);
    float tx = x - static_cast<float>(fx), ty = y - static_cast<float>(fy);
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    const float* lat = NoiseLattice();
    const int x0 = ix & 255, x1 = (ix + 1) & 255, y0 = (iy & 255) << 8, y1 = ((iy + 1) & 255) << 8;
    const float a = lat[y0 + x0], b = lat[y0 + x1], c = lat[y1 + x0], d = lat[y1 + x1];
    return a + (b - a) * tx + (c - a) * ty + (a - b - c + d) * tx * ty;
}

// Smooth 1-D value noise in 0..1 (one row of the lattice per seed).
inline float ValueNoise1(float x, std::uint32_t seed) {
    const int fx = FloorInt(x);
    float t = x - static_cast<float>(fx);
    t = t * t * (3 - 2 * t);
    const float* row = NoiseLattice() + ((seed * 151u) & 255u) * 256;
    const float a = row[fx & 255], b = row[(fx + 1) & 255];
    return a + (b - a) * t;
}

// Fractal sum of octaves, 0..1.
inline float Fbm(float x, float y, int octaves, std::uint32_t seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * ValueNoise(x, y, seed + 977u * i);
        norm += amp;
        x = x * 2.03f + 17.1f;
        y = y * 2.03f + 5.7f;
        amp *= 0.5f;
    }
    return sum / norm;
}

// Small, fast, seeded generator (splitmix64).
class Rng {
public:
    explicit Rng(std::uint64_t seed) : _s(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (_s += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    float Uniform() { return static_cast<float>(Next() >> 40) / static_cast<float>(1ull << 24); }  // [0, 1)
    float Range(float lo, float hi) { return lo + (hi - lo) * Uniform(); }

private:
    std::uint64_t _s;
};

}  // namespace carrom::art
