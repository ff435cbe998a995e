// UiGraphic: the base of everything a canvas draws (images, text labels). It owns the colour,
// the tint a button puts on it and whether pointer ray casts can hit it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Rgba.h"
#include "engine/math/Vec.h"

namespace Engine {

struct Image;
class RectTransform;
class UiService;

/// One vertex a graphic emits, in its rectangle's local units (relative to the pivot).
struct UiLocalVertex {
    Vec2 position;
    Vec2 uv;
    Rgba color;
};

/// The geometry of one graphic for one frame: triangles with a single texture.
struct UiMesh {
    std::vector<UiLocalVertex> vertices;
    std::vector<uint32_t> indices;
    const Image* texture = nullptr;

    void Clear() { vertices.clear(); indices.clear(); texture = nullptr; }
    /// Appends an axis-aligned quad (lower-left `min`, upper-right `max`) with its UV corners.
    void AddQuad(Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax, Rgba color);
};

/// What a graphic may read while it builds its geometry.
struct UiBuildContext {
    UiService& ui;
    float pixelsPerUnit = 1;  ///< screen pixels per local unit of the graphic (canvas scale)
};

/// Base of drawable user-interface components.
class UiGraphic : public Component {
public:
    /// Base colour (multiplied with the sprite or glyphs, the tint and the groups' alpha).
    Rgba Color() const { return color_; }
    void SetColor(Rgba c) { color_ = c; }
    /// Opacity of the colour alone.
    float Alpha() const { return color_.a; }
    void SetAlpha(float a) { color_.a = a; }
    /// Extra multiplier owned by a Button (normal, pressed, disabled look).
    Rgba Tint() const { return tint_; }
    void SetTint(Rgba t) { tint_ = t; }
    /// Whether pointer ray casts can hit this graphic.
    bool RaycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool on);

    /// The object's RectTransform.
    RectTransform& Rect() const;

    /// Work that must happen before any geometry of the frame is emitted (text layout, glyph baking).
    virtual void Prepare(UiBuildContext&) {}
    /// Appends this frame's geometry (local units) to `mesh`; the mesh's texture is set by the graphic.
    virtual void BuildGeometry(UiBuildContext& ctx, UiMesh& mesh) = 0;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    Rgba color_ = Rgba::White();
    Rgba tint_ = Rgba::White();
    bool raycastTarget_ = true;
};

}  // namespace Engine
