// Canvas conversions through the engine's, with the main camera as the fallback, and the scale
// tweens keyed by the transform they animate (destroying it ends them without their callbacks).
#include "game/utilities/CustomExtensions.h"

#include "engine/core/Transform.h"
#include "engine/ui/CanvasConversions.h"

namespace Orvekin::Utilities {

using Engine::Vec3;

Vec3 CustomExtensions::WorldToCanvasPosition(const Engine::Canvas& canvas, Vec3 worldPosition,
                                             const Engine::Ref<Engine::Camera>& camera) {
    const Engine::Camera& cam = camera ? *camera : Engine::Camera::Main();
    return Engine::ViewportToCanvasPosition(canvas, cam.WorldToViewportPoint(worldPosition));
}

Vec3 CustomExtensions::ViewportToCanvasPosition(const Engine::Canvas& canvas, Vec3 viewportPosition) {
    return Engine::ViewportToCanvasPosition(canvas, viewportPosition);
}

Vec3 CustomExtensions::ScreenToCanvasPosition(const Engine::Canvas& canvas, Vec3 screenPosition) {
    return Engine::ScreenToCanvasPosition(canvas, screenPosition);
}

Engine::Tween CustomExtensions::ScaleAppear(Engine::Transform& targetTransform, float duration,
                                            std::function<void()> onComplete, Engine::Ease ease) {
    const Vec3 size = targetTransform.LocalScale();
    targetTransform.SetLocalScale(Vec3::Zero());
    Engine::Tween tween = Engine::Tween::ScaleLocal(targetTransform, size, duration).SetEase(ease);
    if (onComplete) tween.OnComplete(std::move(onComplete));
    return tween;
}

Engine::Tween CustomExtensions::ScaleDisappear(Engine::Transform& targetTransform, float duration, bool resetScaleOnComplete,
                                               std::function<void()> onComplete, float delay, Engine::Ease ease) {
    const Vec3 size = targetTransform.LocalScale();
    Engine::Tween tween = Engine::Tween::ScaleLocal(targetTransform, Vec3::Zero(), duration).SetEase(ease).SetDelay(delay);
    if (resetScaleOnComplete || onComplete) {
        // The tween dies with its transform, so the callback never outlives the reference it holds.
        tween.OnComplete([&targetTransform, size, resetScaleOnComplete, done = std::move(onComplete)] {
            if (resetScaleOnComplete) targetTransform.SetLocalScale(size);
            if (done) done();
        });
    }
    return tween;
}

}  // namespace Orvekin::Utilities
