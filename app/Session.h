// Session: one run of `orvekin` — sets up the App and its services from the options, loads the
// start scene, runs the frames (headless or in a window) and writes the requested outputs.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Display.h"
#include "app/FrameTimeSummary.h"
#include "app/Replay.h"
#include "app/ReplayRecorder.h"
#include "app/RunnerOptions.h"
#include "app/StderrLog.h"
#include "engine/core/App.h"

namespace Orvekin::Runner {

/// Exit codes of the runner.
enum ExitCode { kExitOk = 0, kExitUsage = 2, kExitData = 3 };

/// What a program that links the runner may do inside a headless run it drives itself (the level
/// validator plays a bot this way); the `orvekin` binary sets none, so it has no control channel.
struct SessionHooks {
    /// Once the start scene is loaded and the script (if any) plays, before the first frame.
    std::function<void(Engine::App&)> started;
    /// After every headless frame; false ends the run there, as reaching --frames would.
    std::function<bool(Engine::App&)> afterFrame;
};

/// One run.
class Session {
public:
    explicit Session(Options options, SessionHooks hooks = {});
    ~Session();
    /// Runs to the end and returns the exit code; prints one line to standard error on failure.
    int Run();
    Engine::App& GetApp() { return *app_; }

private:
    int RunToEnd();
    void LoadReplay();
    void PrepareReplaySaveDir();
    void Configure();
    void StartRecording();
    void RunReplay();
    void DeliverPause(bool paused);
    void ReadBuildConfigs();
    void SetSceneSource();
    void ApplyOverrides();
    void StartScript();
    bool StepHeadless(double dt);
    void Finish();
    void WriteStats() const;
    void PrintFailure(const std::string& message) const;

    Options options_;
    SessionHooks hooks_;
    StderrLog stderrLog_;  // outlives the App, which may log while it shuts down
    Display display_;  // declared before the App: the App's renderer frees its GL objects while the context lives
    std::optional<Replay> replay_;
    std::filesystem::path replaySaveDir_;  // the fresh folder made for a replay without --save-dir, removed at the end
    Engine::PreferenceValues startPrefs_;   // what the save folder held when the run started (a recording's header)
    std::unique_ptr<ReplayRecorder> recorder_;  // hooked into the App: goes after it
    std::unique_ptr<Engine::App> app_;
    bool paused_ = false;  // the last pause the session delivered (headless runs and replays)
    std::string dataError_;
    bool dataErrorShown_ = false;  // the error that stopped the run is already on standard error
    FrameTimeSummary frameTimes_;
};

/// Entry point shared by main() and the runner tests.
int Main(const std::vector<std::string>& args);

}  // namespace Orvekin::Runner
