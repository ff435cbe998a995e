// ScreenType: the four screens of the user interface.
#pragma once

#include <cstdint>

namespace Orvekin::Enums {

/// The four screens of the user interface.
enum class ScreenType : int32_t { Start = 0, Game = 1, Completed = 2, Failed = 3 };

}  // namespace Orvekin::Enums
