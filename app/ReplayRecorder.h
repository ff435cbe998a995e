// ReplayRecorder: writes the replay of a run as it goes (`--record`): the header before the first
// scene loads, one line a frame at its end (real delta, the pointer events applied, a changed
// screen), each pause and resume as it is delivered, and the end line when the run stops. Every
// line is flushed, so a run that crashes leaves a replay of the frames it finished.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "app/Replay.h"
#include "engine/core/App.h"
#include "engine/input/Pointer.h"

namespace Orvekin::Runner {

/// Records one run into a replay file. It hooks into the App's phases and pointer, so it must
/// outlive the App's frames (the session keeps it until the App is gone).
class ReplayRecorder {
public:
    /// Opens `path` (truncated) and writes the header; an unwritable file is Error(Argument) naming it.
    ReplayRecorder(Engine::App& app, const std::string& path, const ReplayHeader& header);
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    /// A pause (true) or resume (false) was just delivered to the App.
    void Pause(bool paused);
    /// Writes the end line; nothing is recorded after it.
    void End();
    /// Why the file could not be written (logged once, the recording stopped there); empty when fine.
    const std::string& Failure() const { return failure_; }

private:
    void EndFrame();
    void WriteLine(const std::string& line);

    Engine::App& app_;
    std::string path_;
    std::ofstream out_;
    std::vector<Engine::PointerEvent> pointer_;  // applied in the frame that runs
    uint64_t frames_ = 0;
    ReplayScreen screen_;  // the screen as the last line left it
    bool ended_ = false;
    std::string failure_;
};

}  // namespace Orvekin::Runner
