// FillMethod: how much of a picture is drawn, shared by canvas images and world sprites so bars
// and timers fill the same way on the screen and over a unit's head.
#pragma once

#include <cstdint>

namespace Engine {

/// How much of an image is drawn.
enum class FillMethod : uint8_t {
    None,        ///< the whole image
    Horizontal,  ///< origin 0: from the left, 1: from the right
    Vertical,    ///< origin 0: from the bottom, 1: from the top
    Radial,      ///< a full turn about the centre; origin 0 bottom, 1 right, 2 top, 3 left
};

}  // namespace Engine
