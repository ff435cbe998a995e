// Cost of building objects from data: instantiating a cached template and loading a scene file
// (read, parse, build, resolve references, creation hooks). The data is generated into a
// temporary resource folder with three small registered component types.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/ResourceFolder.h"
#include "engine/assets/SceneFiles.h"
#include "engine/assets/Template.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/App.h"
#include "tests/support/TempResources.h"

namespace {

using Engine::App;
using Engine::Object;

// Creation hooks that do a little work, so a load that skipped them would show.
long long g_created = 0;
long long g_enabled = 0;

struct Mover : Engine::Component {
    float speed = 0;
    Engine::Vec3 heading;
    void OnCreate() override { ++g_created; }
    void OnEnable() override { ++g_enabled; }
};

struct Health : Engine::Component {
    int points = 0;
    bool boss = false;
    std::string label;
    void OnCreate() override { ++g_created; }
};

struct Link : Engine::Component {
    Engine::Ref<Object> target;
    Engine::Ref<Mover> mover;
    void OnCreate() override { g_created += target ? 1 : 0; }
};

void RegisterBenchTypes() {
    Engine::RegisterComponent<Mover>("Bench.Mover").Field("speed", &Mover::speed).Field("heading", &Mover::heading);
    Engine::RegisterComponent<Health>("Bench.Health")
        .Field("points", &Health::points)
        .Field("boss", &Health::boss)
        .Field("label", &Health::label);
    Engine::RegisterComponent<Link>("Bench.Link").Field("target", &Link::target).Field("mover", &Link::mover);
}

constexpr int kSquadSize = 20;  // a root and 19 children

// The three components of one object; `root` is the path of the squad's root as the file sees it
// ("." inside a template, the root's name in a scene).
nlohmann::json Components(int i, const std::string& root, const std::string& firstChild) {
    return nlohmann::json::array({
        {{"type", "Bench.Mover"}, {"speed", 1.5 + i}, {"heading", {0, 0, 1}}},
        {{"type", "Bench.Health"}, {"points", 3 + i}, {"boss", i == 0}, {"label", "unit " + std::to_string(i)}},
        {{"type", "Bench.Link"}, {"target", firstChild}, {"mover", root}},
    });
}

/// A root with 19 children, three components each. Paths are template-relative when `inScene`
/// is false, else they start at the scene root named `name`.
nlohmann::json Squad(const std::string& name, bool inScene) {
    const std::string root = inScene ? name : ".";
    const std::string firstChild = inScene ? name + "/Unit_0" : "Unit_0";
    nlohmann::json squad = {{"name", name},
                            {"transform", {{"position", {1, 0, 2}}, {"rotation", {0, 90, 0}}}},
                            {"components", Components(0, root, firstChild)}};
    nlohmann::json children = nlohmann::json::array();
    for (int i = 1; i < kSquadSize; ++i)
        children.push_back({{"name", "Unit_" + std::to_string(i - 1)},
                            {"transform", {{"position", {i, 0, 0}}}},
                            {"components", Components(i, root, firstChild)}});
    squad["children"] = std::move(children);
    return squad;
}

/// A resource folder with the squad template, a scene of `sceneObjects` objects and an empty scene.
struct BenchData {
    TestSupport::TempResources res;
    explicit BenchData(int sceneObjects) {
        RegisterBenchTypes();
        res.Write("templates/Squad.json", Squad("Squad", false).dump());
        nlohmann::json objects = nlohmann::json::array();
        for (int s = 0; s < sceneObjects / kSquadSize; ++s) objects.push_back(Squad("Squad_" + std::to_string(s), true));
        res.Write("scenes/Big.json", nlohmann::json{{"objects", objects}}.dump(1));
        res.Write("scenes/Empty.json", R"({"objects": []})");
        res.Write("scenes/build.json", R"({"scenes": ["Big", "Empty"]})");
    }
    void Connect(App& app) const {
        app.GetService<Engine::ResourceFolder>().SetRoot(res.Root());
        app.SetSceneSource(std::make_unique<Engine::SceneFiles>(app));
    }
};

// One instance of a cached 20-object template with 3 components per object, creation hooks
// (OnCreate, OnEnable) and reference resolution included. Instances are destroyed in batches,
// outside the timed part.
void BM_Instantiate(benchmark::State& state) {
    BenchData data(0);
    App app;
    data.Connect(app);
    auto squad = app.GetService<Engine::TemplateLibrary>().Get("templates/Squad");
    std::vector<Object*> made;
    made.reserve(256);
    const long long createdBefore = g_created;
    for (auto _ : state) {
        made.push_back(&Engine::Instantiate(*squad));
        if (made.size() == 256) {
            state.PauseTiming();
            for (Object* o : made) app.DestroyNow(*o);
            made.clear();
            state.ResumeTiming();
        }
    }
    const long long perInstance = kSquadSize * 3;
    if (g_created - createdBefore != perInstance * static_cast<long long>(state.iterations()))
        state.SkipWithError("creation hooks or references missing");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Instantiate)->Unit(benchmark::kMicrosecond);

// Loading a scene file of N objects (3 components each): read, parse, build, resolve
// references, creation hooks. The previous copy is unloaded outside the timed part.
void BM_SceneLoad(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    BenchData data(objects);
    App app;
    data.Connect(app);
    for (auto _ : state) {
        state.PauseTiming();
        app.LoadSceneNow(1);
        state.ResumeTiming();
        app.LoadSceneNow(0);
    }
    if (static_cast<int>(app.ObjectCount()) != objects) state.SkipWithError(("the scene has " + std::to_string(app.ObjectCount()) + " objects").c_str());
    state.SetItemsProcessed(state.iterations() * objects);
}
BENCHMARK(BM_SceneLoad)->Arg(1000)->Unit(benchmark::kMillisecond);

// What a reload of the same scene costs the game: unloading the N objects, then loading them again.
void BM_SceneReload(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    BenchData data(objects);
    App app;
    data.Connect(app);
    app.LoadSceneNow(0);
    for (auto _ : state) app.LoadSceneNow(0);
    state.SetItemsProcessed(state.iterations() * objects);
}
BENCHMARK(BM_SceneReload)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
