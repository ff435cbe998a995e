// PCG32 generator and the draws the game uses.
#include "engine/core/Random.h"

#include <cmath>

#include "engine/core/App.h"

namespace Engine {

// Forcing the increment odd is what gives the generator its full period. The two Next calls mix
// the seed into the state before the first value is handed out.
void RandomSource::Seed(uint64_t seed) {
    state_ = 0;
    inc_ = (seed << 1u) | 1u;
    Next();
    state_ += 0x853c49e6748fea9bULL ^ seed;
    Next();
}

uint32_t RandomSource::Next() {
    uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    uint32_t rot = static_cast<uint32_t>(old >> 59u);
    // A rotation of 0 would shift left by 32, which is undefined; the mask turns that into a shift
    // by 0.
    return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
}

float RandomSource::Range(float a, float b) {
    // 24 random bits over [0, 2^24] inclusive of both ends.
    double unit = static_cast<double>(Next() % 16777217u) / 16777216.0;
    return static_cast<float>(a + (static_cast<double>(b) - a) * unit);
}

// An empty range returns without drawing, so the sequence does not advance. The 64-bit span holds
// even the full int range. Range(-2, 3) has span 5; a draw of 13 leaves 3 and gives 1.
int RandomSource::Range(int a, int b) {
    if (b <= a) return a;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
    return static_cast<int>(a + static_cast<int64_t>(Next() % span));
}

Vec3 RandomSource::InsideUnitSphere() {
    while (true) {
        Vec3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (p.SqrLength() <= 1.0f) return p;
    }
}

Vec3 RandomSource::OnUnitSphere() {
    while (true) {
        Vec3 p = InsideUnitSphere();
        float l = p.Length();
        // Rejects points too near the centre, where the division would be by almost zero.
        if (l > 1e-4f) return p / l;
    }
}

namespace Random {
RandomSource& Source() {
    static RandomSource idle;
    App* app = App::Current();
    return app ? app->Rng() : idle;
}
float Range(float a, float b) { return Source().Range(a, b); }
int Range(int a, int b) { return Source().Range(a, b); }
float Value() { return Source().Value(); }
Vec3 InsideUnitSphere() { return Source().InsideUnitSphere(); }
Vec3 OnUnitSphere() { return Source().OnUnitSphere(); }
}  // namespace Random

}  // namespace Engine
