// TweenBinding: how a tween player's step reaches the value it animates on a target object — the
// transform's position, rotation or scale, or a value that a component of another module carries
// (a rectangle's anchored position, a graphic's colour, an image's fill). Transform properties
// are built in; the modules that own the other components register a binding for each.
#pragma once

#include <functional>
#include <string>

#include "engine/tween/Tween.h"

namespace Engine {

class Component;
class Object;

/// What a player step animates.
enum class TweenProperty : uint8_t {
    Position,          ///< world position, [x, y, z]
    LocalPosition,     ///< local position, [x, y, z]
    Scale,             ///< local scale, [x, y, z] (data may give one number)
    Rotation,          ///< world rotation, Euler degrees [x, y, z], the shortest way
    LocalRotation,     ///< local rotation, Euler degrees, the shortest way
    AnchoredPosition,  ///< a user-interface rectangle's anchored position, [x, y]
    Alpha,             ///< opacity 0..1: a canvas group's, else a graphic's or a world sprite's
    Color,             ///< a colour: a graphic's, a mesh renderer's tint or a world sprite's
    FillAmount,        ///< an image's or a world sprite's fill 0..1
};

/// How many floats a property's value has: 3, 2, 1 or 4.
int TweenPropertySize(TweenProperty property);
/// The property's name as data files write it ("LocalPosition").
const char* TweenPropertyName(TweenProperty property);

/// One kind of component that carries a property.
struct TweenBinding {
    TweenProperty property = TweenProperty::Position;
    /// What a target needs for it, for messages ("RectTransform").
    std::string needs;
    /// The component that carries the value on `target`, or nullptr.
    std::function<Component*(Object& target)> find;
    /// Puts `value` (TweenPropertySize floats) on the carrier at once.
    std::function<void(Component& carrier, const float* value)> set;
    /// Starts a tween of the carrier's value towards `to`; its target key is the carrier.
    std::function<Tween(Component& carrier, const float* to, float duration)> start;
};

/// Adds a way to reach `binding.property`; bindings added earlier are tried first.
void AddTweenBinding(TweenBinding binding);

/// The first binding of `property` whose component `target` has, with that component in
/// `carrier`; nullptr when none fits.
const TweenBinding* FindTweenBinding(TweenProperty property, Object& target, Component*& carrier);

/// What a target needs for `property`, every registered kind ("a CanvasGroup or a UiGraphic").
std::string TweenPropertyNeeds(TweenProperty property);

}  // namespace Engine
