// The live counts of a `scene_load` event.
#include "game/system/LiveCountRecords.h"

#include "engine/core/App.h"
#include "engine/core/Handle.h"
#include "engine/nav/NavWorld.h"
#include "engine/tween/Tweens.h"
#include "game/system/PlayerProgress.h"

namespace Orvekin::System {

// Adds the current counts of engine objects, navigation data and save subscribers to the given
// JSON record, leaving it untouched when no App is running.
void ObserveLiveCounts(nlohmann::json& sceneLoad) {
    Engine::App* app = Engine::App::Current();
    if (!app) return;
    sceneLoad["objects"] = app->ObjectCount();
    sceneLoad["handles"] = Engine::HandleTable::LiveCount();
    sceneLoad["tweens"] = app->GetService<Engine::Tweens>().ActiveCount();
    sceneLoad["routines"] = app->Routines().Count();
    // Taken once, so the three navigation counts come from the same snapshot.
    const Engine::NavStats nav = app->GetService<Engine::NavWorld>().Stats();
    sceneLoad["nav_units"] = nav.agents;
    sceneLoad["obstacles"] = nav.obstacles;
    sceneLoad["obstacle_boxes"] = nav.obstacleBoxes;
    // A number that keeps growing from scene to scene points to objects that do not unsubscribe
    // when destroyed.
    sceneLoad["save_subscribers"] = PlayerProgress::OnSave.Count();
}

}  // namespace Orvekin::System
