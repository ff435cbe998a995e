// Shared fixture of the tween tests: a headless App stepped at an exact binary frame time, and a
// second component type so that two targets can live on one object.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/tween/Tweens.h"

namespace Engine::TweenTesting {

/// 1/16 s is exact in binary, so tween ends fall on whole frames.
constexpr float kDt = 1.0f / 16;

/// A component with a value that tweens drive through a getter and setter (as a canvas group's alpha).
struct Fader : Component {
    float alpha = 1;
};

class TweenFixture : public ::testing::Test {
protected:
    TweenFixture() { app.Logs().Attach(&logs); }
    ~TweenFixture() override { app.Logs().Detach(&logs); }

    /// Runs frames with the same raw and real delta.
    void Run(int frames, float dt = kDt) {
        for (int i = 0; i < frames; ++i) app.Step(dt, dt);
    }
    Object& Make(const char* name, Vec3 position = {}) {
        Object& o = app.CreateObject(name);
        o.GetTransform().SetPosition(position);
        return o;
    }
    /// A callback that writes `what` and the frame it ran in to the event list.
    std::function<void()> Note(std::string what) {
        return [this, what] { events.push_back(what + "@" + std::to_string(app.Clock().frame)); };
    }

    App app;
    Tweens& tweens = app.GetService<Tweens>();
    CaptureLogSink logs;
    std::vector<std::string> events;
};

}  // namespace Engine::TweenTesting
