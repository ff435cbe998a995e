// The screens' costs: the continue button's reload on a crowd (the save signal, the old scene's
// teardown, the new one's build and its first start pass) and one frame of the game screen's user
// interface (the HUD, the gear and 50 floating icons from the one HUD sheet) built and submitted
// to a recording device, without the 3D pass.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

#include "bench/game/GameApp.h"
#include "engine/assets/Template.h"
#include "engine/core/App.h"
#include "engine/core/Object.h"
#include "engine/render/RecordingDevice.h"
#include "engine/ui/UiService.h"
#include "game/gameplay/Human.h"
#include "game/gameplay/UnitsRoster.h"
#include "game/ui/FloatingObject.h"
#include "game/ui/SceneReloadButton.h"
#include "game/ui/UIProvider.h"
#include "tests/support/TempResources.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr const char* kContinue = "ScreensCanvas/Screens/Completed/Content/Continue";

// Continue after a win on the Crowd200 fixture (a one-level catalogue, so every reload plays it
// again): the tap's frame, at whose end the scene is torn down and built again, then the new
// scene's first frame with its start pass. The frame of the tap itself (200 humans updated,
// the frame drawn on the recording device) is part of what is timed.
void BM_ContinueReload(benchmark::State& state) {
    TestSupport::TempResources save;
    std::unique_ptr<Engine::App> app = GameBench::MakeGameApp(save.Root(), false);
    GameBench::PlayFixture(*app, "Crowd200");
    app->LoadSceneNow("Game");
    app->Step(kDt, kDt);
    if (Orvekin::Gameplay::UnitsRoster::Instance()->Humans().size() != static_cast<size_t>(state.range(0))) {
        state.SkipWithError("the Crowd200 fixture did not place its 200 humans");
        return;
    }
    for (auto _ : state) {
        Engine::Object* button = app->ActiveScene().Find(kContinue);
        button->GetComponent<Orvekin::UI::SceneReloadButton>()->Click();
        app->Step(kDt, kDt);
        app->Step(kDt, kDt);
    }
    state.counters["objects"] = static_cast<double>(app->ObjectCount());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ContinueReload)->Arg(200)->Unit(benchmark::kMillisecond);

// One frame of the game screen's interface with 50 infection icons over the Crowd fixture's
// humans: the icons placed through the main camera (their post-update), the draw list built from
// every canvas, and its commands submitted to a recording device.
void BM_UIFrame(benchmark::State& state) {
    TestSupport::TempResources save;
    std::unique_ptr<Engine::App> app = GameBench::MakeGameApp(save.Root(), false);
    GameBench::PlayFixture(*app, "Crowd");
    app->LoadSceneNow("Game");
    for (int i = 0; i < 90; ++i) app->Step(kDt, kDt);  // the start screen gone, the game screen up
    const std::vector<Orvekin::UI::FloatingObject*> icons = GameBench::PlaceInfectionIcons(*app, state.range(0));
    if (icons.empty()) {
        state.SkipWithError("the Crowd fixture placed no humans");
        return;
    }
    app->Step(kDt, kDt);  // the icons' first frame
    Engine::UiService& ui = app->GetService<Engine::UiService>();
    Engine::RecordingDevice device;
    std::map<const Engine::Image*, Engine::GpuTextureId> textures;  // what the renderer keeps per image
    const Engine::FrameTargets targets{1080, 1920, 1080, 1920};
    uint64_t draws = 0;
    for (auto _ : state) {
        const uint64_t before = device.Counters().drawCalls;
        for (Orvekin::UI::FloatingObject* f : icons) f->OnPostUpdate(kDt);
        const Engine::UiDrawList& list = ui.BuildDrawList();
        device.BeginFrame(targets, Engine::Rgba::Clear());
        device.BeginUi(list);
        for (const Engine::UiDrawCommand& cmd : list.commands) {
            auto [it, fresh] = textures.try_emplace(cmd.texture, static_cast<Engine::GpuTextureId>(textures.size() + 1));
            device.DrawUi(cmd, it->second);
        }
        device.EndFrame();
        draws = device.Counters().drawCalls - before;
    }
    state.counters["draw_calls"] = static_cast<double>(draws);
    state.counters["textures"] = static_cast<double>(textures.size());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UIFrame)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace
