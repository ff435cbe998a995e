// PopUpText: a picture of words ("PERFECT!", "MISS!") shown over a world point, one of a few
// variants picked at random on each show, and kept inside its parent's insets so it never leaves
// the screen. Its template animates and removes it.
#pragma once

#include <vector>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Ref.h"
#include "engine/math/Vec.h"
#include "engine/registry/SpriteField.h"
#include "engine/ui/UiImage.h"

namespace Orvekin::UI {

/// A pop-up text on the canvas; its template's root is a rectangle anchored at the centre of the
/// pop-up root, whose insets hold it in.
class PopUpText : public Engine::Component {
public:
    /// Picks a picture, places the pop-up over `targetPosition` raised by `yOffset` and clamps it
    /// into its parent's insets. An index-out-of-range error when `sprites` is empty.
    void Show(Engine::Vec3 targetPosition);

    /// The clamp rectangle of the last show, in canvas units from the canvas centre.
    float MinX() const { return minX; }
    float MaxX() const { return maxX; }
    float MinY() const { return minY; }
    float MaxY() const { return maxY; }

    static void Describe(Engine::TypeBuilder<PopUpText>& t) {
        t.Field("image", &PopUpText::image).Field("sprites", &PopUpText::sprites).Field("yOffset", &PopUpText::yOffset);
    }

private:
    Engine::Ref<Engine::UiImage> image;        ///< designer: shows the picked picture
    std::vector<Engine::ImageRegion> sprites;  ///< designer: the variants, at least one
    float yOffset = 0;                         ///< designer: world units above the given point
    float maxX = 0, minX = 0, minY = 0, maxY = 0;
};

}  // namespace Orvekin::UI
