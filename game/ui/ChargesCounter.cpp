// The counter subscribes to the charge book; whichever of the two starts first, the count the
// level begins with reaches the label (at once, or through the first announcement).
#include "game/ui/ChargesCounter.h"

#include <string>

#include "engine/core/Object.h"
#include "game/gameplay/PlayerAim.h"

namespace Orvekin::UI {

void ChargesCounter::OnStart() {
    text = Engine::Ref<Engine::TextLabel>(GetComponent<Engine::TextLabel>());
    if (!text) throw Engine::Error(Engine::ErrorKind::MissingObject, "ChargesCounter on '" + GetObject().Path() + "' needs a TextLabel on its object");
    Gameplay::PlayerAim* aim = Gameplay::PlayerAim::Instance();
    if (!aim) throw Engine::Error(Engine::ErrorKind::MissingObject, "ChargesCounter on '" + GetObject().Path() + "' needs a PlayerAim in the scene");
    UpdateText(aim->Charges());
    aim->OnChargesChange.Subscribe(this, &ChargesCounter::UpdateText);
}

void ChargesCounter::UpdateText(int charges) { text->SetText(std::to_string(charges)); }

}  // namespace Orvekin::UI
