// Physics queries: layer masks, closest points, rays and sphere overlaps on known layouts, how
// colliders follow enable flags, transforms and destruction, and a cross-check against brute force.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/LayerBits.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/internal/CreationOrder.h"

using namespace Engine;

namespace {

// Drives the physics queries through a headless App and compares the answers with hand-computed
// geometry or with a brute-force pass. The fixture creates named objects with colliders, tests
// optionally step a frame, and the static Physics functions then query the running App; results
// are reduced to object names so that expectations read as ordered lists. Whether a frame is
// stepped between an edit and a query is part of what many tests check, so those steps must not be
// added or dropped casually. The brute-force tests run OverlapsSphere and IntersectRay on freshly
// computed shapes. Separate tests cover layer bits and result ordering.
constexpr float kTol = 1e-4f;

void ExpectNear(Vec3 actual, Vec3 expected, const std::string& label) {
    EXPECT_NEAR(actual.x, expected.x, kTol) << label;
    EXPECT_NEAR(actual.y, expected.y, kTol) << label;
    EXPECT_NEAR(actual.z, expected.z, kTol) << label;
}

// Keeps the order and any repeats of the input, so comparing the returned list also checks the
// result order and that no collider is reported twice.
std::vector<std::string> Names(const std::vector<Collider*>& colliders) {
    std::vector<std::string> out;
    for (Collider* c : colliders) out.push_back(c->GetObject().Name());
    return out;
}

std::vector<std::string> Names(const std::vector<RaycastHit>& hits) {
    std::vector<std::string> out;
    for (const RaycastHit& h : hits) out.push_back(h.collider->GetObject().Name());
    return out;
}

class PhysicsTest : public ::testing::Test {
protected:
    // Creates a root object owned by the app; the reference is good until the object is destroyed.
    // Position and layer are set before the callers add a collider, so the collider starts out in
    // its final place.
    Object& Make(const std::string& name, Vec3 position, int layer = 0) {
        Object& o = app.CreateObject(name);
        o.GetTransform().SetPosition(position);
        o.SetLayer(layer);
        return o;
    }
    // The size is written after AddComponent, so on an active object the collider has already
    // registered with its default size and the queries have to pick up the later value. Sphere and
    // Capsule fill their fields in the same order.
    BoxCollider& Box(const std::string& name, Vec3 position, Vec3 size = {1, 1, 1}, int layer = 0) {
        auto& c = Make(name, position, layer).AddComponent<BoxCollider>();
        c.size = size;
        return c;
    }
    SphereCollider& Sphere(const std::string& name, Vec3 position, float radius = 0.5f, int layer = 0) {
        auto& c = Make(name, position, layer).AddComponent<SphereCollider>();
        c.radius = radius;
        return c;
    }
    // The height is the full length including both round ends: radius 0.5 and height 2 reach 1
    // above and below the centre. Direction 0, 1 or 2 lays the long axis along local x, y or z.
    CapsuleCollider& Capsule(const std::string& name, Vec3 position, float radius, float height, int direction = 1,
                             int layer = 0) {
        auto& c = Make(name, position, layer).AddComponent<CapsuleCollider>();
        c.radius = radius;
        c.height = height;
        c.direction = direction;
        return c;
    }
    void NextFrame() { app.Step(1 / 60.f, 1 / 60.f); }
    // Passes every layer by default, unlike Physics::RaycastHits, whose own default leaves out the
    // Ignore Raycast layer. Tests of that default therefore call Physics directly.
    std::vector<std::string> HitNames(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                                      LayerBits mask = LayerBits::Everything()) {
        return Names(Physics::RaycastHits(Ray{origin, direction}, maxDistance, mask));
    }
    std::vector<std::string> OverlapNames(Vec3 center, float radius, LayerBits mask = LayerBits::Everything()) {
        return Names(Physics::SphereOverlap(center, radius, mask));
    }

    // GoogleTest builds a new fixture for each test, so each starts with an App that holds no
    // colliders from the test before.
    App app;
};

using Strings = std::vector<std::string>;

// ---------------------------------------------------------------- layer masks

TEST(LayerBitsTest, MembershipFollowsBitsAndWrapsModulo32) {
    // Layer 33 lands on bit 33 - 32 = 1, both when building a mask and when asking about one.
    // Layer -1 lands on bit 31, as -1 & 31 does; the C++ remainder -1 % 32 would give -1, which is
    // no valid shift count. The mask 0b1010 holds layers 1 and 3.
    struct Case {
        LayerBits mask;
        int layer;
        bool contained;
    } cases[] = {
        {LayerBits::Of(0), 0, true},         {LayerBits::Of(0), 1, false},
        {LayerBits::Of(31), 31, true},       {LayerBits::Of(33), 1, true},
        {LayerBits::Of(1), 33, true},        {LayerBits::Of(31), -1, true},
        {LayerBits::Everything(), 17, true}, {LayerBits::Nothing(), 17, false},
        {LayerBits{0b1010}, 1, true},        {LayerBits{0b1010}, 2, false},
        {LayerBits{0b1010}, 3, true},        {~LayerBits::Of(kIgnoreRaycastLayer), 2, false},
        {~LayerBits::Of(kIgnoreRaycastLayer), 3, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.mask.Contains(c.layer), c.contained) << "bits " << c.mask.bits << " layer " << c.layer;
}

TEST(LayerBitsTest, SetOperatorsCombineBits) {
    LayerBits a = LayerBits::Of(1) | LayerBits::Of(4);
    // Layer 1 gives 2 and layer 4 gives 16, together 18, which is 0b10010.
    EXPECT_EQ(a.bits, 0b10010u);
    EXPECT_EQ((a & LayerBits::Of(4)), LayerBits::Of(4));
    EXPECT_EQ((a & LayerBits::Of(2)), LayerBits::Nothing());
    // A mask joined with its complement must fill every bit, so this fails if the complement loses
    // any of them.
    EXPECT_EQ((LayerBits::Of(7) | ~LayerBits::Of(7)), LayerBits::Everything());
    EXPECT_NE(a, LayerBits::Of(1));
}

// ---------------------------------------------------------------- closest point

TEST_F(PhysicsTest, ClosestPointOnEachShape) {
    struct Case {
        const char* label;
        // Called inside the loop, so each row's collider comes into being only when its turn
        // comes.
        std::function<Collider&()> make;
        Vec3 point;
        Vec3 expected;
    };
    // A 2 by 2 square turned by 45 degrees points a corner along x, at half its diagonal: sqrt(1 +
    // 1) = 1.414.
    const float s2 = std::sqrt(2.0f);
    // A point inside a shape is its own closest point, so the inside rows expect their input back.
    // A sphere keeps its round form under uneven scale by taking the largest axis: radius 0.5
    // under (1, 3, 1) is 1.5 even along x. A capsule whose height is less than twice its radius
    // has no straight part left, so radius 1 with height 1 is a ball reaching y = 1.
    std::vector<Case> cases = {
        {"box outside a face", [&]() -> Collider& { return Box("b", {0, 0, 0}, {2, 2, 2}); }, {5, 0, 0}, {1, 0, 0}},
        {"box outside a corner", [&]() -> Collider& { return Box("b", {0, 0, 0}, {2, 2, 2}); }, {5, 5, -5}, {1, 1, -1}},
        {"box inside", [&]() -> Collider& { return Box("b", {0, 0, 0}, {2, 2, 2}); }, {0.5f, -0.2f, 0.3f},
         {0.5f, -0.2f, 0.3f}},
        {"box off-centre", [&]() -> Collider& {
             auto& b = Box("b", {10, 0, 0});
             // The centre is an offset in the object's own space: the box now spans y from 1.5 to
             // 2.5, and its top face is the nearest one.
             b.center = {0, 2, 0};
             return b;
         }, {10, 10, 0}, {10, 2.5f, 0}},
        {"box turned 45 about y", [&]() -> Collider& {
             auto& b = Box("b", {0, 0, 0}, {2, 2, 2});
             b.GetTransform().SetEulerAngles({0, 45, 0});
             return b;
         }, {5, 0, 0}, {s2, 0, 0}},
        {"box scaled along x", [&]() -> Collider& {
             auto& b = Box("b", {0, 0, 0});
             b.GetTransform().SetLocalScale({4, 1, 1});
             return b;
         }, {5, 3, 0}, {2, 0.5f, 0}},
        {"box under a scaled, turned parent", [&]() -> Collider& {
             Object& parent = Make("parent", {0, 0, 0});
             parent.GetTransform().SetLocalScale({2, 2, 2});
             parent.GetTransform().SetEulerAngles({0, 90, 0});
             Object& child = app.CreateObject("b", &parent);
             child.GetTransform().SetLocalPosition({0, 0, 1});  // world (2, 0, 0)
             // The parent's scale also doubles the unit box, giving it a half size of 1, so the
             // face nearest to x = 10 lies at 2 + 1 = 3.
             return child.AddComponent<BoxCollider>();
         }, {10, 0, 0}, {3, 0, 0}},
        {"sphere outside", [&]() -> Collider& { return Sphere("s", {3, 0, 0}); }, {3, 0, 5}, {3, 0, 0.5f}},
        {"sphere inside", [&]() -> Collider& { return Sphere("s", {3, 0, 0}); }, {3.1f, 0.1f, 0}, {3.1f, 0.1f, 0}},
        {"sphere with centre offset", [&]() -> Collider& {
             auto& s = Sphere("s", {0, 0, 0});
             s.center = {0, 1, 0};
             return s;
         }, {0, 5, 0}, {0, 1.5f, 0}},
        {"sphere under non-uniform scale takes the largest axis", [&]() -> Collider& {
             auto& s = Sphere("s", {0, 0, 0});
             s.GetTransform().SetLocalScale({1, 3, 1});
             return s;
         }, {10, 0, 0}, {1.5f, 0, 0}},
        {"capsule beside its side", [&]() -> Collider& { return Capsule("c", {0, 0, 0}, 0.5f, 2); }, {3, 0, 0},
         {0.5f, 0, 0}},
        {"capsule above its top", [&]() -> Collider& { return Capsule("c", {0, 0, 0}, 0.5f, 2); }, {0, 5, 0},
         {0, 1, 0}},
        {"capsule inside", [&]() -> Collider& { return Capsule("c", {0, 0, 0}, 0.5f, 2); }, {0.1f, 0.7f, 0},
         {0.1f, 0.7f, 0}},
        {"capsule along x", [&]() -> Collider& { return Capsule("c", {0, 0, 0}, 0.5f, 2, 0); }, {5, 0, 0},
         {1, 0, 0}},
        {"capsule along z, turned 90 about y", [&]() -> Collider& {
             // The straight core reaches 4 / 2 - 0.5 = 1.5 either way. Once turned onto x it
             // passes under x = 0.5, so the nearest surface point is straight below the query
             // point, at y = 0.5.
             auto& c = Capsule("c", {0, 0, 0}, 0.5f, 4, 2);
             c.GetTransform().SetEulerAngles({0, 90, 0});  // +z turns to +x
             return c;
         }, {0.5f, 3, 0}, {0.5f, 0.5f, 0}},
        {"capsule shorter than its width is a ball", [&]() -> Collider& { return Capsule("c", {0, 0, 0}, 1, 1); },
         {0, 5, 0}, {0, 1, 0}},
        {"capsule radius follows the wider cross scale", [&]() -> Collider& {
             auto& c = Capsule("c", {0, 0, 0}, 0.5f, 2);
             c.GetTransform().SetLocalScale({2, 1, 1});  // radius 1, height 2: a ball
             return c;
         }, {0, 5, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        Collider& collider = c.make();
        // No frame has run since the collider was made, turned or scaled, so the answer must come
        // from the current fields and transform.
        ExpectNear(Physics::ClosestPoint(collider, c.point), c.expected, c.label);
        app.DestroyNow(collider.GetObject());
    }
}

// ---------------------------------------------------------------- rays on a known layout

// Along +z from the origin: a box, a box on "Ignore Raycast", a sphere on layer 8, a capsule,
// and a box far away.
class RayLayoutTest : public PhysicsTest {
protected:
    // Along the z axis the shapes cover 4.5 to 5.5, 6.5 to 7.5, 9.5 to 10.5, 14.5 to 15.5 and 4995
    // to 5005. The ray lengths in the tests are picked from these gaps, so moving a shape here
    // changes which rows still mean what their labels say.
    void SetUp() override {
        Box("near box", {0, 0, 5});
        Box("ignored box", {0, 0, 7}, {1, 1, 1}, kIgnoreRaycastLayer);
        Sphere("sphere", {0, 0, 10}, 0.5f, 8);
        Capsule("capsule", {0, 0, 15}, 0.5f, 2);
        Box("far box", {0, 0, 5000}, {10, 10, 10});
        NextFrame();
    }
};

// The length limit is inclusive: 4.5 just reaches the first face and 4.4 does not. Length 9 passes
// the ignored box at 6.5 and ends before the sphere at 9.5. With direction (0, 0, 7) the same
// length must still mean 9 world units; unnormalised it would reach z = 63 and add the sphere and
// the capsule. A shape that contains the ray's origin is not reported, not even where the ray
// leaves it.
TEST_F(RayLayoutTest, HitsComeNearestFirstWithinLengthAndMask) {
    struct Case {
        const char* label;
        Vec3 origin, direction;
        float maxDistance;
        LayerBits mask;
        Strings expected;
    } cases[] = {
        {"every layer, unlimited", {0, 0, 0}, {0, 0, 1}, kInfinity, LayerBits::Everything(),
         {"near box", "ignored box", "sphere", "capsule", "far box"}},
        {"length ends before the sphere", {0, 0, 0}, {0, 0, 1}, 9, LayerBits::Everything(),
         {"near box", "ignored box"}},
        {"length reaches exactly the box face", {0, 0, 0}, {0, 0, 1}, 4.5f, LayerBits::Everything(), {"near box"}},
        {"length stops short of the box", {0, 0, 0}, {0, 0, 1}, 4.4f, LayerBits::Everything(), {}},
        {"layer 8 only", {0, 0, 0}, {0, 0, 1}, kInfinity, LayerBits::Of(8), {"sphere"}},
        {"no layer", {0, 0, 0}, {0, 0, 1}, kInfinity, LayerBits::Nothing(), {}},
        {"backwards from behind everything", {0, 0, 6000}, {0, 0, -1}, kInfinity, LayerBits::Everything(),
         {"far box", "capsule", "sphere", "ignored box", "near box"}},
        {"non-unit direction is normalised", {0, 0, 0}, {0, 0, 7}, 9, LayerBits::Everything(),
         {"near box", "ignored box"}},
        {"starts inside the near box", {0, 0, 5}, {0, 0, 1}, 100, LayerBits::Everything(),
         {"ignored box", "sphere", "capsule"}},
        {"starts inside the sphere", {0, 0, 10}, {0, 0, 1}, 100, LayerBits::Everything(), {"capsule"}},
        {"starts inside the capsule going down", {0, 0.9f, 15}, {0, -1, 0}, 100, LayerBits::Everything(), {}},
        {"passes beside everything", {6, 0, 0}, {0, 0, 1}, kInfinity, LayerBits::Everything(), {}},
        {"zero direction hits nothing", {0, 0, 0}, {0, 0, 0}, kInfinity, LayerBits::Everything(), {}},
        {"negative length hits nothing", {0, 0, 0}, {0, 0, 1}, -1, LayerBits::Everything(), {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HitNames(c.origin, c.direction, c.maxDistance, c.mask), c.expected) << c.label;
        // The single-hit query gets the same arguments and must return the front of the full list,
        // or nothing when that list is empty.
        auto nearest = Physics::Raycast(Ray{c.origin, c.direction}, c.maxDistance, c.mask);
        ASSERT_EQ(nearest.has_value(), !c.expected.empty()) << c.label;
        if (nearest) {
            EXPECT_EQ(nearest->collider->GetObject().Name(), c.expected.front()) << c.label;
        }
    }
}

TEST_F(RayLayoutTest, DefaultMaskSkipsIgnoreRaycastUntilChanged) {
    EXPECT_EQ(Physics::DefaultRayMask(), ~LayerBits::Of(kIgnoreRaycastLayer));
    // The length of 12 stops before the capsule at 14.5. The ignored box at 6.5 is within reach,
    // so only the mask can keep it out.
    EXPECT_EQ(Names(Physics::RaycastHits(Ray{{0, 0, 0}, {0, 0, 1}}, 12)), (Strings{"near box", "sphere"}));

    // The new default replaces the old one instead of adding to it: the near box, the capsule and
    // the far box are on layer 0 and drop out, although the rays below have no length limit.
    Physics::SetDefaultRayMask(LayerBits::Of(kIgnoreRaycastLayer) | LayerBits::Of(8));
    EXPECT_EQ(Names(Physics::RaycastHits(Ray{{0, 0, 0}, {0, 0, 1}})), (Strings{"ignored box", "sphere"}));
    auto nearest = Physics::Raycast(Ray{{0, 0, 0}, {0, 0, 1}});
    ASSERT_TRUE(nearest);
    EXPECT_EQ(nearest->collider->GetObject().Name(), "ignored box");
}

TEST_F(RayLayoutTest, HitCarriesPointNormalAndDistance) {
    // The ray runs beside the axis so that the hit point has to carry its own x and y rather than
    // the box's centre. The distance is 5 - 0.5 = 4.5.
    auto hit = Physics::Raycast(Ray{{0.2f, 0.1f, 0}, {0, 0, 1}});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 4.5f, kTol);
    ExpectNear(hit->point, {0.2f, 0.1f, 4.5f}, "box face point");
    ExpectNear(hit->normal, {0, 0, -1}, "box face normal");

    // Comes down from y = 3 onto a ball of radius 0.5, so the distance is 2.5 and the normal
    // points back up the ray.
    auto sphereHit = Physics::Raycast(Ray{{0, 3, 10}, {0, -1, 0}});
    ASSERT_TRUE(sphereHit);
    EXPECT_NEAR(sphereHit->distance, 2.5f, kTol);
    ExpectNear(sphereHit->normal, {0, 1, 0}, "sphere top normal");
}

TEST_F(PhysicsTest, RaysMeetTurnedAndScaledBoxesAndCapsuleEnds) {
    struct Case {
        const char* label;
        std::function<Collider&()> make;
        Vec3 origin, direction;
        bool hits;
        float distance;
        Vec3 normal;
    };
    // 0.707 serves twice: as half the diagonal of a unit square, which is how far a box turned by
    // 45 degrees reaches sideways, and as the x and z parts of that box's face normals.
    const float h = std::sqrt(0.5f);
    std::vector<Case> cases = {
        {"box turned 45 about y, struck on its local +x face", [&]() -> Collider& {
             // The turned outline satisfies |x| + |z - 5| = h. At x = 0.2 the near side is
             // therefore at z = 5 - (h - 0.2), about 4.493. The next row passes at x = 0.72, just
             // beyond the corner at 0.707.
             auto& b = Box("b", {0, 0, 5});
             b.GetTransform().SetEulerAngles({0, 45, 0});
             return b;
         }, {0.2f, 0, 0}, {0, 0, 1}, true, 5 + 0.2f - h, {h, 0, -h}},
        {"box turned 45 about y, missed beside its corner", [&]() -> Collider& {
             auto& b = Box("b", {0, 0, 5});
             b.GetTransform().SetEulerAngles({0, 45, 0});
             return b;
         }, {0.72f, 0, 0}, {0, 0, 1}, false, 0, {}},
        {"box stretched along z", [&]() -> Collider& {
             auto& b = Box("b", {0, 0, 5});
             // Half the stretched length is 0.5 * 4 = 2, which puts the near face at z = 3.
             b.GetTransform().SetLocalScale({1, 1, 4});
             return b;
         }, {0, 0, 0}, {0, 0, 1}, true, 3, {0, 0, -1}},
        {"box stretched along x, ray from the side", [&]() -> Collider& {
             auto& b = Box("b", {0, 0, 0});
             b.GetTransform().SetLocalScale({6, 1, 1});
             return b;
         }, {10, 0, 0}, {-1, 0, 0}, true, 7, {1, 0, 0}},
        {"capsule struck on its top end", [&]() -> Collider& { return Capsule("c", {0, 0, 0}, 0.5f, 3); },
         {0, 10, 0}, {0, -1, 0}, true, 8.5f, {0, 1, 0}},
        {"capsule struck on the shoulder of its top end", [&]() -> Collider& {
             // The upper ball is centred at y = 1.5 - 0.5 = 1, so a ray at y = 1.2 crosses it 0.2
             // above the centre. Half the chord is sqrt(0.25 - 0.04) = sqrt(0.21), and the upward
             // part of the normal is 0.2 / 0.5 = 0.4.
             return Capsule("c", {0, 0, 0}, 0.5f, 3);
         }, {5, 1.2f, 0}, {-1, 0, 0}, true, 5 - std::sqrt(0.21f), {std::sqrt(0.21f) / 0.5f, 0.4f, 0}},
        {"capsule struck on its side", [&]() -> Collider& { return Capsule("c", {0, 0, 0}, 0.5f, 3); }, {5, 0.9f, 0},
         {-1, 0, 0}, true, 4.5f, {1, 0, 0}},
        {"capsule missed just above its top", [&]() -> Collider& { return Capsule("c", {0, 0, 0}, 0.5f, 3); },
         {5, 1.51f, 0}, {-1, 0, 0}, false, 0, {}},
        {"capsule lying along x, struck on its end", [&]() -> Collider& {
             return Capsule("c", {0, 0, 0}, 0.5f, 3, 0);
         }, {-10, 0, 0}, {1, 0, 0}, true, 8.5f, {-1, 0, 0}},
        {"sphere scaled by its parent", [&]() -> Collider& {
             Object& parent = Make("parent", {0, 0, 0});
             // The child inherits the scale, so its default radius of 0.5 becomes 1 and a ray
             // starting 10 away travels 9.
             parent.GetTransform().SetLocalScale({2, 2, 2});
             return app.CreateObject("s", &parent).AddComponent<SphereCollider>();
         }, {0, 0, -10}, {0, 0, 1}, true, 9, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        Collider& collider = c.make();
        // Cast in the frame the collider was made in, so turns and scales applied after
        // AddComponent have to count already.
        auto hit = Physics::Raycast(Ray{c.origin, c.direction}, kInfinity, LayerBits::Everything());
        ASSERT_EQ(hit.has_value(), c.hits) << c.label;
        if (hit) {
            EXPECT_EQ(hit->collider, &collider) << c.label;
            EXPECT_NEAR(hit->distance, c.distance, kTol) << c.label;
            ExpectNear(hit->normal, c.normal, c.label);
            // Multiplying by the distance is right because the directions in this table have unit
            // length; a row with a longer one would need it normalised here.
            ExpectNear(hit->point, c.origin + c.direction * c.distance, c.label);
        }
        // Some rows hang the collider under a parent. Climbing to the root removes that parent
        // too, so the next row starts with an empty world.
        Object* root = &collider.GetObject();
        while (root->Parent()) root = root->Parent();
        app.DestroyNow(*root);
    }
}

// Both spheres are struck at exactly 4.5, so distance cannot decide. The list and the single-hit
// query must break the tie the same way, by age.
TEST_F(PhysicsTest, EqualDistancesGoToTheOlderCollider) {
    Sphere("first", {0, 0, 5});
    Sphere("second", {0, 0, 5});
    NextFrame();
    EXPECT_EQ(HitNames({0, 0, 0}, {0, 0, 1}), (Strings{"first", "second"}));
    auto nearest = Physics::Raycast(Ray{{0, 0, 0}, {0, 0, 1}});
    ASSERT_TRUE(nearest);
    EXPECT_EQ(nearest->collider->GetObject().Name(), "first");
}

// ---------------------------------------------------------------- sphere overlap

TEST_F(PhysicsTest, OverlapListsCollidersInCreationOrderOnTheMask) {
    Sphere("c-first", {2, 0, 0}, 0.5f, 3);
    Box("b-second", {-2, 0, 0}, {1, 1, 1}, 4);
    Capsule("a-third", {0, 0, 2}, 0.5f, 2, 1, 3);
    Sphere("outside", {0, 0, 8});
    NextFrame();
    struct Case {
        const char* label;
        Vec3 center;
        float radius;
        LayerBits mask;
        Strings expected;
    } cases[] = {
        {"all near ones", {0, 0, 0}, 2, LayerBits::Everything(), {"c-first", "b-second", "a-third"}},
        {"layer 3 only", {0, 0, 0}, 2, LayerBits::Of(3), {"c-first", "a-third"}},
        {"layers 4 and 0", {0, 0, 0}, 100, LayerBits::Of(4) | LayerBits::Of(0), {"b-second", "outside"}},
        {"touching counts", {0, 0, 0}, 1.5f, LayerBits::Everything(), {"c-first", "b-second", "a-third"}},
        {"just short of touching", {0, 0, 0}, 1.49f, LayerBits::Everything(), {}},
        {"zero radius inside a box", {-2.4f, 0.4f, 0.4f}, 0, LayerBits::Everything(), {"b-second"}},
        {"negative radius finds nothing", {-2, 0, 0}, -1, LayerBits::Everything(), {}},
        {"a radius wider than the whole grid", {500, 0, -700}, 2000, LayerBits::Everything(),
         {"c-first", "b-second", "a-third", "outside"}},
    };
    for (const Case& c : cases) EXPECT_EQ(OverlapNames(c.center, c.radius, c.mask), c.expected) << c.label;
}

TEST_F(PhysicsTest, OverlapFindsTurnedBoxOnlyWhereItReaches) {
    auto& b = Box("long box", {0, 0, 0}, {10, 1, 1});
    b.GetTransform().SetEulerAngles({0, 90, 0});  // now runs along z
    NextFrame();
    // Turned, the box covers z from -5 to 5 but x only from -0.5 to 0.5. Before the turn it was
    // the other way round, so a stale orientation would swap the two answers.
    EXPECT_EQ(OverlapNames({0, 0, 4.5f}, 0.1f), Strings{"long box"});
    EXPECT_EQ(OverlapNames({4.5f, 0, 0}, 0.1f), Strings{});
}

// ---------------------------------------------------------------- following enable, transform, life

TEST_F(PhysicsTest, DisabledOrDeactivatedColliderIsMissedAtOnceAndKeepsItsPlaceWhenBack) {
    Sphere("a", {0, 0, 1});
    auto& b = Sphere("b", {0, 0, 2});
    Sphere("c", {0, 0, 3});
    NextFrame();
    // The queries after each switch run without a frame in between, so enabling and disabling must
    // reach the world at once. Coming back, b has to appear between a and c again, because results
    // follow creation order and not the order of registration.
    b.SetEnabled(false);
    EXPECT_EQ(OverlapNames({0, 0, 2}, 2), (Strings{"a", "c"}));
    EXPECT_EQ(HitNames({0, 0, -5}, {0, 0, 1}), (Strings{"a", "c"}));
    b.SetEnabled(true);
    EXPECT_EQ(OverlapNames({0, 0, 2}, 2), (Strings{"a", "b", "c"}));

    b.GetObject().SetActive(false);
    EXPECT_EQ(OverlapNames({0, 0, 2}, 2), (Strings{"a", "c"}));
    // A frame passes while the object is inactive, so its return is also tested after the world
    // has been stepped without it.
    NextFrame();
    b.GetObject().SetActive(true);
    EXPECT_EQ(OverlapNames({0, 0, 2}, 2), (Strings{"a", "b", "c"}));
    // Two rounds of leaving and returning must not leave a second entry for b behind.
    EXPECT_EQ(app.GetService<PhysicsWorld>().ColliderCount(), 3u);
}

TEST_F(PhysicsTest, ColliderOnInactiveObjectIsNeverFound) {
    Object& parent = Make("parent", {0, 0, 0});
    parent.SetActive(false);
    // The child's own flag is on, but an inactive parent keeps it out of the queries. Activating
    // the parent brings it in without a frame.
    app.CreateObject("child", &parent).AddComponent<SphereCollider>();
    EXPECT_EQ(OverlapNames({0, 0, 0}, 1), Strings{});
    parent.SetActive(true);
    EXPECT_EQ(OverlapNames({0, 0, 0}, 1), Strings{"child"});
}

TEST_F(PhysicsTest, LayerChangeIsSeenFromTheNextFrameOrAtOnceWhileAwake) {
    auto& resting = Sphere("resting", {0, 0, 0}, 0.5f, 5);
    // Two frames let the collider come to rest, unlike the fresh one below, which is queried in
    // the frame it was added.
    NextFrame();
    NextFrame();
    EXPECT_EQ(OverlapNames({0, 0, 0}, 1, LayerBits::Of(5)), Strings{"resting"});
    resting.GetObject().SetLayer(6);
    NextFrame();
    // The old layer is asked about as well, since a collider could otherwise answer to both layers
    // after the change.
    EXPECT_EQ(OverlapNames({0, 0, 0}, 1, LayerBits::Of(5)), Strings{});
    EXPECT_EQ(OverlapNames({0, 0, 0}, 1, LayerBits::Of(6)), Strings{"resting"});

    auto& fresh = Sphere("fresh", {10, 0, 0}, 0.5f, 5);  // added this frame: awake
    fresh.GetObject().SetLayer(7);
    EXPECT_EQ(OverlapNames({10, 0, 0}, 1, LayerBits::Of(7)), Strings{"fresh"});
}

TEST_F(PhysicsTest, MovedColliderIsFoundAtItsNewPlace) {
    struct Case {
        const char* label;
        // The two flags choose whether a frame runs before the move, to let the collider settle,
        // and after it, before the queries. Rows without the second frame demand that the move is
        // seen at once.
        bool frameBeforeMove;
        bool frameAfterMove;
        std::function<void(SphereCollider&)> move;
        Vec3 newPlace;
    };
    std::vector<Case> cases = {
        {"moved right after creation", false, false, [](SphereCollider& s) { s.GetTransform().SetPosition({20, 0, 0}); },
         {20, 0, 0}},
        {"moved a frame later, queried next frame", true, true,
         [](SphereCollider& s) { s.GetTransform().SetPosition({-20, 0, 30}); }, {-20, 0, 30}},
        {"moved every frame stays current within the frame", true, false,
         [&](SphereCollider& s) {
             // Three moves, each followed by a frame, make this a collider that is in constant
             // motion. The fourth move gets no frame, so the queries must notice it by themselves.
             for (int i = 1; i <= 3; ++i) {
                 s.GetTransform().SetPosition({float(i), 0, 0});
                 NextFrame();
             }
             s.GetTransform().SetPosition({40, 0, 0});
         },
         {40, 0, 0}},
        {"parent moved", true, true,
         [](SphereCollider& s) { s.GetObject().Parent()->GetTransform().SetPosition({0, 0, -50}); }, {0, 0, -50}},
        {"grown by scale", true, true, [](SphereCollider& s) { s.GetTransform().SetLocalScale({20, 20, 20}); },
         {0, 0, 9}},
        {"grown by its radius field", true, true, [](SphereCollider& s) { s.radius = 10; }, {0, 0, 9}},
        {"centre field edited and announced", true, false,
         [&](SphereCollider& s) {
             // A plain field write followed by NotifyEdited must count within the same frame. The
             // radius row above makes no such call and is therefore given a frame first.
             s.center = {0, 0, 15};
             app.NotifyEdited(s);
         },
         {0, 0, 15}},
    };
    for (const Case& c : cases) {
        Object& parent = Make("parent", {0, 0, 0});
        auto& s = app.CreateObject("mover", &parent).AddComponent<SphereCollider>();
        if (c.frameBeforeMove) NextFrame();
        c.move(s);
        if (c.frameAfterMove) NextFrame();
        EXPECT_EQ(OverlapNames(c.newPlace, 0.1f), Strings{"mover"}) << c.label;
        // The ray starts 30 above so that it begins outside even the grown spheres of radius 0.5 *
        // 20 = 10; a ray starting inside would not report them.
        EXPECT_EQ(HitNames(c.newPlace + Vec3{0, 30, 0}, {0, -1, 0}), Strings{"mover"}) << c.label;
        // Takes the mover along with its parent. A leftover one would show up as a second name in
        // later rows.
        app.DestroyNow(parent);
    }
}

TEST_F(PhysicsTest, ColliderAtRestMovedByCodeIsSeenMovedFromTheNextFrame) {
    auto& s = Sphere("s", {0, 0, 0});
    NextFrame();
    s.GetTransform().SetPosition({30, 0, 0});  // within the frame, after it rested through its start
    NextFrame();
    // Both query kinds are asked about the old place and the new one, because a stale entry could
    // survive in one place while the other is already right. The 30 units between them keep the
    // sphere from touching both probes.
    EXPECT_EQ(OverlapNames({0, 0, 0}, 1), Strings{});
    EXPECT_EQ(HitNames({0, 5, 0}, {0, -1, 0}), Strings{});
    EXPECT_EQ(OverlapNames({30, 0, 0}, 1), Strings{"s"});
    EXPECT_EQ(HitNames({30, 5, 0}, {0, -1, 0}), Strings{"s"});
}

TEST_F(PhysicsTest, ColliderAtRestMovedByCodeIsSeenMovedWithinTheSameFrame) {
    struct Case {
        const char* label;
        std::function<void(SphereCollider&)> move;
        Vec3 newPlace;
    };
    std::vector<Case> cases = {
        {"moved itself", [](SphereCollider& s) { s.GetTransform().SetPosition({30, 0, 0}); }, {30, 0, 0}},
        {"its parent moved", [](SphereCollider& s) { s.GetObject().Parent()->GetTransform().SetPosition({0, 0, -40}); }, {0, 0, -40}},
        {"grown by scale", [](SphereCollider& s) { s.GetTransform().SetLocalScale({20, 20, 20}); }, {0, 0, 9}},
        {"moved twice after a query", [&](SphereCollider& s) {
             // The query between the two moves may bring the world up to date for the first one.
             // The second move must still be noticed after that, in the same frame.
             s.GetTransform().SetPosition({10, 0, 0});
             EXPECT_EQ(OverlapNames({10, 0, 0}, 0.1f), Strings{"mover"});
             s.GetTransform().SetPosition({-25, 0, 5});
         }, {-25, 0, 5}},
    };
    for (const Case& c : cases) {
        Object& parent = Make("parent", {0, 0, 0});
        auto& s = app.CreateObject("mover", &parent).AddComponent<SphereCollider>();
        NextFrame();
        NextFrame();  // at rest through a whole frame's start
        // Confirms that the collider is known at its old place first, so the later hits show a
        // change and not a first registration.
        EXPECT_EQ(OverlapNames({0, 0, 0}, 0.1f), Strings{"mover"}) << c.label;
        c.move(s);
        EXPECT_EQ(OverlapNames(c.newPlace, 0.1f), Strings{"mover"}) << c.label;
        EXPECT_EQ(HitNames(c.newPlace + Vec3{0, 30, 0}, {0, -1, 0}), Strings{"mover"}) << c.label;
        app.DestroyNow(parent);
    }
}

TEST_F(PhysicsTest, SyncAllPicksUpATeleportWithinTheFrame) {
    auto& s = Sphere("s", {0, 0, 0});
    NextFrame();
    s.GetTransform().SetPosition({-45, 0, 12});
    // Brings the world up to date by an explicit call instead of a step, so the query below runs
    // in the same frame as the move.
    app.GetService<PhysicsWorld>().SyncAll();
    EXPECT_EQ(OverlapNames({-45, 0, 12}, 0.1f), Strings{"s"});
}

TEST_F(PhysicsTest, DestroyedCollidersVanish) {
    auto& deferred = Sphere("deferred", {0, 0, 0});
    auto& now = Sphere("now", {0, 0, 0});
    auto& component = Sphere("component only", {0, 0, 0});
    Sphere("kept", {0, 0, 0});
    NextFrame();

    // Three ways to go: a deferred object, an object removed at once, and a deferred single
    // component whose object stays. Only the second may be missing from the first query.
    app.Destroy(deferred.GetObject());
    app.DestroyNow(now.GetObject());
    app.Destroy(component);
    EXPECT_EQ(OverlapNames({0, 0, 0}, 1), (Strings{"deferred", "component only", "kept"}))
        << "deferred destruction waits for the end of the frame";
    NextFrame();
    EXPECT_EQ(OverlapNames({0, 0, 0}, 1), Strings{"kept"});
    EXPECT_EQ(HitNames({0, 5, 0}, {0, -1, 0}), Strings{"kept"});
    // The count covers what the queries cannot show: entries that are no longer found but still
    // held by the world.
    EXPECT_EQ(app.GetService<PhysicsWorld>().ColliderCount(), 1u);

    // Freed slots are reused by new colliders without resurrecting the old ones.
    Sphere("new", {0, 0, 0});
    EXPECT_EQ(OverlapNames({0, 0, 0}, 1), (Strings{"kept", "new"}));
}

// ---------------------------------------------------------------- bad designer data

TEST_F(PhysicsTest, UnusableFieldIsAnErrorNamingObjectAndField) {
    struct Case {
        const char* label;
        std::function<Collider&()> make;
        // Part of the expected log line. It includes the offending value as well as the object and
        // the field, so a message that only names the collider does not pass.
        const char* fragment;
    };
    std::vector<Case> cases = {
        {"capsule direction", [&]() -> Collider& { return Capsule("bad capsule", {}, 0.5f, 2, 3); },
         "CapsuleCollider on 'bad capsule': direction is 3"},
        {"negative radius", [&]() -> Collider& { return Sphere("bad sphere", {}, -1); },
         "SphereCollider on 'bad sphere': radius is -1"},
        {"negative box size", [&]() -> Collider& { return Box("bad box", {}, {1, -2, 1}); },
         "BoxCollider on 'bad box': size.y is -2"},
    };
    for (const Case& c : cases) {
        // A sink of its own for each row keeps the counts apart.
        CaptureLogSink log;
        app.Logs().Attach(&log);
        Collider& collider = c.make();  // fields are set after the collider registered
        EXPECT_THROW(collider.ComputeWorldShape(), Error) << c.label;
        NextFrame();  // the frame's re-read notices the bad field and logs it once
        // The second frame tells a message logged once from one repeated every frame; with
        // repetition the count below would be 2.
        NextFrame();
        EXPECT_EQ(log.Count(LogLevel::Error, c.fragment), 1) << c.label;
        // The sink is local to this iteration and must be detached before it goes out of scope, or
        // the app would log into a dead object.
        app.Logs().Detach(&log);
        app.DestroyNow(collider.GetObject());
    }
}

TEST_F(PhysicsTest, ColliderWithUnusableFieldsIsNotRegistered) {
    CaptureLogSink log;
    app.Logs().Attach(&log);
    Object& o = Make("bad", {0, 0, 0});
    // Inactive while the field is set, so the collider meets the bad direction on its first
    // registration. In the test above the fields went bad after registering.
    o.SetActive(false);
    auto& c = o.AddComponent<CapsuleCollider>();
    c.direction = 7;
    o.SetActive(true);  // OnEnable fails: logged with the component named
    EXPECT_EQ(log.Count(LogLevel::Error, "direction is 7"), 1);
    // The failed collider must stay out of the world: a radius of 5 around its position would find
    // it otherwise.
    EXPECT_EQ(OverlapNames({0, 0, 0}, 5), Strings{});
    app.Logs().Detach(&log);
}

// A plain TEST, because the PhysicsTest fixture would create the App whose absence is the point
// here.
TEST(PhysicsWithoutAppTest, FreeFunctionsNeedARunningApp) {
    ASSERT_EQ(App::Current(), nullptr);
    try {
        Physics::SphereOverlap({}, 1, LayerBits::Everything());
        FAIL() << "expected an error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::MissingObject);
    }
}

// ---------------------------------------------------------------- broad phase against brute force

// A crowded level with colliders of every kind, moving ones, far-off ones that share grid buckets
// with near ones, a floor too wide for the grid and negative coordinates: the grid must give the
// same answers as testing every collider.
TEST_F(PhysicsTest, GridAgreesWithTestingEveryCollider) {
    // The fixed seed makes a failing frame and query repeatable with the same standard library;
    // the standard fixes the numbers of mt19937 but not how the distributions turn them into
    // floats.
    std::mt19937 rng(7);
    auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    // Filled in creation order, which the brute-force helpers rely on: they walk this list to get
    // the order in which the world reports its results. The floor stays at index 0.
    std::vector<Collider*> all{&Box("floor", {0, -0.5f, 0}, {80, 1, 80})};
    for (int i = 0; i < 600; ++i) {
        Vec3 p{uniform(-40, 40), uniform(0, 2), uniform(-40, 40)};
        if (i % 50 == 0) p.x += 128;  // a bucket-sharing far copy of a near cell
        std::string name = std::string("c").append(std::to_string(i));
        int layer = i % 4;
        Collider* c;
        switch (i % 3) {
            case 0: {
                auto& b = Box(name, p, {uniform(0.2f, 3), uniform(0.2f, 3), uniform(0.2f, 3)}, layer);
                b.GetTransform().SetEulerAngles({uniform(0, 360), uniform(0, 360), uniform(0, 360)});
                c = &b;
                break;
            }
            case 1: c = &Sphere(name, p, uniform(0.1f, 1.5f), layer); break;
            // The remainder is 2 in this branch, so these capsules lie along z.
            default: c = &Capsule(name, p, uniform(0.1f, 0.8f), uniform(0.5f, 4), int(i % 3), layer); break;
        }
        all.push_back(c);
    }
    // The reference answer: each shape is computed anew from its transform and fields, so nothing
    // the world has stored can influence it.
    auto bruteOverlap = [&](Vec3 center, float radius, LayerBits mask) {
        Strings out;
        for (Collider* c : all)
            if (mask.Contains(c->GetObject().Layer()) && OverlapsSphere(c->ComputeWorldShape(), center, radius))
                out.push_back(c->GetObject().Name());
        return out;
    };
    auto bruteRay = [&](Vec3 o, Vec3 d, float maxDistance, LayerBits mask) {
        std::vector<std::pair<float, std::string>> hits;
        for (Collider* c : all)
            if (mask.Contains(c->GetObject().Layer()))
                if (auto h = IntersectRay(c->ComputeWorldShape(), o, d, maxDistance))
                    hits.push_back({h->distance, c->GetObject().Name()});
        // A stable sort keeps colliders at equal distance in creation order, the same tie rule the
        // world follows. A plain sort could swap them and report a false mismatch.
        std::stable_sort(hits.begin(), hits.end(), [](auto& a, auto& b) { return a.first < b.first; });
        Strings out;
        for (auto& h : hits) out.push_back(h.second);
        return out;
    };
    // A share of the colliders moves every frame: between frames and again inside the frame.
    auto moveShare = [&] {
        // Starts at 1 so that the floor stays put, then takes every seventh collider, 86 of the
        // 600. Movement is sideways only.
        for (size_t i = 1; i < all.size(); i += 7) all[i]->GetTransform().Translate({uniform(-3, 3), 0, uniform(-3, 3)});
    };
    // The first move of each round is followed by a frame and the second is not, so the queries
    // meet colliders displaced since the last step.
    for (int frame = 0; frame < 4; ++frame) {
        moveShare();
        NextFrame();
        moveShare();
        for (int q = 0; q < 100; ++q) {
            Vec3 center{uniform(-45, 45), uniform(-1, 3), uniform(-45, 45)};
            float radius = uniform(0, 6);
            // Setting bit 0 keeps layer 0 in every mask, so the floor and a quarter of the other
            // colliders can always be hit.
            LayerBits mask{uint32_t(rng()) | 1u};
            ASSERT_EQ(OverlapNames(center, radius, mask), bruteOverlap(center, radius, mask))
                << "frame " << frame << " query " << q;
            Vec3 dir = Vec3{uniform(-1, 1), uniform(-0.3f, 0.3f), uniform(-1, 1)}.Normalized();
            // Every fifth ray is unlimited, which sends it out of the crowded area and past the
            // far copies as well.
            float length = q % 5 == 0 ? kInfinity : uniform(0, 30);
            ASSERT_EQ(HitNames(center, dir, length, mask), bruteRay(center, dir, length, mask))
                << "frame " << frame << " ray " << q;
            // Raycast is checked apart from the full list, as it may find the nearest hit along a
            // different path.
            auto nearest = Physics::Raycast(Ray{center, dir}, length, mask);
            Strings expected = bruteRay(center, dir, length, mask);
            ASSERT_EQ(nearest.has_value(), !expected.empty());
            if (nearest) {
                EXPECT_EQ(nearest->collider->GetObject().Name(), expected.front());
            }
        }
    }
}

// Crowded cells hold several blocks of entries, so adding, moving, disabling and destroying
// colliders there fills and empties blocks in the middle of a bucket; wide colliders span many
// cells and far copies share buckets with near ones. Every query must still match testing
// every live collider.
TEST_F(PhysicsTest, CrowdedCellsAgreeWithTestingEveryColliderThroughEdits) {
    std::mt19937 rng(11);
    auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    std::vector<Collider*> all;
    // Appends to the list in creation order, as the brute-force helpers need. The index picks the
    // shape, the layer and whether the collider goes to the far group, while the random numbers
    // set place and size.
    auto add = [&](int i) {
        Vec3 p{uniform(-4, 4), uniform(0, 2), uniform(-4, 4)};
        if (i % 9 == 0) p.z -= 256;  // folded onto the same buckets as the crowd
        std::string name = std::string("c").append(std::to_string(i));
        switch (i % 3) {
            case 0: all.push_back(&Sphere(name, p, uniform(0.05f, 0.6f), i % 4)); break;
            case 1: {
                auto& b = Box(name, p, {uniform(0.1f, 1), uniform(0.1f, 1), uniform(0.1f, 1)}, i % 4);
                b.GetTransform().SetEulerAngles({0, uniform(0, 360), uniform(0, 30)});
                all.push_back(&b);
                break;
            }
            default: all.push_back(&Capsule(name, p, uniform(0.05f, 0.4f), uniform(0.2f, 2), i % 3 == 2 ? 1 : 0, i % 4)); break;
        }
    };
    for (int i = 0; i < 240; ++i) add(i);
    all.push_back(&Box("plate", {1, 0, 1}, {18, 0.2f, 18}));  // 25 cells
    all.push_back(&Box("wall", {0, 1, -2}, {60, 2, 0.5f}));   // a row of 16 cells
    // Disabled colliders stay in the list so that they can come back later; the reference answers
    // have to skip them here. Destroyed ones are erased instead.
    auto live = [&](Collider* c) { return c->IsActiveAndEnabled(); };
    auto bruteOverlap = [&](Vec3 center, float radius) {
        Strings out;
        for (Collider* c : all)
            if (live(c) && OverlapsSphere(c->ComputeWorldShape(), center, radius)) out.push_back(c->GetObject().Name());
        return out;
    };
    auto bruteRay = [&](Vec3 o, Vec3 d, float maxDistance) {
        std::vector<std::pair<float, std::string>> hits;
        for (Collider* c : all)
            if (live(c))
                if (auto h = IntersectRay(c->ComputeWorldShape(), o, d, maxDistance)) hits.push_back({h->distance, c->GetObject().Name()});
        std::stable_sort(hits.begin(), hits.end(), [](auto& a, auto& b) { return a.first < b.first; });
        Strings out;
        for (auto& h : hits) out.push_back(h.second);
        return out;
    };
    // Continues after the 240 names already used. Names are never reused, so two different
    // colliders cannot pass for each other when the result lists are compared.
    int next = 240;
    for (int round = 0; round < 6; ++round) {
        // Edits: some leave (disabled or destroyed at once), some come back, some move across
        // cells, some new ones join; half of the rounds start a frame in between.
        for (size_t i = 0; i < all.size(); ++i) {
            Collider* c = all[i];
            // A ten-sided roll: 0 disables, 1 enables again, 2 moves, 3 destroys when the index is
            // a multiple of 5, and the rest leave the collider alone.
            int roll = int(rng() % 10);
            if (roll == 0 && live(c)) {
                c->SetEnabled(false);
            } else if (roll == 1 && !c->IsEnabled()) {
                // The name test spares the plate and the wall, which keep spanning their many
                // cells; they can still be disabled and enabled.
                c->SetEnabled(true);
            } else if (roll == 2 && c->GetObject().Name()[0] == 'c') {
                c->GetTransform().Translate({uniform(-4, 4), 0, uniform(-4, 4)});
            } else if (roll == 3 && i % 5 == 0 && c->GetObject().Name()[0] == 'c') {
                // The pointer dangles after this call, so the entry must leave the list before a
                // reference answer reads it.
                app.DestroyNow(c->GetObject());
                // Erasing shifts the next collider into this index, so the index steps back before
                // the loop advances it. At index 0 the unsigned value wraps round and the
                // increment brings it back to 0, which is well defined.
                all.erase(all.begin() + std::ptrdiff_t(i--));
            }
        }
        for (int k = 0; k < 20; ++k) add(next++);
        // Odd rounds query after a frame, even rounds directly after the edits. The second kind
        // checks that the changes take effect without a step.
        if (round % 2) NextFrame();
        for (int q = 0; q < 60; ++q) {
            Vec3 center{uniform(-7, 7), uniform(-1, 3), uniform(-7, 7)};
            // Every sixth query looks at the far group, whose colliders share buckets with the
            // crowd but must not be mixed up with it.
            if (q % 6 == 0) center.z -= 256;
            float radius = uniform(0, 5);
            ASSERT_EQ(OverlapNames(center, radius), bruteOverlap(center, radius)) << "round " << round << " query " << q;
            Vec3 dir = Vec3{uniform(-1, 1), uniform(-0.2f, 0.2f), uniform(-1, 1)}.Normalized();
            float length = q % 4 == 0 ? kInfinity : uniform(0, 20);
            ASSERT_EQ(HitNames(center, dir, length), bruteRay(center, dir, length)) << "round " << round << " ray " << q;
        }
    }
}

// ---------------------------------------------------------------- result order

// Overlap results are listed oldest collider first whether there are a few of them or many, and
// whether the colliders joined the world in their creation order or not.
TEST(PhysicsOrderTest, OverlapListsAnyNumberOfResultsInCreationOrder) {
    const int limit = int(internal::kPlaceByCountingLimit);
    // Counts on both sides of the limit, and the limit itself, so that an error at the switch
    // between the ways of ordering shows up, along with very small and large results.
    for (int count : {1, 5, limit - 1, limit, limit + 1, 90}) {
        App fresh;  // each count in a world of its own
        std::vector<Collider*> made;
        for (int i = 0; i < count; ++i) {
            Object& o = fresh.CreateObject(std::string("s").append(std::to_string(i)));
            // Rows of seven, 0.3 apart. Even 90 spheres span less than 4 units, so the query
            // radius of 100 finds them all and only their order is in question.
            o.GetTransform().SetPosition({float(i % 7) * 0.3f, 0, float(i / 7) * 0.3f});
            made.push_back(&o.AddComponent<SphereCollider>());
        }
        // Re-registered in a shuffled order, as colliders switched off and on again are.
        std::mt19937 rng{uint32_t(count)};
        std::vector<Collider*> shuffled = made;
        std::shuffle(shuffled.begin(), shuffled.end(), rng);
        // All go off before the first comes back. The world is then refilled purely in the
        // shuffled order, which differs from the creation order the result must follow.
        for (Collider* c : shuffled) c->SetEnabled(false);
        for (Collider* c : shuffled) c->SetEnabled(true);
        fresh.Step(1 / 60.f, 1 / 60.f);
        // Compares the collider pointers themselves, so a missing, repeated or misplaced one
        // fails.
        EXPECT_EQ(Physics::SphereOverlap({1, 0, 1}, 100, LayerBits::Everything()), made) << count << " results";
    }
}

// The ordering step on its own, with orders too far apart to count in 32 bits and equal orders.
TEST(CreationOrderTest, ResultsComeOldestFirstAndNoneIsLost) {
    // Multiples of 16 give distinct, aligned values that can be turned back into their index by
    // dividing. Callers start at 1 so that none is null.
    auto fake = [](uintptr_t i) { return reinterpret_cast<Collider*>(i * 16); };  // never dereferenced
    struct Case {
        const char* name;
        std::vector<uint64_t> orders;
    };
    std::vector<uint64_t> many(70);
    // 37 and 70 share no factor, so i * 37 % 70 takes each value from 0 to 69 once. That gives 70
    // distinct orders from 5 to 74 in scrambled sequence.
    for (size_t i = 0; i < many.size(); ++i) many[i] = (i * 37) % 70 + 5;
    // The two boundary rows differ by one in their spread above the smallest order, 10: the first
    // reaches 2^26 - 1 = 67108863 and the second reaches 2^26. The far apart row goes up to the
    // largest 64-bit value, so a difference cut down to 32 bits would misplace it.
    const Case cases[] = {
        {"none", {}},
        {"one", {42}},
        {"a few", {9, 3, 7, 1, 8}},
        {"far apart", {uint64_t(1) << 40, 3, (uint64_t(1) << 26) + 3, 4, ~uint64_t(0)}},
        {"just within 32-bit keys", {(uint64_t(1) << 26) - 1 + 10, 10, 11}},
        {"just beyond 32-bit keys", {(uint64_t(1) << 26) + 10, 10, 11, uint64_t(1) << 30}},
        {"equal orders", {5, 2, 5, 2, 9}},
        {"many", many},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<uint64_t, Collider*>> found;
        for (size_t i = 0; i < c.orders.size(); ++i) found.push_back({c.orders[i], fake(i + 1)});
        // Copied before the call, so the expectation does not depend on what the call does with
        // the list it is given.
        auto expected = found;
        std::stable_sort(expected.begin(), expected.end(), [](auto& a, auto& b) { return a.first < b.first; });
        std::vector<Collider*> out{fake(999)};  // replaced, not appended to
        internal::PutInCreationOrder(found, out);
        ASSERT_EQ(out.size(), expected.size()) << c.name;
        std::vector<Collider*> expectedColliders;
        for (auto& e : expected) expectedColliders.push_back(e.second);
        // A set drops repeats, so equal sizes mean that all orders differ and exactly one sequence
        // is right.
        if (c.orders.size() == std::set<uint64_t>(c.orders.begin(), c.orders.end()).size()) {
            EXPECT_EQ(out, expectedColliders) << c.name;
        } else {
            // Equal orders may come in either order among themselves, but each comes once.
            std::vector<uint64_t> outOrders;
            // Undoes the fake pointer: the entry at index i was made as (i + 1) * 16, so dividing
            // by 16 and subtracting 1 gives its order back.
            for (Collider* o : out) outOrders.push_back(c.orders[reinterpret_cast<uintptr_t>(o) / 16 - 1]);
            EXPECT_TRUE(std::is_sorted(outOrders.begin(), outOrders.end())) << c.name;
            // With both lists sorted by address, equality means the same colliders with the same
            // number of appearances, whatever order the equal ones came in.
            std::sort(out.begin(), out.end());
            std::sort(expectedColliders.begin(), expectedColliders.end());
            EXPECT_EQ(out, expectedColliders) << c.name;
        }
    }
}

}  // namespace
