// Fuzz target: Settings/Quality.json. An accepted list has at least one level, each within the
// ranges the renderer relies on, and every level can be put in force.
#include <cmath>

#include "engine/render/Quality.h"
#include "tests/fuzz/FuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* file = "Settings/Quality.json";
    Fuzz::Resources::Get().Put(file, Fuzz::AsText(data, size));
    Engine::App app;
    std::vector<Engine::QualityLevel> levels;
    const std::string path = (Fuzz::Resources::Get().Root() / file).string();
    if (!Fuzz::LoadOrReject(app, path, [&] { levels = Engine::LoadQualityLevels(path); })) return 0;
    if (levels.empty()) Fuzz::Finding("an accepted quality file has no level");
    for (const Engine::QualityLevel& l : levels) {
        const bool sound = std::isfinite(l.particleScale) && l.particleScale >= 0 && l.particleScale <= 1 &&
                           l.particleBudget >= 0 && std::isfinite(l.resolutionScale) && l.resolutionScale >= 0.25f &&
                           l.resolutionScale <= 1;
        if (!sound) Fuzz::Finding("an accepted quality level is out of range: " + l.name);
    }
    auto& quality = app.GetService<Engine::QualitySettings>();
    quality.SetLevels(levels);
    for (int i = 0; i < static_cast<int>(levels.size()); ++i) quality.SetQualityLevel(i);
    return 0;
}
