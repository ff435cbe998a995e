// ParticleSystem: plays on activation, starts over after off/on, repeats under one seed, ends,
// loops, trails behind a moving emitter, is thinned by the quality level, and its shapes (a ring
// among them) start and aim where they promise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/App.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Quality.h"

using namespace Engine;

namespace {

// These cases drive emitters through whole app frames, or through Play and Simulate directly, and
// then read the live particles back. Activation starts a system, but its burst waits for the next
// frame, so settings and placement made in between still count. Play, in contrast, fills the
// particle list at once, which lets the shape cases check starts and velocities before anything
// has moved. The fixed step of a sixtieth of a second lets the expected ages and counts be worked
// out by hand.
constexpr float kDt = 1.0f / 60.0f;

class ParticleSystemTest : public ::testing::Test {
protected:
    App app;
    // The fields are set after AddComponent has started the system, which works because the burst
    // comes with the first step. Both lifetime limits are 1 s, so particles of one burst die
    // together and the counts are exact. A burst of 0 leaves emission to the rates.
    ParticleSystem& Make(int burst = 30) {
        Object& o = app.CreateObject("Burst");
        auto& ps = o.AddComponent<ParticleSystem>();
        ps.burstCount = burst;
        ps.lifetimeMin = ps.lifetimeMax = 1.0f;
        return ps;
    }
    // The same step is passed for both time arguments, so n steps advance the app by n / 60 s.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) app.Step(kDt, kDt);
    }
};

TEST_F(ParticleSystemTest, BurstsWhenItsObjectActivatesAndStartsOverAfterOffOn) {
    ParticleSystem& ps = Make();
    EXPECT_TRUE(ps.IsPlaying());
    Steps(1);
    EXPECT_EQ(ps.Particles().size(), 30u) << "the burst comes in the first frame after activation";
    Steps(20);
    ASSERT_EQ(ps.Particles().size(), 30u);
    // Twenty steps after the burst frame make an age of about 0.333 s, just above the bound.
    EXPECT_GT(ps.Particles()[0].age, 0.3f);
    ps.GetObject().SetActive(false);
    EXPECT_TRUE(ps.Particles().empty()) << "switching off clears the particles";
    EXPECT_FALSE(ps.IsAlive());
    ps.GetObject().SetActive(true);
    Steps(1);
    ASSERT_EQ(ps.Particles().size(), 30u);
    // The age is exactly 0 because a particle is not aged in the frame that emits it. Any survivor
    // of the first run would be older.
    for (const Particle& p : ps.Particles()) EXPECT_EQ(p.age, 0) << "a fresh burst, not the old particles";
}

TEST_F(ParticleSystemTest, SameSeedGivesTheSameParticles) {
    // Each run has an app of its own, seeded before the system exists, so no random number drawn
    // earlier can shift the sequence. Ten steps let velocity and gravity reach the positions too,
    // and those are compared exactly.
    auto run = [](uint64_t seed) {
        App a;
        a.Rng().Seed(seed);
        auto& ps = a.CreateObject("Burst").AddComponent<ParticleSystem>();
        ps.gravity = 9.8f;
        for (int i = 0; i < 10; ++i) a.Step(kDt, kDt);
        std::vector<Vec3> out;
        for (const Particle& p : ps.Particles()) out.push_back(p.position);
        return out;
    };
    EXPECT_EQ(run(7), run(7));
    EXPECT_NE(run(7), run(8));
}

TEST_F(ParticleSystemTest, NonLoopingSystemEndsAndLoopingOneBurstsEachCycle) {
    ParticleSystem& once = Make(10);
    once.duration = 0.5f;
    ParticleSystem& loop = Make(10);
    loop.looping = true;
    loop.duration = 0.5f;
    // Leaves ample room for overlapping bursts, so the count below reflects the cycles and not the
    // cap.
    loop.maxParticles = 1000;
    Steps(45);  // 0.75 s: the loop has begun its second cycle
    // Cycles begin at 0 s and 0.5 s. At 0.75 s the first ten particles have not reached their
    // one-second life, so both bursts are present: 10 + 10.
    EXPECT_EQ(loop.Particles().size(), 20u);
    EXPECT_FALSE(once.IsPlaying()) << "its one cycle has ended";
    Steps(30);  // past the first particles' one-second life
    // After 75 steps, or 1.25 s, the single burst has died out. IsPlaying turned false when the
    // cycle ended, whereas IsAlive has to wait for the last particle.
    EXPECT_FALSE(once.IsAlive());
    EXPECT_TRUE(loop.IsPlaying());
}

TEST_F(ParticleSystemTest, BurstStartsWhereTheEffectWasPlacedAfterActivation) {
    ParticleSystem& ps = Make();
    // With no radius every particle starts exactly at the emitter, which allows the exact position
    // comparison below.
    ps.radius = 0;
    ps.GetObject().SetActive(false);
    ps.GetObject().SetActive(true);
    ps.GetTransform().SetPosition({4, 0.1f, -2});  // activate, then place: the flask's burst does this
    Steps(1);
    ASSERT_FALSE(ps.Particles().empty());
    for (const Particle& p : ps.Particles()) EXPECT_EQ(p.position, (Vec3{4, 0.1f, -2}));
}

TEST_F(ParticleSystemTest, ShapesAimWhereTheyPromise) {
    ParticleSystem& cone = Make(200);
    cone.maxParticles = 400;
    cone.shape = EmitShape::Cone;
    cone.coneAngle = 20;
    cone.GetTransform().SetRotation(Quat::Euler(-90, 0, 0));  // forward points up
    cone.Play();
    // The y of a unit velocity is the cosine of its angle to straight up. The bound is taken at
    // 20.5°, half a degree wider than the cone, to absorb rounding, and 0.01745 turns degrees into
    // radians.
    for (const Particle& p : cone.Particles())
        EXPECT_GT(p.velocity.Normalized().y, std::cos(20.5f * 0.017453292f)) << "cone along the forward";
    ParticleSystem& dome = Make(200);
    dome.shape = EmitShape::Hemisphere;
    dome.Play();
    for (const Particle& p : dome.Particles()) EXPECT_GE(p.velocity.y, 0) << "hemisphere opens upwards";
}

// One emitter setup for the circle shape. Tilting and turning it shows that the ring follows the
// emitter's own axes and not the world's.
struct RingCase {
    const char* name;
    Vec3 euler;         ///< the emitter's rotation
    float upwardSpeed;  ///< along the emitter's own up
    bool stream;        ///< emitted over time instead of in one burst
};

// Combines the fixture's app and helpers with parameters. WithParamInterface is used because the
// fixture already brings the Test base.
class CircleEmitter : public ParticleSystemTest, public ::testing::WithParamInterface<RingCase> {};

TEST_P(CircleEmitter, StartsOnTheRingAndFliesOutwards) {
    const RingCase& c = GetParam();
    ParticleSystem& ring = Make(c.stream ? 0 : 24);
    ring.shape = EmitShape::Circle;
    ring.radius = 1.5f;
    ring.speedMin = 2;
    ring.speedMax = 3;
    ring.upwardSpeed = c.upwardSpeed;
    if (c.stream) {
        // At 600 per second, 0.04 s of simulation yields about 24 particles. The check below asks
        // for 20, so rounding of the emission does not matter.
        ring.rate = 600;
        ring.looping = true;
    }
    const Vec3 centre{2, 1, -3};
    ring.GetTransform().SetPositionAndRotation(centre, Quat::Euler(c.euler));
    ring.Play();
    if (c.stream) ring.Simulate(0.04f);
    ASSERT_GE(ring.Particles().size(), c.stream ? 20u : 24u);
    // Undoing the emitter's rotation brings every case back to a flat ring around the origin, so
    // the same checks serve the tilted one.
    const Quat toLocal = ring.GetTransform().Rotation().Inverse();
    std::vector<float> angles;
    for (const Particle& p : ring.Particles()) {
        // The position is compared with the ring itself, so a particle must still be at its
        // starting point, in the stream case after Simulate as well.
        Vec3 start = toLocal * (p.position - centre);
        Vec3 v = toLocal * p.velocity;
        EXPECT_NEAR(start.y, 0, 1e-4f) << "in the emitter's xz plane";
        EXPECT_NEAR(std::hypot(start.x, start.z), 1.5f, 1e-4f) << "on the edge, not inside";
        Vec3 outward = Vec3{start.x, 0, start.z}.Normalized();
        Vec3 flat{v.x, 0, v.z};
        EXPECT_NEAR(Dot(flat.Normalized(), outward), 1, 1e-4f) << "flies straight out from the centre";
        // The speed range applies to the outward part alone. The upward speed is added on top and
        // checked separately, so the full velocity may be longer than 3.
        EXPECT_GE(flat.Length(), 2 - 1e-4f);
        EXPECT_LE(flat.Length(), 3 + 1e-4f);
        EXPECT_NEAR(v.y, c.upwardSpeed, 1e-4f);
        angles.push_back(std::atan2(start.z, start.x));
    }
    // Even spacing is asked of a burst, where all particles share out the circle at once, and not
    // of a stream.
    if (c.stream) return;
    // The angles from atan2 come in emission order and run from -π to π. Once sorted, neighbours
    // must lie 2π / 24, about 0.262 radians, apart. The gap across the ±π seam is not compared.
    std::sort(angles.begin(), angles.end());
    for (size_t i = 1; i < angles.size(); ++i)
        EXPECT_NEAR(angles[i] - angles[i - 1], 6.2831853f / 24, 1e-3f) << "a burst is spaced evenly round the ring";
}

INSTANTIATE_TEST_SUITE_P(Rings, CircleEmitter,
                         ::testing::Values(RingCase{"FlatBurst", {0, 0, 0}, 0, false},
                                           RingCase{"TiltedRisingBurst", {30, 45, 10}, 1.5f, false},
                                           RingCase{"Stream", {0, 90, 0}, 0.5f, true}),
                         [](const ::testing::TestParamInfo<RingCase>& info) { return std::string(info.param.name); });

// Ten moves of 0.125 make 1.25 units, or 12.5 particles at ten per unit, and the half left over is
// not emitted. All of them are younger than their one-second life when counted.
TEST_F(ParticleSystemTest, TrailEmitsByDistanceMoved) {
    ParticleSystem& trail = Make(0);
    trail.ratePerDistance = 10;
    trail.looping = true;
    trail.maxParticles = 1000;
    Steps(5);
    EXPECT_TRUE(trail.Particles().empty()) << "a resting emitter leaves no trail";
    for (int i = 0; i < 10; ++i) {
        trail.GetTransform().Translate({0.125f, 0, 0});
        Steps(1);
    }
    EXPECT_EQ(trail.Particles().size(), 12u) << "1.25 units moved at ten per unit";
}

TEST_F(ParticleSystemTest, LowQualityEmitsAShareOfTheBurst) {
    auto& quality = app.GetService<QualitySettings>();
    QualityLevel low;
    low.name = "Low";
    low.particleScale = 0.25f;
    // Index 0 is the reduced level and index 1 a default one. The level is chosen before the
    // system is made, so its first burst is already thinned: 40 × 0.25 = 10.
    quality.SetLevels({low, QualityLevel{}});
    quality.SetQualityLevel(0);
    ParticleSystem& ps = Make(40);
    Steps(1);
    EXPECT_EQ(ps.Particles().size(), 10u);
    quality.SetQualityLevel(1);
    ps.Play();
    // Playing again starts over at the new level: 40 particles, not 40 on top of the earlier 10.
    EXPECT_EQ(ps.Particles().size(), 40u);
}

}  // namespace
