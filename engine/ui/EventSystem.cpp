// EventSystem: point-in-quad tests over the flattened element list, walked from the last drawn
// (topmost) to the first. A press goes to the nearest control above the topmost hit; it clicks
// when the release's topmost hit leads to the same control.
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/input/Pointer.h"
#include "engine/ui/UiService.h"

namespace Engine {

namespace {
float CrossZ(Vec2 a, Vec2 b, Vec2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

/// Inside a convex quad given in order (either winding), edges included.
bool InsideQuad(const std::array<Vec2, 4>& q, Vec2 p) {
    float c0 = CrossZ(q[0], q[1], p), c1 = CrossZ(q[1], q[2], p), c2 = CrossZ(q[2], q[3], p), c3 = CrossZ(q[3], q[0], p);
    return (c0 >= 0 && c1 >= 0 && c2 >= 0 && c3 >= 0) || (c0 <= 0 && c1 <= 0 && c2 <= 0 && c3 <= 0);
}
}  // namespace

EventSystem::EventSystem(App& app) : app_(app), ui_(app.GetService<UiService>()) {
    // The Pointer's own input hook must run first so this frame's state is applied.
    Pointer& pointer = app.GetService<Pointer>();
    app.AddPhaseHook(Phase::Input, [this, &pointer] {
        Process({pointer.WentDown(), pointer.IsHeld(), pointer.WentUp(), pointer.Position()});
    });
}

void EventSystem::RaycastAll(Vec2 screen, std::vector<UiHit>& out) {
    out.clear();
    const std::vector<UiElement>& elements = ui_.Elements();
    const std::vector<UiClipRect>& clips = ui_.Clips();
    for (size_t i = elements.size(); i-- > 0;) {
        const UiElement& e = elements[i];
        if (!e.blocksRaycasts || !e.graphic->RaycastTarget()) continue;
        if (screen.x < e.boundsMin.x || screen.y < e.boundsMin.y || screen.x > e.boundsMax.x || screen.y > e.boundsMax.y)
            continue;
        if (e.clip >= 0 && !clips[static_cast<size_t>(e.clip)].Contains(screen)) continue;
        if (!InsideQuad(e.corners, screen)) continue;
        out.push_back({e.graphic, &e.graphic->GetObject()});
    }
}

std::vector<UiHit> EventSystem::RaycastAll(Vec2 screen) {
    std::vector<UiHit> out;
    RaycastAll(screen, out);
    return out;
}

UiHit EventSystem::RaycastTop(Vec2 screen) {
    RaycastAll(screen, hits_);
    return hits_.empty() ? UiHit{} : hits_.front();
}

bool EventSystem::IsOver(Vec2 screen) { return RaycastTop(screen).graphic != nullptr; }

bool EventSystem::IsPointerOverUI() { return IsOver(app_.GetService<Pointer>().Position()); }

bool EventSystem::IsPointerOverAny(const std::vector<Object*>& objects) {
    RaycastAll(app_.GetService<Pointer>().Position(), hits_);
    return std::any_of(hits_.begin(), hits_.end(), [&](const UiHit& h) {
        return std::find(objects.begin(), objects.end(), h.object) != objects.end();
    });
}

Selectable* EventSystem::SelectableOf(const UiHit& hit) {
    for (Object* o = hit.object; o; o = o->Parent())
        for (Selectable* s : o->GetComponents<Selectable>())
            if (s->IsActiveAndEnabled()) return s;
    return nullptr;
}

void EventSystem::Process(const PointerState& pointer) {
    if (ScrollArea* area = dragging_.Get()) {
        if (pointer.held && !pointer.wentDown) {
            area->ScrollBy(pointer.position.y - lastPosition_.y);
            lastPosition_ = pointer.position;
            return;
        }
        dragging_ = nullptr;
        if (!pointer.wentDown) return;
    }
    if (pointer.wentDown) {
        if (Selectable* old = pressed_.Get()) old->SetPressedLook(false);
        pressed_ = nullptr;
        pressPosition_ = lastPosition_ = pointer.position;
        Selectable* s = SelectableOf(RaycastTop(pointer.position));
        if (s && s->IsInteractable()) {
            pressed_ = s;
            s->SetPressedLook(true);
            app_.Guard(*s, "OnPointerDown", [&] { s->OnPointerDown(pointer.position); });
        }
    }
    Selectable* pressed = pressed_.Get();
    if (!pressed) {
        pressed_ = nullptr;
        return;
    }
    // The press looks pressed only while the pointer stays over its control.
    Selectable* under = SelectableOf(RaycastTop(pointer.position));
    if (pointer.held && !pointer.wentUp) {
        if ((pointer.position - pressPosition_).Length() > ScrollArea::kDragThreshold)
            if (ScrollArea* area = pressed->GetObject().GetComponentInParent<ScrollArea>()) {
                // The press turns into a scroll: the control lets go without a click.
                pressed_ = nullptr;
                pressed->SetPressedLook(false);
                dragging_ = area;
                area->ScrollBy(pointer.position.y - lastPosition_.y);
                lastPosition_ = pointer.position;
                return;
            }
        lastPosition_ = pointer.position;
        pressed->SetPressedLook(under == pressed);
        return;
    }
    if (pointer.wentUp || !pointer.held) {
        pressed_ = nullptr;
        pressed->SetPressedLook(false);
        app_.Guard(*pressed, "OnPointerUp", [&] { pressed->OnPointerUp(pointer.position); });
        if (under == pressed && pressed->IsInteractable())
            app_.Guard(*pressed, "OnPointerClick", [&] {
                pressed->OnPointerClick();
                OnClick.Raise(*pressed);
            });
    }
}

}  // namespace Engine
