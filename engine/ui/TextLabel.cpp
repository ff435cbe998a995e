// TextLabel: layout caching and glyph quads.
#include "engine/ui/TextLabel.h"

#include "engine/core/Error.h"
#include "engine/core/Format.h"
#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiService.h"

namespace Engine {

// Caches a text layout and turns it into textured quads. Setters only mark the cache dirty;
// Prepare or Layout redoes it when needed, and BuildGeometry just copies the cached quads, so
// Prepare has to run before it in a frame.
void TextLabel::SetText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    dirty_ = true;
}

void TextLabel::SetFontSize(float size) {
    // Negating the comparison also rejects NaN, which `size <= 0` would let through.
    if (!(size > 0))
        throw Error(ErrorKind::OutOfRange,
                    Format("Font size {0} of '{1}' is not positive: give a size above 0", size, object_ ? GetObject().Path() : ""));
    style_.fontSize = size;
    dirty_ = true;
}

void TextLabel::Relayout(UiService& ui, float pixelsPerUnit) {
    RectTransform& rect = Rect();
    LayoutText(ui.Fonts(), text_, style_, rect.Rect(), pixelsPerUnit, layout_);
    laidOutSize_ = rect.Size();
    laidOutPivot_ = rect.Pivot();
    laidOutBake_ = FontAtlas::BakeSizeFor(style_.fontSize * pixelsPerUnit);
    dirty_ = false;
}

const TextLayoutResult& TextLabel::Layout() {
    // Uses the scale of the last Prepare, or 1 before the first one.
    if (dirty_ || laidOutSize_ != Rect().Size() || laidOutPivot_ != Rect().Pivot()) Relayout(Ui(), pixelsPerUnit_);
    return layout_;
}

void TextLabel::Prepare(UiBuildContext& ctx) {
    pixelsPerUnit_ = ctx.pixelsPerUnit;
    RectTransform& rect = Rect();
    // Compares the integer bake size instead of the scale, so scale changes that give the same
    // bake keep the layout.
    if (dirty_ || laidOutSize_ != rect.Size() || laidOutPivot_ != rect.Pivot() ||
        laidOutBake_ != FontAtlas::BakeSizeFor(style_.fontSize * pixelsPerUnit_))
        Relayout(ctx.ui, pixelsPerUnit_);
}

void TextLabel::BuildGeometry(UiBuildContext& ctx, UiMesh& mesh) {
    FontAtlas& fonts = ctx.ui.Fonts();
    const Image& atlas = fonts.Texture();
    mesh.texture = &atlas;
    const float iw = 1.0f / static_cast<float>(atlas.width), ih = 1.0f / static_cast<float>(atlas.height);
    for (const GlyphQuad& q : layout_.quads) {
        // Quads hold atlas pixels; in an atlas 512 wide, x 128 becomes u 0.25.
        Vec2 uvMin{static_cast<float>(q.atlasX) * iw, static_cast<float>(q.atlasY) * ih};
        Vec2 uvMax{static_cast<float>(q.atlasX + q.atlasWidth) * iw, static_cast<float>(q.atlasY + q.atlasHeight) * ih};
        mesh.AddQuad(q.min, q.max, uvMin, uvMax, color_);
    }
}

}  // namespace Engine
