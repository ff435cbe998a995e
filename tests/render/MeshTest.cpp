// Built-in meshes: closed, outward-facing, with unit normals and bounds that match their sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/anim/HumanoidRig.h"
#include "engine/render/HumanoidParts.h"
#include "engine/render/Mesh.h"

using namespace Engine;

namespace {

// The cases run each built-in mesh kind through one shared geometry check, then look closer at the
// ring's hole, the box's averaged normals and the humanoid's part boxes. Each mesh is built on the
// CPU and read straight from its vertices, indices and bounds, so no renderer or device is needed.
// The humanoid cases join two sources that must agree: the part meshes placed by their matrices,
// and the rest boxes and joints of the rig. A MeshCase pairs a kind with the bounding box size
// expected of it.
struct MeshCase {
    const char* name;
    MeshKind kind;
    Vec3 extent;  // size of the bounding box
};

class BuiltInMesh : public ::testing::TestWithParam<MeshCase> {};

TEST_P(BuiltInMesh, FacesPointOutwardWithUnitNormalsAndTheDocumentedSize) {
    MeshData m = BuildMesh(GetParam().kind);
    ASSERT_GT(m.TriangleCount(), 0u);
    ASSERT_EQ(m.indices.size() % 3, 0u);
    Vec3 size = m.bounds.Size();
    EXPECT_NEAR(size.x, GetParam().extent.x, 1e-4f);
    EXPECT_NEAR(size.y, GetParam().extent.y, 1e-4f);
    EXPECT_NEAR(size.z, GetParam().extent.z, 1e-4f);
    for (const MeshVertex& v : m.vertices) {
        EXPECT_NEAR(v.normal.Length(), 1, 1e-4f);
        EXPECT_NEAR(v.smoothNormal.Length(), 1, 1e-4f);
    }
    // Indices are read in threes, which the check on the remainder above makes valid for the last
    // triangle too.
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        Vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
             c = m.vertices[m.indices[i + 2]].position;
        Vec3 n = Cross(b - a, c - a);
        // The cross product is twice the triangle's area long. A triangle without area would give
        // a zero vector and slip past the outward check below, because 0 is greater than -1e-6.
        ASSERT_GT(n.Length(), 1e-7f) << "degenerate triangle " << i / 3;
        // Every shape is convex around its centre, so an outward face points away from it.
        EXPECT_GT(Dot(n, (a + b + c) / 3 - m.bounds.Center()), -1e-6f) << "triangle " << i / 3 << " faces inward";
        // This is what settles the winding of Plane, Disc and Ring: their faces lie in the same
        // plane as the bounds centre, so the outward product above is about zero whichever way
        // they turn.
        EXPECT_GT(Dot(n, m.vertices[m.indices[i]].normal), 0) << "winding disagrees with the normal";
    }
}

// The flat kinds expect a height of exactly 0, while Capsule and Cylinder are two units tall. The
// name becomes the suffix of the test's name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Kinds, BuiltInMesh,
                         ::testing::Values(MeshCase{"Box", MeshKind::Box, {1, 1, 1}},
                                           MeshCase{"Sphere", MeshKind::Sphere, {1, 1, 1}},
                                           MeshCase{"Capsule", MeshKind::Capsule, {1, 2, 1}},
                                           MeshCase{"Cylinder", MeshKind::Cylinder, {1, 2, 1}},
                                           MeshCase{"Plane", MeshKind::Plane, {1, 0, 1}},
                                           MeshCase{"Disc", MeshKind::Disc, {1, 0, 1}},
                                           MeshCase{"Ring", MeshKind::Ring, {1, 0, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The hole is asked for as a fraction of the outer radius 0.5, so 0.8 gives an inner radius of
// 0.4. Asking for 2 is clamped to kMaxRingInner instead of turning the ring inside out.
TEST(BuiltInMeshRing, TheHoleIsTheFractionOfTheOuterRadiusAndNoHoleIsADisc) {
    struct {
        float asked, inner;
    } cases[] = {{0.5f, 0.25f}, {0.8f, 0.4f}, {2, 0.5f * kMaxRingInner}};
    for (auto c : cases) {
        MeshData ring = BuildRing(c.asked);
        // The start value 1 lies beyond the outer radius of 0.5, so the first vertex replaces it.
        float nearest = 1, farthest = 0;
        for (const MeshVertex& v : ring.vertices) {
            float r = Vec3{v.position.x, 0, v.position.z}.Length();
            nearest = std::min(nearest, r);
            farthest = std::max(farthest, r);
            EXPECT_EQ(v.position.y, 0);
            EXPECT_EQ(v.normal, (Vec3{0, 1, 0}));
        }
        EXPECT_NEAR(nearest, c.inner, 1e-5f) << "asked " << c.asked;
        EXPECT_NEAR(farthest, 0.5f, 1e-5f);
    }
    // Without a hole, at zero or below, the ring must have as many triangles as a disc, with no
    // zero-width inner edge adding more.
    EXPECT_EQ(BuildRing(0).TriangleCount(), BuildDisc().TriangleCount());
    EXPECT_EQ(BuildRing(-1).TriangleCount(), BuildDisc().TriangleCount());
}

TEST(BuiltInMeshSmoothNormals, BoxCornersShareOneAveragedNormal) {
    MeshData box = BuildBox();
    for (const MeshVertex& v : box.vertices) {
        // At the corner (0.5, 0.5, 0.5) the three face normals average to about (0.577, 0.577,
        // 0.577), which is also the direction from the centre to that corner.
        Vec3 expected = v.position.Normalized();  // corners of a centred cube
        EXPECT_NEAR(Dot(v.smoothNormal, expected), 1, 1e-4f);
    }
}

TEST(HumanoidParts, RestPoseFillsTheRigBoxes) {
    HumanoidPose rest;
    for (size_t i = 0; i < kHumanoidPartCount; ++i) {
        auto part = static_cast<HumanoidPart>(i);
        MeshData mesh = BuildHumanoidPartMesh(HumanoidPartMesh(part));
        Mat4 m = HumanoidPartMatrix(part, rest);
        PartBox box = HumanoidRig::RestBox(part);
        // Two opposite corners are enough while the rest matrix just scales and moves the mesh.
        // With a rotation in it, lo and hi would no longer be the corners of an upright box.
        Vec3 lo = m.MultiplyPoint3x4(mesh.bounds.min), hi = m.MultiplyPoint3x4(mesh.bounds.max);
        Vec3 centre = HumanoidRig::RestJoint(part) + box.centre;
        Vec3 size = hi - lo;
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR((lo + hi)[k] * 0.5f, centre[k], 1e-5f) << "part " << i;
            EXPECT_NEAR(size[k], box.size[k], 1e-5f) << "part " << i;
        }
    }
}

TEST(HumanoidParts, PoseTurnsAPartAboutItsJointAndBodyDropLowersAll) {
    HumanoidPose pose;
    pose[HumanoidPart::ArmRight].rotation = Quat::Euler(0, 0, 90);
    pose.bodyDrop = 0.5f;
    // The expected joint is the rest joint lowered by the body drop, because the drop moves the
    // whole body and not just the turned part.
    Vec3 joint = HumanoidRig::RestJoint(HumanoidPart::ArmRight) - Vec3{0, 0.5f, 0};
    Mat4 m = HumanoidPartMatrix(HumanoidPart::ArmRight, pose);
    // The mesh's own origin stands for the part's centre here, so its distance to the joint can be
    // compared with the length of the rest offset.
    Vec3 centre = m.MultiplyPoint3x4({0, 0, 0});
    Vec3 restOffset = HumanoidRig::RestBox(HumanoidPart::ArmRight).centre;
    EXPECT_NEAR(Distance(centre, joint), restOffset.Length(), 1e-5f) << "the part keeps its distance to the joint";
    EXPECT_NEAR(centre.y, joint.y, 1e-5f) << "a 90° roll turns the hanging arm level";
}

}  // namespace
