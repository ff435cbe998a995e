// The soak's game: the App set up as the headless runner sets it up, a player fed each frame's
// world record, and the checks of every scene load and every record.
#include "tools/soak/SoakRun.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <fstream>
#include <utility>

#include "app/ModuleSetup.h"
#include "engine/assets/Assets.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/assets/SceneFiles.h"
#include "engine/core/App.h"
#include "engine/events/EventLog.h"
#include "engine/input/Pointer.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/services/AnalyticsSink.h"
#include "engine/services/Device.h"
#include "engine/services/PreferenceStore.h"
#include "game/gameplay/LevelLoader.h"
#include "game/settings/LevelsSettings.h"
#include "game/system/PlayerProgress.h"

namespace Soak {

namespace {

// Caps each sample list only; the totals beside them go on counting past it.
constexpr size_t kSamples = 10;
constexpr double kEndScreenSeconds = 30;  // an end screen offers its button well before this

// Texts past the cap are dropped, so the samples are the earliest ones. Callers add to their own
// total separately.
void Keep(std::vector<std::string>& samples, std::string text) {
    if (samples.size() < kSamples) samples.push_back(std::move(text));
}

/// Paths of the NaN or infinite numbers in `value`.
void FindNonFinite(const nlohmann::json& value, const std::string& path, std::vector<std::string>& out) {
    // Only floating-point values can be NaN or infinite, so integers, strings, booleans and nulls
    // fall through all three branches.
    if (value.is_number_float()) {
        if (!std::isfinite(value.get<double>())) out.push_back(path);
    } else if (value.is_object()) {
        // Paths grow on the way down, giving for example world.ui_buttons[0].centre[1].
        for (auto it = value.begin(); it != value.end(); ++it) FindNonFinite(it.value(), path + "." + it.key(), out);
    } else if (value.is_array()) {
        for (size_t i = 0; i < value.size(); ++i) FindNonFinite(value[i], path + "[" + std::to_string(i) + "]", out);
    }
}

/// The catalogue entry the scene holds: its index and template.
std::string LevelKey(Engine::App& app) {
    // Without a loader, settings or any level in the catalogue there is no entry to name, so the
    // scene's name becomes the key. Count() groups loads by this string, so it has to come out the
    // same each time an entry is replayed; that is why it uses the entry's index and not the
    // running level number.
    auto* loader = Orvekin::Gameplay::LevelLoader::Instance();
    auto* levels = Orvekin::Settings::LevelsSettings::Instance();
    if (!loader || !levels || levels->LevelsCount() == 0) return app.ActiveScene().Name();
    const auto& prefab = levels->GetLevelPrefab(loader->LevelNumber());
    return std::to_string(levels->GetLevelIndex(loader->LevelNumber())) + " " + (prefab ? prefab.asset->Path() : "");
}

// Writes straight into the Driver's report, which must outlive it. Other log levels are ignored.
class ErrorCounter : public Engine::LogSink {
public:
    explicit ErrorCounter(Report& report) : report_(report) {}
    void Write(Engine::LogLevel level, std::string_view text) override {
        if (level != Engine::LogLevel::Error) return;
        ++report_.errors;
        Keep(report_.errorSamples, std::string(text));
    }

private:
    Report& report_;
};

class Driver {
public:
    Driver(const Options& options, Player& player) : options_(options), player_(player), errors_(report_) {}

    // Each pass steps the app by one fixed dt, then checks the record that step left behind. The
    // sink is attached before SetUp, so errors logged during setup and the first load count as
    // well.
    Report Run() {
        Engine::App app;
        app.Logs().Attach(&errors_);
        // Declared after app and so destroyed before it, on a normal return and on an exception
        // alike: the sink is taken off while the log still exists. Errors logged by the app's own
        // destruction are therefore not counted.
        struct Detach {
            Engine::App& app;
            ErrorCounter& sink;
            ~Detach() { app.Logs().Detach(&sink); }
        } detach{app, errors_};
        SetUp(app);
        for (uint64_t i = 0; i < options_.frames; ++i) {
            app.Step(options_.dt, options_.dt);
            ++report_.frames;
            Watch(app, app.GetService<Engine::EventLog>().World());
            // Called while the app is still alive, with the frame just run already counted, so the
            // last call gets options_.frames.
            if (options_.afterFrame) options_.afterFrame(report_.frames);
        }
        return report_;
    }

private:
    // The order matters. The services get their folders before the modules are installed, the
    // scene-load observer is added after the modules so that it follows the game's own, and the
    // catalogue fields are set before the scene that reads them is loaded.
    void SetUp(Engine::App& app) {
        const std::filesystem::path root = options_.resources.empty() ? std::filesystem::path(ORVEKIN_SOURCE_DIR) / "resources" : options_.resources;
        app.Rng().Seed(options_.seed);
        app.GetService<Engine::ResourceFolder>().SetRoot(root);
        app.GetService<Engine::PreferenceStore>().Configure(options_.saveDir);
        app.GetService<Engine::Device>().Configure(options_.saveDir, "android");
        app.GetService<Engine::AnalyticsSink>().Configure(options_.saveDir);
        Orvekin::Runner::InstallModules(app);
        app.GetService<Engine::EventLog>().AddSceneLoadObserver([this, &app](nlohmann::json& fields) { Count(app, fields); });
        app.GetService<Engine::Pointer>().AddFeeder([this, &app] { Feed(app); });
        app.GetService<Engine::Screen>().SetSize(1080, 1920);
        auto& assets = app.GetService<Engine::AssetCache>();
        if (!options_.levels.is_null()) assets.SetField("Settings/LevelsSettings", "levels", options_.levels.dump());
        // Past the catalogue's end play starts over from its first entry, so every level comes
        // round again and again (the shipped cycle repeats only the tail).
        assets.SetField("Settings/LevelsSettings", "startCycleWithLevel", "1");
        app.SetSceneSource(std::make_unique<Engine::SceneFiles>(app));
        // This load is the one Count() files as the launch, so the observer has to be registered
        // by now.
        app.LoadSceneNow("Game");
    }

    /// The scene-load observer: runs after the game's, so the event holds every count. The
    /// launch's own load is kept apart: only a reload finds what the launch keeps for every scene
    /// (one more object, with its components' handles), so each level's first reload is its
    /// baseline.
    void Count(Engine::App& app, const nlohmann::json& fields) {
        nlohmann::json counts = nlohmann::json::object();
        // A field the event lacks is stored as null, so every name in CountFields() is present in
        // the stored counts and a field missing from one load only shows up as a difference.
        for (const std::string& field : CountFields()) counts[field] = fields.value(field, nlohmann::json());
        justLoaded_ = true;
        // frame_ is still the last frame Watch() saw. Restarting the stall clock and forgetting
        // the round here keeps the old scene's time and result from being carried into the new
        // one.
        roundSince_ = frame_;
        round_.clear();
        taps_.clear();  // meant for the scene that went
        player_.NewScene();
        // The launch sees 0 here and leaves loads_ at 1. On the third load overall loads_ becomes
        // 3, so reloads is 2.
        if (loads_++ == 0) {
            report_.launch = {LevelKey(app), counts, 1, 0, nullptr};
            return;
        }
        report_.reloads = loads_ - 1;
        const std::string key = LevelKey(app);
        auto it = std::find_if(report_.levels.begin(), report_.levels.end(), [&](const LevelCounts& l) { return l.level == key; });
        if (it == report_.levels.end()) {
            report_.levels.push_back({key, counts, 1, 0, nullptr});
        } else {
            ++it->loads;
            // Loads are compared with the level's first, not with the previous one, and only the
            // earliest difference is kept. With object counts 50, 50, 51, 52 the level ends with 4
            // loads, 2 differing, and the counts holding 51 as firstDifference.
            if (counts != it->first && it->differing++ == 0) it->firstDifference = counts;
        }
    }

    /// The save signal's subscribers while a scene plays (its attempt counter subscribes in its
    /// first frame, so the frame a scene loaded in is left out).
    void CountSaveSubscribers() {
        if (std::exchange(justLoaded_, false)) return;
        const int n = static_cast<int>(Orvekin::System::PlayerProgress::OnSave.Count());
        // The first sample sets both ends; otherwise the minimum would stay at its initial 0. A
        // run that never samples keeps 0 and 0, which Clean() does not accept.
        const bool first = !sampledSubscribers_;
        sampledSubscribers_ = true;
        report_.saveSubscribersMin = first ? n : std::min(report_.saveSubscribersMin, n);
        report_.saveSubscribersMax = first ? n : std::max(report_.saveSubscribersMax, n);
    }

    // Runs after every step: checks the record, follows the round, then either reloads a stuck
    // scene or asks the player for its next taps.
    void Watch(Engine::App& app, const nlohmann::json& world) {
        frame_ = app.Clock().frame;
        CountSaveSubscribers();
        std::vector<std::string> bad;
        FindNonFinite(world, "world", bad);
        // Counted per frame, so one number that stays NaN for 60 frames adds 60.
        report_.nonFinite += static_cast<int>(bad.size());
        for (std::string& path : bad) Keep(report_.nonFiniteSamples, "frame " + std::to_string(frame_) + ": " + path);

        const std::string round = world.value("round", "");
        // Wins and losses are counted on the change of round, so an end screen that stays up for
        // many frames counts once.
        if (round != round_) {
            report_.wins += round == "Completed";
            report_.losses += round == "Failed";
            round_ = round;
            roundSince_ = frame_;
        }
        // Game time since the round value last changed or a scene was loaded. At 1/60 s, 1801
        // frames on an end screen make about 30.02 s and pass its limit, while a round in play has
        // until stallSeconds.
        const double stuck = static_cast<double>(frame_ - roundSince_) * options_.dt;
        const bool ended = round == "Completed" || round == "Failed";
        if ((ended && stuck > kEndScreenSeconds) || (!ended && stuck > options_.stallSeconds)) {
            if (auto* loader = Orvekin::Gameplay::LevelLoader::Instance()) {
                ++report_.stalls;
                loader->ReloadScene();
                // Restarts the clock here as well, so the same stall is not counted again on the
                // next frame if the scene has not been replaced by then. Returning skips the
                // player, whose taps would be meant for the scene being dropped.
                roundSince_ = frame_;
                return;
            }
        }
        for (const Tap& tap : player_.Decide(world, frame_, app.Clock().time)) {
            // Only bot steps carry a world point, so button presses are left out. A throw counts
            // when its up is queued, even if a scene load clears it before it plays.
            report_.throws += tap.world && tap.type == Tap::Type::Up;
            // Feed() looks only at the front of the queue, so a tap stays behind any that were
            // queued earlier, whatever its own frame.
            taps_.push_back(tap);
        }
    }

    /// Queues the taps due in the frame being played (world points through the main camera now).
    void Feed(Engine::App& app) {
        Engine::Pointer& pointer = app.GetService<Engine::Pointer>();
        // Overdue taps are played too. At clock frame 101 a tap for 101 goes out and one for 102
        // stays.
        while (!taps_.empty() && taps_.front().frame <= app.Clock().frame) {
            const Tap tap = taps_.front();
            taps_.pop_front();
            Engine::Vec2 at = tap.screen;
            if (tap.world) {
                const Engine::Camera* camera = Engine::Camera::FindMain();
                // The tap is already off the queue, so without a main camera it is dropped, not
                // retried.
                if (!camera) continue;
                const Engine::Vec3 s = camera->WorldToScreenPoint(*tap.world);
                at = {s.x, s.y};
            }
            pointer.Queue({tap.type == Tap::Type::Down ? Engine::PointerEventType::Down : Engine::PointerEventType::Up, at});
        }
    }

    // Held by reference: the options and the player must outlive the run.
    const Options& options_;
    Player& player_;
    Report report_;
    ErrorCounter errors_;
    std::deque<Tap> taps_;
    int loads_ = 0;
    bool justLoaded_ = false;
    bool sampledSubscribers_ = false;
    uint64_t frame_ = 0;
    uint64_t roundSince_ = 0;
    std::string round_;
};

}  // namespace

// The one list of counts to compare. Count() copies these fields from the event and the printed
// table follows their order, so the column heading in main.cpp has to change along with it.
const std::vector<std::string>& CountFields() {
    static const std::vector<std::string> fields = {"objects",   "handles",   "tweens",         "routines",
                                                    "nav_units", "obstacles", "obstacle_boxes", "save_subscribers"};
    return fields;
}

// The launch, wins, losses and stalls play no part in the verdict. The subscriber count must have
// been exactly 1 in every sampled frame, hence both ends are tested.
bool Report::Clean() const {
    for (const LevelCounts& level : levels)
        if (level.differing > 0) return false;
    return nonFinite == 0 && errors == 0 && saveSubscribersMin == 1 && saveSubscribersMax == 1;
}

nlohmann::json Report::ToJson() const {
    nlohmann::json out = {{"frames", frames},     {"reloads", reloads},       {"wins", wins},
                          {"losses", losses},     {"stalls", stalls},         {"throws", throws},
                          {"non_finite", nonFinite}, {"non_finite_samples", nonFiniteSamples},
                          {"errors", errors},     {"error_samples", errorSamples},
                          {"save_subscribers", {saveSubscribersMin, saveSubscribersMax}}, {"clean", Clean()}};
    // The return type is spelled out because a lambda can not deduce one from a braced list.
    auto row = [](const LevelCounts& l) -> nlohmann::json {
        return {{"level", l.level}, {"loads", l.loads}, {"counts", l.first}, {"differing", l.differing}, {"first_difference", l.firstDifference}};
    };
    out["launch"] = row(launch);
    out["levels"] = nlohmann::json::array();
    for (const LevelCounts& l : levels) out["levels"].push_back(row(l));
    return out;
}

Report Run(const Options& options, Player& player) { return Driver(options, player).Run(); }

long ResidentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return 0;
    // statm counts in pages, total size first and resident second. With 4096-byte pages each is 4
    // KB, so 25000 resident pages give 100000.
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace Soak
