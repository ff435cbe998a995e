// DirectionalLight: the sun of the scene. It shines along its transform's forward; the renderer
// uses the first enabled one (the forward renderer lights with one directional light).
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Rgba.h"

namespace Engine {

/// A light infinitely far away.
class DirectionalLight : public Component {
public:
    Rgba color{1.0f, 0.97f, 0.92f, 1};
    float intensity = 0.75f;

    /// The way the light travels (its transform's forward).
    Vec3 Direction() const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace Engine
