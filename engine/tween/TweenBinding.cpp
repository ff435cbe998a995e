// The table of tween bindings, seeded with the transform's own properties.
#include "engine/tween/TweenBinding.h"

#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace Engine {

namespace {

// One process-wide table maps each animated property to ways of finding, setting and tweening it
// on an object. Modules add rows through AddTweenBinding; FindTweenBinding walks them in order,
// and TweenPropertyNeeds builds its message from the same rows. The pointer that FindTweenBinding
// returns points into the vector, so adding a row later can invalidate it.
Vec3 V3(const float* v) { return {v[0], v[1], v[2]}; }

// Wraps a setter and a Tween factory in type-erased functions. The casts to Transform hold because
// find returns the target's transform, so set and start must get the carrier that this binding's
// find gave. V3 reads three floats from the value pointer.
template <class Set, class Start>
TweenBinding TransformBinding(TweenProperty property, Set set, Start start) {
    TweenBinding b;
    b.property = property;
    b.needs = "transform";
    b.find = [](Object& target) -> Component* { return &target.GetTransform(); };
    b.set = [set](Component& c, const float* v) { set(static_cast<Transform&>(c), V3(v)); };
    b.start = [start](Component& c, const float* to, float duration) { return start(static_cast<Transform&>(c), V3(to), duration); };
    return b;
}

// Built on first use, with the transform rows pushed before the table is handed out, so they
// precede every registered row.
std::vector<TweenBinding>& Table() {
    static std::vector<TweenBinding> table = [] {
        std::vector<TweenBinding> t;
        t.push_back(TransformBinding(TweenProperty::Position, [](Transform& tr, Vec3 v) { tr.SetPosition(v); }, &Tween::Move));
        t.push_back(TransformBinding(TweenProperty::LocalPosition, [](Transform& tr, Vec3 v) { tr.SetLocalPosition(v); },
                                     &Tween::MoveLocal));
        t.push_back(TransformBinding(TweenProperty::Scale, [](Transform& tr, Vec3 v) { tr.SetLocalScale(v); }, &Tween::ScaleLocal));
        t.push_back(TransformBinding(TweenProperty::Rotation, [](Transform& tr, Vec3 v) { tr.SetRotation(Quat::Euler(v)); },
                                     &Tween::Rotate));
        t.push_back(TransformBinding(TweenProperty::LocalRotation,
                                     [](Transform& tr, Vec3 v) { tr.SetLocalRotation(Quat::Euler(v)); }, &Tween::RotateLocal));
        return t;
    }();
    return table;
}

}  // namespace

int TweenPropertySize(TweenProperty property) {
    switch (property) {
        case TweenProperty::AnchoredPosition: return 2;
        case TweenProperty::Alpha:
        case TweenProperty::FillAmount: return 1;
        case TweenProperty::Color: return 4;
        default: return 3;
    }
}

const char* TweenPropertyName(TweenProperty property) {
    switch (property) {
        case TweenProperty::Position: return "Position";
        case TweenProperty::LocalPosition: return "LocalPosition";
        case TweenProperty::Scale: return "Scale";
        case TweenProperty::Rotation: return "Rotation";
        case TweenProperty::LocalRotation: return "LocalRotation";
        case TweenProperty::AnchoredPosition: return "AnchoredPosition";
        case TweenProperty::Alpha: return "Alpha";
        case TweenProperty::Color: return "Color";
        case TweenProperty::FillAmount: return "FillAmount";
    }
    // Reached only by a value outside the enumeration, such as a cast integer.
    return "?";
}

void AddTweenBinding(TweenBinding binding) {
    // Registering a kind again (a second RegisterEngineTypes) replaces it rather than adding a copy.
    for (TweenBinding& b : Table())
        if (b.property == binding.property && b.needs == binding.needs) {
            // Overwriting in place keeps the row's position in the search order. The same property
            // with a different needs text is a separate row.
            b = std::move(binding);
            return;
        }
    Table().push_back(std::move(binding));
}

const TweenBinding* FindTweenBinding(TweenProperty property, Object& target, Component*& carrier) {
    for (const TweenBinding& b : Table()) {
        if (b.property != property) continue;
        if (Component* c = b.find(target)) {
            carrier = c;
            return &b;
        }
    }
    // Clears the caller's pointer on a miss, so no earlier carrier is left in it.
    carrier = nullptr;
    return nullptr;
}

std::string TweenPropertyNeeds(TweenProperty property) {
    std::string out;
    for (const TweenBinding& b : Table())
        if (b.property == property) out += (out.empty() ? "a " : " or a ") + b.needs;
    // With no row for Alpha this gives "a component registered for Alpha (none is)"; Position
    // gives "a transform".
    return out.empty() ? std::string("a component registered for ") + TweenPropertyName(property) + " (none is)" : out;
}

}  // namespace Engine
