// Humanoid attachments: one frame's follow step for N running units, each wearing a helmet on its
// head, with poses that change every frame (the animators' own time is not measured).
#include <benchmark/benchmark.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/App.h"
#include "engine/core/Object.h"
#include "engine/render/HumanoidAttachment.h"
#include "engine/render/MeshRenderer.h"

using namespace Engine;

namespace {

// The crowd is built once; each pass then advances every animator and times only the attachment
// update with its own clock. That span goes to SetIterationTime, so the reported time leaves out
// the pose step.
void BM_AttachmentUpdate(benchmark::State& state) {
    App app;
    auto controller = AnimatorController::FromJson(
        nlohmann::json::parse(R"({"parameters": [{"name": "Phase", "type": "float"}],
            "states": [{"name": "Run", "motion": "Run", "cycleOffsetParameter": "Phase"}], "transitions": []})"),
        "bench/Run");
    std::vector<Animator*> animators;
    const int units = static_cast<int>(state.range(0));
    for (int i = 0; i < units; ++i) {
        Object& unit = app.CreateObject("Unit");
        // Units stand in rows of 20, one metre apart: unit 45 gets x = 5 and z = 2, by remainder
        // and integer division.
        unit.GetTransform().SetPosition({static_cast<float>(i % 20), 0, static_cast<float>(i / 20)});
        auto& body = unit.AddComponent<MeshRenderer>();
        body.mesh = MeshKind::Humanoid;
        auto& animator = unit.AddComponent<Animator>();
        animator.controller = controller;
        // The controller's Run state names Phase as its cycle offset, so 17 different values
        // spread the crowd over the run cycle; unit 20 gets 3/17.
        animator.SetFloat("Phase", static_cast<float>(i % 17) / 17.0f);
        animators.push_back(&animator);
        Object& helmet = app.CreateObject("Helmet", &unit);
        helmet.AddComponent<MeshRenderer>().mesh = MeshKind::Sphere;
        helmet.AddComponent<HumanoidAttachment>().offset = {0, 0.14f, 0};
    }
    auto& attachments = app.GetService<HumanoidAttachments>();
    // One whole frame runs before the loop, which keeps first-frame work out of the measured
    // spans.
    app.Step(1 / 60.0f, 1 / 60.0f);
    for (auto _ : state) {
        for (Animator* a : animators) a->Advance(1 / 60.0f);  // new poses, outside the measured time
        auto start = std::chrono::steady_clock::now();
        attachments.Update();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetItemsProcessed(state.iterations() * units);
}
// UseManualTime must stay as long as the body calls SetIterationTime; without it the library would
// report its own clock, pose step included.
BENCHMARK(BM_AttachmentUpdate)->Arg(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
