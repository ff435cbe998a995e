// BlobShadow: a soft dark disc on the floor under its object, so units read on a flat floor
// without real shadows. It lies flat at `groundHeight` below the object and fades out as the object
// rises towards `fadeHeight`. Every blob shadow of a frame is one draw, before the other
// see-through surfaces.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Rgba.h"

namespace Engine {

/// A fake shadow under an object.
class BlobShadow : public Component {
public:
    float radius = 0.5f;           ///< world units, times the object's larger horizontal scale
    float opacity = 0.35f;         ///< darkness while the object is on the ground, 0..1
    float groundHeight = 0;        ///< world height of the floor the shadow lies on
    float fadeHeight = 3;          ///< height above the floor at which the shadow has faded out
    Rgba color{0, 0, 0, 1};        ///< shadow colour (alpha multiplies `opacity`)

    /// Darkness at the object's current height: `opacity` on or below the floor, none from
    /// `fadeHeight` up, linear between.
    float Darkness(float objectHeight) const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace Engine
