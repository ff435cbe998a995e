// GameHarness: a headless game for tests — the real resources (or a copy with files replaced),
// a fresh save folder, a chosen platform, fixed steps and seed, and the event log in memory.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/events/EventLog.h"
#include "engine/input/Pointer.h"
#include "engine/math/Vec.h"
#include "engine/render/Screen.h"
#include "tests/support/TempResources.h"

namespace TestSupport {

/// One launch of the game.
class GameHarness {
public:
    struct Options {
        std::string platform = "android";
        std::filesystem::path saveDir;                      ///< empty: a fresh temporary folder
        std::map<std::string, std::string> replacedFiles;  ///< resource path → new content
        std::vector<std::string> removedFiles;              ///< resource paths deleted from the copy
        std::string scene = "Game";
        bool debugMode = false;
        Engine::Vec2i screen{1080, 1920};            ///< screen size in pixels, as `--screen`
        std::optional<Engine::PixelRect> safeArea;  ///< as `--safe-area`; none: the whole screen
        /// The level catalogue, as Settings/LevelsSettings' `levels` (null: the shipped one),
        /// e.g. [{"prefab": "levels/fixtures/Crowd", "charges": 3}].
        nlohmann::json levels;
        /// The catalogue's `startCycleWithLevel` (0: the shipped one), for tests of the cycling.
        int startCycleWithLevel = 0;
        unsigned long long seed = 1;  ///< the random source's seed, as `--seed`
        float dt = 1.0f / 60.0f;      ///< each step's raw and real delta, as `--dt`
    };

    explicit GameHarness(Options options);
    ~GameHarness();

    Engine::App& App() { return *app_; }
    /// Runs `frames` frames of Options::dt.
    void Step(int frames = 1) { Step(frames, dt_); }
    /// Runs `frames` frames of `dt` seconds (raw and real delta, as `--dt`).
    void Step(int frames, float dt);
    /// Reloads the active scene the way the game does (at the end of the next frame).
    void Reload();
    /// A failed hook as the App reported it (its frame phase, kind and message).
    using HookError = Engine::HookError;
    /// Every hook error since the harness was made (the start scene's load included).
    const std::vector<HookError>& HookErrors() const { return hookErrors_; }
    /// Pointer steps for the next frame: queued now, they apply in that frame's input phase, as
    /// a script's steps do. Screen pixels, origin bottom-left.
    void PointerDown(Engine::Vec2 screen) { Tap(Engine::PointerEventType::Down, screen, std::nullopt); }
    void PointerMove(Engine::Vec2 screen) { Tap(Engine::PointerEventType::Move, screen, std::nullopt); }
    void PointerUp(Engine::Vec2 screen) { Tap(Engine::PointerEventType::Up, screen, std::nullopt); }
    /// The same at a world point, projected through the main camera in the frame the step plays
    /// (as a script's `world` step is), so a camera that moves in between is followed.
    void PointerDownAt(Engine::Vec3 world) { Tap(Engine::PointerEventType::Down, {}, world); }
    void PointerMoveAt(Engine::Vec3 world) { Tap(Engine::PointerEventType::Move, {}, world); }
    void PointerUpAt(Engine::Vec3 world) { Tap(Engine::PointerEventType::Up, {}, world); }

    /// Events of one kind recorded so far.
    std::vector<nlohmann::json> Events(const std::string& kind) const;
    const std::filesystem::path& SaveDir() const { return saveDir_; }

private:
    struct PendingTap {
        Engine::PointerEventType type;
        Engine::Vec2 screen;
        std::optional<Engine::Vec3> world;
    };
    void Tap(Engine::PointerEventType type, Engine::Vec2 screen, std::optional<Engine::Vec3> world) {
        taps_.push_back({type, screen, world});
    }
    /// Queues the pending taps into the pointer (a feeder of its input phase).
    void FeedPointer();

    std::vector<PendingTap> taps_;
    std::unique_ptr<TempResources> resources_;
    std::unique_ptr<TempResources> ownSave_;
    std::filesystem::path saveDir_;
    std::vector<HookError> hookErrors_;
    float dt_ = 1.0f / 60.0f;
    std::unique_ptr<Engine::App> app_;
};

/// The repository's resource folder.
std::filesystem::path SourceResources();
/// A file of the repository's resources as text.
std::string SourceResourceText(const std::string& relative);
/// A test fixture file (tests/game/fixtures/<relative>) as text, for Options::replacedFiles.
std::string FixtureText(const std::string& relative);
/// That text with the first `from` replaced by `to` (throws when `from` is not there), for
/// Options::replacedFiles.
std::string EditedSourceResource(const std::string& relative, const std::string& from, const std::string& to);

}  // namespace TestSupport
