// ParticleSystem: emission, simulation and the hand-off to the renderer's particle batches.
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/App.h"
#include "engine/core/Transform.h"
#include "engine/render/Quality.h"
#include "engine/render/Renderer.h"

namespace Engine {

namespace {
// Keeps a list of world-space particles, fed by bursts and by streams that depend on time or
// distance moved. Enabling only marks a start as pending; the next Simulate or StartIfPending
// turns it into Play, which resets the cycle and emits the burst. Each later step ages and moves
// the particles, drops the dead ones and then emits, with EmitExactly enforcing the limit for
// bursts and streams alike. AppendInstances turns the list into drawable form without changing it.
constexpr float kDegToRad = 0.017453292f;
constexpr float kTurn = 6.2831853f;
}

float ParticleSystem::QualityScale() const {
    App* app = App::Current();
    QualitySettings* q = app ? app->FindService<QualitySettings>() : nullptr;
    return q ? q->Current().particleScale : 1.0f;
}

// Rounds to nearest, so 20 at scale 0.33 becomes 7, while a burst of 1 at 0.4 vanishes.
int ParticleSystem::Scaled(int count) const {
    return static_cast<int>(std::lround(static_cast<float>(count) * QualityScale()));
}

void ParticleSystem::Play() {
    pendingStart_ = false;
    particles_.clear();
    playing_ = true;
    cycleTime_ = 0;
    rateCarry_ = distanceCarry_ = 0;
    // Measuring from here keeps a jump made before the start from counting as trail distance.
    lastPosition_ = GetTransform().Position();
    Emit(burstCount);
}

void ParticleSystem::Stop(bool clear) {
    playing_ = pendingStart_ = false;
    if (clear) particles_.clear();
}

void ParticleSystem::Emit(int count) { EmitExactly(Scaled(count), true); }

void ParticleSystem::EmitExactly(int count, bool spread) {
    RandomSource& rng = App::Current()->Rng();
    // A burst on a ring is spaced evenly from a random start, so it reads as a ring and not as
    // clumps; streams draw each angle. Other shapes draw nothing here, so their runs stay as they were.
    const bool ring = shape == EmitShape::Circle;
    const float start = ring && spread ? rng.Range(0.0f, kTurn) : 0.0f;
    // Once the list is full, the rest of the request is dropped, not queued.
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
        float angle = !ring ? 0.0f : spread ? start + kTurn * static_cast<float>(i) / static_cast<float>(count)
                                            : rng.Range(0.0f, kTurn);
        EmitOne(angle);
    }
}

void ParticleSystem::EmitOne(float ringAngle) {
    RandomSource& rng = App::Current()->Rng();
    const Transform& t = GetTransform();
    Vec3 scale = t.LossyScale();
    float r = radius * std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    Vec3 localDir, localPos;
    switch (shape) {
        case EmitShape::Sphere:
        case EmitShape::Hemisphere: {
            localDir = rng.OnUnitSphere();
            // Mirroring downward directions, rather than drawing again, keeps the number of random
            // draws the same as for Sphere.
            if (shape == EmitShape::Hemisphere) localDir.y = std::fabs(localDir.y);
            localPos = localDir * (r * rng.Value());
            break;
        }
        case EmitShape::Cone: {
            // The square root offsets the growth of area with distance from the axis, so particles
            // do not crowd the middle: a draw of 0.25 already gives half the cone angle.
            float angle = coneAngle * kDegToRad * std::sqrt(rng.Value());
            float around = rng.Range(0.0f, 6.2831853f);
            localDir = {std::sin(angle) * std::cos(around), std::sin(angle) * std::sin(around), std::cos(angle)};
            float d = r * std::sqrt(rng.Value());
            localPos = {d * std::cos(around), d * std::sin(around), 0};
            break;
        }
        case EmitShape::Circle: {
            localDir = {std::cos(ringAngle), 0, std::sin(ringAngle)};
            localPos = localDir * r;
            break;
        }
    }
    Particle p;
    Quat rot = t.Rotation();
    p.position = t.Position() + rot * localPos;
    p.velocity = rot * localDir * rng.Range(speedMin, speedMax);
    if (upwardSpeed != 0) p.velocity += rot * Vec3{0, upwardSpeed, 0};
    // The floor keeps the age / lifetime division in AppendInstances away from zero.
    p.lifetime = std::max(1e-3f, rng.Range(lifetimeMin, lifetimeMax));
    p.size = rng.Range(sizeMin, sizeMax);
    particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    if (pendingStart_) {
        Play();  // the burst is this frame's emission; it ages from the next step on
        return;
    }
    if (dt <= 0) return;
    // Clamped so strong drag stops a particle instead of reversing it: drag 2 keeps 0.8 of the
    // velocity at dt 0.1 and none at dt 0.6.
    float keep = std::max(0.0f, 1.0f - drag * dt);
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity.y -= gravity * dt;
        p.velocity *= keep;
        p.position += p.velocity * dt;
    }
    // Removal preserves order, which keeps the list oldest first.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    if (!playing_) return;

    cycleTime_ += dt;
    if (cycleTime_ >= duration) {
        if (!looping) {
            playing_ = false;
            return;
        }
        // Keeps the overshoot so cycles do not drift: with duration 1, a time of 1.05 carries on
        // from 0.05.
        cycleTime_ = std::fmod(cycleTime_, std::max(duration, 1e-3f));
        Emit(burstCount);
    }
    // Streams are thinned by the quality level through their rates, so low rates still emit.
    float scale = QualityScale();
    // Fractions carry over between steps: 30 per second at scale 1 and dt 0.02 adds 0.6, so the
    // first step emits nothing and the second reaches 1.2, emits one and keeps 0.2.
    rateCarry_ += rate * scale * dt;
    Vec3 position = GetTransform().Position();
    distanceCarry_ += ratePerDistance * scale * Distance(position, lastPosition_);
    lastPosition_ = position;
    int steady = static_cast<int>(rateCarry_), trail = static_cast<int>(distanceCarry_);
    rateCarry_ -= static_cast<float>(steady);
    distanceCarry_ -= static_cast<float>(trail);
    // Calls EmitExactly, not Emit, because the rates already include the quality scale.
    if (steady + trail > 0) EmitExactly(steady + trail);
}

void ParticleSystem::AppendInstances(std::vector<ParticleInstance>& out, size_t budget) const {
    // A tight budget keeps the oldest particles and leaves out the newest.
    size_t n = std::min(budget, particles_.size());
    for (size_t i = 0; i < n; ++i) {
        const Particle& p = particles_[i];
        float t = p.age / p.lifetime;
        float s = p.size * (sizeStart + (sizeEnd - sizeStart) * t);
        out.push_back({p.position, s, Lerp(colorStart, colorEnd, t)});
    }
}

void ParticleSystem::OnEnable() {
    App::Current()->GetService<Renderer>().Register(this);
    particles_.clear();
    if (playOnEnable) pendingStart_ = true;
}

void ParticleSystem::OnDisable() {
    // Also cancels a pending start, so a quick off and on begins afresh.
    Stop(true);
    if (App* app = App::Current())
        if (Renderer* r = app->FindService<Renderer>()) r->Unregister(this);
}

}  // namespace Engine
