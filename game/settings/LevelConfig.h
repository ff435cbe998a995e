// LevelConfig: one entry of the level catalogue — template, flask charges and fog.
#pragma once

#include <limits>
#include <string>

#include "engine/assets/TypeRegistry.h"
#include "engine/math/Rgba.h"
#include "game/settings/LevelPrefab.h"

namespace Orvekin::Settings {

/// A level of the catalogue.
class LevelConfig {
public:
    ORVEKIN_RECORD;
    /// The level's template, expanded at its first use (a broken one throws its data error then).
    const Engine::TemplateRef<Engine::Object>& Prefab() const { return prefab.Ref(); }
    const std::string& Description() const { return description; }
    int Charges() const { return charges; }
    Engine::Rgba FogColor() const { return fogColor; }
    float FogStart() const { return fogStart; }
    float FogEnd() const { return fogEnd; }
    /// The label the designers' tool shows ("Level 3 - Bridge"); computed, never saved.
    const std::string& Name() const { return name; }
    void SetName(std::string nameString) { name = std::move(nameString); }

    static void Describe(Engine::TypeBuilder<LevelConfig>& t) {
        t.Field("prefab", &LevelConfig::prefab)
            .Field("description", &LevelConfig::description)
            // A negative count could never reach the 0 that lets a round be lost.
            .Field("charges", &LevelConfig::charges, Engine::FieldRange{0, std::numeric_limits<int>::max()})
            .Field("fogColor", &LevelConfig::fogColor)
            .Field("fogStart", &LevelConfig::fogStart)
            .Field("fogEnd", &LevelConfig::fogEnd);
    }

private:
    LevelPrefab prefab;
    std::string description;
    int charges = 0;
    Engine::Rgba fogColor{1, 1, 1, 1};
    float fogStart = 50;
    float fogEnd = 100;
    std::string name;
};

}  // namespace Orvekin::Settings
