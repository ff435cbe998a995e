// Flask: the player's projectile. From its creation until its burst it is in the player aim's
// list of flasks in the air, so the round is not lost while it falls.
#pragma once

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Component.h"

namespace Orvekin::Gameplay {

/// A thrown flask.
class Flask : public Engine::Component {
public:
    /// Joins the player aim's flasks in the air.
    void OnCreate() override;
};

}  // namespace Orvekin::Gameplay
