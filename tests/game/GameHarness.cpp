// The headless game used by the game tests.
#include "tests/game/GameHarness.h"

#include <fstream>
#include <stdexcept>

#include "app/ModuleSetup.h"
#include "engine/assets/Assets.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/assets/SceneFiles.h"
#include "engine/render/Camera.h"
#include "engine/services/AnalyticsSink.h"
#include "engine/services/Device.h"
#include "engine/services/PreferenceStore.h"
#include "game/gameplay/LevelLoader.h"

namespace TestSupport {

namespace fs = std::filesystem;

// The folder comes from a build-time definition, so the tests find it from any working directory.
fs::path SourceResources() { return fs::path(ORVEKIN_SOURCE_DIR) / "resources"; }

std::string SourceResourceText(const std::string& relative) {
    // Binary mode hands over the bytes as stored, which is the text that EditedSourceResource's
    // searches have to match.
    std::ifstream in(SourceResources() / relative, std::ios::binary);
    if (!in) throw std::runtime_error("no resource " + relative);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string FixtureText(const std::string& relative) {
    std::ifstream in(fs::path(ORVEKIN_SOURCE_DIR) / "tests" / "game" / "fixtures" / relative, std::ios::binary);
    if (!in) throw std::runtime_error("no fixture " + relative);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string EditedSourceResource(const std::string& relative, const std::string& from, const std::string& to) {
    std::string text = SourceResourceText(relative);
    size_t at = text.find(from);
    // Returning the text unedited would let a test run on the shipped resource and pass or fail
    // for the wrong reason.
    if (at == std::string::npos) throw std::runtime_error(relative + " no longer holds " + from);
    return text.replace(at, from.size(), to);
}

GameHarness::GameHarness(Options options) {
    fs::path root = SourceResources();
    // Without edits the game reads the repository's resources directly. The copy is made when
    // there is something to change, so the originals stay untouched.
    if (!options.replacedFiles.empty() || !options.removedFiles.empty()) {
        resources_ = std::make_unique<TempResources>();
        fs::copy(root, resources_->Root(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        resources_->WriteAll(options.replacedFiles);
        // Removal follows the writing, so a path given in both lists ends up deleted. A path that
        // does not exist is passed over without an error.
        for (const std::string& file : options.removedFiles) fs::remove(resources_->Root() / file);
        root = resources_->Root();
    }
    if (options.saveDir.empty()) {
        ownSave_ = std::make_unique<TempResources>();
        saveDir_ = ownSave_->Root();
    } else {
        // A caller's folder is used as given, so two harnesses can share it and the second starts
        // from the first one's save.
        saveDir_ = options.saveDir;
    }
    dt_ = options.dt;
    app_ = std::make_unique<Engine::App>();
    Engine::App& app = *app_;
    app.Rng().Seed(options.seed);
    // Subscribed before the modules and the scene, so errors raised by the start scene's load are
    // kept too. The handler holds `this`, so the harness must stay where it was built.
    app.OnHookError.Subscribe([this](const Engine::HookError& e) { hookErrors_.push_back(e); });
    app.GetService<Engine::ResourceFolder>().SetRoot(root);
    app.GetService<Engine::EventLog>().KeepInMemory(true);
    app.GetService<Engine::PreferenceStore>().Configure(saveDir_, {.skipSync = true});
    app.GetService<Engine::Device>().Configure(saveDir_, options.platform);
    app.GetService<Engine::AnalyticsSink>().Configure(saveDir_);
    Orvekin::Runner::InstallModules(app);
    app.GetService<Engine::Pointer>().AddFeeder([this] { FeedPointer(); });
    app.GetService<Engine::Screen>().SetSize(options.screen.x, options.screen.y);
    if (options.safeArea) app.GetService<Engine::Screen>().SetSafeArea(*options.safeArea);
    // The overrides below go into the cached settings, not the files, and before the scene loads,
    // so its objects already start with them.
    if (options.debugMode) app.GetService<Engine::AssetCache>().SetField("Settings/GeneralSettings", "debugMode", "true");
    if (!options.levels.is_null()) app.GetService<Engine::AssetCache>().SetField("Settings/LevelsSettings", "levels", options.levels.dump());
    if (options.startCycleWithLevel != 0)
        app.GetService<Engine::AssetCache>().SetField("Settings/LevelsSettings", "startCycleWithLevel", std::to_string(options.startCycleWithLevel));
    app.SetSceneSource(std::make_unique<Engine::SceneFiles>(app));
    app.LoadSceneNow(options.scene);
}

// The app goes first, while the error list, the pending taps and the resource folder that it
// refers to still exist.
GameHarness::~GameHarness() { app_.reset(); }

void GameHarness::Step(int frames, float dt) {
    for (int i = 0; i < frames; ++i) app_->Step(dt, dt);
}

void GameHarness::FeedPointer() {
    Engine::Pointer& pointer = app_->GetService<Engine::Pointer>();
    for (const PendingTap& tap : taps_) {
        Engine::Vec2 at = tap.screen;
        // Projected here and not when the tap was asked for, so the point follows a camera that
        // moved in the meantime.
        if (tap.world) {
            const Engine::Vec3 s = Engine::Camera::Main().WorldToScreenPoint(*tap.world);
            at = {s.x, s.y};
        }
        pointer.Queue({tap.type, at});
    }
    // Each step is played once; left in the list, it would be queued again next frame.
    taps_.clear();
}

void GameHarness::Reload() {
    // The game reloads through the level loader, which raises the save signal first.
    if (auto* loader = Orvekin::Gameplay::LevelLoader::Instance()) {
        loader->ReloadScene();
    } else {
        // A scene without a level loader has no save signal to raise, so the app reloads it
        // directly by its build index.
        app_->LoadScene(app_->ActiveScene().BuildIndex());
    }
}

std::vector<nlohmann::json> GameHarness::Events(const std::string& kind) const {
    std::vector<nlohmann::json> out;
    // The matches are copied out in the order they were logged, so the result stays valid while
    // further frames add events.
    for (const auto& e : app_->GetService<Engine::EventLog>().Events())
        if (e["kind"] == kind) out.push_back(e);
    return out;
}

}  // namespace TestSupport
