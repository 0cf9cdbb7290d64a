#pragma once

#include <cstdint>

namespace engine {

// The engine's random source: one process-wide generator, seedable for repeatable runs.
class Random {
public:
    static void Seed(uint64_t seed);
    // Uniform in [0, 1].
    static float Value();
    // Uniform in [min, max].
    static float Range(float min, float max);
    // Uniform integer in [min, max) (min when max <= min).
    static int Range(int min, int max);
};

// Smooth 2D gradient noise in [0, 1], like an editor's Perlin noise: 0.5 on integer lattice points.
float PerlinNoise(float x, float y);

} // namespace engine
