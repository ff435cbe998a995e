// FrameTimeLabel: shows on the TextLabel of its object the mean real frame time over the last
// `frames` frames and how many units walk the surface, as "16.7 ms · 200 units". The text is
// set only when the shown figures change, so the label is not laid out again every frame.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/TextLabel.h"

namespace Engine::Demo {

/// A frame-time read-out.
class FrameTimeLabel : public Component {
public:
    int frames = 30;  ///< frames averaged

    /// Mean real frame time over the frames seen (at most `frames`), milliseconds.
    float MeanMs() const;
    /// The text for a mean frame time and a unit count ("16.7 ms · 200 units").
    static std::string Text(float meanMs, int units);

    void OnStart() override;
    void OnUpdate(float dt) override;

private:
    Ref<TextLabel> label_;
    std::vector<float> recent_;  ///< a ring of the last `frames` real deltas, seconds
    size_t next_ = 0;
    std::string shown_;
};

}  // namespace Engine::Demo
