// EventBridge: turns what the platform services report (saves, haptics, analytics, SDK starts,
// the debug console, sounds) into lines of the run's event log.
#pragma once

namespace Engine {
class App;
}

namespace Orvekin::Runner {

/// Subscribes the event log to every platform service of `app`.
void BridgeServiceEvents(Engine::App& app);

}  // namespace Orvekin::Runner
