// LevelSwitchButton: the debug strip's next and previous buttons. Forward stores the played
// level number plus one and reloads (past the catalogue's end the cycling decides what plays);
// back stores it minus one and reloads, or does nothing on level number 0.
#pragma once

#include "engine/assets/TypeRegistry.h"

namespace Orvekin::UI::Debug {

/// Bound by the designer to a button's press.
class LevelSwitchButton : public Engine::Component {
public:
    /// One level forward (`increment`) or back.
    void ChangeLevel();

    static void Describe(Engine::TypeBuilder<LevelSwitchButton>& t) { t.Field("increment", &LevelSwitchButton::increment); }

private:
    bool increment = false;  ///< designer: true steps forward, false back
};

}  // namespace Orvekin::UI::Debug
