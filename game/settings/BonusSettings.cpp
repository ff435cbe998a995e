// First-match lookup of bonus visuals.
#include "game/settings/BonusSettings.h"

namespace Orvekin::Settings {

// Later entries of the same type are never returned. The reference points into `bonuses`, so it
// holds only while that list stays unchanged.
const Engine::TemplateRef<Engine::Object>& BonusSettings::GetBonusObject(Enums::BonusType type) const {
    for (const BonusConfig& b : bonuses)
        if (b.BonusType() == type) return b.Prefab();
    throw Engine::Error(Engine::ErrorKind::NoMatch, "Settings/BonusSettings has no entry for bonus type " + Engine::EnumName(type) +
                                                        ": add one to its bonuses");
}

}  // namespace Orvekin::Settings
