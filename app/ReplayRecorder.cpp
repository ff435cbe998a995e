// ReplayRecorder: the header, a line at each frame's end, pauses as they come, the end line.
#include "app/ReplayRecorder.h"

#include "engine/core/Error.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/render/Screen.h"

namespace Orvekin::Runner {

using namespace Engine;

namespace {
ReplayScreen ScreenNow(App& app, uint64_t frame) {
    const Screen& s = app.GetService<Screen>();
    const Engine::PixelRect a = s.SafeArea();
    return {frame, s.Width(), s.Height(), {a.x, a.y, a.width, a.height}};
}

bool SameScreen(const ReplayScreen& a, const ReplayScreen& b) {
    return a.width == b.width && a.height == b.height && a.safeArea.x == b.safeArea.x && a.safeArea.y == b.safeArea.y &&
           a.safeArea.width == b.safeArea.width && a.safeArea.height == b.safeArea.height;
}
}  // namespace

ReplayRecorder::ReplayRecorder(App& app, const std::string& path, const ReplayHeader& header)
    : app_(app), path_(path), out_(path, std::ios::binary | std::ios::trunc) {
    if (!out_) throw Error(ErrorKind::Argument, Format("Can not write the replay file '{0}'", path));
    screen_ = {0, header.screenWidth, header.screenHeight, header.safeArea};
    WriteLine(ReplayHeaderLine(header));
    app.GetService<Pointer>().AddObserver([this](const std::vector<PointerEvent>& events) {
        if (!ended_) pointer_.insert(pointer_.end(), events.begin(), events.end());
    });
    app.AddPhaseHook(Phase::EndOfFrame, [this] { EndFrame(); });
}

void ReplayRecorder::EndFrame() {
    if (ended_) return;
    ++frames_;
    // The screen changes in a frame's input phase (a resized window), so the frame that first
    // saw the new size carries it.
    ReplayScreen now = ScreenNow(app_, frames_);
    const bool changed = !SameScreen(now, screen_);
    if (changed) screen_ = now;
    WriteLine(ReplayFrameLine(frames_, app_.Clock().realDelta, pointer_, changed ? &now : nullptr));
    pointer_.clear();
}

void ReplayRecorder::Pause(bool paused) {
    if (!ended_) WriteLine(ReplayPauseLine(paused));
}

void ReplayRecorder::End() {
    if (ended_) return;
    WriteLine(ReplayEndLine(frames_));
    ended_ = true;
}

void ReplayRecorder::WriteLine(const std::string& line) {
    out_ << line << '\n';
    out_.flush();
    if (out_) return;
    // A full disk must not pass for a whole recording: stop, say so once, and fail the run at its end.
    ended_ = true;
    failure_ = Format("The replay file '{0}' could not be written after frame {1} (is the disk full?): the recording stops there",
                      path_, frames_);
    Log::Error(failure_);
}

}  // namespace Orvekin::Runner
