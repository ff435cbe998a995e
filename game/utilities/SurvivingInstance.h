// The once-per-launch guard of the start-up objects: the first one registers and survives scene
// loads; a copy brought by a reloaded scene removes its whole object at once, without a warning.
#pragma once

#include "engine/core/App.h"
#include "engine/core/Ref.h"

namespace Orvekin::Utilities {

/// Registers `self` in `instance` and keeps its object across loads, or destroys a duplicate's
/// object at once. True when `self` is the surviving one (false: `self` is gone, touch nothing).
template <class T>
bool RegisterSurvivingInstance(T& self, Engine::Ref<T>& instance) {
    Engine::App& app = *Engine::App::Current();
    if (instance) {
        app.DestroyNow(self.GetObject());
        return false;
    }
    instance = Engine::Ref<T>(&self);
    app.KeepAcrossLoads(self.GetObject());
    return true;
}

}  // namespace Orvekin::Utilities
