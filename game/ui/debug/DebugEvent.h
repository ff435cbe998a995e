// The `debug` event of the debug strip's controls.
#pragma once

#include <cstdint>

namespace Orvekin::UI::Debug {

/// Reports a debug action (select, next, previous, reset) and the level number it plays next.
void EmitDebug(const char* action, int64_t level);

}  // namespace Orvekin::UI::Debug
