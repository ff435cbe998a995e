// BurstEveryInterval: a particle effect replayed on a beat.
#include "engine/demo/BurstEveryInterval.h"

#include "engine/core/Error.h"
#include "engine/core/Object.h"

namespace Engine::Demo {

void BurstEveryInterval::OnStart() {
    if (!effect)
        throw Error(ErrorKind::Data, "BurstEveryInterval on '" + GetObject().Path() + "': field 'effect' names no object; point it at the effect to replay");
    untilBurst_ = delay;
    if (untilBurst_ <= 0) Fire();
}

void BurstEveryInterval::OnUpdate(float dt) {
    untilBurst_ -= dt;
    if (untilBurst_ > 0) return;
    Fire();
}

void BurstEveryInterval::Fire() {
    // A long frame may span several beats; one burst is enough, and the beat keeps its phase.
    while (untilBurst_ <= 0) untilBurst_ += interval;
    Object* target = effect.Get();
    if (!target) return;
    target->SetActive(false);
    target->SetActive(true);
    ++bursts_;
}

}  // namespace Engine::Demo
