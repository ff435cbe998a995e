// A press of an obstacle button: the obstacles switch, then the cap goes down and comes back up.
#include "game/gameplay/ObstaclesButton.h"

#include "engine/core/Error.h"
#include "engine/core/Object.h"
#include "engine/events/EventLog.h"
#include "engine/tween/Ease.h"

namespace Orvekin::Gameplay {

Engine::Transform& ObstaclesButton::Cap() const {
    if (Engine::Transform* cap = buttonRoot.Get()) return *cap;
    throw Engine::Error(Engine::ErrorKind::MissingObject,
                        "ObstaclesButton on '" + GetObject().Path() + "' needs its buttonRoot, the cap that travels on a press: set it in the level");
}

void ObstaclesButton::OnStart() { defaultLocalY = Cap().LocalPosition().y; }

void ObstaclesButton::Activate() {
    Engine::EmitEvent("button", {{"name", GetObject().Name()}});
    // A copy: a switch may run code that edits the list (a level's own wiring), and an obstacle
    // destroyed with part of the level has nothing left to switch.
    const std::vector<Engine::Ref<InteractiveObstacle>> switched = obstacles;
    for (const Engine::Ref<InteractiveObstacle>& obstacle : switched)
        if (InteractiveObstacle* o = obstacle.Get()) o->SwitchState();
    moveSequence.Kill();  // the cap stays where the last press left it
    Engine::Transform& cap = Cap();
    moveSequence = Engine::Sequence::Create()
                       .Append(Engine::Tween::MoveLocalY(cap, defaultLocalY + moveOffset, moveDuration).SetEase(Engine::Ease::Linear))
                       .Append(Engine::Tween::MoveLocalY(cap, defaultLocalY, moveDuration));
}

}  // namespace Orvekin::Gameplay
