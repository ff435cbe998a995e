// Service signals → event log lines (save, haptic, analytics, sdk, debug_console, sound).
#include "app/EventBridge.h"

#include <nlohmann/json.hpp>

#include "engine/audio/Audio.h"
#include "engine/events/EventLog.h"
#include "engine/services/AdMediationSdk.h"
#include "engine/services/AnalyticsSink.h"
#include "engine/services/AttributionSdk.h"
#include "engine/services/DebugConsole.h"
#include "engine/services/Haptics.h"
#include "engine/services/PreferenceStore.h"
#include "engine/services/SecondAnalyticsSdk.h"

namespace Orvekin::Runner {

using namespace Engine;

namespace {
// Forwards service signals to the event log: each subscription turns its payload into a JSON
// object and emits it under a fixed kind. The SDK facades go through one shared helper, and the
// sdk field of the record tells them apart in the log. The callbacks hold the log by reference, so
// it must live as long as the signals can fire.
void BridgeSdk(EventLog& log, SdkFacade& sdk) {
    sdk.OnRecord.Subscribe([&log](const SdkRecord& r) {
        log.Emit("sdk", {{"sdk", r.sdk}, {"step", r.step}, {"config", nlohmann::json::parse(r.config.dump())}});
    });
}
}  // namespace

void BridgeServiceEvents(App& app) {
    EventLog& log = app.GetService<EventLog>();
    app.GetService<PreferenceStore>().OnSave.Subscribe([&log](std::string_view key) { log.Emit("save", {{"key", std::string(key)}}); });
    Haptics& haptics = app.GetService<Haptics>();
    haptics.OnSwitch.Subscribe([&log](bool on) { log.Emit("haptic", {{"enabled", on}}); });
    // Shares the kind "haptic" with the switch signal above; a reader tells them apart by the
    // field, "pattern" or "enabled".
    haptics.OnPlay.Subscribe([&log](HapticPattern p) { log.Emit("haptic", {{"pattern", HapticPatternName(p)}}); });
    app.GetService<AnalyticsSink>().OnSend.Subscribe([&log](const AnalyticsEvent& e) {
        // The event's own JSON line becomes the body unchanged; parse throws if that line is not
        // valid JSON.
        log.Emit("analytics", nlohmann::json::parse(e.ToJsonLine()));
    });
    BridgeSdk(log, app.GetService<SecondAnalyticsSdk>());
    BridgeSdk(log, app.GetService<AttributionSdk>());
    BridgeSdk(log, app.GetService<AdMediationSdk>());
    app.GetService<DebugConsole>().OnOpen.Subscribe([&log] { log.Emit("debug_console", {{"open", true}}); });
    app.GetService<Audio>().OnPlay.Subscribe([&log](const AudioPlayEvent& e) {
        log.Emit("sound", {{"clip", e.clip.Path()}, {"volume", e.volume}, {"source", std::string(e.source)}});
    });
}

}  // namespace Orvekin::Runner
