// TintPalette: random humanoid part colours from designer palettes.
#include "engine/render/TintPalette.h"

#include <algorithm>
#include <initializer_list>

#include "engine/anim/HumanoidPose.h"
#include "engine/core/Error.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/render/MeshRenderer.h"

namespace Engine {

namespace {
// Tints a humanoid's parts at creation: OnCreate checks the renderer, then Paint takes one colour
// per group from Pick and writes it to each part. Random draws run in the order skin, shirts,
// trousers, and an empty palette draws nothing, so reordering the calls changes the look a seed
// gives.
Rgba Pick(const std::vector<Rgba>& colours, float jitter) {
    Rgba c = colours[static_cast<size_t>(Random::Range(0, static_cast<int>(colours.size())))];
    // One factor scales all three channels, so the hue holds until a channel clamps: jitter 0.06
    // gives 0.94 to 1.06.
    const float k = 1 + Random::Range(-jitter, jitter);
    return {std::clamp(c.r * k, 0.0f, 1.0f), std::clamp(c.g * k, 0.0f, 1.0f), std::clamp(c.b * k, 0.0f, 1.0f), c.a};
}

void Paint(MeshRenderer& r, const std::vector<Rgba>& colours, float jitter, std::initializer_list<HumanoidPart> parts) {
    // Pick indexes the list, so it must not be empty.
    if (colours.empty()) return;
    // Picked once per group so that sleeves match the torso.
    const Rgba c = Pick(colours, jitter);
    for (HumanoidPart p : parts) r.partTints[static_cast<size_t>(p)] = c;
}
}  // namespace

void TintPalette::OnCreate() {
    MeshRenderer* renderer = GetComponent<MeshRenderer>();
    if (!renderer || renderer->mesh != MeshKind::Humanoid)
        throw Error(ErrorKind::MissingObject, "TintPalette on '" + GetObject().Path() +
                                                  "' colours the parts of a humanoid: give the object a MeshRenderer with mesh Humanoid");
    Paint(*renderer, skin, brightnessJitter, {HumanoidPart::Head});
    Paint(*renderer, shirts, brightnessJitter, {HumanoidPart::Torso, HumanoidPart::ArmLeft, HumanoidPart::ArmRight});
    Paint(*renderer, trousers, brightnessJitter, {HumanoidPart::Hips, HumanoidPart::LegLeft, HumanoidPart::LegRight});
}

}  // namespace Engine
