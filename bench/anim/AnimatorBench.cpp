// Cost of one frame of a crowd of animated units: transitions, cross-fades and pose sampling.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/App.h"

namespace {

using namespace Engine;

constexpr int kWalk = Animator::ParamId("Walk");
constexpr int kRun = Animator::ParamId("Run");
constexpr int kCycleOffset = Animator::ParamId("CycleOffset");

// Humans switching gait now and then, so a share of them is always cross-fading.
void BM_AnimatorUpdate(benchmark::State& state) {
    App app;
    auto human = AnimatorController::FromFile(std::string(ORVEKIN_SOURCE_DIR) + "/resources/animators/Human.json",
                                              "animators/Human.json");
    std::vector<Animator*> animators;
    for (int64_t i = 0; i < state.range(0); ++i) {
        Animator& a = app.CreateObject("Human").AddComponent<Animator>();
        a.controller = human;
        a.SetFloat(kCycleOffset, app.Rng().Value());
        animators.push_back(&a);
    }
    const float dt = 1 / 60.0f;
    uint64_t frame = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < animators.size(); ++i) {
            uint64_t gait = (frame / 30 + i) % 3;  // each unit changes gait every half second
            animators[i]->SetBool(kRun, gait == 2);
            animators[i]->SetBool(kWalk, gait == 1);
            animators[i]->Advance(dt);
        }
        benchmark::DoNotOptimize(animators.back()->Pose());
        ++frame;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AnimatorUpdate)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
