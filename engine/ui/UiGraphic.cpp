// UiGraphic: shared parts of drawable elements.
#include "engine/ui/UiGraphic.h"

#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiService.h"

namespace Engine {

// Appends quads to a mesh and reports structural changes to the UI service. Enabling, disabling,
// destroying or switching the ray cast flag marks the structure changed.
void UiMesh::AddQuad(Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax, Rgba color) {
    uint32_t base = static_cast<uint32_t>(vertices.size());
    // UVs have (0, 0) at the image's top-left, so the bottom edge takes uvMax.y.
    vertices.push_back({{min.x, min.y}, {uvMin.x, uvMax.y}, color});
    vertices.push_back({{min.x, max.y}, {uvMin.x, uvMin.y}, color});
    vertices.push_back({{max.x, max.y}, {uvMax.x, uvMin.y}, color});
    vertices.push_back({{max.x, min.y}, {uvMax.x, uvMax.y}, color});
    // Both triangles share the min-to-max diagonal; base shifts them past earlier vertices, so a
    // second quad uses 4 to 7.
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void UiGraphic::SetRaycastTarget(bool on) {
    // Compared before the assignment, so setting the same value marks nothing.
    if (on != raycastTarget_ && object_) Ui().MarkStructureChanged();
    raycastTarget_ = on;
}

RectTransform& UiGraphic::Rect() const { return RectOf(GetObject()); }

void UiGraphic::OnEnable() { Ui().MarkStructureChanged(); }
void UiGraphic::OnDisable() { Ui().MarkStructureChanged(); }
void UiGraphic::OnDestroy() { Ui().MarkStructureChanged(); }

}  // namespace Engine
