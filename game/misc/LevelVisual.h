// LevelVisual: applies the current catalogue entry's fog colour and distances when the level
// starts (whether fog is on at all is the scene's own setting).
#pragma once

#include "engine/core/Component.h"

namespace Orvekin::Misc {

/// Sets the fog of the level.
class LevelVisual : public Engine::Component {
public:
    void OnStart() override;
};

}  // namespace Orvekin::Misc
