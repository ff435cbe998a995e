// The bolt's flight: straight at its zombie's chest by at most velocity × dt a frame, placed
// exactly there when that is within the step, and the zombie's death on arrival.
#include "game/gameplay/Projectile.h"

#include <limits>

#include "engine/core/App.h"
#include "engine/core/Object.h"
#include "engine/events/EventLog.h"
#include "game/gameplay/UnitRecords.h"

namespace Orvekin::Gameplay {

void Projectile::SetTarget(Zombie& zombie) {
    target = Engine::Ref<Zombie>(&zombie);
    Emit("spawn");
}

void Projectile::OnUpdate(float dt) {
    if (!target) {
        Emit("lost");
        Engine::Destroy(GetObject());
        return;
    }
    FlyTowardsTarget(dt);
}

void Projectile::FlyTowardsTarget(float dt) {
    Engine::Transform& transform = GetTransform();
    const Engine::Vec3 aim = target->GetTransform().Position() + Engine::Vec3{0, kAimHeight, 0};
    Engine::Vec3 position = transform.Position();
    const Engine::Vec3 toAim = aim - position;
    const float distance = toAim.Length();
    const float step = velocity * dt;
    position = distance <= step ? aim : position + toAim * (step / distance);
    transform.SetPosition(position);
    if ((aim - position).Length() > std::numeric_limits<float>::denorm_min()) return;
    Emit("hit");
    target->Die();        // nothing for a zombie that is already dead: the bolt just goes
    Engine::Destroy(GetObject());
}

void Projectile::Emit(const char* event) const {
    const Zombie* zombie = target.Get();
    Engine::EmitEvent("projectile", {{"event", event}, {"target", zombie ? nlohmann::json(ObjectId(zombie->GetObject())) : nlohmann::json()}});
}

}  // namespace Orvekin::Gameplay
