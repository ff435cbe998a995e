// TextLabel: text drawn from the shared DejaVu Sans atlas inside its rectangle — font size in
// canvas units, colour, nine-way alignment, word wrapping and <b>…</b> for bold runs. The text
// is kept exactly as written; its layout is redone only when text, style, size or scale change.
#pragma once

#include <string>

#include "engine/ui/TextLayout.h"
#include "engine/ui/UiGraphic.h"

namespace Engine {

/// A text label on the canvas.
class TextLabel : public UiGraphic {
public:
    const std::string& Text() const { return text_; }
    void SetText(std::string text);
    /// Height from the highest ascender to the lowest descender, in canvas units.
    float FontSize() const { return style_.fontSize; }
    void SetFontSize(float size);
    TextAlign Alignment() const { return style_.align; }
    void SetAlignment(TextAlign a) { style_.align = a; dirty_ = true; }
    /// Breaks lines at spaces to stay inside the rectangle's width.
    bool Wrap() const { return style_.wrap; }
    void SetWrap(bool on) { style_.wrap = on; dirty_ = true; }
    /// Shows <b>…</b> as bold instead of as written.
    bool RichText() const { return style_.richText; }
    void SetRichText(bool on) { style_.richText = on; dirty_ = true; }
    /// The whole label in the bold face.
    bool Bold() const { return style_.bold; }
    void SetBold(bool on) { style_.bold = on; dirty_ = true; }

    /// The layout used for the last frame drawn (laid out now when it is out of date).
    const TextLayoutResult& Layout();

    void Prepare(UiBuildContext& ctx) override;
    void BuildGeometry(UiBuildContext& ctx, UiMesh& mesh) override;

private:
    void Relayout(UiService& ui, float pixelsPerUnit);

    std::string text_;
    TextStyle style_;
    TextLayoutResult layout_;
    bool dirty_ = true;
    Vec2 laidOutSize_{-1, -1};
    Vec2 laidOutPivot_;
    int laidOutBake_ = 0;
    float pixelsPerUnit_ = 1;
};

}  // namespace Engine
