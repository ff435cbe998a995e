// The game benchmarks' App: headless on the repository's resources with a fresh save folder,
// optionally playing one fixture level.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/App.h"

namespace Orvekin::UI {
class FloatingObject;
}

namespace GameBench {

/// A headless App on the real resources, ready to load its first scene; `keepEvents` keeps the
/// event log in memory (the runner writes it to a file instead, so long runs keep it off).
std::unique_ptr<Engine::App> MakeGameApp(const std::filesystem::path& saveDir, bool keepEvents = true);
/// Replaces the level catalogue with the fixture level `level` ("Crowd200").
void PlayFixture(Engine::App& app, const std::string& level, int charges = 3);
/// True when the scene placed a level (the level loader reports it).
bool LevelLoaded(Engine::App& app);
/// `count` infection icons over the level's humans in turn, as turning humans place them; none
/// when the level placed no human.
std::vector<Orvekin::UI::FloatingObject*> PlaceInfectionIcons(Engine::App& app, int64_t count);

}  // namespace GameBench
