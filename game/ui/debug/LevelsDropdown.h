// LevelsDropdown: the debug strip's level picker. Before its first frame it lists every level of
// the catalogue as "Level 1", "Level 2", …; picking entry i stores level number i and reloads the
// scene on it. The selected entry is not moved to the level being played.
#pragma once

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Ref.h"
#include "engine/ui/Dropdown.h"

namespace Orvekin::UI::Debug {

/// Needs a Dropdown on its own object.
class LevelsDropdown : public Engine::Component {
public:
    /// Bound to the dropdown's value change: plays level number `index` from scratch.
    void SelectLevel(int index);

    /// Finds the dropdown and fills its options from the catalogue.
    void OnStart() override;

    static void Describe(Engine::TypeBuilder<LevelsDropdown>&) {}

private:
    Engine::Ref<Engine::Dropdown> dropdown;
};

}  // namespace Orvekin::UI::Debug
