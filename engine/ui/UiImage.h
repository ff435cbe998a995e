// UiImage: a sprite (or a plain colour) stretched over its rectangle, optionally keeping the
// sprite's aspect, or partly filled — horizontally, vertically or radially — for bars and timers.
#pragma once

#include <memory>
#include <string>

#include "engine/render/FillMethod.h"
#include "engine/render/Image.h"
#include "engine/render/ImageRegion.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiGraphic.h"

namespace Engine {

/// The edges of a sprite kept at their size when it is stretched (nine-slicing), in sprite pixels.
struct SpriteBorder {
    float left = 0, bottom = 0, right = 0, top = 0;
    bool IsZero() const { return left == 0 && bottom == 0 && right == 0 && top == 0; }
    bool operator==(const SpriteBorder&) const = default;
};

/// A picture on the canvas.
class UiImage : public UiGraphic {
public:
    /// The picture's texture; none draws the colour alone.
    const std::shared_ptr<Image>& Sprite() const { return sprite_.image; }
    /// The picture: the whole texture or one region of a sprite sheet.
    const ImageRegion& SpriteRegion() const { return sprite_; }
    /// Draws the whole of `sprite`.
    void SetSprite(std::shared_ptr<Image> sprite) { sprite_ = ImageRegion::Whole(std::move(sprite)); }
    /// Draws a region of a sheet (or a whole image); images of one sheet batch into one draw.
    void SetSprite(ImageRegion sprite) { sprite_ = std::move(sprite); }
    /// Fits the sprite inside the rectangle with its own aspect ratio instead of stretching it.
    bool PreserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool on) { preserveAspect_ = on; }
    /// Resizes the rectangle to the sprite's (or its region's) size in pixels (one canvas unit per pixel).
    void SetNativeSize();

    /// Nine-slicing: the corners keep their size (one canvas unit per sprite pixel), the edges
    /// stretch along their length and the centre both ways. Zero (the default) stretches the whole
    /// sprite. Ignored without a sprite and by radial fills; `PreserveAspect` does not apply to a
    /// sliced image. Negative or non-finite sides are an OutOfRange error naming the object.
    const SpriteBorder& Border() const { return border_; }
    void SetBorder(const SpriteBorder& border);
    /// True when the image is drawn nine-sliced.
    bool IsSliced() const {
        return sprite_ && sprite_.PixelWidth() > 0 && sprite_.PixelHeight() > 0 && !border_.IsZero() &&
               fillMethod_ != FillMethod::Radial;
    }

    FillMethod Fill() const { return fillMethod_; }
    void SetFill(FillMethod m) { fillMethod_ = m; }
    /// Share drawn, 0..1 (clamped).
    float FillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount);
    /// Edge or side the fill grows from; see FillMethod (linear fills read 2 and 3 as 1).
    int FillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(int origin);
    /// Radial fills turn clockwise when set, counter-clockwise otherwise.
    bool FillClockwise() const { return fillClockwise_; }
    void SetFillClockwise(bool on) { fillClockwise_ = on; }

    void BuildGeometry(UiBuildContext& ctx, UiMesh& mesh) override;

private:
    UiRect DrawnRect() const;
    void AddSliced(UiMesh& mesh, const UiRect& r, Vec2 uv0, Vec2 uv1, Vec2 keepMin, Vec2 keepMax) const;
    void AddRadial(UiMesh& mesh, const UiRect& r, Vec2 uv0, Vec2 uv1, Rgba color) const;

    ImageRegion sprite_;
    SpriteBorder border_;
    bool preserveAspect_ = false;
    FillMethod fillMethod_ = FillMethod::None;
    float fillAmount_ = 1;
    int fillOrigin_ = 0;
    bool fillClockwise_ = true;
};

/// Loads a PNG into an Image named after its path; throws a data error naming the file.
std::shared_ptr<Image> LoadSpritePng(const std::string& path);

}  // namespace Engine
