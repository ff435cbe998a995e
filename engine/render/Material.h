// Material: how a surface looks — a colour, a shading model, how it mixes with what is behind it
// and an optional repeating texture. Shared by many renderers (std::shared_ptr), so changing one
// material changes every renderer that uses it.
#pragma once

#include <memory>
#include <string>

#include "engine/math/Rgba.h"
#include "engine/math/Vec.h"
#include "engine/render/Image.h"

namespace Engine {

/// Shading models of the forward renderer.
enum class Shading : uint8_t {
    Lambert,  ///< one directional light plus the ambient colour
    Unlit,    ///< the colour as it is
};

/// How a surface mixes with what is behind it.
enum class BlendMode : uint8_t {
    Opaque,    ///< covers what is behind; writes depth
    Alpha,     ///< see-through by colour alpha × opacity; drawn after opaque surfaces, back to front
    Additive,  ///< adds its colour × alpha × opacity (glows); drawn with the see-through surfaces
};

/// What a texture does past its edge.
enum class TextureWrap : uint8_t {
    Repeat,  ///< the pattern repeats
    Clamp,   ///< the edge pixels stretch on (a picture shown once)
};

/// A material asset.
struct Material {
    std::string name;                    ///< resource path or purpose, for messages
    Rgba color = Rgba::White();          ///< base colour; its alpha counts only when `blend` is not Opaque
    Shading shading = Shading::Lambert;
    BlendMode blend = BlendMode::Opaque;
    float opacity = 1;                   ///< 0..1, multiplies the colour's alpha of see-through materials
    std::shared_ptr<Image> texture;      ///< optional PNG, multiplied with `color`
    TextureWrap wrap = TextureWrap::Repeat;
    /// Texture repeats per world unit along each face (x: across, y: up or forward); the
    /// texture's centre sits on the renderer's origin.
    Vec2 tiling{1, 1};

    /// True when the material is drawn in the see-through pass.
    bool Transparent() const { return blend != BlendMode::Opaque; }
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
