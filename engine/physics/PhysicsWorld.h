// PhysicsWorld: the engine service that answers collision queries (rays, sphere overlaps) over the
// enabled colliders. Queries only: no bodies, no forces, no contacts. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/App.h"
#include "engine/math/Geometry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerBits.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/internal/BroadPhaseGrid.h"
#include "engine/physics/internal/PackedShape.h"

namespace Engine {

/// Every enabled collider of the App, kept in a broad-phase grid, and the queries over them.
class PhysicsWorld : public Service {
public:
    /// Grid cell edge in world units: a few metres per cell suits rooms of units a metre wide.
    static constexpr float kCellSize = 4.0f;

    explicit PhysicsWorld(App& app);

    /// The nearest hit within `maxDistance` (may be infinite) on `mask`; ties go to the older collider.
    std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance, LayerBits mask);
    /// Every hit within `maxDistance` on `mask`, nearest first; ties in collider creation order.
    std::vector<RaycastHit> RaycastHits(const Ray& ray, float maxDistance, LayerBits mask);
    /// The same, written into `out` (cleared first) to reuse its storage.
    void RaycastHits(const Ray& ray, float maxDistance, LayerBits mask, std::vector<RaycastHit>& out);
    /// Every collider on `mask` that shares a point with the ball, in collider creation order.
    std::vector<Collider*> SphereOverlap(Vec3 center, float radius, LayerBits mask);
    /// The same, written into `out` (cleared first) to reuse its storage.
    void SphereOverlap(Vec3 center, float radius, LayerBits mask, std::vector<Collider*>& out);

    /// The layers rays hit when the caller gives no mask (all but "Ignore Raycast" at first).
    LayerBits DefaultRayMask() const { return defaultRayMask_; }
    void SetDefaultRayMask(LayerBits mask) { defaultRayMask_ = mask; }

    /// Number of colliders registered (enabled on active objects).
    size_t ColliderCount() const { return liveCount_; }
    /// Re-reads every collider's transform and fields now; runs at the start of every frame.
    void SyncAll();

    /// Called by Collider when it becomes enabled on an active object.
    void Register(Collider& c);
    /// Called by Collider when it is disabled or destroyed.
    void Unregister(Collider& c);
    /// Called by Collider when its designer data was edited.
    void MarkEdited(Collider& c);

private:
    /// The bookkeeping of one registered collider (queries read the packed shape instead).
    struct Proxy {
        WorldShape shape;
        Bounds bounds;
        const Transform* transform = nullptr;
        uint64_t changeCount = 0;
        ShapeParams params;
        internal::BroadPhaseGrid::CellRange cells;
        bool oversize = false;
        bool awake = false;  ///< re-read by every query: moved at the last check, or fresh
        bool fresh = false;  ///< added or edited since the frame began: its fields may still change
        bool live = false;
        uint32_t nextOnTransform = 0;  ///< the next proxy that follows the same transform, or 0
    };

    bool Refresh(uint32_t id, bool force);
    void Place(uint32_t id);
    void Wake(uint32_t id);
    void RefreshAwake();
    /// Wakes the proxies whose transform the core's moved-journal lists since the last look.
    void WakeMoved();
    /// Marks everything the journal lists so far as seen (after a full re-read).
    void SkipMoved();
    void LinkTransform(uint32_t id);
    void UnlinkTransform(uint32_t id);
    /// Exact ray test of one proxy whose bounds the ray meets; none when missed, masked out or seen already.
    std::optional<RaycastHit> TestRay(uint32_t id, Vec3 origin, Vec3 direction, float maxDistance, LayerBits mask);
    /// Runs `test` on every proxy whose bounds the ray meets within `reach`, nearest cells first;
    /// `reach` may shrink while the walk runs (the nearest hit so far) and ends it early.
    template <class Test>
    void ForEachRayCandidate(Vec3 origin, Vec3 direction, const float& reach, Test&& test);
    void RecomputeGridBounds();
    uint32_t NextStamp();

    LayerBits defaultRayMask_ = ~LayerBits::Of(kIgnoreRaycastLayer);
    internal::BroadPhaseGrid grid_{kCellSize};
    std::vector<Proxy> proxies_;  ///< slot 0 is never used, so a zero slot means "none"
    std::vector<internal::PackedShape> packed_;  ///< parallel to proxies_: what queries read
    std::vector<ShapeKind> kinds_;  ///< parallel to proxies_: the shape kinds, small enough to stay in cache
    std::vector<uint32_t> stamps_;  ///< parallel to proxies_: the last ray that looked at it (a ray meets wide entries once per cell)
    std::vector<uint32_t> freeSlots_;
    std::vector<uint32_t> oversize_;  ///< proxies too wide for the grid, tested by every query
    std::vector<uint32_t> awake_;     ///< proxies re-read by every query (moved lately or new)
    std::vector<uint32_t> proxyOfTransform_;  ///< by transform handle index: first proxy following it
    uint32_t journalGeneration_ = 0;          ///< which moved-journal journalCursor_ points into
    size_t journalCursor_ = 0;                ///< journal entries before this one are handled
    std::vector<uint32_t> scratch_;
    std::vector<uint32_t> candidates_;
    std::vector<uint32_t> byKind_;  ///< overlap candidates grouped by shape kind
    std::vector<std::pair<uint64_t, Collider*>> found_;    ///< overlap results with their order
    std::vector<std::pair<uint64_t, RaycastHit>> rayHits_;  ///< ray results with their order
    Bounds gridBounds_;  ///< holds every grid proxy's bounds; rays are clipped to it
    uint32_t stamp_ = 0;
    size_t liveCount_ = 0;
};

}  // namespace Engine
