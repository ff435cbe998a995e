// The runner's session: configuration, scene start, frame loop, outputs and exit codes.
#include "app/Session.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/BuildConfig.h"
#include "app/ModuleSetup.h"
#include "engine/assets/Assets.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/assets/SceneFiles.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/events/EventLog.h"
#include "engine/input/Pointer.h"
#include "engine/input/ScriptedPointer.h"
#include "engine/services/AnalyticsSink.h"
#include "engine/services/Device.h"
#include "engine/services/PreferenceStore.h"
#include "engine/services/SdkSettings.h"

namespace Orvekin::Runner {

using namespace Engine;
namespace fs = std::filesystem;

namespace {

fs::path ExecutableDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

// Installed beside the binary, else the source tree's resources/.
fs::path DefaultResources() {
    fs::path dir = ExecutableDir();
    for (fs::path candidate : {dir / "resources", dir / ".." / "share" / "orvekin" / "resources"})
        if (fs::is_directory(candidate)) return candidate;
    return fs::path(ORVEKIN_SOURCE_DIR) / "resources";
}

// The same folder the platform's preference path gives on this OS (~/.local/share/Orvekin/Orvekin).
fs::path DefaultSaveDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "Orvekin" / "Orvekin";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local" / "share" / "Orvekin" / "Orvekin";
    return fs::temp_directory_path() / "Orvekin";
}

double PeakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

}  // namespace

Session::Session(Options options) : options_(std::move(options)), app_(std::make_unique<App>()) {}

Session::~Session() = default;

void Session::Configure() {
    App& app = *app_;
    if (!options_.quiet) app.Logs().Attach(&stderrLog_);
    app.Rng().Seed(options_.seed);
    // A data error anywhere (a hook, a routine, a tween callback, a deferred scene load) ends a
    // headless run with exit code 3 and that one line.
    app.OnHookError.Subscribe([this](const HookError& e) {
        if (e.kind != ErrorKind::Data || !dataError_.empty()) return;
        dataError_ = e.message;
        dataErrorShown_ = !options_.quiet && stderrLog_.LastError() == e.message;
        stderrLog_.MuteErrorsOfFrame(Time::Frame());
    });
    app.GetService<ResourceFolder>().SetRoot(options_.resources.empty() ? DefaultResources() : fs::path(options_.resources));
    SetSceneSource();  // first: a bad --scene is refused before anything is written

    EventLog& events = app.GetService<EventLog>();
    if (!options_.events.empty()) events.Open(options_.events);
    events.ObserveEvery(options_.observe);

    fs::path saveDir = options_.saveDir.empty() ? DefaultSaveDir() : fs::path(options_.saveDir);
    app.GetService<PreferenceStore>().Configure(saveDir);
    Device& device = app.GetService<Device>();
    if (options_.platform.empty()) {
        device.Configure(saveDir);
    } else {
        device.Configure(saveDir, options_.platform);
    }
    app.GetService<AnalyticsSink>().Configure(saveDir);
    InstallModules(app);
    ReadBuildConfigs();
    ApplyOverrides();
}

void Session::SetSceneSource() {
    auto scenes = std::make_unique<SceneFiles>(*app_);
    if (!options_.scene.empty() && scenes->BuildIndexOf(options_.scene) < 0) {
        std::string names;
        for (int i = 0; i < scenes->Count(); ++i) {
            if (i > 0) names += ", ";
            names += scenes->NameAt(i);
        }
        throw UsageError("--scene expects a scene of scenes/build.json (" + names + "), got '" + options_.scene + "'");
    }
    app_->SetSceneSource(std::move(scenes));
}

void Session::ReadBuildConfigs() {
    std::error_code ec;
    fs::path workDir = fs::current_path(ec);
    for (const fs::path& file : FindBuildConfigs(ec ? fs::path() : workDir, ExecutableDir())) {
        app_->GetService<SdkSettings>().Configure(file);  // a bad file is a data error naming it
        Log::Info(Format("Build settings read from \"{0}\"", file.string()));
    }
}

void Session::ApplyOverrides() {
    for (const FieldOverride& o : options_.sets) app_->GetService<AssetCache>().SetField(o.asset, o.field, o.value);
}

void Session::StartScript() {
    if (options_.script.empty()) return;
    PointerScript script = PointerScript::Load(options_.script);
    app_->GetService<ScriptedPointer>().Play(std::move(script), Display::WorldToScreen());
}

bool Session::StepHeadless() {
    auto start = std::chrono::steady_clock::now();
    app_->Step(static_cast<float>(options_.dt), static_cast<float>(options_.dt));
    frameTimes_.Add(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    return dataError_.empty();
}

void Session::WriteStats() const {
    if (options_.stats.empty()) return;
    nlohmann::json stats = {{"frames", frameTimes_.Count()}, {"frame_ms_mean", frameTimes_.MeanMs()},
                            {"frame_ms_p99", frameTimes_.PercentileMs(0.99)}, {"peak_rss_mb", PeakRssMb()}};
    Display::AddRenderStats(*app_, stats);
    std::ofstream out(options_.stats);
    if (!out) throw Error(ErrorKind::Argument, "Can not write the stats file '" + options_.stats + "'");
    out << stats.dump(2) << '\n';
}

void Session::Finish() {
    // As a phone does when the game goes to the background (the window loop already did).
    if (!display_.Windowed()) app_->Pause(true);
    if (!options_.screenshot.empty()) display_.Screenshot(*app_, options_.screenshot);
    WriteStats();
}

int Session::Run() {
    try {
        Configure();
        display_.Open(*app_, options_);
        if (options_.scene.empty()) {
            app_->LoadSceneNow(0);
        } else {
            app_->LoadSceneNow(options_.scene);
        }
        if (!dataError_.empty()) throw Error(ErrorKind::Data, dataError_);
        StartScript();
        if (display_.Windowed()) {
            auto last = std::chrono::steady_clock::now();
            display_.RunWindow(*app_, options_, [this, &last] {
                auto now = std::chrono::steady_clock::now();
                frameTimes_.Add(std::chrono::duration<double, std::milli>(now - last).count());
                last = now;
            });
            if (!dataError_.empty()) throw Error(ErrorKind::Data, dataError_);
        } else {
            long long frames = options_.frames.value_or(600);
            for (long long i = 0; i < frames; ++i)
                if (!StepHeadless()) throw Error(ErrorKind::Data, dataError_);
        }
        Finish();
        return kExitOk;
    } catch (const UsageError& e) {
        PrintFailure(e.what());
        return kExitUsage;
    } catch (const Error& e) {
        PrintFailure(e.what());
        return e.Kind() == ErrorKind::Argument ? kExitUsage : kExitData;
    } catch (const std::exception& e) {
        PrintFailure(e.what());
        return kExitData;
    }
}

void Session::PrintFailure(const std::string& message) const {
    if (dataErrorShown_ && message == dataError_) return;  // one line per error
    std::fprintf(stderr, "orvekin: %s\n", OneLine(message).c_str());
}

int Main(const std::vector<std::string>& args) {
    Options options;
    try {
        options = Parse(args);
        if (!options.help) CheckOutputFiles(options);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "orvekin: %s\n", OneLine(e.what()).c_str());
        return kExitUsage;
    }
    if (options.help) {
        std::fputs(UsageText(), stdout);
        return kExitOk;
    }
    Session session(std::move(options));
    return session.Run();
}

}  // namespace Orvekin::Runner
