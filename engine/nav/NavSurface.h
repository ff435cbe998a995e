// NavSurface: marks a box of its object as walkable floor. The box is given in the object's
// local space; the top of the box (where it is flat enough) becomes walkable surface.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vec.h"

namespace Engine {

/// A walkable floor box: the navigation mesh is built from every enabled one.
class NavSurface : public Component {
public:
    Vec3 center{0, 0, 0};  ///< box centre in local space
    Vec3 size{1, 1, 1};    ///< box size in local space; x and z must be positive

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

}  // namespace Engine
