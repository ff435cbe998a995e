// Outline: draws an inverted hull around every mesh renderer of its object — the mesh pushed out
// along its normals by `width` world units, back faces only, in a flat colour. Switch it with
// SetEnabled; a disabled outline costs nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Rgba.h"

namespace Engine {

class MeshRenderer;

/// An outline effect.
class Outline : public Component {
public:
    Rgba color{1.0f, 0.93f, 0.35f, 1};  ///< a warm highlight by default
    float width = 0.05f;                ///< thickness in world units

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Renderer;
    // What the renderer found on the object when its components were at version `foundVersion_`
    // (0: not looked yet; an object carrying this outline is at 1 or more): the rim layer and the
    // mesh renderers the hull is made of, so frames do not search the components again.
    uint32_t foundVersion_ = 0;
    int layer_ = 0;
    std::vector<MeshRenderer*> hullRenderers_;
};

}  // namespace Engine
