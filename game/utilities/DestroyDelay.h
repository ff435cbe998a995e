// DestroyDelay: removes its own object `delay` seconds (scaled time) after its start.
#pragma once

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Component.h"

namespace Orvekin::Utilities {

/// Destroys its object a designer-set time after its first frame; nothing cancels it.
class DestroyDelay : public Engine::Component {
public:
    void OnStart() override;
    static void Describe(Engine::TypeBuilder<DestroyDelay>& t) { t.Field("delay", &DestroyDelay::delay); }

private:
    float delay = 0;
};

}  // namespace Orvekin::Utilities
