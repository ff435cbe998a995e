// record-play: plays a pointer script in the game's window as a person's mouse would, and records
// it (`orvekin --record`): each step becomes an SDL mouse event pushed into SDL's queue, so it
// travels the real window path (GameLoop → SdlInput → Pointer) and the frames run on real time.
// Made for recordings of windowed play that can be made again on a display with no one at it
// (Xvfb), e.g. the committed replays under tests/replays/ (docs/replays.md).
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/RunnerOptions.h"
#include "app/Session.h"
#include "engine/core/App.h"
#include "engine/core/Error.h"
#include "engine/input/PointerScript.h"
#include "engine/platform/SyntheticEvents.h"
#include "engine/platform/WindowView.h"
#include "engine/render/Camera.h"

namespace {

using namespace Engine;
namespace Runner = Orvekin::Runner;

constexpr const char* kUsage = R"(record-play: plays a pointer script in the window through SDL's event queue and records it.

  record-play --script FILE [--tail N] [--blur-after F]... --record REPLAY [orvekin flags...]

  --script FILE     the pointer script (the --script format; a step plays in its frame, from frame 2)
  --tail N          frames to run after the last step before the window closes (default 120)
  --blur-after F    the window is minimised and restored after frame F: a pause and a resume
                    (may repeat)

Every other flag goes to the game as `orvekin` takes it (--record is required; --headless,
--frames and --replay are refused: the frames run on real time until the script ends).
Exit codes: those of orvekin.
)";

[[noreturn]] void Usage(const std::string& why) {
    std::fprintf(stderr, "record-play: %s (see --help)\n", why.c_str());
    std::exit(Runner::kExitUsage);
}

uint64_t WholeNumber(const std::string& flag, const std::string& v) {
    char* end = nullptr;
    const unsigned long long n = std::strtoull(v.c_str(), &end, 10);
    if (v.empty() || v[0] == '-' || *end || n > 10000000) Usage(flag + " expects a whole number from 0 to 10000000, got '" + v + "'");
    return n;
}

/// Pushes each step's SDL event at the end of the frame before its own, and the window's focus
/// changes and its close when their frames come.
class WindowDriver {
public:
    WindowDriver(PointerScript script, uint64_t tail, std::set<uint64_t> blurs) : script_(std::move(script)), blurs_(std::move(blurs)) {
        lastFrame_ = (script_.steps.empty() ? 1 : script_.steps.back().frame) + tail;
    }

    /// Called at the end of every frame.
    void EndFrame(App& app) {
        Window* window = app.GetService<WindowView>().Shown();
        if (!window) return;
        const uint64_t frame = app.Clock().frame;
        for (; next_ < script_.steps.size() && script_.steps[next_].frame <= frame + 1; ++next_) {
            const PointerScriptStep& step = script_.steps[next_];
            Vec2 at = step.screen;
            if (step.isWorld) {
                const Vec3 s = Camera::Main().WorldToScreenPoint(step.world);
                at = {s.x, s.y};
            }
            if (step.type == PointerEventType::Down) held_ = true;
            SyntheticEvents::PushPointer(*window, step.type, at, held_);
            if (step.type == PointerEventType::Up) held_ = false;
        }
        if (blurs_.count(frame)) {
            SyntheticEvents::PushMinimized(*window, true);
            SyntheticEvents::PushMinimized(*window, false);
        }
        if (frame == lastFrame_) SyntheticEvents::PushQuit();
    }

private:
    PointerScript script_;
    std::set<uint64_t> blurs_;
    uint64_t lastFrame_ = 0;
    size_t next_ = 0;
    bool held_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    std::string scriptPath;
    uint64_t tail = 120;
    std::set<uint64_t> blurs;
    std::vector<std::string> game;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) Usage(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--script") {
            scriptPath = value();
        } else if (arg == "--tail") {
            tail = WholeNumber(arg, value());
        } else if (arg == "--blur-after") {
            blurs.insert(WholeNumber(arg, value()));
        } else {
            game.push_back(arg);
        }
    }
    if (scriptPath.empty()) Usage("--script is required: the pointer script to play");
    Runner::Options options;
    try {
        options = Runner::Parse(game);
        if (options.headless || options.frames || !options.replay.empty())
            Usage("--headless, --frames and --replay do not go with record-play: it plays in the window on real time");
        if (options.record.empty()) Usage("--record is required: the replay file to write");
        Runner::CheckOutputFiles(options);
    } catch (const Runner::UsageError& e) {
        Usage(e.what());
    }
    PointerScript script;
    try {
        script = PointerScript::Load(scriptPath);
    } catch (const Error& e) {
        std::fprintf(stderr, "record-play: %s\n", e.what());
        return e.Kind() == ErrorKind::Data ? Runner::kExitData : Runner::kExitUsage;
    }
    // Other windows on the display (tests running beside it) may take the focus: that must not
    // pause a run no one is there to bring back.
    options.pauseWhenUnfocused = false;
    Runner::Session session(std::move(options));
    // Owned by the hook: the App keeps its hooks as long as it lives.
    auto driver = std::make_shared<WindowDriver>(std::move(script), tail, std::move(blurs));
    App& app = session.GetApp();
    app.AddPhaseHook(Phase::EndOfFrame, [driver, &app] { driver->EndFrame(app); });
    return session.Run();
}
