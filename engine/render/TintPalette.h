// TintPalette: gives the humanoid MeshRenderer on its object a look of its own when it is created
// — a skin tone for the head, a shirt colour for torso and arms, a trouser colour for hips and
// legs — each drawn from the designer's palettes by the seeded random source, so a crowd built
// from one template shows varied shirts and the same seed gives the same crowd.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Rgba.h"

namespace Engine {

/// Random part colours for a humanoid.
class TintPalette : public Component {
public:
    std::vector<Rgba> skin;      ///< head colours; empty keeps the renderer's own
    std::vector<Rgba> shirts;    ///< torso and arm colours; empty keeps the renderer's own
    std::vector<Rgba> trousers;  ///< hip and leg colours; empty keeps the renderer's own
    float brightnessJitter = 0.06f;  ///< each colour is made up to this much lighter or darker, 0..0.5

    /// Picks the colours. Without a humanoid MeshRenderer on the object it reports a
    /// missing-object error naming the object.
    void OnCreate() override;
};

}  // namespace Engine
