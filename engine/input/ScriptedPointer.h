// ScriptedPointer: plays a PointerScript into the Pointer, frame by frame, for headless runs.
// World points are projected through a callback when their step plays, so input needs no renderer.
#pragma once

#include <functional>

#include "engine/core/App.h"
#include "engine/input/PointerScript.h"

namespace Engine {

/// Plays a pointer script (an App service; the runner's --script).
class ScriptedPointer : public Service {
public:
    /// Maps a world point to screen pixels (origin bottom-left) through the main camera.
    using Projector = std::function<Vec2(Vec3)>;

    explicit ScriptedPointer(App& app);

    /// Starts playing `script`; a script with world points needs a projector (Error(Argument) without one).
    void Play(PointerScript script, Projector projector = {});
    /// Adds a step after the script's last one, for a driver that decides as the run goes (the
    /// level validator's bot). Error(Argument) for a frame before the last step's or already
    /// played, and for a world step with no projector.
    void Append(const PointerScriptStep& step);
    /// True once every step has been queued.
    bool Finished() const { return next_ >= script_.steps.size(); }

private:
    void QueueDueSteps();

    App& app_;
    PointerScript script_;
    Projector projector_;
    size_t next_ = 0;
};

}  // namespace Engine
