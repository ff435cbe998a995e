// UIElementChecker: whether the pointer is over the user interface, or over one of a few given
// objects, asked of the event system's ray cast at the pointer's current position.
#pragma once

#include <span>

#include "engine/core/Object.h"

namespace Orvekin::Utilities {

/// Pointer-over-UI queries; every member is static.
class UIElementChecker {
public:
    UIElementChecker() = delete;

    /// True when any element that accepts ray casts is under the pointer.
    static bool IsPointerOverUIObject();
    /// True when an element under the pointer belongs to one of `objects` (the hit element's own
    /// object, not its parents).
    static bool IsPointerOverSpecificUIObjects(std::span<const Engine::Object* const> objects);
};

}  // namespace Orvekin::Utilities
