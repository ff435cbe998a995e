// AimObject: the aim marker on the ground under the player's finger. It shows the infection radius,
// a closed hand while aiming, and outlines exactly the humans a flask dropped here would turn (the
// burst's own rule, at the marker's position). On a drop it creates the flask at its spawn spot,
// high above, and lets it fall; on removal the open hand pops out and the marker goes.
#pragma once

#include <string>
#include <vector>

#include "engine/assets/Template.h"
#include "engine/core/Ref.h"
#include "engine/math/Vec.h"
#include "game/gameplay/Flask.h"
#include "game/gameplay/HumanHighlight.h"

namespace Orvekin::Gameplay {

/// The aim marker.
class AimObject : public Engine::Component {
public:
    /// Seconds the open hand takes to pop out before the marker goes.
    static constexpr float kPopOutSeconds = 0.35f;

    /// Creates a flask at the spawn spot (no rotation, at the scene root) and lets it fall to
    /// `dropPosition`'s height.
    void Drop(Engine::Vec3 dropPosition);
    /// Hides the closed hand, pops the open one out and removes the marker when that ends. The
    /// outlines stay as they are. A second call while removing does nothing.
    void Destroy();
    /// True once Destroy has started the pop-out.
    bool IsRemoving() const { return removing; }
    /// The flask template a drop creates.
    const Engine::TemplateRef<Flask>& FlaskPrefab() const { return flaskPrefab; }
    /// The outlines this marker switched on and not yet off, in the order they went on.
    const std::vector<Engine::Ref<HumanHighlight>>& HighlightedUnits() const { return highlightedUnits; }

    /// Checks a built copy of the marker's template (`templateFile`): a data error naming it and
    /// the field when the flask template or the spawn spot is not set, a warning naming them when
    /// the spawn spot is not straight above the origin (the flask would land away from the
    /// outlined humans).
    void CheckTemplate(const std::string& templateFile) const;

    /// Records the position and scales the radius visual to the infection radius.
    void OnStart() override;
    /// Updates the outlines when the marker moved more than 0.1 since the last update.
    void OnUpdate(float dt) override;

    static void Describe(Engine::TypeBuilder<AimObject>& t) {
        t.Field("flaskPrefab", &AimObject::flaskPrefab)
            .Field("spawnSpot", &AimObject::spawnSpot)
            .Field("areaScaler", &AimObject::areaScaler)
            .Field("handClosed", &AimObject::handClosed)
            .Field("handOpened", &AimObject::handOpened);
    }

private:
    /// The outline update: exactly the humans a burst here would catch are outlined.
    void HighlightUnits();

    Engine::TemplateRef<Flask> flaskPrefab;       ///< designer: the flask created on a drop
    Engine::Ref<Engine::Transform> spawnSpot;     ///< designer: straight above the origin
    Engine::Ref<Engine::Transform> areaScaler;    ///< designer: a radius-1 shape, scaled to the radius
    Engine::Ref<Engine::Object> handClosed;       ///< designer: shown while aiming
    Engine::Ref<Engine::Object> handOpened;       ///< designer: shown while popping out
    std::vector<Engine::Ref<HumanHighlight>> highlightedUnits;
    std::vector<HumanHighlight*> inReach;  ///< the update's fresh list, kept to reuse its storage
    Engine::Vec3 lastPosition;
    bool removing = false;
};

}  // namespace Orvekin::Gameplay
