// RenderSettings: the look of the scene as a whole — sky (clear) colour, ambient light and
// linear fog with the scene's own on/off flag. Scene loading fills it; the renderer reads it.
#pragma once

#include "engine/core/App.h"
#include "engine/math/Rgba.h"

namespace Engine {

/// Scene-wide rendering settings.
class RenderSettings : public Service {
public:
    explicit RenderSettings(App&) {}

    Rgba skyColor{0.62f, 0.80f, 0.93f, 1};   ///< clear colour behind everything
    Rgba ambientColor{0.52f, 0.55f, 0.62f, 1};  ///< light that reaches every surface
    bool fogEnabled = false;                 ///< the scene's fog switch
    Rgba fogColor{0.62f, 0.80f, 0.93f, 1};   ///< colour surfaces fade to
    float fogStart = 20;                     ///< distance from the camera where fog begins
    float fogEnd = 60;                       ///< distance where surfaces are fully fogged
};

}  // namespace Engine
