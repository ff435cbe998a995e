// SoundType: the kinds of sound effect the sound table serves.
#pragma once

#include <cstdint>

namespace Orvekin::Enums {

/// The kinds of sound effect the sound table serves, each named after the moment it marks.
enum class SoundType : int32_t {
    Temp = 0,
    Throw = 1,  ///< a flask leaves the hand (the aim marker drops it)
    Burst = 2,  ///< a flask bursts on the ground
    Turn = 3,   ///< a human turns into a zombie
    Win = 4,    ///< the round is won
    Fail = 5,   ///< the round is lost
    Click = 6,  ///< the pointer clicked a control of the interface
};

}  // namespace Orvekin::Enums
