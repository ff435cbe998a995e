// Fuzz target: an animator state machine (animators/*.json). An accepted one is played on a
// unit for a few frames with every parameter driven, so states, transitions and cross-fades run.
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "tests/fuzz/FuzzHarness.h"

// Puts the input among the resources, then builds the game and loads the empty scene ahead of the
// guarded load, so the live counts compared there cover the controller file alone. A rejected
// input ends the run. An accepted controller has its state indexes checked before an Animator is
// given it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* file = "animators/Fuzz.json";
    Fuzz::Resources::Get().Put(file, Fuzz::AsText(data, size));
    Fuzz::GameApp game;
    Engine::App& app = game.App();
    app.LoadSceneNow("FuzzEmpty");
    std::shared_ptr<const Engine::AnimatorController> controller;
    const std::string path = (Fuzz::Resources::Get().Root() / file).string();
    if (!Fuzz::LoadOrReject(app, file, [&] { controller = Engine::AnimatorController::FromFile(path, file); })) return 0;
    const int states = static_cast<int>(controller->States().size());
    // With no states, any index fails this test, so an accepted controller has at least one state.
    if (controller->DefaultState() < 0 || controller->DefaultState() >= states) Fuzz::Finding("the default state is not a state");
    for (const Engine::AnimTransition& t : controller->Transitions())
        if (t.to < 0 || t.to >= states) Fuzz::Finding("a transition leads to no state");

    Engine::Object& unit = app.CreateObject("Unit");
    auto& animator = unit.AddComponent<Engine::Animator>();
    animator.controller = controller;
    for (int frame = 0; frame < 6; ++frame) {
        for (const Engine::AnimParameter& p : controller->Parameters()) {
            switch (p.type) {
                // Floats are -1 on frames 0, 2 and 4 and 2.5 on the odd ones, so a threshold
                // between them is crossed both ways.
                case Engine::AnimParamType::Float: animator.SetFloat(p.id, frame % 2 ? 2.5f : -1.0f); break;
                case Engine::AnimParamType::Bool: animator.SetBool(p.id, frame % 2 == 0); break;
                case Engine::AnimParamType::Trigger: animator.SetTrigger(p.id); break;
            }
        }
        Fuzz::Play(app, 1);
    }
    return 0;
}
