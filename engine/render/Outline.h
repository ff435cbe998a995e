// Outline: draws an inverted hull around every mesh renderer of its object — the mesh pushed out
// along its normals by `width` world units, back faces only, in a flat colour. Switch it with
// SetEnabled; a disabled outline costs nothing.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Rgba.h"

namespace Engine {

/// An outline effect.
class Outline : public Component {
public:
    Rgba color{1.0f, 0.93f, 0.35f, 1};  ///< a warm highlight by default
    float width = 0.05f;                ///< thickness in world units

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace Engine
