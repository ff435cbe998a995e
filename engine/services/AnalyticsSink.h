// AnalyticsSink: the game's analytics events, appended as JSON lines to <save-dir>/analytics.jsonl
// (the queue an uploader would send) and reported through a signal. Nothing is uploaded here.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/App.h"
#include "engine/core/Signal.h"

namespace Engine {

/// One analytics event; unset fields are left out of its line.
struct AnalyticsEvent {
    std::string event;  ///< "game_start", "level_start", "level_complete" or "level_fail"
    std::optional<int64_t> level;  ///< 1-based, so one past the largest stored 32-bit level number fits
    std::optional<int> attempt;
    std::optional<std::string> missionType;
    std::optional<std::string> missionName;

    /// One line of JSON without the newline: event first, then the set fields in declaration order
    /// under "level", "attempt", "mission_type", "mission_name".
    std::string ToJsonLine() const;
};

/// True for the four event names the sink accepts.
bool IsKnownAnalyticsEvent(std::string_view name);

/// Where analytics events go (App::GetService<AnalyticsSink>()).
class AnalyticsSink : public Service {
public:
    explicit AnalyticsSink(App& app) : app_(app) {}

    /// Sets the save folder (created when missing); events are appended to analytics.jsonl in it.
    void Configure(const std::filesystem::path& saveDir);
    /// Appends the event's line and raises OnSend. An unknown event name is an argument error; a
    /// queue file that refuses the line (read-only or full folder) logs one error and goes on.
    void Send(const AnalyticsEvent& event);
    /// <save-dir>/analytics.jsonl.
    const std::filesystem::path& QueuePath() const { return queue_; }

    /// Raised after each event was sent (also when the queue file refused its line).
    Signal<const AnalyticsEvent&> OnSend;

private:
    App& app_;
    std::filesystem::path queue_;
};

}  // namespace Engine
