// UnitSpawner: fills the walkable surface around its object with copies of a unit template at
// the first start pass, each at a random surface point within `radius`, facing a random way.
// The first `outlined` units get the Outline their template carries switched on; the next
// `helmeted` ones wear a copy of the `helmet` template (a HumanoidAttachment keeps it on the head),
// and the next `barred` ones carry a copy of the `bar` template (a bar over the head).
#pragma once

#include <vector>

#include "engine/assets/Template.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Engine::Demo {

/// Spawns `count` units on the walkable surface.
class UnitSpawner : public Component {
public:
    TemplateRef<Object> unit;  ///< the template of one unit (a NavAgent on its root keeps it on the surface)
    int count = 200;           ///< units to place
    float radius = 18;         ///< units stand at most this far from the spawner (flat distance), metres
    int outlined = 0;          ///< how many of them show their template's Outline
    TemplateRef<Object> helmet;  ///< gear put on the `helmeted` units after the outlined ones (optional)
    int helmeted = 0;          ///< how many units wear `helmet`
    TemplateRef<Object> bar;   ///< carried by the `barred` units after the helmeted ones (optional)
    int barred = 0;            ///< how many units carry `bar`

    /// The units placed, in spawn order (dead ones read false).
    const std::vector<Ref<Object>>& Units() const { return units_; }

    void OnStart() override;

private:
    Object* SpawnOne();

    std::vector<Ref<Object>> units_;
};

}  // namespace Engine::Demo
