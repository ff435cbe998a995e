// SafeAreaFitter: fits its user-interface rectangle to the screen's safe area (the part that no
// notch, rounded corner or system bar covers) by setting its anchors once, before its first
// frame. The offsets are left as they are, so with zero offsets it covers exactly the safe area.
// It does not refit later (after a rotation, say).
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vec.h"

namespace Engine {
class RectTransform;
}

namespace Orvekin::Utilities {

/// Anchors its RectTransform to the safe area, once.
class SafeAreaFitter : public Engine::Component {
public:
    void OnStart() override;

    /// True once the anchors were fitted.
    bool Fitted() const { return fitted_; }
    /// The rectangle fitted (this object's RectTransform).
    Engine::RectTransform& Rect() const;

private:
    bool fitted_ = false;
};

}  // namespace Orvekin::Utilities
