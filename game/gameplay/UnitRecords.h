// How units read in the event log: the `unit` events (spawn, turn, hit) and the `units` list of
// world snapshots. A unit's id is its object's handle, "index:generation", which equal inputs
// make equal in every run of the runner.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Object.h"
#include "game/gameplay/Zombie.h"

namespace Orvekin::Gameplay {

class UnitsRoster;

/// "index:generation" of the object's handle.
std::string ObjectId(const Engine::Object& object);
/// "registered", "chasing", "confused", "celebrating" or "dead".
const char* ZombieStateName(Zombie::State state);
/// A world point as events write it: [x, y, z] to the millimetre.
nlohmann::json EventPosition(Engine::Vec3 position);
/// "boss", "human" or "zombie".
const char* UnitKind(const Engine::Component& unit);
/// Emits a `unit` event: `event`, `unit`, `id`, `name`, `position`, then `extra`'s fields.
void EmitUnitEvent(const char* event, const Engine::Component& unit, const nlohmann::json& extra = nlohmann::json::object());
/// The roster's units for a world snapshot, humans first: `id`, `unit`, `position`; humans add
/// `immune`, `fleeing` and `outlined` (the aim's highlight is on), bosses `health`, bonus carriers `bonus`; zombies `state`, `target` (the
/// human's id or null) and `lifespan` (seconds left, null for an immortal one).
nlohmann::json UnitSnapshots(const UnitsRoster& roster);

}  // namespace Orvekin::Gameplay
