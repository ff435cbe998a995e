// FuzzHarness: what every fuzz target shares — a private copy of the resource folder to put the
// input into, a game App set up as the runner sets it up, the live counts a failed load must
// leave as they were, and the rules a rejection must follow. A broken rule is a finding: it is
// printed and the process aborts, so libFuzzer keeps the input and ctest's replay fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/App.h"
#include "engine/core/Error.h"
#include "engine/core/Log.h"

namespace Fuzz {

/// The fuzz input as text (JSON loaders read bytes; embedded zeros stay).
inline std::string_view AsText(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

/// Prints "fuzz finding: <what>" and aborts.
[[noreturn]] void Finding(std::string_view what);

/// A copy of resources/ made once per process in a temporary folder (removed at exit), with two
/// scenes added to its build list: "FuzzEmpty" (no objects) and "Fuzz" (scenes/Fuzz.json).
class Resources {
public:
    static Resources& Get();
    const std::filesystem::path& Root() const { return root_; }
    /// Writes `bytes` to the resource `relative` for the current input.
    void Put(const std::string& relative, std::string_view bytes) const;
    ~Resources();

private:
    Resources();
    std::filesystem::path root_;
};

/// A new empty save folder for this input (the last input's is removed).
std::filesystem::path FreshSaveFolder();
/// Writes `bytes` as `name` in a fresh save folder (FreshSaveFolder) and returns its path.
std::filesystem::path PutInSaveFolder(const std::string& name, std::string_view bytes);
/// Writes `bytes` to `path` as they are.
void WriteBytes(const std::filesystem::path& path, std::string_view bytes);
/// The whole file, or "" when it can not be read.
std::string ReadBytes(const std::filesystem::path& path);

/// A headless game over Resources(): save services in a fresh folder, every module installed,
/// a log captured in memory; nothing is loaded yet.
class GameApp {
public:
    GameApp();
    ~GameApp();
    Engine::App& App() { return *app_; }
    Engine::CaptureLogSink& Log() { return log_; }
    const std::filesystem::path& SaveFolder() const { return saveDir_; }

private:
    std::filesystem::path saveDir_;
    Engine::CaptureLogSink log_;
    std::unique_ptr<Engine::App> app_;
};

/// An App with nothing installed and its log captured, for loaders that need a service or two.
struct BareApp {
    BareApp() { app.Logs().Attach(&log); }
    ~BareApp() { app.Logs().Detach(&log); }
    Engine::CaptureLogSink log;  // declared first: it outlives the App
    Engine::App app;
};

/// What a load may build; a load that fails must leave every one as it was.
struct LiveCounts {
    size_t objects = 0;
    size_t handles = 0;       ///< HandleTable::LiveCount: objects and components
    int tweens = 0;
    size_t routines = 0;
    size_t signalSubscribers = 0;  ///< the game's static signals and the App's own
    bool operator==(const LiveCounts&) const = default;
    std::string Describe() const;
};
LiveCounts Count(Engine::App& app);

/// Whether a rejection must name a place inside the file: data files have lines, objects and
/// fields; a picture is refused as a whole.
enum class Place { Named, WholeFile };

/// A rejection must be a data error that names `file` and, for Place::Named, the place in it (a
/// line, an object, a component, a field or an entry).
void CheckRejection(const Engine::Error& e, std::string_view file, Place place = Place::Named);

/// Runs `load`. An Engine::Error is a rejection: it must follow CheckRejection and leave the
/// live counts as they were. Anything else thrown is a finding. True when the load was accepted.
bool LoadOrReject(Engine::App& app, std::string_view file, const std::function<void()>& load, Place place = Place::Named);

/// Runs `frames` frames of 1/60 s.
void Play(Engine::App& app, int frames);

}  // namespace Fuzz
