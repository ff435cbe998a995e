// Reading the human tuning: the wandering pause is a range, shortest first.
#include "game/settings/HumanSettings.h"

#include "engine/assets/FieldCodec.h"
#include "engine/core/Format.h"

namespace Orvekin::Settings {

void HumanSettings::ReadCooldown(HumanSettings& settings, const nlohmann::json& j, Engine::LoadContext& ctx) {
    Engine::Vec2 cooldown;
    Engine::FieldCodec<Engine::Vec2>::Read(cooldown, j, ctx);
    Engine::detail::CheckRange(cooldown, Engine::FieldRange{0, 3600}, ctx);
    if (cooldown.x > cooldown.y)
        ctx.Fail(Engine::Format("is [{0}, {1}]: the shortest pause (x) comes first; swap them", cooldown.x, cooldown.y));
    settings.wanderingCooldown = cooldown;
}

}  // namespace Orvekin::Settings
