// The see-through pass on the recording device: Alpha and Additive materials drawn after every
// opaque surface, back to front from wherever the camera stands, batched by mesh, shading, blend
// and texture; rings and discs; textured materials and their tiling.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/Image.h"
#include "engine/render/Material.h"
#include "tests/render/RendererFixture.h"

using namespace Engine;
using namespace RenderTesting;

namespace {

// An unlit material with the given blend. The default colour is half clear, so the surface is
// neither skipped as invisible nor solid.
std::shared_ptr<Material> SeeThrough(BlendMode blend, Rgba color = {1, 1, 1, 0.5f}) {
    auto m = MakeMaterial(color, Shading::Unlit, "see-through");
    m->blend = blend;
    return m;
}

// Sorts the device's recorded draws into opaque and see-through by their blend state, counting
// mesh draws only.
class TransparentPassTest : public RendererFixture {
protected:
    // Index of the first draw that is see-through (or the number of draws).
    size_t FirstSeeThroughDraw() const {
        for (size_t i = 0; i < device->Draws().size(); ++i)
            if (device->Draws()[i].kind == RecordedDraw::Kind::Meshes && device->Draws()[i].state.blend != BlendMode::Opaque)
                return i;
        return device->Draws().size();
    }
    // The pointers refer to the device's own records, so collect them again after each Frame.
    std::vector<const RecordedDraw*> SeeThroughDraws() const {
        std::vector<const RecordedDraw*> out;
        for (const RecordedDraw& d : device->Draws())
            if (d.kind == RecordedDraw::Kind::Meshes && d.state.blend != BlendMode::Opaque) out.push_back(&d);
        return out;
    }
};

struct CameraSide {
    const char* name;
    Vec3 position;
    std::vector<float> redsFarToNear;  // the quads are told apart by their red channel
};

// The fixture is already a gtest Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class SeeThroughOrder : public TransparentPassTest, public ::testing::WithParamInterface<CameraSide> {};

TEST_P(SeeThroughOrder, ThreeOverlappingQuadsDrawAfterOpaqueOnesFarthestFirst) {
    auto glass = SeeThrough(BlendMode::Alpha);
    for (float z : {-1.0f, 0.0f, 1.0f}) {
        MeshRenderer& quad = AddMesh(MeshKind::Box, {0, 1, z}, glass);
        quad.size = {2, 2, 0.05f};
        // Red encodes the depth: z -1, 0 and 1 give 0.3, 0.5 and 0.7.
        quad.tint = {0.5f + 0.2f * z, 1, 1, 1};
    }
    // Drawing in order of registration would put this box after the glass, so the checks below
    // show that the opaque pass really goes first.
    AddMesh(MeshKind::Box, {0, 0, 0});  // opaque, registered last
    camera->GetTransform().SetPosition(GetParam().position);
    camera->GetTransform().LookAt({0, 1, 0});
    // Instancing may change the number of draws, one against three, but never the order of the
    // quads.
    for (bool instancing : {true, false}) {
        renderer.SetInstancing(instancing);
        Frame();
        std::vector<float> reds;
        // Flattening the instances draw by draw gives the true painting order, whether the quads
        // share a draw or have one each.
        for (const RecordedDraw* d : SeeThroughDraws())
            for (const InstanceData& i : d->instances) reds.push_back(i.color.r);
        ASSERT_EQ(reds.size(), 3u);
        for (size_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(reds[i], GetParam().redsFarToNear[i]) << "instancing " << instancing;
        EXPECT_EQ(SeeThroughDraws().size(), instancing ? 1u : 3u);
        EXPECT_GT(FirstSeeThroughDraw(), 0u) << "the opaque box is drawn first";
        EXPECT_EQ(device->Draws()[0].state.blend, BlendMode::Opaque);
    }
}

// From z -10 the quad at z 1 is the farthest, so its red of 0.7 comes first; from z 10 the order
// turns round. An order fixed in the world would fail one of the two sides.
INSTANTIATE_TEST_SUITE_P(Sides, SeeThroughOrder,
                         ::testing::Values(CameraSide{"Behind", {0, 3, -10}, {0.7f, 0.5f, 0.3f}},
                                           CameraSide{"InFront", {0, 3, 10}, {0.3f, 0.5f, 0.7f}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransparentPassTest, TwoHundredRingsOfOneMaterialAreOneDraw) {
    auto marker = SeeThrough(BlendMode::Alpha, {0.3f, 0.9f, 1, 0.6f});
    // A grid of 20 columns and 10 rows: i % 20 picks the column and the integer division i / 20
    // the row, so x runs from -5 to 4.5 and z from -2.5 to 2.
    for (int i = 0; i < 200; ++i) AddMesh(MeshKind::Ring, {(i % 20) * 0.5f - 5, 0.02f, (i / 20) * 0.5f - 2.5f}, marker);
    Frame();
    ASSERT_EQ(renderer.LastFrameStats().drawCalls, 1u);
    EXPECT_EQ(renderer.LastFrameStats().instances, 200u);
    EXPECT_EQ(device->Draws()[0].state.blend, BlendMode::Alpha);
}

TEST_F(TransparentPassTest, RingsShareAMeshPerHoleSize) {
    auto paint = MakeMaterial({0.9f, 0.8f, 0.2f});
    // Three different hole sizes, used twice, once and twice, so three meshes and three draws
    // although the material is shared.
    for (float inner : {0.5f, 0.5f, 0.9f, kDefaultRingInner, kDefaultRingInner}) AddMesh(MeshKind::Ring, {0, 0, 0}, paint).innerRadius = inner;
    Frame();
    ASSERT_EQ(device->Draws().size(), 3u);
    std::vector<size_t> counts;
    for (const RecordedDraw& d : device->Draws()) counts.push_back(d.count);
    // Sorted because the test makes no claim about the order in which the opaque batches are
    // drawn.
    std::sort(counts.begin(), counts.end());
    EXPECT_EQ(counts, (std::vector<size_t>{1, 2, 2}));
    uint64_t triangles = renderer.LastFrameStats().triangles;
    EXPECT_EQ(triangles, 5u * BuildRing(0.5f).TriangleCount()) << "every hole size has the same facets";
}

// All three spheres share mesh and shading, so only the blend splits them. The glow spheres lie on
// both sides of the glass one, yet stay in one batch, and that batch takes its place by its
// farthest member, the sphere at z 4.
TEST_F(TransparentPassTest, BatchesOfDifferentBlendsGoFarthestBatchFirst) {
    auto glow = SeeThrough(BlendMode::Additive);
    auto glass = SeeThrough(BlendMode::Alpha);
    AddMesh(MeshKind::Sphere, {0, 0, 4}, glow);   // the farthest see-through object
    AddMesh(MeshKind::Sphere, {0, 0, -4}, glow);
    AddMesh(MeshKind::Sphere, {1, 0, 0}, glass);
    Frame();
    auto draws = SeeThroughDraws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0]->state.blend, BlendMode::Additive);
    EXPECT_EQ(draws[0]->count, 2u);
    EXPECT_EQ(draws[1]->state.blend, BlendMode::Alpha);
}

TEST_F(TransparentPassTest, AlphaIsColourTimesOpacityTimesTintAndOpaqueIgnoresIt) {
    auto half = SeeThrough(BlendMode::Alpha, {1, 1, 1, 0.5f});
    half->opacity = 0.5f;
    MeshRenderer& tinted = AddMesh(MeshKind::Box, {0, 0, 0}, half);
    // Alpha is 0.5 from the colour, 0.5 from the opacity and 0.8 from the tint: 0.5 * 0.5 * 0.8 =
    // 0.2.
    tinted.tint = {1, 1, 1, 0.8f};
    auto invisible = SeeThrough(BlendMode::Alpha);
    invisible->opacity = 0;
    AddMesh(MeshKind::Box, {1, 0, 0}, invisible);
    // An opaque material with a colour alpha of 0.3, which must still be recorded as 1.
    AddMesh(MeshKind::Box, {-1, 0, 0}, MakeMaterial({1, 1, 1, 0.3f}));
    Frame();
    ASSERT_EQ(device->Draws().size(), 2u) << "a fully clear surface is not drawn";
    for (const RecordedDraw& d : device->Draws()) {
        ASSERT_EQ(d.count, 1u);
        EXPECT_FLOAT_EQ(d.instances[0].color.a, d.state.blend == BlendMode::Opaque ? 1.0f : 0.2f);
    }
}

TEST_F(TransparentPassTest, TexturedMaterialsUploadOneMipmappedTextureAndCarryTheirTiling) {
    auto tiles = std::make_shared<Image>();
    tiles->name = "tiles";
    tiles->width = tiles->height = 4;
    // 4 by 4 pixels of four bytes each are 64 bytes.
    tiles->pixels.assign(64, 200);
    auto ground = MakeMaterial({1, 1, 1});
    ground->texture = tiles;
    ground->tiling = {0.5f, 0.25f};
    // Same image as the ground but another wrap mode, which has to split the batch without making
    // a second texture.
    auto clamped = MakeMaterial({1, 1, 1});
    clamped->texture = tiles;
    clamped->wrap = TextureWrap::Clamp;
    // Size belongs to the instance, so this plane still shares a draw with the next one.
    AddMesh(MeshKind::Plane, {0, 0, 0}, ground).size = {20, 1, 20};
    AddMesh(MeshKind::Plane, {0, 0.1f, 0}, ground);
    AddMesh(MeshKind::Plane, {0, 0.2f, 0}, clamped);
    AddMesh(MeshKind::Plane, {0, 0.3f, 0});
    Frame();
    ASSERT_EQ(device->Draws().size(), 3u) << "plain, textured repeating, textured clamped";
    EXPECT_EQ(device->MipmappedTexturesMade(), 1u) << "one GPU copy of the image for both materials";
    for (const RecordedDraw& d : device->Draws()) {
        // Texture 0 marks the plain plane, the only one without an image.
        if (d.state.texture == 0) {
            EXPECT_EQ(d.count, 1u);
            continue;
        }
        EXPECT_EQ(d.count, d.state.wrap == TextureWrap::Repeat ? 2u : 1u);
        if (d.state.wrap == TextureWrap::Repeat) {
            // The tiling travels in the last two instance parameters, x in params[2] and y in
            // params[3].
            EXPECT_EQ(d.instances[0].params[2], 0.5f);
            EXPECT_EQ(d.instances[0].params[3], 0.25f);
        }
    }
    // A second frame must find the texture already on the device, leaving the upload count at one.
    Frame();
    EXPECT_EQ(device->Counters().textureUploads, 1u) << "uploaded once";
}

}  // namespace
