// SaveKey: the values kept in the progress store.
#pragma once

#include <cstdint>

namespace Orvekin::Enums {

/// The values kept in the progress store.
enum class SaveKey : int32_t { SoundEnabled = 0, HapticEnabled = 1, Level = 2, TutorialComplete = 3, LevelsAttempts = 4 };

}  // namespace Orvekin::Enums
