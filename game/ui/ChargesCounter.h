// ChargesCounter: the HUD's count of flasks left, beside the flask icon: the player aim's charges
// as a plain number, updated at every change.
#pragma once

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Ref.h"
#include "engine/ui/TextLabel.h"

namespace Orvekin::UI {

/// Shows the charges left on the text label of its own object.
class ChargesCounter : public Engine::Component {
public:
    /// Takes the label, shows the current charges and follows every change.
    void OnStart() override;

    static void Describe(Engine::TypeBuilder<ChargesCounter>&) {}

private:
    void UpdateText(int charges);

    Engine::Ref<Engine::TextLabel> text;
};

}  // namespace Orvekin::UI
