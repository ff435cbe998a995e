// ObstaclesButton: a button on the floor of a level. Each press flips every obstacle in its list
// to its other pose and plays a short press of its cap: down by `moveOffset`, then back up.
// Player aim presses it when a touch begins on its collider (on the interactive layers).
#pragma once

#include <vector>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "game/gameplay/InteractiveObstacle.h"

namespace Orvekin::Gameplay {

/// A pressable button that switches obstacles.
class ObstaclesButton : public Engine::Component {
public:
    /// One press: every listed obstacle switches, in list order (one listed twice switches
    /// twice), and the cap's press starts again from wherever the cap is.
    void Activate();

    /// The obstacles a press switches, in the designer's order.
    const std::vector<Engine::Ref<InteractiveObstacle>>& Obstacles() const { return obstacles; }
    /// The cap that travels on a press (null when unset).
    Engine::Transform* ButtonRoot() const { return buttonRoot.Get(); }
    /// The cap's authored local height, recorded before the first frame.
    float DefaultLocalY() const { return defaultLocalY; }
    /// The press animation last started (a stale handle once it has ended).
    const Engine::Sequence& MoveSequence() const { return moveSequence; }

    /// Records the cap's authored height.
    void OnStart() override;

    static void Describe(Engine::TypeBuilder<ObstaclesButton>& t) {
        t.Field("obstacles", &ObstaclesButton::obstacles)
            .Field("buttonRoot", &ObstaclesButton::buttonRoot)
            .Field("moveOffset", &ObstaclesButton::moveOffset)
            .Field("moveDuration", &ObstaclesButton::moveDuration);
    }

private:
    Engine::Transform& Cap() const;

    std::vector<Engine::Ref<InteractiveObstacle>> obstacles;  ///< designer: switched by every press
    Engine::Ref<Engine::Transform> buttonRoot;                ///< designer: the cap
    float moveOffset = 0;    ///< designer: the cap's travel on a press (local units, sign included)
    float moveDuration = 0;  ///< designer: seconds of each half of the press
    float defaultLocalY = 0;
    Engine::Sequence moveSequence;
};

}  // namespace Orvekin::Gameplay
