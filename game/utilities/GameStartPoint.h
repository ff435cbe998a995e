// GameStartPoint: the start-up object. It survives scene reloads and applies the general
// settings once per launch: frame rate, progress defaults, haptics, debug console, game start.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Orvekin::Utilities {

/// Applies the general settings once per launch.
class GameStartPoint : public Engine::Component {
public:
    void OnCreate() override;
    void OnStart() override;

private:
    void Initialize();
    static inline Engine::Ref<GameStartPoint> instance_;
};

}  // namespace Orvekin::Utilities
