// LogOnClick: info lines for bound controls.
#include "engine/demo/LogOnClick.h"

#include "engine/core/Log.h"

namespace Engine::Demo {

void LogOnClick::Log() { Engine::Log::Info(message); }

void LogOnClick::LogIndex(int index) { Engine::Log::Info(message + " " + std::to_string(index)); }

}  // namespace Engine::Demo
