// FrameTimeLabel: mean frame time and unit count on a text label.
#include "engine/demo/FrameTimeLabel.h"

#include <cstdio>
#include <numeric>

#include "engine/core/App.h"
#include "engine/core/Error.h"
#include "engine/core/Object.h"
#include "engine/nav/NavWorld.h"

namespace Engine::Demo {

// Each update stores the frame's real delta in a ring, averages it, and rewrites the label only if
// the formatted text differs. OnStart must have found the label first.
float FrameTimeLabel::MeanMs() const {
    if (recent_.empty()) return 0;
    // Deltas are in seconds, so a mean of 0.0167 becomes 16.7 ms.
    return 1000.0f * std::accumulate(recent_.begin(), recent_.end(), 0.0f) / static_cast<float>(recent_.size());
}

std::string FrameTimeLabel::Text(float meanMs, int units) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f ms \u00b7 %d units", static_cast<double>(meanMs), units);
    return text;
}

void FrameTimeLabel::OnStart() {
    label_ = GetComponent<TextLabel>();
    if (!label_) throw Error(ErrorKind::MissingObject, "FrameTimeLabel on '" + GetObject().Path() + "' needs a TextLabel on the same object");
    recent_.reserve(static_cast<size_t>(frames));
}

void FrameTimeLabel::OnUpdate(float) {
    App& app = *App::Current();
    const float real = app.Clock().realDelta;
    // The ring grows until it holds `frames` samples, then next_ points at the oldest and wraps:
    // with 3 frames, the fourth sample overwrites slot 0.
    if (recent_.size() < static_cast<size_t>(frames)) {
        recent_.push_back(real);
    } else {
        recent_[next_] = real;
        next_ = (next_ + 1) % recent_.size();
    }
    std::string text = Text(MeanMs(), app.GetService<NavWorld>().Stats().agents);
    // The label is checked each time because the reference may have gone empty since OnStart.
    if (text != shown_ && label_) {
        label_->SetText(text);
        shown_ = std::move(text);
    }
}

}  // namespace Engine::Demo
