// LevelNumberViewer: the HUD's level label, "Level 1" on the first level: a prefix and the
// level number as players count it (the stored number plus one).
#pragma once

#include <string>

#include "engine/assets/TypeRegistry.h"

namespace Orvekin::UI {

/// Writes the level label once, before its first frame.
class LevelNumberViewer : public Engine::Component {
public:
    /// Sets the text label on its own object to `prefix` and the shown level number.
    void OnStart() override;

    static void Describe(Engine::TypeBuilder<LevelNumberViewer>& t) { t.Field("prefix", &LevelNumberViewer::prefix); }

private:
    std::string prefix = "Level ";  ///< designer
};

}  // namespace Orvekin::UI
