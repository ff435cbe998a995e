// InteractiveObstacle: a gate, barrier or wall with two poses. In its authored pose it is solid and
// blocks the walkable surface; in its displaced pose (moved by `offset`, or turned by it) it is
// neither. Each SwitchState flips it and tweens `root` to the other pose; the collider and the
// navigation box change at the start of the move, so a closing gate blocks while it still travels.
#pragma once

#include <cstdint>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Vec.h"
#include "engine/nav/NavObstacle.h"
#include "engine/physics/BoxCollider.h"

namespace Orvekin::Gameplay {

/// An obstacle that buttons open and close.
class InteractiveObstacle : public Engine::Component {
public:
    /// How the displaced pose differs from the authored one.
    enum class InteractionType : int32_t {
        Move = 0,    ///< `offset` is added to the local position
        Rotate = 1,  ///< `offset` is added to the local Euler angles (degrees)
    };

    /// Flips to the other pose: collider and navigation box follow the new state at once, and
    /// `root` travels there over `moveDuration` from wherever it is now.
    void SwitchState();

    /// True while the obstacle stands (or is moving back) in its authored pose, solid and blocking.
    bool IsActive() const { return isActive; }
    InteractionType Type() const { return interactionType; }
    /// The object that moves or turns (null when the designer left it unset).
    Engine::Transform* Root() const { return root.Get(); }
    /// The solid box (null when unset).
    Engine::BoxCollider* Collider() const { return collider.Get(); }
    /// The navigation box (null when unset).
    Engine::NavObstacle* NavMeshObstacle() const { return navMeshObstacle.Get(); }
    Engine::Vec3 Offset() const { return offset; }
    float MoveDuration() const { return moveDuration; }
    /// `root`'s authored local position and Euler angles, recorded before the first frame.
    Engine::Vec3 DefaultLocalPosition() const { return defaultLocalPosition; }
    Engine::Vec3 DefaultLocalRotation() const { return defaultLocalRotation; }

    /// Fits the navigation box, checks `root`, records the authored pose and, for an obstacle
    /// that starts inactive, displaces it at once with its collider and navigation box off.
    void OnStart() override;
    /// Designer data changed: the navigation box is fitted to the collider again.
    void OnEdited() override { AdjustSettings(); }

    static void Describe(Engine::TypeBuilder<InteractiveObstacle>& t) {
        t.Field("root", &InteractiveObstacle::root)
            .Field("collider", &InteractiveObstacle::collider)
            .Field("navMeshObstacle", &InteractiveObstacle::navMeshObstacle)
            .Field("isActive", &InteractiveObstacle::isActive)
            .Field("interactionType", &InteractiveObstacle::interactionType)
            .Field("offset", &InteractiveObstacle::offset)
            .Field("moveDuration", &InteractiveObstacle::moveDuration);
    }

private:
    /// Copies the collider's box (centre and size, local) onto the navigation box.
    void AdjustSettings();
    /// Tweens `root` to the authored pose (true) or the displaced one (false).
    void MoveObstacle(bool useDefaultPosition);
    /// Turns the collider and the navigation box on or off.
    void SetBlocking(bool blocking);
    /// The authored pose's value for the interaction type, plus `offset` when displaced.
    Engine::Vec3 PoseValue(bool useDefaultPosition) const;

    Engine::Ref<Engine::Transform> root;              ///< designer: moved or turned; not this object
    Engine::Ref<Engine::BoxCollider> collider;        ///< designer: the solid box
    Engine::Ref<Engine::NavObstacle> navMeshObstacle; ///< designer: the navigation box
    bool isActive = false;                            ///< designer: the state at level start
    InteractionType interactionType = InteractionType::Move;
    Engine::Vec3 offset;       ///< designer: displaced minus authored (local units or degrees)
    float moveDuration = 0;    ///< designer: seconds per move
    Engine::Vec3 defaultLocalPosition;
    Engine::Vec3 defaultLocalRotation;
};

}  // namespace Orvekin::Gameplay
