// Material: how a surface looks — a colour and a shading model. Shared by many renderers
// (std::shared_ptr), so changing one material changes every renderer that uses it.
#pragma once

#include <memory>
#include <string>

#include "engine/math/Rgba.h"

namespace Engine {

/// Shading models of the forward renderer.
enum class Shading : uint8_t {
    Lambert,  ///< one directional light plus the ambient colour
    Unlit,    ///< the colour as it is
};

/// A material asset.
struct Material {
    std::string name;               ///< resource path or purpose, for messages
    Rgba color = Rgba::White();     ///< base colour (alpha is ignored by opaque passes)
    Shading shading = Shading::Lambert;
};

/// A new material.
inline std::shared_ptr<Material> MakeMaterial(Rgba color, Shading shading = Shading::Lambert, std::string name = {}) {
    auto m = std::make_shared<Material>();
    m->name = std::move(name);
    m->color = color;
    m->shading = shading;
    return m;
}

}  // namespace Engine
