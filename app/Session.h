// Session: one run of `orvekin` — sets up the App and its services from the options, loads the
// start scene, runs the frames (headless or in a window) and writes the requested outputs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/Display.h"
#include "app/RunnerOptions.h"
#include "engine/core/App.h"

namespace Orvekin::Runner {

/// Exit codes of the runner.
enum ExitCode { kExitOk = 0, kExitUsage = 2, kExitData = 3 };

/// One run.
class Session {
public:
    explicit Session(Options options);
    ~Session();
    /// Runs to the end and returns the exit code; prints one line to standard error on failure.
    int Run();
    Engine::App& GetApp() { return *app_; }

private:
    void Configure();
    void ReadBuildConfigs();
    void ApplyOverrides();
    void StartScript();
    bool StepHeadless();
    void Finish();
    void WriteStats() const;

    Options options_;
    Display display_;  // declared first: the App's renderer frees its GL objects while the context lives
    std::unique_ptr<Engine::App> app_;
    std::string dataError_;
    std::vector<double> frameMs_;
};

/// Entry point shared by main() and the runner tests.
int Main(const std::vector<std::string>& args);

}  // namespace Orvekin::Runner
