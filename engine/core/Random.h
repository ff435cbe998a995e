// One seeded random source (PCG32, so runs repeat on every platform) and its static facade.
#pragma once

#include <cstdint>

#include "engine/math/Vec.h"

namespace Engine {

/// A seeded generator. The App owns one; use the Random facade in game code.
class RandomSource {
public:
    explicit RandomSource(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);
    /// Next raw 32-bit value.
    uint32_t Next();
    /// Float in the closed range [a, b].
    float Range(float a, float b);
    /// Integer in [a, b); a when b ≤ a.
    int Range(int a, int b);
    /// Float in [0, 1].
    float Value() { return Range(0.0f, 1.0f); }
    /// A point inside the unit ball.
    Vec3 InsideUnitSphere();
    /// A point on the unit sphere.
    Vec3 OnUnitSphere();

private:
    uint64_t state_ = 0, inc_ = 0;
};

/// The running App's random source.
namespace Random {
float Range(float a, float b);
int Range(int a, int b);
float Value();
Vec3 InsideUnitSphere();
Vec3 OnUnitSphere();
RandomSource& Source();
}  // namespace Random

}  // namespace Engine
