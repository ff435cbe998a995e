// Analytics events with the level number shown to players (+1) and the debug echo lines.
#include "game/system/AnalyticsSender.h"

#include "engine/core/App.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/services/AnalyticsSink.h"
#include "game/gameplay/LevelLoader.h"
#include "game/settings/GeneralSettings.h"
#include "game/system/LevelAttemptCounter.h"

namespace Orvekin::System {

namespace {

// Builds analytics events and passes them to the sink service of the current App, which must exist
// by then. The three level methods share one path: read the displayed level number, fill an event
// through LevelEvent, send it, then echo it to the log if the debug setting is on. They need a
// LevelLoader in the scene and throw before sending when there is none; GameStart needs no level
// at all.
void Send(Engine::AnalyticsEvent event) { Engine::App::Current()->GetService<Engine::AnalyticsSink>().Send(event); }

Engine::AnalyticsEvent LevelEvent(const char* name, int64_t level) {
    Engine::AnalyticsEvent e;
    e.event = name;
    e.level = level;
    e.missionType = "Level";
    e.missionName = "Level";
    return e;
}

bool DebugMode() { return Settings::GeneralSettings::Instance()->DebugMode(); }

/// The 1-based level number of the scene (LevelNumber + 1, computed wide).
int64_t CurrentLevel() {
    Gameplay::LevelLoader* loader = Gameplay::LevelLoader::Instance();
    if (!loader) throw Engine::Error(Engine::ErrorKind::MissingObject, "Level analytics need a LevelLoader in the scene");
    return loader->DisplayedLevelNumber();
}

}  // namespace

// Only the event name is filled; the other fields stay empty because no level is involved yet.
void AnalyticsSender::GameStart() { Send(Engine::AnalyticsEvent{"game_start", {}, {}, {}, {}}); }

void AnalyticsSender::LevelStart() {
    int64_t level = CurrentLevel();
    Send(LevelEvent("level_start", level));
    if (DebugMode()) Engine::Log::Info(Engine::Format("EVENT <b>level_start</b> level {0}", level));
}

// Both the level and the attempt count are fetched before anything is sent, so a missing counter
// or count throws and no event goes out. The count includes the current try: a win at the first
// start of a level sends attempt 1.
void AnalyticsSender::LevelComplete() {
    int64_t level = CurrentLevel();
    LevelAttemptCounter* counter = LevelAttemptCounter::Instance();
    if (!counter) throw Engine::Error(Engine::ErrorKind::MissingObject, "Level completion needs a LevelAttemptCounter in the scene");
    int attempts = counter->GetAttemptForThisLevel();
    Engine::AnalyticsEvent e = LevelEvent("level_complete", level);
    e.attempt = attempts;
    Send(e);
    if (DebugMode()) Engine::Log::Info(Engine::Format("EVENT <b>level_finish</b> level {0} complete attempts {1}", level, attempts));
}

void AnalyticsSender::LevelFailed() {
    int64_t level = CurrentLevel();
    Send(LevelEvent("level_fail", level));
    // The echo says level_finish for a loss as for a win, while the events themselves are named
    // level_fail and level_complete.
    if (DebugMode()) Engine::Log::Info(Engine::Format("EVENT <b>level_finish</b> level {0} failed", level));
}

}  // namespace Orvekin::System
