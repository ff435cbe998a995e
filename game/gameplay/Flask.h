// Flask: the player's projectile. The aim marker creates it high above the drop point; it falls
// straight down to the ground's height while it tumbles, and bursts there: every human in the
// infection radius that is not immune turns, or, when it catches nobody, the charge comes back.
// From its creation until its burst it is in the player aim's list of flasks in the air, so the
// round is not lost while it falls.
#pragma once

#include <string>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vec.h"
#include "engine/tween/Curve.h"
#include "engine/tween/TweenFields.h"
#include "engine/tween/Tween.h"

namespace Engine {
class Object;
class Transform;
}  // namespace Engine

namespace Orvekin::Gameplay {

/// A thrown flask.
class Flask : public Engine::Component {
public:
    /// Falls to `position.y` (x and z stay where the flask was created) and bursts on landing.
    void FallToPosition(Engine::Vec3 position);
    /// The burst: turns the caught humans or gives the charge back, places the burst effect,
    /// leaves the flasks in the air and destroys the flask. Runs when the fall ends (once; a
    /// direct call ends the fall).
    void Explode();

    /// The burst effect the designer set (a child of the flask until the burst), or nullptr.
    Engine::Transform* Fx() const { return fx.Get(); }
    /// The trail the designer set, or nullptr.
    Engine::Object* Trail() const { return trail.Get(); }
    /// Tumbling axis and sense (a unit vector, picked before the first frame).
    Engine::Vec3 RotateDirection() const { return rotateDirection; }

    /// A data error naming `templateFile`, the flask's object and the field when the template
    /// lacks what the burst needs (its `fx`): without it a burst could not leave the flasks in the
    /// air as the round expects. Run on a built copy of the template (no hook has run on it).
    void RequireTemplateFields(const std::string& templateFile) const;

    /// Joins the player aim's flasks in the air.
    void OnCreate() override;
    /// Picks the tumbling axis.
    void OnStart() override;
    /// Tumbles on scaled time.
    void OnUpdate(float dt) override;

    static void Describe(Engine::TypeBuilder<Flask>& t) {
        t.Field("trail", &Flask::trail)
            .Field("fx", &Flask::fx)
            .Field("fallDuration", &Flask::fallDuration)
            .Field("fallEase", &Flask::fallEase)
            .Field("rotateSpeed", &Flask::rotateSpeed);
    }

private:
    /// Detaches the burst effect at the landing point, level with the ground, for 3 seconds.
    void PlaceBurstEffect(float radius);

    Engine::Ref<Engine::Object> trail;   ///< designer, optional: detached at the burst, gone 3 s later
    Engine::Ref<Engine::Transform> fx;   ///< designer: the burst effect, an inactive child until the burst
    float fallDuration = 0;              ///< seconds of scaled time
    Engine::Curve fallEase;              ///< share of the height covered over the fall's time
    float rotateSpeed = 0;               ///< degrees per second
    Engine::Vec3 rotateDirection;        ///< replaced by a random unit vector before the first frame
    Engine::Tween fall;
    bool exploded = false;
};

}  // namespace Orvekin::Gameplay
