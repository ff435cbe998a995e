// CustomExtensions: stateless helpers shared by the HUD, the aim marker and the hazards — world,
// viewport and screen points as positions on the canvas, the pop-in and pop-out scale tweens,
// an in-place shuffle on the seeded random source and the layer-mask test.
#pragma once

#include <functional>
#include <utility>

#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/math/Vec.h"
#include "engine/physics/LayerBits.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"

namespace Orvekin::Utilities {

/// Canvas conversions, scale animations, shuffle and layer test; every member is static.
class CustomExtensions {
public:
    CustomExtensions() = delete;

    /// A world point as an offset from the canvas centre, through `camera` or, when none is given
    /// or it has died, the scene's main camera (a missing-object error when there is none).
    /// Points behind the camera or off screen land outside the canvas; nothing clamps them.
    static Engine::Vec3 WorldToCanvasPosition(const Engine::Canvas& canvas, Engine::Vec3 worldPosition,
                                              const Engine::Ref<Engine::Camera>& camera = {});
    /// ((v.x − 0.5) × W, (v.y − 0.5) × H, 0) for a canvas of W × H units.
    static Engine::Vec3 ViewportToCanvasPosition(const Engine::Canvas& canvas, Engine::Vec3 viewportPosition);
    /// Screen pixels through the viewport of the whole screen; screen (0, 0) is (−W/2, −H/2, 0).
    static Engine::Vec3 ScreenToCanvasPosition(const Engine::Canvas& canvas, Engine::Vec3 screenPosition);

    /// Shuffles in place (forward Fisher–Yates on the engine's seeded source); fewer than two
    /// elements are left as they are.
    template <class List>
    static void Shuffle(List& list) {
        const int n = static_cast<int>(list.size());
        for (int i = 0; i + 1 < n; ++i) {
            const int j = Engine::Random::Range(i, n);
            auto picked = std::move(list[j]);
            list[j] = std::move(list[i]);
            list[i] = std::move(picked);
        }
    }

    /// Pop-in: the local scale jumps to zero and grows back to what it was over `duration` seconds.
    static Engine::Tween ScaleAppear(Engine::Transform& targetTransform, float duration, std::function<void()> onComplete = {},
                                     Engine::Ease ease = Engine::Ease::OutBack);
    /// Pop-out: after `delay` the local scale shrinks to zero over `duration`; at the end the scale
    /// from before comes back when `resetScaleOnComplete`, then `onComplete` runs.
    static Engine::Tween ScaleDisappear(Engine::Transform& targetTransform, float duration, bool resetScaleOnComplete,
                                        std::function<void()> onComplete = {}, float delay = 0,
                                        Engine::Ease ease = Engine::Ease::InBack);

    /// True when bit `layer` (taken modulo 32) of `mask` is set.
    static bool Contains(Engine::LayerBits mask, int layer) { return (mask | Engine::LayerBits::Of(layer)) == mask; }
};

}  // namespace Orvekin::Utilities
