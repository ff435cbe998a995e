// The level picker's options and its pick.
#include "game/ui/debug/LevelsDropdown.h"

#include <string>
#include <vector>

#include "engine/core/Format.h"
#include "engine/core/Object.h"
#include "game/settings/LevelsSettings.h"
#include "game/ui/RequireLevelLoader.h"
#include "game/ui/debug/DebugEvent.h"

namespace Orvekin::UI::Debug {

// The Dropdown is looked up on this object and kept in the field only after the check, so a
// missing one fails here by name.
void LevelsDropdown::OnStart() {
    Engine::Dropdown* found = GetComponent<Engine::Dropdown>();
    if (!found) throw Engine::Error(Engine::ErrorKind::MissingObject, "LevelsDropdown on '" + GetObject().Path() + "' needs a Dropdown on its object");
    dropdown = found;
    const int count = Settings::LevelsSettings::Instance()->LevelsCount();
    std::vector<std::string> options;
    options.reserve(static_cast<size_t>(count));
    // Labels count from 1 while entries count from 0, so "Level 1" is entry 0; an empty catalogue
    // gives an empty list.
    for (int i = 1; i <= count; ++i) options.push_back(Engine::Format("Level {0}", i));
    dropdown->SetOptions(std::move(options));
}

void LevelsDropdown::SelectLevel(int index) {
    // The index is passed on as it is, with no 1 added: picking "Level 3" reports and loads 2.
    EmitDebug("select", index);
    RequireLevelLoader(*this).LoadLevelByIndex(index);
}

}  // namespace Orvekin::UI::Debug
