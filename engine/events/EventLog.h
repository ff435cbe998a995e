// EventLog: the JSON-lines record of what happened in a run (the runner's --events file), each
// line with the frame it happened in and its kind. No wall-clock time, so runs repeat exactly.
// Engine and game code emit through it whether or not a file is open; tests can read it back.
#pragma once

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/App.h"

namespace Engine {

/// The run's event record.
class EventLog : public Service {
public:
    explicit EventLog(App& app);
    ~EventLog() override;

    /// Opens the file that receives every event from now on (truncated); throws naming the path.
    void Open(const std::string& path);
    /// Keeps events in memory too (tests read them with Events()).
    void KeepInMemory(bool keep) { keep_ = keep; }
    const std::vector<nlohmann::json>& Events() const { return memory_; }

    /// Records one event: {"frame": F, "kind": kind, ...fields}.
    void Emit(const std::string& kind, nlohmann::json fields = nlohmann::json::object());

    /// Adds fields to every `world` snapshot (game code registers what it knows).
    void AddObserver(std::function<void(nlohmann::json& world)> observer) { observers_.push_back(std::move(observer)); }
    /// Adds fields to every `scene_load` event, called in registration order once the scene's
    /// creation hooks ran (game code adds its live counts, so what a reload leaves behind shows).
    void AddSceneLoadObserver(std::function<void(nlohmann::json& sceneLoad)> observer) {
        sceneLoadObservers_.push_back(std::move(observer));
    }
    /// Emits a `world` event every `frames` frames (0: never), after the frame's updates.
    void ObserveEvery(int frames) { observeEvery_ = frames; }
    /// Emits a `world` event now.
    void EmitWorld();
    /// The `world` record as the observers describe it now, without emitting it (an in-process
    /// driver such as the level validator reads what a `world` event would hold).
    nlohmann::json World() const;

private:
    App& app_;
    std::ofstream file_;
    bool keep_ = false;
    std::vector<nlohmann::json> memory_;
    std::vector<std::function<void(nlohmann::json&)>> observers_;
    std::vector<std::function<void(nlohmann::json&)>> sceneLoadObservers_;
    int observeEvery_ = 0;

    class LogForwarder : public LogSink {
    public:
        explicit LogForwarder(EventLog& log) : log_(log) {}
        void Write(LogLevel level, std::string_view text) override;

    private:
        EventLog& log_;
        bool writing_ = false;
    } forwarder_{*this};
};

/// Emits an event through the running App's event log (nothing without an App).
void EmitEvent(const std::string& kind, nlohmann::json fields = nlohmann::json::object());

}  // namespace Engine
