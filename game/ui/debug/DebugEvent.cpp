// The debug strip's event.
#include "game/ui/debug/DebugEvent.h"

#include "engine/events/EventLog.h"

namespace Orvekin::UI::Debug {

void EmitDebug(const char* action, int64_t level) { Engine::EmitEvent("debug", {{"action", action}, {"level", level}}); }

}  // namespace Orvekin::UI::Debug
