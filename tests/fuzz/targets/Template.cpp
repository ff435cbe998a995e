// Fuzz target: a template file (templates/*.json: nested templates, overrides, every field
// kind) instantiated during play, as a spawner does. A rejected template builds nothing; an
// accepted one plays a few frames and goes with the scene.
#include "engine/assets/Template.h"
#include "tests/fuzz/FuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::Resources::Get().Put("templates/Fuzz.json", Fuzz::AsText(data, size));
    Fuzz::GameApp game;
    Engine::App& app = game.App();
    app.LoadSceneNow("FuzzEmpty");
    const bool accepted = Fuzz::LoadOrReject(app, "templates/Fuzz.json", [&] {
        auto t = app.GetService<Engine::TemplateLibrary>().Get("templates/Fuzz");
        Engine::Instantiate(*t);
    });
    if (accepted) {
        Fuzz::Play(app, 3);
        app.LoadSceneNow("FuzzEmpty");
    }
    return 0;
}
