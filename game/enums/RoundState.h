// RoundState: the state of the one round a scene plays.
#pragma once

#include <cstdint>

namespace Orvekin::Enums {

/// The state of the one round a scene plays.
enum class RoundState : int32_t { OnHold = 0, InProgress = 1, Failed = 2, Completed = 3 };

}  // namespace Orvekin::Enums
