// What the display looks like at a snapshot; fields without a source (no main camera, no fitted
// rectangle) are left out.
#include "game/utilities/DisplayObserver.h"

#include "engine/core/App.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Quality.h"
#include "engine/ui/RectTransform.h"
#include "game/utilities/SafeAreaFitter.h"

namespace Orvekin::Utilities {

using namespace Engine;

namespace {
const SafeAreaFitter* FirstFitted(const Scene& scene) {
    for (const Object* root : scene.Roots())
        for (const SafeAreaFitter* fitter : root->GetComponentsInChildren<SafeAreaFitter>(true))
            if (fitter->Fitted()) return fitter;
    return nullptr;
}
}  // namespace

void ObserveDisplay(nlohmann::json& world) {
    App& app = *App::Current();
    if (const Camera* camera = Camera::FindMain()) {
        const Mat4 p = camera->ProjectionMatrix();
        world["projection"] = {p.At(0, 0), p.At(1, 1)};
    }
    world["quality"] = app.GetService<QualitySettings>().QualityLevel();
    if (const SafeAreaFitter* fitter = FirstFitted(app.ActiveScene())) {
        const RectTransform& rect = fitter->Rect();
        world["safe_area"] = {rect.AnchorMin().x, rect.AnchorMin().y, rect.AnchorMax().x, rect.AnchorMax().y};
    }
}

}  // namespace Orvekin::Utilities
