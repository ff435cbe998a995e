// Pop-ups go under the provider's pop-up root, the banner straight under the main canvas; each
// show is reported as a `popup` event with where it landed on the canvas.
#include "game/ui/PopUpTexts.h"

#include "engine/events/EventLog.h"
#include "engine/ui/RectTransform.h"
#include "game/gameplay/GameState.h"
#include "game/ui/UIProvider.h"

namespace Orvekin::UI {

namespace {

// Creates pop-ups and the round-complete banner from templates and reports each one. ShowPerfect
// and ShowMiss share Show, which creates the pop-up, lets it place itself, then reports it. The
// banner takes its own path, triggered by the GameState signal that OnStart subscribes to. Both
// paths get their parent through this lookup, which throws when the scene has no UIProvider.
UIProvider& Provider(const Engine::Object& asking) {
    UIProvider* provider = UIProvider::Instance();
    if (!provider) throw Engine::Error(Engine::ErrorKind::MissingObject, "PopUpTexts on '" + asking.Path() + "' needs a UIProvider in the scene");
    return *provider;
}

// An object without a RectTransform is reported at 0, 0.
void Report(const char* name, const Engine::Object& shown) {
    const auto* rect = dynamic_cast<const Engine::RectTransform*>(&shown.GetTransform());
    const Engine::Vec2 at = rect ? rect->AnchoredPosition() : Engine::Vec2{};
    Engine::EmitEvent("popup", {{"name", name}, {"canvas", {at.x, at.y}}});
}

}  // namespace

void PopUpTexts::OnStart() {
    Gameplay::GameState* state = Gameplay::GameState::Instance();
    if (!state) throw Engine::Error(Engine::ErrorKind::MissingObject, "PopUpTexts on '" + GetObject().Path() + "' needs a GameState in the scene");
    state->OnRoundComplete.Subscribe(this, &PopUpTexts::ShowAreaInfected);
}

void PopUpTexts::ShowPerfect(Engine::Vec3 targetPosition) { Show(perfectPrefab, "perfect", targetPosition); }

void PopUpTexts::ShowMiss(Engine::Vec3 targetPosition) { Show(missPrefab, "miss", targetPosition); }

void PopUpTexts::Show(const Engine::TemplateRef<PopUpText>& prefab, const char* name, Engine::Vec3 targetPosition) {
    PopUpText& popUp = prefab.Instantiate(&Provider(GetObject()).PopUpTextsRoot().GetObject());
    // Must come before Report, which reads the anchored position that this call sets and clamps.
    // If it throws, as with an empty sprite list, no event is sent.
    popUp.Show(targetPosition);
    Report(name, popUp.GetObject());
}

void PopUpTexts::ShowAreaInfected() {
    Engine::Object& banner = areaInfectedPrefab.Instantiate(&Provider(GetObject()).MainCanvas().GetObject());
    // Puts the banner ahead of the canvas's other children in sibling order.
    banner.SetFirstSibling();
    Report("area_infected", banner);
}

}  // namespace Orvekin::UI
