// WorldSprite: a picture (or a region of a sprite sheet) floating in the world on a quad that faces
// the camera — a unit's bar or badge. It is drawn with the see-through pass (sorted back to front with transparent meshes);
// sprites of one texture share one draw. Fills cut the quad the way canvas images are cut.
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/math/Rgba.h"
#include "engine/math/Vec.h"
#include "engine/render/FillMethod.h"
#include "engine/render/ImageRegion.h"

namespace Engine {

/// How a world sprite turns to the camera.
enum class Billboard : uint8_t {
    Full,     ///< lies in the camera's view plane (always square to the screen)
    Upright,  ///< keeps world up and turns about y only (stands like a sign)
};

/// A camera-facing picture in the world.
class WorldSprite : public Component {
public:
    ImageRegion sprite;                  ///< the picture or a sheet region; none draws the colour alone
    Billboard billboard = Billboard::Full;
    Vec2 size{1, 1};                     ///< width and height in world units, times the object's scale
    Rgba color = Rgba::White();          ///< multiplied with the picture (alpha included)
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1;                ///< share drawn; drawn as 0..1 whatever is set
    int fillOrigin = 0;                  ///< edge or side the fill grows from (see FillMethod), 0..3
    bool fillClockwise = true;           ///< radial fills turn clockwise

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace Engine
