// ResetProgressButton: the debug strip's reset. It leaves the game as a fresh install finds it:
// every stored value is deleted, whatever holds progress in memory drops it, the first-launch
// defaults of the platform are written again, and the scene is reloaded on level number 0. The
// device identifier, kept in a file of its own, stays.
#pragma once

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Routine.h"

namespace Orvekin::UI::Debug {

/// Bound by the designer to a button's press.
class ResetProgressButton : public Engine::Component {
public:
    /// Resets at the end of this frame, then reloads the scene.
    void ResetProgress();

    static void Describe(Engine::TypeBuilder<ResetProgressButton>&) {}

private:
    Engine::Routine ResetAtEndOfFrame();

    bool pending = false;  ///< a reset waits for the frame's end; more taps in that frame add nothing
};

}  // namespace Orvekin::UI::Debug
