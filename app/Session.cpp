// The runner's session: configuration, scene start, frame loop, outputs and exit codes.
#include "app/Session.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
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
#include "engine/audio/Audio.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/events/EventLog.h"
#include "engine/input/Pointer.h"
#include "engine/input/ScriptedPointer.h"
#include "engine/render/Screen.h"
#include "engine/services/AnalyticsSink.h"
#include "engine/services/Device.h"
#include "engine/services/PreferenceStore.h"
#include "engine/services/SdkSettings.h"

namespace Orvekin::Runner {

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// Carries one run from arguments to exit code. Main parses the arguments and hands them to a
// Session, whose RunToEnd loads a replay into the options, configures the App's services, opens
// the display, starts the recording, loads the scene and then runs a window loop, a replay or a
// plain headless loop. Each stage reads what the earlier ones left in options_ and the services,
// so their order matters. Data errors raised inside the App are kept in dataError_ and thrown as
// exceptions between steps; RunToEnd turns exceptions into exit codes.
fs::path ExecutableDir() {
    std::error_code ec;
    // The link names the running binary itself, whatever argv[0] or the working folder is. If it
    // can not be read the result is an empty path, and the candidates built on it become relative
    // to the working folder.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

// Installed beside the binary, else the source tree's resources/.
fs::path DefaultResources() {
    fs::path dir = ExecutableDir();
    // The second candidate fits an install prefix: a binary in /usr/local/bin finds
    // /usr/local/share/orvekin/resources. The first folder that exists wins.
    for (fs::path candidate : {dir / "resources", dir / ".." / "share" / "orvekin" / "resources"})
        if (fs::is_directory(candidate)) return candidate;
    return fs::path(ORVEKIN_SOURCE_DIR) / "resources";
}

// The same folder the platform's preference path gives on this OS (~/.local/share/Orvekin/Orvekin).
fs::path DefaultSaveDir() {
    // A variable that is set but empty counts as unset, otherwise the path would be relative to
    // the working folder. XDG_DATA_HOME=/data gives /data/Orvekin/Orvekin.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "Orvekin" / "Orvekin";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local" / "share" / "Orvekin" / "Orvekin";
    return fs::temp_directory_path() / "Orvekin";
}

double PeakRssMb() {
    // The peak covers the whole life of the process, loading included, not just the frames. A
    // reading of 204800 becomes 200 MB.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

}  // namespace

Session::Session(Options options, SessionHooks hooks)
    : options_(std::move(options)), hooks_(std::move(hooks)), app_(std::make_unique<App>()) {}

Session::~Session() {
    app_.reset();  // nothing writes into a replay's save folder any more
    if (!replaySaveDir_.empty()) {
        std::error_code ec;
        // The error_code form is used because a destructor must not throw. replaySaveDir_ is set
        // only for a folder made by PrepareReplaySaveDir, so one given with --save-dir is never
        // deleted.
        fs::remove_all(replaySaveDir_, ec);
    }
}

// Must run before Configure, which reads the options overwritten here. Parse refuses these flags
// next to --replay, so no typed value is lost; --frames and the output files stay as given.
void Session::LoadReplay() {
    if (options_.replay.empty()) return;
    replay_ = Replay::Load(options_.replay);
    // The run starts from what the recorded one started from.
    const ReplayHeader& h = replay_->header;
    options_.seed = h.seed;
    options_.platform = h.platform;
    options_.scene = h.scene;
    options_.screenWidth = h.screenWidth;
    options_.screenHeight = h.screenHeight;
    options_.safeArea = h.safeArea;
    options_.sets = h.sets;
    PrepareReplaySaveDir();
}

void Session::PrepareReplaySaveDir() {
    std::error_code ec;
    if (!options_.saveDir.empty()) {
        // Anything already there (progress, attempts, a device id) would make another run.
        if (fs::exists(options_.saveDir, ec) && !(fs::is_directory(options_.saveDir, ec) && fs::is_empty(options_.saveDir, ec)))
            throw UsageError("--save-dir '" + options_.saveDir +
                             "' is not an empty folder: a replay starts from a fresh save folder (give a new or empty one)");
        return;
    }
    // mkdtemp creates the folder and replaces the X's in place, so afterwards pattern holds the
    // real path. When the temporary folder is unknown, ec is set and mkdtemp is not called.
    std::string pattern = (fs::temp_directory_path(ec) / "orvekin-replay-XXXXXX").string();
    if (ec || !mkdtemp(pattern.data()))
        throw Error(ErrorKind::Argument, "A replay needs a fresh save folder and none could be made in the temporary folder: give --save-dir");
    replaySaveDir_ = pattern;
    options_.saveDir = pattern;
}

void Session::Configure() {
    App& app = *app_;
    if (!options_.quiet) app.Logs().Attach(&stderrLog_);
    app.Rng().Seed(options_.seed);
    // A data error anywhere (a hook, a routine, a tween callback, a deferred scene load) ends a
    // headless run with exit code 3 and that one line.
    app.OnHookError.Subscribe([this](const HookError& e) {
        // Only the first data error is kept, as later ones may just follow from it. Errors of
        // other kinds do not end the run here.
        if (e.kind != ErrorKind::Data || !dataError_.empty()) return;
        dataError_ = e.message;
        // Remembers whether the line already reached standard error, so that PrintFailure does not
        // repeat it. With --quiet the log is not attached, the flag stays false and PrintFailure
        // prints the message.
        dataErrorShown_ = !options_.quiet && stderrLog_.LastError() == e.message;
        stderrLog_.MuteErrorsOfFrame(Time::Frame());
    });
    app.GetService<ResourceFolder>().SetRoot(options_.resources.empty() ? DefaultResources() : fs::path(options_.resources));
    SetSceneSource();  // first: a bad --scene is refused before anything is written

    EventLog& events = app.GetService<EventLog>();
    if (!options_.events.empty()) events.Open(options_.events);
    events.ObserveEvery(options_.observe);

    fs::path saveDir = options_.saveDir.empty() ? DefaultSaveDir() : fs::path(options_.saveDir);
    PreferenceStore& store = app.GetService<PreferenceStore>();
    store.Configure(saveDir);
    // Before the game reads the store and before its saves become events: the fresh folder of a
    // replay gets what the recorded run found in its own.
    if (replay_ && !replay_->header.prefs.empty()) store.SetMissing(replay_->header.prefs);
    // Taken before the modules are installed and the scene loads, because a recording's header
    // must hold the values the run began with. In a replay they already include the recorded ones,
    // so recording a replay passes them on.
    startPrefs_ = store.Values();
    Device& device = app.GetService<Device>();
    if (options_.platform.empty()) {
        device.Configure(saveDir);
    } else {
        device.Configure(saveDir, options_.platform);
    }
    app.GetService<AnalyticsSink>().Configure(saveDir);
    InstallModules(app);
    ReadBuildConfigs();
    // Needs the resource root set above, and comes before RunToEnd loads the first scene, so that
    // scene starts with the overridden fields.
    ApplyOverrides();
    if (replay_ && !replay_->complete)
        Log::Warning(Format("Replay '{0}' has no end line: the recorded run stopped before it ended, and its {1} frames play",
                            replay_->file, replay_->deltas.size()));
}

// Called after the display is open, when the screen size is known, and before the scene loads, so
// the recorder's hooks are in place for frame 1.
void Session::StartRecording() {
    if (options_.record.empty()) return;
    ReplayHeader h;
    h.seed = options_.seed;
    // Platform and screen come from the services because the options may still hold "not given"
    // (an empty name, a zero size). The replay must name what the run really used.
    h.platform = app_->GetService<Device>().Platform();
    // Scene 0 is also what RunToEnd loads when no name is given, so the header and the run agree.
    h.scene = options_.scene.empty() ? app_->GetSceneSource()->NameAt(0) : options_.scene;
    const Screen& screen = app_->GetService<Screen>();
    h.screenWidth = screen.Width();
    h.screenHeight = screen.Height();
    const Engine::PixelRect area = screen.SafeArea();
    h.safeArea = {area.x, area.y, area.width, area.height};
    h.prefs = startPrefs_;
    h.sets = options_.sets;
    recorder_ = std::make_unique<ReplayRecorder>(*app_, options_.record, h);
}

void Session::SetSceneSource() {
    auto scenes = std::make_unique<SceneFiles>(*app_);
    // A negative index means that the build list does not hold the name. The message then lists
    // all the names it does hold.
    if (!options_.scene.empty() && scenes->BuildIndexOf(options_.scene) < 0) {
        std::string names;
        for (int i = 0; i < scenes->Count(); ++i) {
            if (i > 0) names += ", ";
            names += scenes->NameAt(i);
        }
        if (replay_)
            throw Error(ErrorKind::Data, Format("{0}:1: field 'scene' is \"{1}\", a scene scenes/build.json does not list ({2})",
                                                replay_->file, options_.scene, names));
        throw UsageError("--scene expects a scene of scenes/build.json (" + names + "), got '" + options_.scene + "'");
    }
    app_->SetSceneSource(std::move(scenes));
}

void Session::ReadBuildConfigs() {
    std::error_code ec;
    fs::path workDir = fs::current_path(ec);
    // If the working folder can not be determined, an empty path is passed and the search still
    // gets the binary's folder.
    for (const fs::path& file : FindBuildConfigs(ec ? fs::path() : workDir, ExecutableDir())) {
        app_->GetService<SdkSettings>().Configure(file);  // a bad file is a data error naming it
        Log::Info(Format("Build settings read from \"{0}\"", file.string()));
    }
}

void Session::ApplyOverrides() {
    // Applied in the order given, so when two overrides name the same field the later one is set
    // last.
    for (const FieldOverride& o : options_.sets) app_->GetService<AssetCache>().SetField(o.asset, o.field, o.value);
}

void Session::StartScript() {
    // The pointer events are moved out, so replay_->pointer must not be read after this; RunReplay
    // needs only the deltas, pauses and screens.
    if (replay_) {
        // Screen points only: they play where the recorded pointer was, whatever the camera does.
        app_->GetService<ScriptedPointer>().Play(std::move(replay_->pointer));
        return;
    }
    if (options_.script.empty()) return;
    PointerScript script = PointerScript::Load(options_.script);
    // Unlike a replay, a script also gets a converter from world to screen positions.
    app_->GetService<ScriptedPointer>().Play(std::move(script), Display::WorldToScreen());
}

bool Session::StepHeadless(double dt) {
    auto start = std::chrono::steady_clock::now();
    // Both deltas get the same value, so a headless frame advances by the given step however long
    // it took. The clock around it feeds only the statistics.
    app_->Step(static_cast<float>(dt), static_cast<float>(dt));
    frameTimes_.Add(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    // False means that a data error was kept, during this step or earlier; callers stop and throw
    // it.
    return dataError_.empty();
}

void Session::RunReplay() {
    const Replay& r = *replay_;
    const uint64_t recorded = r.deltas.size();
    // --frames can shorten a replay but not lengthen it: of 500 recorded frames, 200 plays 200 and
    // 900 plays 500. A shortened replay skips the pauses after its last frame and gets its closing
    // pause from Finish, unless it is already paused.
    const uint64_t frames = options_.frames ? std::min<uint64_t>(recorded, static_cast<uint64_t>(*options_.frames)) : recorded;
    size_t pause = 0, screen = 0;
    // A window's frames run on the real time they measured (raw and real delta alike), with
    // pauses and resizes between them.
    for (uint64_t f = 1; f <= frames; ++f) {
        // Frames count from 1, so frame f uses deltas[f - 1]. The two cursors only move forward,
        // which relies on both lists being in frame order: an entry for an earlier frame would
        // hold up all those behind it. A pause and a resume before the same frame are both
        // delivered, in their order.
        for (; pause < r.pauses.size() && r.pauses[pause].beforeFrame == f; ++pause) DeliverPause(r.pauses[pause].paused);
        // The size is set before the step because the recorder attaches a new screen to the frame
        // that first saw it.
        for (; screen < r.screens.size() && r.screens[screen].frame == f; ++screen) {
            const ReplayScreen& s = r.screens[screen];
            Screen& target = app_->GetService<Screen>();
            target.SetSize(s.width, s.height);
            target.SetSafeArea({s.safeArea.x, s.safeArea.y, s.safeArea.width, s.safeArea.height});
        }
        if (!StepHeadless(r.deltas[f - 1])) throw Error(ErrorKind::Data, dataError_);
    }
    // The recorded run's last pause (its exit) comes after its last frame.
    if (frames == recorded)
        for (; pause < r.pauses.size(); ++pause) DeliverPause(r.pauses[pause].paused);
}

void Session::DeliverPause(bool paused) {
    // A run may have no audio service, hence the null check. paused_ lets Finish see that the App
    // is already paused, and the recorder is told last, once the pause has been delivered.
    if (Audio* audio = app_->FindService<Audio>()) audio->SetPaused(paused);
    app_->Pause(paused);
    paused_ = paused;
    if (recorder_) recorder_->Pause(paused);
}

void Session::WriteStats() const {
    if (options_.stats.empty()) return;
    // The times mean different things: headless they cover the step alone, in a window they run
    // from one frame to the next, waiting included.
    nlohmann::json stats = {{"frames", frameTimes_.Count()}, {"frame_ms_mean", frameTimes_.MeanMs()},
                            {"frame_ms_p99", frameTimes_.PercentileMs(0.99)}, {"peak_rss_mb", PeakRssMb()}};
    Display::AddRenderStats(*app_, stats);
    std::ofstream out(options_.stats);
    if (!out) throw Error(ErrorKind::Argument, "Can not write the stats file '" + options_.stats + "'");
    out << stats.dump(2) << '\n';
}

// Reached only when the loop ended without an error, so a failed run writes neither screenshot nor
// stats.
void Session::Finish() {
    // As a phone does when the game goes to the background (the window loop already did, and
    // a replay that ran to its end delivered the recorded run's own).
    if (!display_.Windowed() && !paused_) DeliverPause(true);
    if (!options_.screenshot.empty()) display_.Screenshot(*app_, options_.screenshot);
    WriteStats();
}

int Session::Run() {
    int code = RunToEnd();
    if (recorder_) {
        // Comes after RunToEnd so that the closing pause from Finish lands before the end line. A
        // run that failed gets its end line too, as RunToEnd returns a code instead of throwing.
        // The failure is asked for afterwards because writing the end line can itself fail; an
        // earlier error keeps its own code.
        recorder_->End();
        // The failure was logged as it happened; the run must not pass for a recorded one.
        if (code == kExitOk && !recorder_->Failure().empty()) code = kExitUsage;
    }
    return code;
}

int Session::RunToEnd() {
    try {
        LoadReplay();
        Configure();
        display_.Open(*app_, options_);
        StartRecording();
        if (options_.scene.empty()) {
            app_->LoadSceneNow(0);
        } else {
            app_->LoadSceneNow(options_.scene);
        }
        // Loading can raise a data error through a hook without throwing, so it is checked before
        // the first frame.
        if (!dataError_.empty()) throw Error(ErrorKind::Data, dataError_);
        StartScript();
        if (hooks_.started) hooks_.started(*app_);
        if (display_.Windowed()) {
            auto last = std::chrono::steady_clock::now();
            display_.RunWindow(
                *app_, options_,
                [this, &last] {
                    auto now = std::chrono::steady_clock::now();
                    frameTimes_.Add(std::chrono::duration<double, std::milli>(now - last).count());
                    last = now;
                },
                [this](bool paused) {
                    // The window loop has already paused the App itself, so this only records it;
                    // calling DeliverPause would pause it a second time.
                    if (recorder_) recorder_->Pause(paused);
                });
            if (!dataError_.empty()) throw Error(ErrorKind::Data, dataError_);
        } else if (replay_) {
            RunReplay();
        } else {
            // Without --frames a headless run still ends: 600 frames are 10 seconds at the default
            // step of 1/60.
            long long frames = options_.frames.value_or(600);
            for (long long i = 0; i < frames; ++i) {
                if (!StepHeadless(options_.dt)) throw Error(ErrorKind::Data, dataError_);
                // A hook that returns false ends the loop early, which counts as success: Finish
                // still runs and the exit code is 0.
                if (hooks_.afterFrame && !hooks_.afterFrame(*app_)) break;
            }
        }
        Finish();
        return kExitOk;
    } catch (const UsageError& e) {
        PrintFailure(e.what());
        return kExitUsage;
    } catch (const Error& e) {
        PrintFailure(e.what());
        // A replay file that can not be read is an Argument error and gives 2, while a bad line
        // inside it is a Data error and gives 3.
        return e.Kind() == ErrorKind::Argument ? kExitUsage : kExitData;
    } catch (const std::exception& e) {
        PrintFailure(e.what());
        return kExitData;
    }
}

void Session::PrintFailure(const std::string& message) const {
    // Compares the text as well, so a different failure after a data error that was already shown
    // is still printed.
    if (dataErrorShown_ && message == dataError_) return;  // one line per error
    std::fprintf(stderr, "orvekin: %s\n", OneLine(message).c_str());
}

int Main(const std::vector<std::string>& args) {
    Options options;
    try {
        options = Parse(args);
        // --help skips the check, so the usage text appears even when an output path is unusable.
        if (!options.help) CheckOutputFiles(options);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "orvekin: %s\n", OneLine(e.what()).c_str());
        return kExitUsage;
    }
    if (options.help) {
        std::fputs(UsageText(), stdout);
        return kExitOk;
    }
    // The session is local, so its destructor removes a replay's temporary save folder before Main
    // returns the code.
    Session session(std::move(options));
    return session.Run();
}

}  // namespace Orvekin::Runner
