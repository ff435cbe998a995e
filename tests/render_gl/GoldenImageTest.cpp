// Golden images: a small known scene (lambert light, fog, outlines, particles at a fixed seed and
// step, a UI overlay) drawn with GL and compared with the PNGs in golden/. A pixel counts as off
// when a channel differs by more than a few levels; a tiny share of such pixels is tolerated.
// On failure the frame and a diff image go to render_gl_failures/ in the working folder.
// Regenerate: ORVEKIN_UPDATE_GOLDEN=1 ./test_render_gl  (then look at the PNGs before committing).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "EglContext.h"
#include "GlScene.h"
#include "engine/core/App.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/Image.h"
#include "tests/support/GoldenImage.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Quality.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"

using namespace Engine;
using namespace GlTesting;

namespace {

constexpr int kWidth = 180, kHeight = 320;

// A level in miniature: floor, walls, a crowd, one outlined human, a burst of particles, fog.
void BuildScene(App& app) {
    app.Rng().Seed(42);
    auto& settings = app.GetService<RenderSettings>();
    settings.fogEnabled = true;
    settings.fogStart = 14;
    settings.fogEnd = 40;

    Object& cam = app.CreateObject("Main Camera");
    cam.GetTransform().SetPosition({0, 13, -13});
    cam.GetTransform().LookAt({0, 0, 2});
    cam.AddComponent<Camera>().main = true;
    app.CreateObject("Sun").GetTransform().SetEulerAngles({50, -30, 0});
    app.ActiveScene().Find("Sun")->AddComponent<DirectionalLight>();

    Add(app, "Floor", MeshKind::Plane, {0, 0, 6}, {14, 1, 40}, {0.55f, 0.78f, 0.5f});
    Add(app, "WallLeft", MeshKind::Box, {-6.5f, 0.5f, 6}, {1, 1, 40}, {0.93f, 0.86f, 0.74f});
    Add(app, "WallRight", MeshKind::Box, {6.5f, 0.5f, 6}, {1, 1, 40}, {0.93f, 0.86f, 0.74f});
    Add(app, "Pillar", MeshKind::Cylinder, {-3, 1, 8}, {1, 1, 1}, {0.8f, 0.6f, 0.9f});
    Add(app, "Lamp", MeshKind::Sphere, {3, 0.6f, 9}, {1.2f, 1.2f, 1.2f}, {1, 0.9f, 0.5f}, Shading::Unlit);
    Add(app, "Crate", MeshKind::Box, {2.5f, 0.5f, -1}, {1, 1, 1}, {0.85f, 0.55f, 0.35f});
    Add(app, "Post", MeshKind::Capsule, {-2.5f, 1, -1.5f}, {0.5f, 1, 0.5f}, {0.4f, 0.6f, 0.95f});
    const Rgba shirts[] = {{0.95f, 0.45f, 0.45f}, {0.45f, 0.65f, 0.95f}, {0.95f, 0.8f, 0.35f}, {0.6f, 0.85f, 0.55f}};
    for (int i = 0; i < 8; ++i) {
        MeshRenderer& human = Add(app, "Human", MeshKind::Humanoid, {-3.0f + (i % 4) * 2.0f, 0, 1.5f + (i / 4) * 3.5f},
                                  {1, 1, 1}, shirts[i % 4]);
        human.GetTransform().SetEulerAngles({0, i * 40.0f, 0});
        human.partTints[static_cast<size_t>(HumanoidPart::Head)] = {1, 0.85f, 0.7f};
        if (i == 1) {
            Outline& o = human.GetObject().AddComponent<Outline>();
            o.width = 0.06f;
        }
    }
    Object& burst = app.CreateObject("Burst");
    burst.GetTransform().SetPosition({0, 0.2f, 4});
    auto& ps = burst.AddComponent<ParticleSystem>();
    ps.burstCount = 40;
    ps.shape = EmitShape::Hemisphere;
    ps.speedMin = 1.5f;
    ps.speedMax = 3;
    ps.gravity = 2;
    ps.colorStart = {0.55f, 1, 0.45f, 0.9f};
    ps.colorEnd = {0.3f, 0.8f, 0.3f, 0};
    ps.sizeMin = 0.3f;
    ps.sizeMax = 0.5f;
    auto& sparks = burst.GetTransform().GetObject().AddComponent<ParticleSystem>();
    sparks.burstCount = 20;
    sparks.blend = ParticleBlend::Additive;
    sparks.colorStart = {1, 0.8f, 0.3f, 1};
    sparks.colorEnd = {1, 0.4f, 0.1f, 0};
}

// A HUD bar with a clipped label-like block, drawn by the UI pass.
struct Hud {
    Image atlas;
    UiDrawList list;
    Hud() {
        atlas.name = "test atlas";
        atlas.width = atlas.height = 8;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                uint8_t cover = ((x + y) % 2 == 0) ? 255 : 60;
                atlas.pixels.insert(atlas.pixels.end(), {255, 255, 255, cover});
            }
        auto quad = [&](Vec2 a, Vec2 b, Rgba c) {
            auto base = static_cast<uint32_t>(list.vertices.size());
            list.vertices.push_back({{a.x, a.y}, {0, 1}, c});
            list.vertices.push_back({{b.x, a.y}, {1, 1}, c});
            list.vertices.push_back({{b.x, b.y}, {1, 0}, c});
            list.vertices.push_back({{a.x, b.y}, {0, 0}, c});
            for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) list.indices.push_back(base + i);
        };
        quad({10, 280}, {170, 310}, {0.1f, 0.1f, 0.2f, 0.6f});
        quad({20, 285}, {120, 305}, {1, 1, 1, 1});
        list.commands.push_back({nullptr, false, 0, 6});
        list.commands.push_back({&atlas, true, 6, 6, true, {20, 285}, {90, 305}});
    }
};

class GoldenImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto& gl = Testing::EglContext::Shared();
        if (!gl.Ok()) GTEST_SKIP() << "no GL context: " << gl.Reason();
    }

    Image RenderScene(int qualityLevel, bool withHud) {
        App app;
        Renderer& renderer = app.GetService<Renderer>();
        renderer.AttachGl();
        auto& quality = app.GetService<QualitySettings>();
        quality.Load(std::string(ORVEKIN_SOURCE_DIR) + "/resources/Settings/Quality.json");
        quality.SetQualityLevel(qualityLevel < 0 ? static_cast<int>(quality.Levels().size()) - 1 : qualityLevel);
        BuildScene(app);
        Hud hud;
        if (withHud) renderer.SetUiSource([&] { return &hud.list; });
        for (int i = 0; i < 12; ++i) {
            app.Step(1 / 60.0f, 1 / 60.0f);
            renderer.RenderFrame(kWidth, kHeight);
        }
        Image frame;
        EXPECT_TRUE(renderer.ReadLastFrame(frame));
        return frame;
    }
};

TEST_F(GoldenImageTest, SceneWithFogOutlineLightAndParticlesMatches) {
    ExpectMatchesGolden(RenderScene(-1, true), "scene");
}

TEST_F(GoldenImageTest, LowestQualitySceneMatches) {
    ExpectMatchesGolden(RenderScene(0, false), "scene_low");
}

// A close-up stage: a camera at `eye` on a unit's chest height, the sun, a floor.
void BuildCloseUp(App& app, Vec3 eye) {
    Object& cam = app.CreateObject("Main Camera");
    cam.GetTransform().SetPosition(eye);
    cam.GetTransform().LookAt({0, 0.95f, 0});
    cam.AddComponent<Camera>().main = true;
    app.CreateObject("Sun").AddComponent<DirectionalLight>().GetTransform().SetEulerAngles({45, 30, 0});
    Add(app, "Floor", MeshKind::Plane, {0, 0, 0}, {10, 1, 10}, {0.55f, 0.78f, 0.5f});
}

/// A blue-shirted human turned almost to face the camera.
Object& AddHuman(App& app, Vec3 position) {
    MeshRenderer& human = Add(app, "Human", MeshKind::Humanoid, position, {1, 1, 1}, {0.45f, 0.65f, 0.95f});
    human.GetTransform().SetEulerAngles({0, 160, 0});
    human.partTints[static_cast<size_t>(HumanoidPart::Head)] = {1, 0.85f, 0.7f};
    return human.GetObject();
}

Image StepAndRender(App& app, int width, int height) {
    app.Step(1 / 60.0f, 1 / 60.0f);
    Renderer& renderer = app.GetService<Renderer>();
    renderer.RenderFrame(width, height);
    Image frame;
    EXPECT_TRUE(renderer.ReadLastFrame(frame));
    return frame;
}

TEST_F(GoldenImageTest, CloseUpOfAnOutlinedHumanMatches) {
    App app;
    app.GetService<Renderer>().AttachGl();
    BuildCloseUp(app, {0, 1.7f, -3});
    AddHuman(app, {0, 0, 0}).AddComponent<Outline>().width = 0.04f;
    ExpectMatchesGolden(StepAndRender(app, 120, 160), "outline_closeup");
}

TEST_F(GoldenImageTest, TwoOutlinesOnABodyLayerTheLaterOneOnTop) {
    App app;
    app.GetService<Renderer>().AttachGl();
    BuildCloseUp(app, {0, 1.1f, -2.6f});
    auto outline = [](Object& o, Rgba color, float width) {
        Outline& out = o.AddComponent<Outline>();
        out.color = color;
        out.width = width;
    };
    const Rgba dark{0.08f, 0.08f, 0.12f}, bright{1, 0.95f, 0.3f};
    // Right: a wide highlight listed before a thin dark outline shows as a bright band round a dark
    // line. Middle: listed after it, the highlight covers it. Left: the dark outline alone.
    const float xs[] = {1.0f, 0, -1.0f};
    for (int i = 0; i < 3; ++i) {
        Object& o = AddHuman(app, {xs[i], 0, 0});
        if (i == 0) outline(o, bright, 0.08f);
        outline(o, dark, 0.03f);
        if (i == 1) outline(o, bright, 0.08f);
    }
    ExpectMatchesGolden(StepAndRender(app, 300, 200), "outline_layers");
}

TEST_F(GoldenImageTest, ScreenshotWritesTheLastFrame) {
    App app;
    Renderer& renderer = app.GetService<Renderer>();
    renderer.AttachGl();
    BuildScene(app);
    app.Step(1 / 60.0f, 1 / 60.0f);
    renderer.RenderFrame(64, 96);
    auto path = std::filesystem::temp_directory_path() / "orvekin_render_shot.png";
    renderer.Screenshot(path.string());
    Image shot = TestSupport::ReadPng(path);
    Image frame;
    ASSERT_TRUE(renderer.ReadLastFrame(frame));
    EXPECT_EQ(shot.width, 64);
    EXPECT_EQ(shot.height, 96);
    EXPECT_EQ(shot.pixels, frame.pixels);
    // Top rows show the sky, bottom rows the floor: the PNG is upright.
    const uint8_t* top = &shot.pixels[(2 * 64 + 32) * 4];
    const uint8_t* bottom = &shot.pixels[(93 * 64 + 32) * 4];
    EXPECT_GT(top[2], top[1]) << "sky blue at the top";
    EXPECT_GT(bottom[1], bottom[2]) << "green floor at the bottom";
    std::filesystem::remove(path);
}

}  // namespace
