// Fuzz target: Settings/Layers.json, read when the layer names are first asked for. An accepted
// file gives every named layer back by its name.
#include "engine/assets/Layers.h"
#include "engine/assets/ResourceFolder.h"
#include "tests/fuzz/FuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* file = "Settings/Layers.json";
    Fuzz::Resources::Get().Put(file, Fuzz::AsText(data, size));
    // A bare App: installing the game's modules asks for the layer names already.
    Engine::App app;
    app.GetService<Engine::ResourceFolder>().SetRoot(Fuzz::Resources::Get().Root());
    Engine::Layers* layers = nullptr;
    if (!Fuzz::LoadOrReject(app, file, [&] { layers = &app.GetService<Engine::Layers>(); })) return 0;
    for (int i = 0; i < 32; ++i) {
        const std::string& name = layers->NameOf(i);
        if (name.empty()) continue;
        const int found = layers->IndexOf(name);
        if (found < 0 || found > i || layers->NameOf(found) != name) Fuzz::Finding("layer '" + name + "' is not found by its name");
    }
    return 0;
}
