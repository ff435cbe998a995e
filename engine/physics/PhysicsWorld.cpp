// PhysicsWorld: collider registry, broad-phase upkeep and the ray and overlap queries.
//
// Keeping the grid current without a hook on transforms: every frame starts with a full pass that
// compares each collider's transform change count, fields and layer with what the grid holds.
// Colliders that changed there, and colliders added or edited since, are "awake" and re-read by
// every query, so units that move every frame are always seen where they are. A collider that
// rested through the frame start and is then moved by code is seen at its new place from the
// next frame, or at once after SyncAll(). Enabling and disabling take effect at once.
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/physics/internal/CreationOrder.h"

namespace Engine {
namespace {

// A proxy covering more cells than this is tested by every query instead (floors, long walls).
constexpr int64_t kMaxCellsPerProxy = 64;

// Narrows [t0, t1] to the part of the ray inside `b`; false when the ray misses it.
bool ClipToBounds(Vec3 o, Vec3 d, const Bounds& b, float& t0, float& t1) {
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < b.min[i] || o[i] > b.max[i]) return false;
            continue;
        }
        float inv = 1.0f / d[i];
        float a = (b.min[i] - o[i]) * inv, c = (b.max[i] - o[i]) * inv;
        if (a > c) std::swap(a, c);
        t0 = std::max(t0, a);
        t1 = std::min(t1, c);
        if (t0 > t1) return false;
    }
    return true;
}

// Unit direction of a ray, or false for a zero direction or an unusable length.
bool UnitDirection(const Ray& ray, float maxDistance, Vec3& direction) {
    float len = ray.direction.Length();
    if (!(len > 1e-6f) || !(maxDistance >= 0)) return false;
    direction = ray.direction / len;
    return true;
}

}  // namespace

PhysicsWorld::PhysicsWorld(App& app) : proxies_(1), packed_(1), kinds_(1), stamps_(1) {
    app.AddPhaseHook(Phase::Input, [this] { SyncAll(); });
}

// ---------------------------------------------------------------- registry

void PhysicsWorld::Register(Collider& c) {
    if (c.world_) return;
    WorldShape shape = c.ComputeWorldShape();  // throws for unusable fields: stays unregistered
    uint32_t id;
    if (!freeSlots_.empty()) {
        id = freeSlots_.back();
        freeSlots_.pop_back();
        proxies_[id] = Proxy{};
        stamps_[id] = 0;
    } else {
        id = uint32_t(proxies_.size());
        proxies_.emplace_back();
        packed_.emplace_back();
        stamps_.push_back(0);
        kinds_.emplace_back();
    }
    packed_[id] = internal::PackedShape::Pack(shape, c.GetObject().Layer());
    kinds_[id] = shape.kind;
    packed_[id].order = c.creationSeq_;
    packed_[id].collider = &c;
    Proxy& p = proxies_[id];
    p.shape = shape;
    p.transform = &c.GetTransform();
    p.changeCount = p.transform->ChangeCount();
    p.params = c.Params();
    p.live = true;
    p.fresh = true;
    c.world_ = this;
    c.proxy_ = id;
    ++liveCount_;
    LinkTransform(id);
    Place(id);
    Wake(id);
}

void PhysicsWorld::Unregister(Collider& c) {
    if (c.world_ != this) return;
    UnlinkTransform(c.proxy_);
    Proxy& p = proxies_[c.proxy_];
    if (p.oversize)
        std::erase(oversize_, c.proxy_);
    else
        grid_.Remove(c.proxy_, p.cells);
    p = Proxy{};
    packed_[c.proxy_] = internal::PackedShape{};
    freeSlots_.push_back(c.proxy_);
    c.world_ = nullptr;
    c.proxy_ = 0;
    --liveCount_;
}

void PhysicsWorld::MarkEdited(Collider& c) {
    if (c.world_ != this) return;
    Refresh(c.proxy_, true);
    proxies_[c.proxy_].fresh = true;
    Wake(c.proxy_);
}

// ---------------------------------------------------------------- upkeep

bool PhysicsWorld::Refresh(uint32_t id, bool force) {
    Proxy& p = proxies_[id];
    Collider& c = *packed_[id].collider;
    int layer = c.GetObject().Layer();
    packed_[id].layer = uint8_t(layer);
    uint64_t changeCount = p.transform->ChangeCount();
    ShapeParams params = c.Params();
    if (!force && changeCount == p.changeCount && params == p.params) return false;
    p.changeCount = changeCount;
    p.params = params;
    try {
        p.shape = c.ComputeWorldShape();
        packed_[id].Repack(p.shape, layer);
        kinds_[id] = p.shape.kind;
    } catch (const Error& e) {
        // Keep the last good shape; the error is logged once per edit, not once per query.
        Log::Error(e.what());
        return false;
    }
    Place(id);
    return true;
}

void PhysicsWorld::Place(uint32_t id) {
    Proxy& p = proxies_[id];
    p.bounds = BoundsOf(p.shape);
    auto cells = grid_.RangeOf(p.bounds);
    bool oversize = cells.Count() > kMaxCellsPerProxy;
    if (oversize != p.oversize || (!oversize && cells != p.cells)) {
        if (p.oversize)
            std::erase(oversize_, id);
        else
            grid_.Remove(id, p.cells);
        if (oversize)
            oversize_.push_back(id);
        else
            grid_.Insert(id, cells, p.bounds);
        p.cells = cells;
        p.oversize = oversize;
    } else if (!oversize) {
        grid_.UpdateBounds(id, cells, p.bounds);
    }
    if (!oversize) gridBounds_.Encapsulate(p.bounds);
}

void PhysicsWorld::Wake(uint32_t id) {
    Proxy& p = proxies_[id];
    if (p.awake) return;
    p.awake = true;
    awake_.push_back(id);
}

void PhysicsWorld::LinkTransform(uint32_t id) {
    uint32_t index = proxies_[id].transform->Handle().index;
    if (index >= proxyOfTransform_.size()) proxyOfTransform_.resize(index + 1, 0);
    proxies_[id].nextOnTransform = proxyOfTransform_[index];
    proxyOfTransform_[index] = id;
}

void PhysicsWorld::UnlinkTransform(uint32_t id) {
    uint32_t index = proxies_[id].transform->Handle().index;
    for (uint32_t* link = &proxyOfTransform_[index]; *link; link = &proxies_[*link].nextOnTransform)
        if (*link == id) {
            *link = proxies_[id].nextOnTransform;
            return;
        }
}

void PhysicsWorld::WakeMoved() {
    if (journalGeneration_ != Transform::MovedJournalGeneration()) {
        journalGeneration_ = Transform::MovedJournalGeneration();
        journalCursor_ = 0;
    }
    const std::vector<HandleId>& moved = Transform::MovedJournal();
    for (; journalCursor_ < moved.size(); ++journalCursor_) {
        HandleId t = moved[journalCursor_];
        if (t.index >= proxyOfTransform_.size()) continue;
        for (uint32_t id = proxyOfTransform_[t.index]; id; id = proxies_[id].nextOnTransform)
            if (proxies_[id].transform->Handle() == t) Wake(id);
    }
}

void PhysicsWorld::SkipMoved() {
    journalGeneration_ = Transform::MovedJournalGeneration();
    journalCursor_ = Transform::MovedJournal().size();
}

void PhysicsWorld::RefreshAwake() {
    // Colliders moved by code since the last query wake up; moving colliders then only need their
    // transform compared, fresh ones their fields as well.
    WakeMoved();
    for (uint32_t id : awake_) {
        const Proxy& p = proxies_[id];
        if (!p.live || !p.awake) continue;
        if (p.fresh)
            Refresh(id, false);
        else if (p.transform->ChangeCount() != p.changeCount)
            Refresh(id, true);
    }
}

void PhysicsWorld::SyncAll() {
    awake_.clear();
    for (uint32_t id = 1; id < proxies_.size(); ++id) {
        if (!proxies_[id].live) continue;
        proxies_[id].awake = proxies_[id].fresh = false;
        if (Refresh(id, false)) Wake(id);
    }
    SkipMoved();
    RecomputeGridBounds();
}

void PhysicsWorld::RecomputeGridBounds() {
    gridBounds_ = Bounds{};
    for (const Proxy& p : proxies_)
        if (p.live && !p.oversize) gridBounds_.Encapsulate(p.bounds);
}

uint32_t PhysicsWorld::NextStamp() {
    if (++stamp_ == 0) {  // wrapped: forget old stamps so none matches by accident
        std::fill(stamps_.begin(), stamps_.end(), 0u);
        stamp_ = 1;
    }
    return stamp_;
}

// ---------------------------------------------------------------- sphere overlap

std::vector<Collider*> PhysicsWorld::SphereOverlap(Vec3 center, float radius, LayerBits mask) {
    std::vector<Collider*> out;
    SphereOverlap(center, radius, mask, out);
    return out;
}

void PhysicsWorld::SphereOverlap(Vec3 center, float radius, LayerBits mask, std::vector<Collider*>& out) {
    out.clear();
    if (!(radius >= 0) || mask == LayerBits::Nothing()) return;
    RefreshAwake();
    Vec3 r{radius, radius, radius};
    Bounds query{center - r, center + r};
    candidates_.clear();
    bool gridded = grid_.GatherOverlapping(query, candidates_);
    for (uint32_t id = 1; !gridded && id < proxies_.size(); ++id)  // wider than the grid's table
        if (proxies_[id].live && !proxies_[id].oversize && proxies_[id].bounds.Intersects(query)) candidates_.push_back(id);
    for (uint32_t id : oversize_)
        if (proxies_[id].bounds.Intersects(query)) candidates_.push_back(id);
    // Candidates come in no order of kind: sorted by kind first, each kind's test runs in a
    // loop of its own instead of a branch per candidate that would mispredict half the time.
    const size_t n = candidates_.size();
    byKind_.resize(3 * n);
    uint32_t* kindEnd[3] = {byKind_.data(), byKind_.data() + n, byKind_.data() + 2 * n};
    for (uint32_t id : candidates_) *kindEnd[size_t(kinds_[id])]++ = id;
    found_.resize(n);
    size_t count = 0;
    auto keep = [&](ShapeKind kind, auto&& overlaps) {
        for (const uint32_t* id = byKind_.data() + size_t(kind) * n; id != kindEnd[size_t(kind)]; ++id) {
            const internal::PackedShape& s = packed_[*id];
            found_[count] = {s.order, s.collider};
            count += size_t(mask.Contains(s.layer)) & size_t(overlaps(s));  // no branch on a coin toss
        }
    };
    keep(ShapeKind::Sphere, [&](const internal::PackedShape& s) { return s.BallOverlapsSphere(center, radius); });
    keep(ShapeKind::Capsule, [&](const internal::PackedShape& s) { return s.CapsuleOverlapsSphere(center, radius); });
    keep(ShapeKind::Box, [&](const internal::PackedShape& s) { return s.BoxOverlapsSphere(center, radius); });
    found_.resize(count);
    internal::PutInCreationOrder(found_, out);
}

// ---------------------------------------------------------------- rays

std::optional<RaycastHit> PhysicsWorld::TestRay(uint32_t id, Vec3 origin, Vec3 direction, float maxDistance,
                                                LayerBits mask) {
    if (stamps_[id] == stamp_) return std::nullopt;
    stamps_[id] = stamp_;
    const internal::PackedShape& s = packed_[id];
    if (!mask.Contains(s.layer)) return std::nullopt;
    auto hit = IntersectRay(s.Unpack(), origin, direction, maxDistance);
    if (!hit) return std::nullopt;
    return RaycastHit{origin + direction * hit->distance, hit->normal, hit->distance, s.collider};
}

template <class Test>
void PhysicsWorld::ForEachRayCandidate(Vec3 origin, Vec3 direction, const float& reach, Test&& test) {
    RefreshAwake();
    NextStamp();
    Ray ray{origin, direction};
    scratch_.clear();
    for (uint32_t id : oversize_)
        if (proxies_[id].bounds.IntersectRay(ray, reach) >= 0) scratch_.push_back(id);
    for (uint32_t id : scratch_) test(id);
    float t0 = 0, t1 = reach;
    if (gridBounds_.Empty() || !ClipToBounds(origin, direction, gridBounds_, t0, t1)) return;
    const internal::BroadPhaseGrid::RaySlab slab(origin, direction);
    grid_.WalkRay(origin, direction, t0, t1, [&](const internal::BroadPhaseGrid::Bucket& bucket, float tEnter) {
        if (tEnter > reach) return false;  // nothing in this cell or beyond can be nearer
        // Collected first: a re-read may move entries between buckets.
        internal::BroadPhaseGrid::GatherRayCandidates(bucket, slab, reach, scratch_);
        for (uint32_t id : scratch_) test(id);
        return true;
    });
}

std::optional<RaycastHit> PhysicsWorld::Raycast(const Ray& ray, float maxDistance, LayerBits mask) {
    Vec3 direction;
    if (!UnitDirection(ray, maxDistance, direction) || mask == LayerBits::Nothing()) return std::nullopt;
    std::optional<RaycastHit> best;
    uint64_t bestOrder = 0;
    float reach = maxDistance;
    ForEachRayCandidate(ray.origin, direction, reach, [&](uint32_t id) {
        auto hit = TestRay(id, ray.origin, direction, reach, mask);
        if (!hit) return;
        uint64_t order = packed_[id].order;
        if (best && (hit->distance > best->distance || (hit->distance == best->distance && order > bestOrder))) return;
        best = hit;
        bestOrder = order;
        reach = hit->distance;
    });
    return best;
}

std::vector<RaycastHit> PhysicsWorld::RaycastHits(const Ray& ray, float maxDistance, LayerBits mask) {
    std::vector<RaycastHit> out;
    RaycastHits(ray, maxDistance, mask, out);
    return out;
}

void PhysicsWorld::RaycastHits(const Ray& ray, float maxDistance, LayerBits mask, std::vector<RaycastHit>& out) {
    out.clear();
    Vec3 direction;
    if (!UnitDirection(ray, maxDistance, direction) || mask == LayerBits::Nothing()) return;
    rayHits_.clear();
    ForEachRayCandidate(ray.origin, direction, maxDistance, [&](uint32_t id) {
        if (auto hit = TestRay(id, ray.origin, direction, maxDistance, mask)) rayHits_.push_back({packed_[id].order, *hit});
    });
    std::sort(rayHits_.begin(), rayHits_.end(), [](const auto& a, const auto& b) {
        if (a.second.distance != b.second.distance) return a.second.distance < b.second.distance;
        return a.first < b.first;
    });
    out.reserve(rayHits_.size());
    for (const auto& h : rayHits_) out.push_back(h.second);
}

}  // namespace Engine
