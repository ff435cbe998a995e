// Renderer CPU cost: build and submit one frame of N animated humanoids (a tenth outlined), fog,
// 500 particles, floor and walls, against the recording device (no driver time is measured); and
// the dressed crowd: every unit with a blob shadow, a two-sprite bar and two outlines, plus 20
// see-through rings.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/App.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RecordingDevice.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/WorldSprite.h"

using namespace Engine;

namespace {

// A portrait target, passed unchanged to every RenderFrame call, the untimed first one included.
constexpr int kScreenW = 1080, kScreenH = 1920;

// Selects the branch in BuildLevel; camera, light, floor, walls and unit grid are the same for
// both values.
enum class Dress { Plain, Dressed };

// The bar over a unit's head: a dark back and a coloured fill on one spot, turning about y.
void AddBar(App& app, Object& unit, float fill) {
    for (int part = 0; part < 2; ++part) {
        Object& o = app.CreateObject(part == 0 ? "BarBack" : "BarFill");
        o.SetParent(&unit, false);
        // Set after parenting, so the value is relative to the unit and both parts share one spot
        // 2.3 above its origin.
        o.GetTransform().SetLocalPosition({0, 2.3f, 0});
        auto& s = o.AddComponent<WorldSprite>();
        s.billboard = Billboard::Upright;
        s.size = {1, 0.15f};
        s.color = part == 0 ? Rgba{0.1f, 0.1f, 0.1f, 0.8f} : Rgba{0.4f, 0.9f, 0.35f, 1};
        // Only the front part is cut to the fill amount; the back keeps its full width behind it.
        if (part == 1) {
            s.fillMethod = FillMethod::Horizontal;
            s.fillAmount = fill;
        }
    }
}

// Lays out the static scene and the unit grid, then ends with either the rings or the particle
// systems, never both. Positions follow from the index alone, so equal arguments give the same
// layout in each run.
void BuildLevel(App& app, int units, Dress dress = Dress::Plain) {
    app.GetService<RenderSettings>().fogEnabled = true;
    Object& cam = app.CreateObject("Main Camera");
    cam.GetTransform().SetPosition({0, 30, -24});
    cam.GetTransform().LookAt({0, 0, 4});
    cam.AddComponent<Camera>().main = true;
    app.CreateObject("Sun").AddComponent<DirectionalLight>().GetTransform().SetEulerAngles({50, -30, 0});

    auto floor = MakeMaterial({0.55f, 0.78f, 0.5f});
    auto wall = MakeMaterial({0.93f, 0.86f, 0.74f});
    // The material is held by shared pointer, so all objects added with one material refer to the
    // same instance.
    auto add = [&](MeshKind kind, Vec3 pos, Vec3 size, const std::shared_ptr<Material>& m) {
        Object& o = app.CreateObject("Static");
        o.GetTransform().SetPosition(pos);
        auto& r = o.AddComponent<MeshRenderer>();
        r.mesh = kind;
        r.size = size;
        r.material = m;
    };
    add(MeshKind::Plane, {0, 0, 4}, {24, 1, 36}, floor);
    // Each wall is 1 wide and centred at 12.5, so it starts at x = 12, where the 24-wide floor
    // ends.
    for (float x : {-12.5f, 12.5f}) add(MeshKind::Box, {x, 0.5f, 4}, {1, 1, 36}, wall);

    auto controller = AnimatorController::FromJson(
        nlohmann::json::parse(R"({"parameters": [{"name": "Phase", "type": "float"}],
            "states": [{"name": "Run", "motion": "Run", "cycleOffsetParameter": "Phase"}], "transitions": []})"),
        "bench/Run");
    auto human = MakeMaterial({0.95f, 0.55f, 0.5f});
    // Finds the smallest square grid that holds all units: 200 gives 15 (14 × 14 is only 196),
    // 1000 gives 32. Starting at 1 keeps the division below valid even for zero units.
    int side = 1;
    while (side * side < units) ++side;
    // The grid always spans about 22 in x, so more units stand closer together: about 1.47 apart
    // at 200, 0.69 at 1000.
    float spacing = 22.0f / static_cast<float>(side);
    for (int i = 0; i < units; ++i) {
        Object& o = app.CreateObject("Unit");
        // Column is the remainder, row the integer quotient, with rows 1.4 times further apart. At
        // 200 units the last row is 13, at z of about 14.7, still on the floor, which ends at 22.
        o.GetTransform().SetPosition({-11 + (i % side) * spacing, 0, -12 + (i / side) * spacing * 1.4f});
        auto& r = o.AddComponent<MeshRenderer>();
        r.mesh = MeshKind::Humanoid;
        r.material = human;
        auto& a = o.AddComponent<Animator>();
        a.controller = controller;
        a.SetFloat("Phase", static_cast<float>(i % 17) / 17.0f);
        if (dress == Dress::Plain) {
            // Units 0, 10, 20 and so on get the outline, which makes 20 of 200.
            if (i % 10 == 0) o.AddComponent<Outline>();
            continue;
        }
        o.AddComponent<BlobShadow>();
        // Fill runs from 0 to 0.9 in steps of a tenth, so every tenth unit, starting with the
        // first, has an empty bar.
        AddBar(app, o, static_cast<float>(i % 10) / 10.0f);
        // Two separate Outline components sit on the same unit, so 200 units carry 400.
        Outline& dark = o.AddComponent<Outline>();
        dark.color = {0.1f, 0.1f, 0.15f, 1};
        dark.width = 0.03f;
        o.AddComponent<Outline>().width = 0.07f;  // the bright highlight, drawn over the dark rim
    }
    if (dress == Dress::Dressed) {
        auto marker = MakeMaterial({0.4f, 0.9f, 1, 0.6f}, Shading::Unlit, "marker");
        marker->blend = BlendMode::Alpha;
        // Rings are 1 apart but 1.5 wide, so neighbours overlap along x from -9.5 to 9.5; the
        // height of 0.02 lifts them just off the floor plane at 0.
        for (int r = 0; r < 20; ++r) add(MeshKind::Ring, {-9.5f + r, 0.02f, 0}, {1.5f, 1, 1.5f}, marker);
        return;
    }
    // Five bursts of 100 make the 500 particles, centred at x = -8 to 8 in steps of 4.
    for (int s = 0; s < 5; ++s) {
        Object& o = app.CreateObject("Effect");
        o.GetTransform().SetPosition({-8.0f + s * 4.0f, 1, 2});
        auto& ps = o.AddComponent<ParticleSystem>();
        ps.burstCount = 100;
        ps.lifetimeMin = ps.lifetimeMax = 1e6f;  // stay alive for the whole run
        ps.speedMin = ps.speedMax = 0;
        ps.radius = 2;
        // Systems 1 and 3 are additive, 0, 2 and 4 alpha, so both blend modes occur in one frame.
        ps.blend = s % 2 ? ParticleBlend::Additive : ParticleBlend::Alpha;
    }
}

// The recording device goes in before the first RenderFrame. One step and one frame then run
// untimed, so first-frame work stays out of the loop.
void RenderFrames(benchmark::State& state, Dress dress) {
    App app;
    Renderer& renderer = app.GetService<Renderer>();
    renderer.UseDevice(std::make_unique<RecordingDevice>());
    BuildLevel(app, static_cast<int>(state.range(0)), dress);
    app.Step(1 / 60.0f, 1 / 60.0f);
    renderer.RenderFrame(kScreenW, kScreenH);
    for (auto _ : state) {
        // The step has to run between frames to give new poses, yet with the timer paused it adds
        // nothing to the result.
        state.PauseTiming();
        app.Step(1 / 60.0f, 1 / 60.0f);  // animators move the units; not the renderer's cost
        state.ResumeTiming();
        renderer.RenderFrame(kScreenW, kScreenH);
    }
    // These counters describe the last rendered frame alone, not a sum or an average over the
    // iterations.
    const FrameStats& s = renderer.LastFrameStats();
    state.counters["draw_calls"] = static_cast<double>(s.drawCalls);
    state.counters["triangles"] = static_cast<double>(s.triangles);
    state.counters["instances"] = static_cast<double>(s.instances);
    state.counters["particles"] = static_cast<double>(s.particles);
    // Items are units rather than frames, so the item rate can be compared between the 200 and
    // 1000 runs.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RenderFrame(benchmark::State& state) { RenderFrames(state, Dress::Plain); }
BENCHMARK(BM_RenderFrame)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_RenderFrameDressed(benchmark::State& state) { RenderFrames(state, Dress::Dressed); }
BENCHMARK(BM_RenderFrameDressed)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
