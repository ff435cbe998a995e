// Fuzz target: a scene file (scenes/*.json) loaded over the empty scene, with every game type
// registered. A rejected scene keeps the empty one and builds nothing; an accepted one plays a
// few frames and is unloaded again.
#include "tests/fuzz/FuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::Resources::Get().Put("scenes/Fuzz.json", Fuzz::AsText(data, size));
    Fuzz::GameApp game;
    Engine::App& app = game.App();
    app.LoadSceneNow("FuzzEmpty");
    if (Fuzz::LoadOrReject(app, "scenes/Fuzz.json", [&] { app.LoadSceneNow("Fuzz"); })) {
        Fuzz::Play(app, 3);
        app.LoadSceneNow("FuzzEmpty");
    }
    return 0;
}
