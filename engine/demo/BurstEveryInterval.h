// BurstEveryInterval: replays a particle effect on a steady beat of scaled time by switching its
// object off and on (a ParticleSystem starts over on activation). The first burst plays `delay`
// seconds after the first frame. The effect must not be this component's object or one above it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Engine::Demo {

/// Re-activates an effect object every `interval` seconds.
class BurstEveryInterval : public Component {
public:
    Ref<Object> effect;       ///< the object whose ParticleSystems burst
    float interval = 1;       ///< seconds of scaled time between bursts
    float delay = 0;          ///< seconds of scaled time before the first burst

    /// Bursts played so far.
    int Bursts() const { return bursts_; }

    void OnStart() override;
    void OnUpdate(float dt) override;

private:
    void Fire();

    float untilBurst_ = 0;
    int bursts_ = 0;
};

}  // namespace Engine::Demo
