// CreationOrder: puts query results (creation order, collider) in creation order, the order
// SphereOverlap promises. Orders are expected to be unique; equal ones still all come out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Engine {
class Collider;
}

namespace Engine::internal {

/// Up to this many results are placed by counting, more are sorted.
constexpr size_t kPlaceByCountingLimit = 32;

/// Writes the colliders of `found` to `out` (resized to match) oldest first; `found` may be reordered.
void PutInCreationOrder(std::vector<std::pair<uint64_t, Collider*>>& found, std::vector<Collider*>& out);

}  // namespace Engine::internal
