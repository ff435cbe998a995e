// BonusType: what a bonus carrier gives when it turns.
#pragma once

#include <cstdint>

namespace Orvekin::Enums {

/// What a bonus carrier gives when it turns.
enum class BonusType : int32_t { AdditionalShot = 0, Multiplier = 1 };

}  // namespace Orvekin::Enums
