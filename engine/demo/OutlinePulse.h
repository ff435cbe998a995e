// OutlinePulse: makes the Outline on its object breathe — its width swings between `minWidth`
// and `maxWidth` once every `period` seconds of scaled time — while that outline is enabled.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Outline.h"

namespace Engine::Demo {

/// Animates an outline's width.
class OutlinePulse : public Component {
public:
    float minWidth = 0.03f;  ///< thinnest outline, world units
    float maxWidth = 0.08f;  ///< thickest outline, world units
    float period = 1.2f;     ///< seconds for one thin-thick-thin swing

    void OnStart() override;
    void OnUpdate(float dt) override;

private:
    Ref<Outline> outline_;
    float phase_ = 0;  ///< 0..1 through the swing
};

}  // namespace Engine::Demo
