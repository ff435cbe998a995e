// The zombie's run rate and its one-shot requests. The run rate divides by speedForRunAnim, so
// a value that is not above 0 is refused where it is read, naming the file and the field.
#include "game/gameplay/ZombieAnimator.h"

#include "engine/core/Format.h"
#include "engine/core/Object.h"

namespace Orvekin::Gameplay {

namespace {

constexpr const char* kSpeedHint =
    "must be above 0: the zombie's speed in metres per second at which its run plays at the authored rate";

}  // namespace

void ZombieAnimator::Describe(Engine::TypeBuilder<ZombieAnimator>& t) {
    t.Base<UnitAnimator>();
    t.Reader("speedForRunAnim", [](ZombieAnimator& self, const nlohmann::json& value, Engine::LoadContext& ctx) {
        float speed = 0;
        Engine::FieldCodec<float>::Read(speed, value, ctx);
        if (!(speed > 0)) ctx.Fail(Engine::Format("is {0}; {1}", speed, kSpeedHint));
        self.speedForRunAnim = speed;
    });
}

void ZombieAnimator::SetSpeedMultiplier(float speed) {
    if (!(speedForRunAnim > 0))
        throw Engine::Error(Engine::ErrorKind::Data, Engine::Format("ZombieAnimator on '{0}': field 'speedForRunAnim' is {1}; {2}",
                                                                    GetObject().Path(), speedForRunAnim, kSpeedHint));
    SetFloat(SpeedMultiplier, speed / speedForRunAnim);
}

}  // namespace Orvekin::Gameplay
