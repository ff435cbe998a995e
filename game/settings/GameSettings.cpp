// The templates a round can not do without.
#include "game/settings/GameSettings.h"

#include "engine/assets/LoadContext.h"

namespace Orvekin::Settings {

// Checks the templates that zombie copies, infection icons and death icons are instantiated from,
// so a gap is reported by field name here and not in the middle of a round.
void GameSettings::RequireRoundTemplates() const {
    struct Required {
        const char* field;
        bool set;
        const char* example;
    };
    const Required required[] = {{"zombiePrefab", static_cast<bool>(zombiePrefab), "a zombie template such as \"templates/units/Zombie\""},
                                 {"infectionIcon", static_cast<bool>(infectionIcon), "a floating-icon template such as \"templates/hud/InfectionIcon\""},
                                 {"zombieDieIcon", static_cast<bool>(zombieDieIcon), "a floating-icon template such as \"templates/hud/ZombieDieIcon\""}};
    // Goes in the order listed above; each message combines the settings file, the field and an
    // example value to enter.
    for (const Required& r : required)
        if (!r.set) Engine::DataPlace{Path() + ".json", "", "", r.field}.Fail(std::string("not set; a round needs it: set it to ") + r.example);
}

}  // namespace Orvekin::Settings
