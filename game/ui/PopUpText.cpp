// Showing a pop-up: the clamp rectangle from the canvas size and the parent's insets, a random
// picture at its own pixel size, the screen point of the raised world point, then the clamp.
#include "game/ui/PopUpText.h"

#include <cmath>

#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/UIProvider.h"

namespace Orvekin::UI {

namespace {

/// The lower bound is tested first, so a rectangle narrower than nothing yields its lower bound.
float Clamp(float v, float low, float high) { return v < low ? low : (v > high ? high : v); }

}  // namespace

void PopUpText::Show(Engine::Vec3 targetPosition) {
    UIProvider* provider = UIProvider::Instance();
    if (!provider)
        throw Engine::Error(Engine::ErrorKind::MissingObject, "Pop-up '" + GetObject().Path() + "' needs a UIProvider in the scene");
    Engine::RectTransform& rect = Engine::RectOf(GetObject());
    const Engine::Vec2 canvas = provider->MainCanvas().Size();
    const auto* parent = dynamic_cast<const Engine::RectTransform*>(GetObject().Parent() ? &GetObject().Parent()->GetTransform() : nullptr);
    const Engine::Vec2 lower = parent ? parent->OffsetMin() : Engine::Vec2{};
    const Engine::Vec2 upper = parent ? parent->OffsetMax() : Engine::Vec2{};
    minX = -(canvas.x * 0.5f - lower.x);
    maxX = canvas.x * 0.5f - std::abs(upper.x);
    maxY = canvas.y * 0.5f - std::abs(upper.y);
    minY = -(canvas.y * 0.5f - lower.y);

    if (sprites.empty())
        throw Engine::Error(Engine::ErrorKind::OutOfRange,
                            "Pop-up '" + GetObject().Path() + "' has no pictures to show: give its PopUpText at least one sprite");
    const int index = Engine::Random::Range(0, static_cast<int>(sprites.size()));
    Engine::UiImage& picture = *image;
    picture.SetSprite(sprites[static_cast<size_t>(index)]);
    picture.SetNativeSize();

    const Engine::Vec3 screen =
        Engine::Camera::Main().WorldToScreenPoint({targetPosition.x, targetPosition.y + yOffset, targetPosition.z});
    rect.SetPosition({screen.x, screen.y, 0});
    const Engine::Vec2 placed = rect.AnchoredPosition();
    rect.SetAnchoredPosition({Clamp(placed.x, minX, maxX), Clamp(placed.y, minY, maxY)});
}

}  // namespace Orvekin::UI
