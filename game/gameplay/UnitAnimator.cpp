// Parameter writes of unit animators and the `anim` events they leave.
#include "game/gameplay/UnitAnimator.h"

#include "engine/core/App.h"
#include "engine/core/Object.h"
#include "engine/events/EventLog.h"
#include "game/gameplay/UnitRecords.h"

namespace Orvekin::Gameplay {

namespace {

/// The parameter's name in the unit's controller, or its id when the controller lacks it (the
/// Animator has warned about that already).
std::string ParamName(const Engine::Animator& machine, int id) {
    if (machine.controller) {
        int index = machine.controller->FindParameter(id);
        if (index >= 0) return machine.controller->Parameters()[static_cast<size_t>(index)].name;
    }
    return std::to_string(id);
}

}  // namespace

Engine::Animator& UnitAnimator::Machine() const {
    Engine::Animator* machine = animator.Get();
    if (!machine)
        throw Engine::Error(Engine::ErrorKind::MissingObject, std::string(TypeName()) + " on '" + GetObject().Path() +
                                                                  "': field 'animator' is not set; pick the Engine.Animator of the unit's model");
    return *machine;
}

void UnitAnimator::Initialize() { SetCycleOffset(); }

void UnitAnimator::SetCycleOffset() { SetFloat(CycleOffset, Engine::App::Current()->Rng().Range(0.0f, 1.0f)); }

void UnitAnimator::SetTrigger(int trigger) {
    Machine().SetTrigger(trigger);
    EmitAnim(trigger, true);
}

void UnitAnimator::SetFloat(int parameter, float value) { Machine().SetFloat(parameter, value); }

void UnitAnimator::SetBool(int parameter, bool value) {
    Engine::Animator& machine = Machine();
    const bool before = machine.GetBool(parameter);
    machine.SetBool(parameter, value);
    // Read back: a parameter the controller lacks stays false and is no change.
    if (const bool after = machine.GetBool(parameter); after != before) EmitAnim(parameter, after);
}

void UnitAnimator::EmitAnim(int parameter, bool value) const {
    Engine::EmitEvent("anim", {{"id", ObjectId(GetObject())}, {"param", ParamName(*animator, parameter)}, {"value", value}});
}

}  // namespace Orvekin::Gameplay
