// Fuzz target: a --script file (pointer steps as JSON lines). Reading the file and parsing its
// text agree; an accepted script has its steps in frame order, each with its line and finite
// coordinates.
#include <cmath>

#include "engine/input/PointerScript.h"
#include "tests/fuzz/FuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input = Fuzz::AsText(data, size);
    const std::filesystem::path path = Fuzz::PutInSaveFolder("script.jsonl", input);
    Engine::App app;
    Engine::PointerScript script;
    if (!Fuzz::LoadOrReject(app, path.string(), [&] { script = Engine::PointerScript::Load(path); })) {
        if (Fuzz::LoadOrReject(app, "text", [&] { Engine::PointerScript::Parse(input, "text"); }))
            Fuzz::Finding("a script refused from its file is accepted from its text");
        return 0;
    }
    Engine::PointerScript parsed;
    if (!Fuzz::LoadOrReject(app, "text", [&] { parsed = Engine::PointerScript::Parse(input, "text"); }))
        Fuzz::Finding("a script accepted from its file is refused from its text");
    if (parsed.steps.size() != script.steps.size()) Fuzz::Finding("file and text give different numbers of steps");
    uint64_t frame = 0;
    int line = 0;
    for (const Engine::PointerScriptStep& s : script.steps) {
        if (s.frame < frame) Fuzz::Finding("an accepted script goes back in frames");
        if (s.line <= line) Fuzz::Finding("steps are not in line order");
        const bool finite = std::isfinite(s.screen.x) && std::isfinite(s.screen.y) && std::isfinite(s.world.x) &&
                            std::isfinite(s.world.y) && std::isfinite(s.world.z);
        if (!finite) Fuzz::Finding("an accepted step has a coordinate that is not a finite number");
        frame = s.frame;
        line = s.line;
    }
    return 0;
}
