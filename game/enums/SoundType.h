// SoundType: the kinds of sound effect the sound table serves.
#pragma once

#include <cstdint>

namespace Orvekin::Enums {

/// The kinds of sound effect the sound table serves.
enum class SoundType : int32_t { Temp = 0 };

}  // namespace Orvekin::Enums
