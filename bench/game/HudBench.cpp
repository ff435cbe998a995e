// The HUD's per-frame cost on a crowd: floating icons placed over their world points through the
// main camera, as 200 of them are after a burst over the Crowd200 fixture.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/game/GameApp.h"
#include "engine/assets/Template.h"
#include "engine/core/App.h"
#include "engine/core/Object.h"
#include "game/gameplay/Human.h"
#include "game/gameplay/UnitsRoster.h"
#include "game/ui/FloatingObject.h"
#include "game/ui/UIProvider.h"
#include "tests/support/TempResources.h"

namespace {

// One frame's placement of N infection icons standing over the crowd's humans: each converts its
// world point through the main camera and moves its rectangle (and its picture) there. The icons
// are made once; their 2 s end never comes, as the App does not step in the timed part.
void BM_FloatingIcons(benchmark::State& state) {
    TestSupport::TempResources save;
    std::unique_ptr<Engine::App> app = GameBench::MakeGameApp(save.Root(), false);
    GameBench::PlayFixture(*app, "Crowd200");
    app->LoadSceneNow("Game");
    app->Step(1.0f / 60.0f, 1.0f / 60.0f);
    const std::vector<Orvekin::UI::FloatingObject*> icons = GameBench::PlaceInfectionIcons(*app, state.range(0));
    if (icons.empty()) {
        state.SkipWithError("the Crowd200 fixture placed no humans");
        return;
    }
    for (auto _ : state)
        for (Orvekin::UI::FloatingObject* f : icons) f->OnPostUpdate(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FloatingIcons)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
