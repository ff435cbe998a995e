// Event lines, log forwarding, scene-load events and periodic world snapshots.
#include "engine/events/EventLog.h"

namespace Engine {

// The scene and frame callbacks capture `this`, so the log must exist whenever the app runs them.
EventLog::EventLog(App& app) : app_(app) {
    app.Logs().Attach(&forwarder_);
    app.OnSceneLoaded.Subscribe([this](Scene& scene) {
        nlohmann::json fields = {{"scene", scene.Name()}, {"index", scene.BuildIndex()}};
        // Observers run before the emit, so what they add is part of the same event line.
        for (auto& observer : sceneLoadObservers_) observer(fields);
        Emit("scene_load", std::move(fields));
    });
    app.AddPhaseHook(Phase::EndOfFrame, [this] {
        // The test for above 0 comes first and keeps the modulo from dividing by zero. A setting
        // of 60 emits on frames 60, 120 and so on.
        if (observeEvery_ > 0 && app_.Clock().frame % static_cast<uint64_t>(observeEvery_) == 0) EmitWorld();
    });
}

// The forwarder is a member and dies with the log, so the app's logs must let go of it first.
EventLog::~EventLog() { app_.Logs().Detach(&forwarder_); }

void EventLog::Open(const std::string& path) {
    file_.open(path, std::ios::binary | std::ios::trunc);
    if (!file_) throw Error(ErrorKind::Argument, "Can not write the events file '" + path + "'");
}

void EventLog::Emit(const std::string& kind, nlohmann::json fields) {
    // Frame and kind first, so the file reads well line by line.
    nlohmann::ordered_json line = {{"frame", app_.Clock().frame}, {"kind", kind}};
    for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
    if (file_.is_open()) {
        // Invalid UTF-8 in a string is written as the replacement character; the default handler
        // would throw instead.
        file_ << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        // Flushed per event, so the lines written so far survive a crash.
        file_.flush();
    }
    if (keep_) memory_.push_back(nlohmann::json(line));
}

void EventLog::EmitWorld() { Emit("world", World()); }

nlohmann::json EventLog::World() const {
    nlohmann::json world = nlohmann::json::object();
    for (const auto& observer : observers_) observer(world);
    return world;
}

void EventLog::LogForwarder::Write(LogLevel level, std::string_view text) {
    // Text logged during an emit is dropped from the event record.
    if (writing_) return;  // an emit that logs must not loop
    writing_ = true;
    log_.Emit("log", {{"level", LogLevelName(level)}, {"text", std::string(text)}});
    writing_ = false;
}

void EmitEvent(const std::string& kind, nlohmann::json fields) {
    if (App* app = App::Current()) app->GetService<EventLog>().Emit(kind, std::move(fields));
}

}  // namespace Engine
