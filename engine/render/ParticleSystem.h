// ParticleSystem: a burst, a steady stream or a trail of soft camera-facing particles. It plays
// when its object activates (or the component is enabled) and starts over after off/on; the start
// waits for the next simulation step or draw, so code that activates an effect and then places it
// gets the burst where it placed it. Random draws come from the App's seeded source so runs
// repeat; time is scaled game time.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Rgba.h"
#include "engine/render/GpuDevice.h"

namespace Engine {

/// Where new particles start and which way they fly.
enum class EmitShape : uint8_t {
    Sphere,      ///< anywhere in a ball of `radius`, flying outwards
    Hemisphere,  ///< the upper half (local +y) of the ball, flying outwards
    Cone,        ///< from a disc of `radius`, flying along local +z within `coneAngle`
    Circle,      ///< on the edge of a circle of `radius` in the local xz plane, flying outwards (a ring)
};

/// One live particle (world space).
struct Particle {
    Vec3 position;
    Vec3 velocity;
    float age = 0;
    float lifetime = 1;
    float size = 1;
};

/// A particle emitter.
class ParticleSystem : public Component {
public:
    // ---- emission ----
    bool playOnEnable = true;    ///< start playing whenever the component becomes enabled and active
    bool looping = false;        ///< start a new cycle every `duration` seconds
    float duration = 1;          ///< length of one cycle in seconds
    int burstCount = 20;         ///< particles emitted at the start of each cycle
    float rate = 0;              ///< particles per second during a cycle
    float ratePerDistance = 0;   ///< particles per world unit the emitter moves (trails)
    int maxParticles = 256;      ///< live particles of this system at most
    // ---- start values (random in [min, max]) ----
    float lifetimeMin = 0.5f, lifetimeMax = 1.0f;
    float speedMin = 2, speedMax = 4;
    float sizeMin = 0.15f, sizeMax = 0.3f;
    // ---- shape ----
    EmitShape shape = EmitShape::Sphere;
    float radius = 0.25f;        ///< world units, times the object's largest scale
    float coneAngle = 25;        ///< half-angle in degrees (Cone)
    float upwardSpeed = 0;       ///< added to every start velocity along local +y (a ring that rises)
    // ---- over lifetime ----
    float gravity = 0;           ///< downward acceleration in units per second squared
    float drag = 0;              ///< velocity lost per second, as a fraction
    float sizeStart = 1, sizeEnd = 0;  ///< size multiplier at birth and at death
    Rgba colorStart{1, 1, 1, 1}, colorEnd{1, 1, 1, 0};  ///< colour at birth and at death
    ParticleBlend blend = ParticleBlend::Alpha;

    /// Clears and starts from the beginning of the first cycle (emits the burst at once).
    void Play();
    /// Runs the start asked for by an activation, if one is pending.
    void StartIfPending() {
        if (pendingStart_) Play();
    }
    /// Stops emitting; `clear` also removes the live particles.
    void Stop(bool clear = false);
    /// Emitting, or live particles left.
    bool IsAlive() const { return pendingStart_ || playing_ || !particles_.empty(); }
    bool IsPlaying() const { return pendingStart_ || playing_; }
    /// Emits `count` particles now (scaled by the quality level).
    void Emit(int count);
    /// Advances by `dt` seconds: ages, moves, removes dead particles and emits.
    void Simulate(float dt);
    /// The live particles, oldest first.
    const std::vector<Particle>& Particles() const { return particles_; }
    /// Appends the drawable form of the live particles.
    void AppendInstances(std::vector<ParticleInstance>& out, size_t budget) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate(float dt) override { Simulate(dt); }

private:
    /// `spread`: a burst, whose Circle particles are spaced evenly around the ring.
    void EmitExactly(int count, bool spread = false);
    /// `ringAngle`: where on the ring, in radians (Circle only).
    void EmitOne(float ringAngle);
    float QualityScale() const;
    int Scaled(int count) const;

    std::vector<Particle> particles_;
    bool playing_ = false;
    bool pendingStart_ = false;
    float cycleTime_ = 0;
    float rateCarry_ = 0, distanceCarry_ = 0;
    Vec3 lastPosition_;
};

}  // namespace Engine
