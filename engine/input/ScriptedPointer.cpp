// ScriptedPointer: queues each frame's steps before the pointer applies them.
#include "engine/input/ScriptedPointer.h"

#include <algorithm>

#include "engine/core/Error.h"
#include "engine/core/Format.h"
#include "engine/input/Pointer.h"

namespace Engine {

ScriptedPointer::ScriptedPointer(App& app) : app_(app) {
    app.GetService<Pointer>().AddFeeder([this] { QueueDueSteps(); });
}

void ScriptedPointer::Play(PointerScript script, Projector projector) {
    if (script.HasWorldSteps() && !projector)
        throw Error(ErrorKind::Argument,
                    Format("Pointer script '{0}' has world points: give a projector through the main camera", script.file));
    script_ = std::move(script);
    projector_ = std::move(projector);
    next_ = 0;
}

void ScriptedPointer::Append(const PointerScriptStep& step) {
    if (step.isWorld && !projector_)
        throw Error(ErrorKind::Argument, "A world step was appended to a pointer script played without a projector");
    const uint64_t earliest = std::max(script_.steps.empty() ? 0 : script_.steps.back().frame, app_.Clock().frame + 1);
    if (step.frame < earliest)
        throw Error(ErrorKind::Argument, Format("A pointer step for frame {0} was appended at frame {1}: steps go in frame order, "
                                                "after the frame in progress",
                                                step.frame, app_.Clock().frame));
    script_.steps.push_back(step);
}

void ScriptedPointer::QueueDueSteps() {
    Pointer& pointer = app_.GetService<Pointer>();
    const uint64_t frame = app_.Clock().frame;
    // Steps for frames already gone (frame 0, or a script started late) play now, in order.
    for (; next_ < script_.steps.size() && script_.steps[next_].frame <= frame; ++next_) {
        const PointerScriptStep& step = script_.steps[next_];
        Vec2 at = step.screen;
        if (step.isWorld) {
            // A tap that can not be placed would silently drop the rest of a scripted play: the
            // script does not fit the scene, which is a data error that stops a headless run.
            try {
                at = projector_(step.world);
            } catch (const std::exception& e) {
                ++next_;
                throw Error(ErrorKind::Data, Format("{0}:{1}: field 'world' could not be projected: {2}", script_.file, step.line, e.what()));
            }
        }
        pointer.Queue({step.type, at});
    }
}

}  // namespace Engine
